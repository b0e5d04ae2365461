// The ink of one glyph as the font maker lays it into a strip: coverage
// levels in a box placed relative to the pen on the baseline, with the
// advance to the next glyph; made from a face's characters, or cut from
// another ink (rows, columns, a row repeated) for the pieces of stretched
// delimiters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/font.h"

namespace kv::texfont {

struct Ink {
  int left = 0;  // columns from the pen to the box
  int top = 0;   // rows from the baseline up to the box's top row
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<std::uint8_t> levels;  // width * height, rows top first

  bool empty() const { return levels.empty(); }
  std::uint8_t level(int x, int y) const {
    return levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The characters set side by side from the pen, each at its own advance.
Ink ComposeInk(text::Font& font, const std::u32string& chars);

// Cuts of an ink's box, each a glyph of its own that stands on the baseline
// (its rows all above it) with its box at the pen and its width as its
// advance. Rows and columns outside the source's box are blank.
// The rows from `from`, `count` of them.
Ink InkRows(const Ink& source, int from, int count);
// The columns from `from`, `count` of them.
Ink InkColumns(const Ink& source, int from, int count);
// Row `row` repeated `count` times: the extension piece of a stroke.
Ink InkRowRepeated(const Ink& source, int row, int count);

}  // namespace kv::texfont
