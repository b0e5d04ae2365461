// One row of a table in the table store, read by the positions of a column
// list: what the load of a kind's row reads, and what the compile copies
// where the load would give the row as it is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store/field_record.h"
#include "store/table_store.h"
#include "store/variant.h"

namespace kv {

class TxDb;

class StoredRow {
 public:
  // The row of table with that ID, none when the table has no such row.
  // columns holds where fields lie in the table, found again when the
  // table was read anew. Valid until the store reads another row or
  // changes.
  StoredRow(TxDb& db, const std::string& table, std::int32_t id, const LxFieldRecord& fields,
            StoredColumnMap& columns);

  bool Found() const { return row_.has_value(); }
  // Column `field` of fields as stored: Null for a missing row or column,
  // an empty field and a field outside fields.
  Variant Field(int field) const {
    if (!row_ || field < 0 || static_cast<std::size_t>(field) >= columns_.at.size())
      return Variant();
    return row_->FieldAt(columns_.at[static_cast<std::size_t>(field)]);
  }
  // The same with an empty field at the column's default: what the load of
  // a row without a parent gives the column.
  Variant Value(int field) const {
    Variant value = Field(field);
    if (value.IsNull() && field >= 0 && field < fields_.Count()) return fields_.Get(field).Default;
    return value;
  }

  // Writes the row's record into the packed file that db is writing: the
  // record of Value(0), Value(1) and on, without a Variant for the fields
  // that need none.
  void WriteRecord(TxDb& db) const;

 private:
  const LxFieldRecord& fields_;
  const StoredColumnMap& columns_;
  std::optional<TxTable::CurrentRow> row_;
};

}  // namespace kv
