// Fuzzes the memo reader: the input is a memo file; every block is read as
// a text of its own and every slot of a shared block as a slot text, with
// the lengths the file gives, and the first ten bytes also serve as a
// reference of their own.
#include "platform/db/memo_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using kv::db::kMemoBlockSize;
using kv::db::MemoRef;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::db::MemoReader reader;
  std::string error;
  if (!reader.open(std::vector<std::uint8_t>(data, data + size), error)) return 0;
  std::string text;
  const auto check = [&](const MemoRef& ref) {
    if (reader.read(ref, text, error) && (text.size() != ref.length || text.size() > size))
      __builtin_trap();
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
