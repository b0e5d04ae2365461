// Fuzzes the memo reader: the input is a memo file; every block is read as
// a text of its own and every slot of a shared block as a slot text, with
// the lengths the file gives, and the first ten bytes also serve as a
// reference of their own. Each reference is also read from a reader that
// holds the file only as far as the reference needs (as a table's load
// reads it), which must answer as the whole file does.
#include "platform/db/memo_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using kv::db::kMemoBlockSize;
using kv::db::MemoReader;
using kv::db::MemoRef;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoReader reader;
  std::string error;
  if (!reader.open(std::vector<std::uint8_t>(data, data + size), error)) return 0;
  std::string text, part_text;
  const auto check = [&](const MemoRef& ref) {
    const bool read = reader.read(ref, text, error);
    if (read && (text.size() != ref.length || text.size() > size)) __builtin_trap();
    const std::uint64_t needed =
        std::max<std::uint64_t>(kMemoBlockSize, MemoReader::BytesNeeded(ref));
    MemoReader part;
    const std::span<const std::uint8_t> first(
        data, static_cast<std::size_t>(std::min<std::uint64_t>(needed, size)));
    if (!part.open(first, nullptr, size, error)) __builtin_trap();
    if (part.read(ref, part_text, error) != read || part_text != text) __builtin_trap();
  };
  for (std::size_t block = kMemoBlockSize; block + kMemoBlockSize <= size;
       block += kMemoBlockSize) {
    const std::uint8_t* b = data + block;
    const auto at = static_cast<std::uint32_t>(block);
    check(MemoRef{at | 0xFF, b[3] | (b[4] << 8) | (b[5] << 16) | (std::uint32_t{b[6]} << 24), 0});
    for (std::uint32_t slot = 0; slot < 64; ++slot) {
      const std::uint8_t* s = b + 12 + 5 * slot;
      const std::uint32_t units = s[1];
      const std::uint32_t length = units == 0 ? 0 : (units - 1) * 16 + (s[4] == 0 ? 16 : s[4]);
      check(MemoRef{at | slot, length, 0});
    }
  }
  check(kv::db::DecodeMemoRef(
      std::span<const std::uint8_t, kv::db::kMemoRefSize>(data, kv::db::kMemoRefSize)));
  return 0;
}
