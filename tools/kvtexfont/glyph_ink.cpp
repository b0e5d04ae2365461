/*
 * Builds Ink images of glyphs and cuts pieces out of them. ComposeInk renders each character of a
 * sequence and lays the characters along a pen that moves by each advance. It merges their
 * coverage into one bounding box. InkRows, InkColumns and InkRowRepeated copy a band of rows, a
 * band of columns or one repeated row into a fresh box that stands on the baseline; positions
 * outside the source read as blank. Levels are stored row by row, width to a row.
 */
#include "glyph_ink.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kv::texfont {
namespace {

// A blank box of the size, standing on the baseline at the pen.
Ink StandingBox(int width, int height) {
  Ink ink;
  ink.width = std::max(width, 0);
  ink.height = std::max(height, 0);
  // Top equal to height puts the box's bottom row on the baseline, with nothing below it.
  ink.top = ink.height;
  ink.advance = ink.width;
  ink.levels.assign(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height), 0);
  return ink;
}

void SetLevel(Ink& ink, int x, int y, std::uint8_t level) {
  ink.levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width) +
             static_cast<std::size_t>(x)] = level;
}

std::uint8_t LevelOrBlank(const Ink& ink, int x, int y) {
  if (x < 0 || y < 0 || x >= ink.width || y >= ink.height) return 0;
  return ink.level(x, y);
}

}  // namespace

Ink ComposeInk(text::Font& font, const std::u32string& chars) {
  std::vector<std::pair<int, text::GlyphBitmap>> parts;
  int pen = 0;
  int min_x = std::numeric_limits<int>::max(), max_x = std::numeric_limits<int>::min();
  int max_top = std::numeric_limits<int>::min(), min_bottom = std::numeric_limits<int>::max();
  for (const char32_t c : chars) {
    text::GlyphBitmap g = font.renderCharacter(c);
    if (g.hasInk()) {
      min_x = std::min(min_x, pen + g.originX);
      max_x = std::max(max_x, pen + g.originX + g.blackBoxWidth);
      max_top = std::max(max_top, g.originY);
      min_bottom = std::min(min_bottom, g.originY - g.blackBoxHeight);
    }
    const int advance = g.advance;
    parts.emplace_back(pen, std::move(g));
    pen += advance;
  }
  Ink ink;
  ink.advance = pen;
  // When no glyph had ink (a space, or no characters), the result keeps only the summed advance.
  if (max_x <= min_x) return ink;
  ink.left = min_x;
  ink.top = max_top;
  ink.width = max_x - min_x;
  ink.height = max_top - min_bottom;
  ink.levels.assign(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height), 0);
  for (const auto& [at, g] : parts) {
    if (!g.hasInk()) continue;
    // These are offsets into the merged box: originX is counted from that glyph's pen and originY
    // is rows above the baseline, so y0 = top - originY; for example, top 10 and originY 7 give
    // row 3.
    const int x0 = at + g.originX - ink.left;
    const int y0 = ink.top - g.originY;
    for (int y = 0; y < g.blackBoxHeight; ++y)
      for (int x = 0; x < g.blackBoxWidth; ++x)
        SetLevel(ink, x0 + x, y0 + y, std::max(ink.level(x0 + x, y0 + y), g.level(x, y)));
  }
  return ink;
}

Ink InkRows(const Ink& source, int from, int count) {
  Ink ink = StandingBox(source.width, count);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) SetLevel(ink, x, y, LevelOrBlank(source, x, from + y));
  return ink;
}

Ink InkColumns(const Ink& source, int from, int count) {
  Ink ink = StandingBox(count, source.height);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) SetLevel(ink, x, y, LevelOrBlank(source, from + x, y));
  return ink;
}

Ink InkRowRepeated(const Ink& source, int row, int count) {
  Ink ink = StandingBox(source.width, count);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) SetLevel(ink, x, y, LevelOrBlank(source, x, row));
  return ink;
}

}  // namespace kv::texfont
