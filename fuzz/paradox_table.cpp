// Fuzzes the table open path: a table file (and its memo file, held only as
// far as the records refer to it) read through the header, block and memo
// checks, then every field read in place (as
// views and as number columns) and decoded into rows. The input is a
// 4-byte little-endian length n, then n bytes of the table file, then the
// memo file.
#include "platform/db/paradox_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {
volatile unsigned read_sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t n = data[0] | (data[1] << 8) | (data[2] << 16) | (std::size_t{data[3]} << 24);
  const std::span<const std::uint8_t> rest(data + 4, size - 4);
  const std::size_t db_size = n < rest.size() ? n : rest.size();
  kv::db::Table table;
  std::string error;
  if (table.loadBytes(rest.first(db_size), rest.subspan(db_size), error)) {
    for (std::size_t c = 0; c < table.columns().size(); ++c) {
      const kv::db::NumberColumn numbers = table.numbers(c);
      for (std::size_t r = 0; r < table.rowCount(); ++r) {
        std::int32_t number = 0;
        numbers.at(r, number);
        // Every byte of a text viewed in place lies within what was loaded.
        unsigned sum = 0;
        for (const char ch : table.fieldView(r, c).text) sum += static_cast<unsigned char>(ch);
        read_sink = sum + static_cast<unsigned>(number);
      }
    }
    const std::size_t count = table.rowCount();
    // What was read is whole: every row has one value per column.
    for (const kv::db::Row& row : table.rows())
      if (row.size() != table.columns().size()) __builtin_trap();
    if (table.rows().size() != count) __builtin_trap();
  } else if (error.empty() || !table.rows().empty()) {
    __builtin_trap();
  }
  return 0;
}
