// Reading and patching the bytes of a packed project file, for tests that
// damage one field of a file the writer made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "store/stream.h"
#include "store/utils.h"

namespace kv::test {

// The bytes with values written over them from at on.
inline std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::int64_t at,
                                         std::initializer_list<std::uint8_t> values) {
  auto i = static_cast<std::size_t>(at);
  for (std::uint8_t v : values) bytes.at(i++) = v;
  return bytes;
}

// The bytes with a big-endian 32-bit word (the stored form, not the signed
// encoding) written at at.
inline std::vector<std::uint8_t> PatchedInt32(std::vector<std::uint8_t> bytes, std::int64_t at,
                                              std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return Patched(std::move(bytes), at,
                 {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                  static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

inline std::int64_t Int32In(const std::vector<std::uint8_t>& bytes, std::int64_t at) {
  MemoryStream s(bytes);
  return TUtils::ReadInt32(s, at);
}

// Where the table list lies, and the header of its table i.
inline std::int64_t TableListAt(const std::vector<std::uint8_t>& bytes) {
  return Int32In(bytes, 31);
}
inline std::int64_t TableHeaderAt(const std::vector<std::uint8_t>& bytes, int table = 0) {
  return Int32In(bytes, TableListAt(bytes) + 4 + 8 * table);
}
// The entry of field j in a table header.
inline std::int64_t FieldEntryAt(std::int64_t header, int field) {
  return header + 14 + 10 * field;
}

}  // namespace kv::test
