// Column definitions as the loaders declare them, and the column values of a
// loaded row.
#pragma once

#include <cstdint>
#include <string>

#include "store/field_record.h"
#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

// A definition with its seven fields filled; Present is false until the
// table store's upgrade finds the column in an existing table.
RxFieldRecord MakeFieldDef(std::string name, std::uint8_t type, std::int32_t size, bool required,
                           Variant default_value, bool inheritable);

// One column value of a loaded row: the effective value (own or inherited),
// the value the nearest ancestor row gives (table store only), and whether
// the row itself holds no value for the column (always false after a packed
// load).
struct RxItemData {
  Variant Value;
  Variant InheritedValue;
  bool IsInherited = false;
};

// Position i holds the value of column i of the loader's column list.
using LxItemData = TxCustomList<RxItemData>;

// A child row of a sub-table: its values in the sub-table's column order.
struct RxListRecord {
  LxItemData Values;
};

using LxListRecord = TxCustomList<RxListRecord>;

}  // namespace kv
