#include "core/field_def.h"

#include <utility>

namespace kv {

RxFieldRecord MakeFieldDef(std::string name, std::uint8_t type, std::int32_t size, bool required,
                           Variant default_value, bool inheritable) {
  RxFieldRecord f;
  f.Name = std::move(name);
  f.FieldType = type;
  f.Size = size;
  f.Required = required;
  f.Present = false;
  f.Default = std::move(default_value);
  f.Inheritable = inheritable;
  return f;
}

}  // namespace kv
