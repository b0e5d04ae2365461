// Synthetic bitmap TeX fonts for tests, fuzz targets and benchmarks: every
// glyph a solid box of ink in its cell, so that widths, heights and pixels
// can be worked out by hand. Writes the metrics entry (".kfm", 676 bytes)
// and the glyph strip in the layout the font loader reads.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::test {

struct BoxGlyph {
  int advance = 6;
  int height = 8;     // rows above the baseline
  int depth = 2;      // rows below it
  int ink_width = 5;  // columns of ink from the cell's left edge
};

struct BoxFont {
  BoxGlyph glyph;                     // every code 32 to 255 not overridden
  std::map<int, BoxGlyph> overrides;  // by code
  int cell_width = 8;
  std::uint32_t ink = 0x00000000;  // pixels 0x00RRGGBB on white
  std::uint8_t spare = 0;

  const BoxGlyph& Of(int code) const;
  int MaxHeight() const;
  int MaxDepth() const;
  // The baseline row is MaxHeight, the strip MaxHeight + MaxDepth rows tall.
  std::vector<std::uint8_t> Metrics() const;
  gfx::Bitmap Strip() const;
  std::vector<std::uint8_t> StripBmp() const;
};

}  // namespace kv::test
