// Fuzzes the table open path: a table file (and its memo file) read through
// the header and block checks, pxlib and the memo reader. The input is a
// 4-byte little-endian length n, then n bytes of the table file, then the
// memo file.
#include "platform/db/paradox_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t n = data[0] | (data[1] << 8) | (data[2] << 16) | (std::size_t{data[3]} << 24);
  const std::span<const std::uint8_t> rest(data + 4, size - 4);
  const std::size_t db_size = n < rest.size() ? n : rest.size();
  kv::db::Table table;
  std::string error;
  if (table.loadBytes(rest.first(db_size), rest.subspan(db_size), error)) {
    // What was read is whole: every row has one value per column.
    for (const kv::db::Row& row : table.rows())
      if (row.size() != table.columns().size()) __builtin_trap();
  } else if (error.empty() || !table.rows().empty()) {
    __builtin_trap();
  }
  return 0;
}
