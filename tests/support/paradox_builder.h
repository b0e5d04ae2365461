// Paradox tables for tests: a table of an unpacked project written through
// platform/db (pxlib and our memo files), as the table store reads it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/paradox_table.h"

namespace kv::test {

// Writes folder/tag.db (folder with a trailing separator) with the columns
// and rows; the counter stands at the highest ID unless given.
inline void WriteParadoxTable(const std::string& folder, const std::string& tag,
                              std::vector<db::Column> columns, std::vector<db::Row> rows,
                              std::int32_t counter = 0) {
  db::Table table(std::move(columns));
  for (db::Row& row : rows) {
    for (std::size_t c = 0; c < row.size() && c < table.columns().size(); ++c)
      if (table.columns()[c].type == db::ColumnType::kAutoInc)
        if (const auto* id = std::get_if<std::int32_t>(&row[c])) counter = std::max(counter, *id);
    table.rows().push_back(std::move(row));
  }
  table.setAutoIncrement(counter);
  std::string error;
  ASSERT_TRUE(table.save(folder + tag + ".db", error)) << error;
}

}  // namespace kv::test
