// Paradox tables for tests: a table of an unpacked project written through
// platform/db (pxlib and our memo files), as the table store reads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/little_endian.h"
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

// The blocks of a table or primary index file in the order of their chain:
// for each, its number and the offsets of its records.
struct FileBlock {
  std::uint32_t number = 0;
  std::vector<std::size_t> records;
};
inline std::vector<FileBlock> BlocksOf(const std::vector<std::uint8_t>& file) {
  std::vector<FileBlock> blocks;
  if (file.size() < 0x58) return blocks;
  const std::size_t record_size = db::Get16(file.data());
  const std::size_t header_size = db::Get16(file.data() + 2);
  const std::size_t block_size = std::size_t{file[5]} * 1024;
  for (std::uint32_t b = db::Get16(file.data() + 14); b != 0 && blocks.size() < 1000;) {
    const std::size_t at = header_size + (b - 1) * block_size;
    if (record_size == 0 || at + block_size > file.size()) break;
    FileBlock block{b, {}};
    for (std::size_t r = 0; r <= db::Get16(file.data() + at + 4) / record_size; ++r)
      block.records.push_back(at + 6 + r * record_size);
    blocks.push_back(block);
    b = db::Get16(file.data() + at);
  }
  return blocks;
}

// A number as a table file stores it, at its width; -1 for a Null.
inline std::int32_t StoredAt(const std::vector<std::uint8_t>& file, std::size_t at, int width) {
  std::int32_t value = -1;
  db::StoredNumber(file.data() + at, width, value);
  return value;
}

// An entry of a primary index whose key is a 32-bit number: the first key
// of the block it names, the block's number and the records under it.
struct IndexEntry {
  std::int32_t key = 0, block = 0, count = 0;
  bool operator==(const IndexEntry&) const = default;
};
inline std::vector<IndexEntry> IndexEntriesOf(const std::vector<std::uint8_t>& index,
                                              const FileBlock& block) {
  std::vector<IndexEntry> entries;
  for (const std::size_t at : block.records)
    entries.push_back(
        {StoredAt(index, at, 4), StoredAt(index, at + 4, 2), StoredAt(index, at + 6, 2)});
  return entries;
}
// What the first level of the primary index of a table file keyed on a
// 32-bit number must hold: an entry for each data block in chain order.
inline std::vector<IndexEntry> ExpectedIndexOf(const std::vector<std::uint8_t>& table) {
  std::vector<IndexEntry> entries;
  for (const FileBlock& b : BlocksOf(table))
    entries.push_back({StoredAt(table, b.records[0], 4), static_cast<std::int32_t>(b.number),
                       static_cast<std::int32_t>(b.records.size())});
  return entries;
}

}  // namespace kv::test
