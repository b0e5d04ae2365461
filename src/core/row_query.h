// Reads of stored rows for the object model, through the current table store
// object; with none, every read is Null and every listing empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/packed_file.h"
#include "store/table_cache.h"
#include "store/variant.h"

namespace kv {

// The table store's tables kept open for the current step, when one keeps
// them (table_cache.h); null for the packed file.
inline TxTableCache* StoreCache(const TxDb& db) {
  return db.Packed() ? nullptr : TxTableCache::Active();
}

inline Variant ReadStoredField(std::string_view table, std::int32_t id, std::string_view column) {
  TxDb* db = Db();
  if (db == nullptr) return Variant();
  if (TxTableCache* cache = StoreCache(*db)) return cache->ReadField(*db, table, id, column);
  return db->ReadField(table, id, column);
}

// The mode-neutral listings in one call: the (Name, ID) of the rows whose
// columns equal the values, conditions given from the first on (an empty
// column name ends them; none lists every row).
inline void ListStored(std::string_view table, std::string_view column1, std::int32_t value1,
                       std::string_view column2, std::int32_t value2, std::string_view column3,
                       std::int32_t value3, LxList& result, NameList* names = nullptr) {
  TxDb* db = Db();
  if (db == nullptr || table.empty()) return;
  if (TxTableCache* cache = StoreCache(*db)) {
    const std::string_view columns[3] = {column1, column1.empty() ? "" : column2,
                                         column1.empty() || column2.empty() ? "" : column3};
    const std::int32_t values[3] = {value1, value2, value3};
    cache->List(*db, table, columns, values, result, names);
  } else if (column1.empty()) {
    db->ListAll(table, result, names);
  } else if (column2.empty()) {
    db->ListWhere1(table, column1, value1, result, names);
  } else if (column3.empty()) {
    db->ListWhere2(table, column1, value1, column2, value2, result, names);
  } else {
    db->ListWhere3(table, column1, value1, column2, value2, column3, value3, result, names);
  }
}

// The column as an integer, or missing when the row or column does not exist.
inline std::int32_t ReadStoredInt(std::string_view table, std::int32_t id, std::string_view column,
                                  std::int32_t missing) {
  if (table.empty()) return missing;
  const Variant v = ReadStoredField(table, id, column);
  return v.IsNull() ? missing : v.AsInt();
}

// True when the store is the packed file (or there is no store at all):
// nothing is ever written then.
inline bool StoreIsPacked() {
  TxDb* db = Db();
  return db == nullptr || db->Packed();
}

}  // namespace kv
