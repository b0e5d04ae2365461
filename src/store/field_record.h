// Column definitions: the schema of a kind's table, in order. The loaders
// of the object model declare them; the packed file writer writes a table
// from them and the readers look columns up by their names.
#pragma once

#include <cstdint>
#include <string>

#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

// Field-type codes of column definitions and of the packed file.
enum FieldType : std::uint8_t {
  kFieldString = 1,
  kFieldSmallInt = 2,
  kFieldInteger = 3,
  kFieldBoolean = 5,
  kFieldAutoInc = 14,
  kFieldMemo = 16,
};

struct RxFieldRecord {
  std::string Name;
  std::uint8_t FieldType = 0;
  std::int32_t Size = 0;  // characters of a string column; 0 for the other types
  bool Required = false;
  bool Present = false;
  Variant Default;
  bool Inheritable = false;
};

using LxFieldRecord = TxCustomList<RxFieldRecord>;

}  // namespace kv
