// Colours the stepped-shell projects paint with, and the pixel each is
// presented as.
#pragma once

#include <cstdint>

namespace kv::test {

// Colours the projects of these tests paint with, as stored (0x00BBGGRR).
inline constexpr std::int32_t kPaper = 0x00E0F0F8;
inline constexpr std::int32_t kRed = 0x000000FF;
inline constexpr std::int32_t kBlue = 0x00FF0000;
inline constexpr std::int32_t kGreen = 0x0000C000;
inline constexpr std::int32_t kGold = 0x0000D0FF;
inline constexpr std::int32_t kNavy = 0x00602010;

// The pixel a stored colour is presented as (0x00RRGGBB).
inline std::uint32_t Rgb(std::int32_t stored) {
  const auto s = static_cast<std::uint32_t>(stored);
  return ((s & 0xFF) << 16) | (s & 0xFF00) | ((s >> 16) & 0xFF);
}

}  // namespace kv::test
