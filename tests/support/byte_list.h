#pragma once
// Bytes written out in a test: as a list of numbers, as the characters of a
// text, and into a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/os/file_system.h"

namespace kv::test {

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

inline std::vector<std::uint8_t> BytesOfText(const std::string& text) {
  return {text.begin(), text.end()};
}

// Writes the file whole (beside and renamed into place), or fails the test.
inline void PutFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(os::ReplaceFile(path, bytes.data(), bytes.size(), true)) << path;
}

}  // namespace kv::test
