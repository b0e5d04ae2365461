#pragma once
// Bitmaps as rows of characters, so that pixel tests read as pictures.
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::gfx::testing {

// One character per pixel: the legend's character for the pixel value, '?'
// for a value without one.
inline std::vector<std::string> art(const Bitmap& b, const std::map<uint32_t, char>& legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.height(); ++y) {
    std::string row;
    for (int x = 0; x < b.width(); ++x) {
      const auto it = legend.find(b.pixel(x, y));
      row += it == legend.end() ? '?' : it->second;
    }
    rows.push_back(row);
  }
  return rows;
}

// Pixels 0x00RRGGBB of the colours the tests draw with.
inline constexpr uint32_t kWhitePixel = 0xFFFFFF;
inline constexpr uint32_t kBlackPixel = 0x000000;
inline constexpr uint32_t kRedPixel = 0xFF0000;
inline constexpr uint32_t kBluePixel = 0x0000FF;
// The same as stored colours 0x00BBGGRR.
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kBlue = 0xFF0000;

// '.' white, '#' black (pens), 'o' red (brushes), 'b' blue.
inline const std::map<uint32_t, char> kLegend = {
    {kWhitePixel, '.'}, {kBlackPixel, '#'}, {kRedPixel, 'o'}, {kBluePixel, 'b'}};

}  // namespace kv::gfx::testing
