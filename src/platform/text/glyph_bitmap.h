#pragma once
// One glyph as an 8-bit grey bitmap of its black box: the form the
// anti-aliased glyph drawing of system fonts reads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::text {

// Coverage levels run from 0 (no ink) to kFullCoverage (pixel fully inked).
inline constexpr int kFullCoverage = 64;

struct GlyphBitmap {
  // Size of the black box (the smallest rectangle holding the ink). A glyph
  // without ink (a blank) has a 1 by 1 box, no level bytes and origin 0, 0.
  int blackBoxWidth = 1;
  int blackBoxHeight = 1;
  // The black box's top-left corner relative to the pen on the baseline:
  // x to the right, y upwards (rows from the baseline up to the top row;
  // negative when the whole box lies below the baseline).
  int originX = 0;
  int originY = 0;
  // Distance in pixels from this glyph's pen position to the next one's.
  int advance = 0;
  // Bytes per row: the black-box width rounded up to a multiple of 4.
  int pitch = 0;
  // pitch * blackBoxHeight levels, rows top first; the padding bytes at
  // the end of each row are 0. Empty for a glyph without ink.
  std::vector<uint8_t> levels;

  size_t bufferSize() const { return levels.size(); }
  bool hasInk() const { return !levels.empty(); }
  uint8_t level(int column, int row) const {
    return levels[static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                  static_cast<size_t>(column)];
  }
};

}  // namespace kv::text
