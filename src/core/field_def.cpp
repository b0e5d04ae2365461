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

RxFieldRecord SmallColumn(const char* name, std::int32_t def, bool inheritable) {
  return MakeFieldDef(name, kFieldSmallInt, 0, false, Variant(def), inheritable);
}
RxFieldRecord IntColumn(const char* name, std::int32_t def, bool inheritable) {
  return MakeFieldDef(name, kFieldInteger, 0, false, Variant(def), inheritable);
}
RxFieldRecord BoolColumn(const char* name, bool def, bool inheritable) {
  return MakeFieldDef(name, kFieldBoolean, 0, false, Variant(def), inheritable);
}
RxFieldRecord StringColumn(const char* name, std::int32_t size, const char* def, bool inheritable) {
  return MakeFieldDef(name, kFieldString, size, false, Variant(std::string(def)), inheritable);
}

void LxItemData::ThrowIndexError(int index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const Variant& LxItemData::InheritedValue(int index) const {
  static const Variant kNull;
  const std::size_t i = CheckedIndex(index);
  return inheritance_.empty() ? kNull : inheritance_[i].Value;
}

bool LxItemData::IsInherited(int index) const {
  const std::size_t i = CheckedIndex(index);
  return !inheritance_.empty() && inheritance_[i].Inherited;
}

RxInheritance& LxItemData::Inheritance(int index) {
  const std::size_t i = CheckedIndex(index);
  if (inheritance_.empty()) inheritance_.resize(values_.size());
  return inheritance_[i];
}

int LxItemData::Add(Variant value) {
  values_.push_back(std::move(value));
  if (!inheritance_.empty()) inheritance_.emplace_back();
  return Count() - 1;
}

}  // namespace kv
