// Reads of stored rows for the object model, through the current table store
// object; with none, every read is Null and every listing empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/packed_file.h"
#include "store/variant.h"

namespace kv {

// The tables the object model reads beside its kinds' own: pages and the
// elements of array families.
inline constexpr char kPageTable[] = "data02";
inline constexpr char kElementTable[] = "data05c";

inline Variant ReadStoredField(std::string_view table, std::int32_t id, std::string_view column) {
  TxDb* db = Db();
  return db != nullptr ? db->ReadField(table, id, column) : Variant();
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
