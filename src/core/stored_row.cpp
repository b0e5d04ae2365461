/*
 * Reads a table row into an optional snapshot, mapping where its fields lie, and writes that row,
 * or a null row when missing, through the store.
 */
#include "core/stored_row.h"

#include "store/packed_file.h"

namespace kv {

StoredRow::StoredRow(TxDb& db, const std::string& table, std::int32_t id,
                     const LxFieldRecord& fields, StoredColumnMap& columns)
    : fields_(fields), columns_(columns) {
  if (const TxTable* open = db.ReadRecord(table, id)) {
    open->MapColumns(fields, columns);
    row_.emplace(open->Row());
  }
}

void StoredRow::WriteRecord(TxDb& db) const {
  db.WriteStoredRecord(row_ ? &*row_ : nullptr, columns_.at, fields_);
}

}  // namespace kv
