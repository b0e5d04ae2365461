/*
 * Builds a box font's metrics entry and glyph strip. Of resolves each code to its override or the
 * shared glyph. MaxHeight and MaxDepth scan codes 32 to 255 and fix the baseline and strip height
 * that both Metrics and Strip use, so an override taller than the rest grows every cell.
 */
#include "support/tex_font_builder.h"

#include <algorithm>

#include "support/bmp_maker.h"

namespace kv::test {
namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;

// A negative row count is stored as its two's-complement byte, so -1 becomes 255.
std::uint8_t RowsByte(int rows) { return static_cast<std::uint8_t>(rows >= 0 ? rows : rows + 256); }

}  // namespace

const BoxGlyph& BoxFont::Of(int code) const {
  const auto it = overrides.find(code);
  return it != overrides.end() ? it->second : glyph;
}

int BoxFont::MaxHeight() const {
  int m = 0;
  for (int k = 0; k < kGlyphCount; ++k) m = std::max(m, Of(kFirstCode + k).height);
  return m;
}

int BoxFont::MaxDepth() const {
  int m = 0;
  for (int k = 0; k < kGlyphCount; ++k) m = std::max(m, Of(kFirstCode + k).depth);
  return m;
}

std::vector<std::uint8_t> BoxFont::Metrics() const {
  // 224 glyphs of 3 bytes fill bytes 0 to 671, and the four font-wide bytes follow at 672 to 675.
  std::vector<std::uint8_t> bytes(676, 0);
  for (int k = 0; k < kGlyphCount; ++k) {
    const BoxGlyph& g = Of(kFirstCode + k);
    bytes[static_cast<std::size_t>(3 * k)] = static_cast<std::uint8_t>(g.advance);
    bytes[static_cast<std::size_t>(3 * k + 1)] = RowsByte(g.depth);
    bytes[static_cast<std::size_t>(3 * k + 2)] = RowsByte(g.height);
  }
  bytes[672] = spare;
  bytes[673] = static_cast<std::uint8_t>(cell_width);
  // With only the default glyph this is 8 + 2 = 10.
  bytes[674] = static_cast<std::uint8_t>(MaxHeight() + MaxDepth());
  bytes[675] = static_cast<std::uint8_t>(MaxHeight());
  return bytes;
}

gfx::Bitmap BoxFont::Strip() const {
  const int baseline = MaxHeight();
  // With the defaults the strip is 224 × 8 = 1792 pixels wide and 10 rows tall, on a white ground.
  gfx::Bitmap strip(kGlyphCount * cell_width, baseline + MaxDepth(), 0x00FFFFFF);
  for (int k = 0; k < kGlyphCount; ++k) {
    const BoxGlyph& g = Of(kFirstCode + k);
    // Ink runs from height rows above the baseline down to depth rows below it, so the default
    // glyph fills rows 0 to 9 with the baseline at 8. Ink columns are clipped to the cell width so
    // that a glyph never reaches its neighbour's cell.
    for (int y = baseline - g.height; y < baseline + g.depth; ++y)
      for (int x = 0; x < std::min(g.ink_width, cell_width); ++x)
        strip.setPixel(k * cell_width + x, y, ink);
  }
  return strip;
}

std::vector<std::uint8_t> BoxFont::StripBmp() const { return makeBmp(Strip()); }

}  // namespace kv::test
