#pragma once
// Breaking text into lines: hard breaks at line ends, soft breaks at blanks
// when a word would pass the right edge.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/font.h"

namespace kv::text {

// Format flags of text drawing. The values are the ones projects store with
// their texts, so a stored value can be passed on as it is.
namespace format {
inline constexpr unsigned kLeft = 0x0;
inline constexpr unsigned kCentre = 0x1;
inline constexpr unsigned kRight = 0x2;
inline constexpr unsigned kWordBreak = 0x10;
// No '&' prefix processing. Prefixes are never processed, so this flag is
// accepted and changes nothing.
inline constexpr unsigned kNoPrefix = 0x800;
inline constexpr unsigned kAlignMask = 0x3;
}  // namespace format

struct TextLine {
  size_t begin = 0;  // bytes [begin, end) of the text shown on this line
  size_t end = 0;
  int width = 0;  // sum of the advances of those bytes
};

struct TextLayout {
  std::vector<TextLine> lines;
  int lineHeight = 0;
  int width = 0;  // widest line
  int height() const { return static_cast<int>(lines.size()) * lineHeight; }
};

// The text ends at its first nul byte, as the stored texts are read.
std::string_view visibleText(std::string_view text);

// Sum of the advances of the bytes (no line breaking).
int textWidth(Font& font, std::string_view text);

// Lines of the text for a box maxWidth wide. Line ends ("\r\n", "\n" or
// "\r") always break. With format::kWordBreak a line also breaks at the
// blanks before a word that would pass maxWidth; the blanks at such a break
// are dropped, and a word wider than the box stays whole on its own line.
// An empty text has no lines.
TextLayout layoutText(Font& font, std::string_view text, int maxWidth, unsigned flags);

// Left offset of a line inside a box of the given width for the alignment
// in flags (a line wider than the box may start left of it).
int lineOffset(const TextLine& line, int boxWidth, unsigned flags);

// The text as it shows when read from right to left, line by line (line
// ends kept). The letters and digits of the Western code page all read
// left to right, so on each line the run from its first to its last letter
// or digit keeps its order; the blanks and punctuation before and after
// that run take the reading direction: each end goes to the other side,
// its characters in reverse order, brackets mirrored. A line without a
// letter or digit is reversed whole, its brackets mirrored.
std::string rightToLeftReading(std::string_view text);

}  // namespace kv::text
