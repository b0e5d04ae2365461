// The IDs of stored rows, in table order, for tests of the table store's writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/packed_file.h"
#include "store/record_list.h"

namespace kv::test {

inline std::vector<std::int32_t> IDsOf(const LxList& rows) {
  std::vector<std::int32_t> ids;
  for (const auto& r : rows) ids.push_back(r->ID);
  return ids;
}

inline std::vector<std::string> NamesOf(const LxList& rows) {
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r->Name);
  return names;
}

// Every row of the table.
inline std::vector<std::int32_t> StoredIDs(TxDb& db, const std::string& tag) {
  LxList all;
  db.ListAll(tag, all);
  return IDsOf(all);
}

// The rows of the table whose OwnerID is owner.
inline std::vector<std::int32_t> OwnedIDs(TxDb& db, const std::string& tag, std::int32_t owner) {
  LxList rows;
  db.ListWhere1(tag, "OwnerID", owner, rows);
  return IDsOf(rows);
}

}  // namespace kv::test
