#include "math_pieces.h"

#include <algorithm>

#include "platform/text/font_library.h"
#include "platform/text/glyph_bitmap.h"

namespace kv::texfont {
namespace {

// A delimiter drawn in pieces, by the codes of the symbol encoding (0: the
// encoding has no such piece of it).
struct PieceSet {
  char32_t whole;
  int top, middle, extension, bottom;
  bool right;  // a right delimiter: its extension starts at its stroke
};
constexpr PieceSet kPieceSets[] = {
    {U'(', 230, 0, 231, 232, false},      {U')', 246, 0, 247, 248, true},
    {U'[', 233, 0, 234, 235, false},      {U']', 249, 0, 250, 251, true},
    {U'{', 236, 237, 239, 238, false},    {U'}', 252, 253, 0, 254, true},
    {U'\u222B', 243, 0, 244, 245, false},  // the integral
};
constexpr int kBarPiece = 189;
constexpr int kArrowExtension = 190;
constexpr int kRadical = 214;
constexpr int kRadicalExtension = 96;
// The typesetter puts an overline this many rows above its contents.
constexpr int kOverlineGap = 2;
// Columns of bar that the radical carries after its sign.
constexpr int kRadicalStub = 3;
// And it leaves this many rows above a delimiter's contents.
constexpr int kDelimiterHeadroom = 5;

// The character at the size that makes its ink about `rows` rows tall.
Ink WholeOfRows(const std::string& file, int pixels, char32_t whole, int rows) {
  text::FontLibrary& library = text::FontLibrary::shared();
  Ink natural = ComposeInk(library.fontFromFile(file, pixels), std::u32string(1, whole));
  if (natural.height <= 0) return natural;
  const int size = std::max(1, (pixels * rows + natural.height / 2) / natural.height);
  return ComposeInk(library.fontFromFile(file, size), std::u32string(1, whole));
}

// The column of the stroke in a row: its darkest pixel, the rightmost of
// equals.
int StrokeColumn(const Ink& ink, int row) {
  int column = 0;
  for (int x = 0; x < ink.width; ++x)
    if (ink.level(x, row) >= ink.level(column, row)) column = x;
  return column;
}

void AddPieces(std::map<int, Ink>& out, const PieceSet& set, const std::string& file, int pixels,
               int rows) {
  const int parts = set.middle != 0 ? 3 : 2;
  const Ink whole = WholeOfRows(file, pixels, set.whole, parts * rows);
  if (whole.empty()) return;
  // The extension continues the stroke where the top piece leaves it.
  const int joint = std::min(rows - 1, whole.height - 1);
  Ink top = InkRows(whole, 0, rows);
  Ink extension = InkRowRepeated(whole, joint, rows);
  if (set.right) {
    const int stroke = StrokeColumn(whole, joint);
    top = InkColumns(top, 0, stroke + 1);
    extension = InkColumns(extension, stroke, whole.width - stroke);
  }
  out[set.top] = std::move(top);
  out[set.bottom] = InkRows(whole, whole.height - rows, rows);
  if (set.middle != 0) out[set.middle] = InkRows(whole, (whole.height - rows) / 2, rows);
  if (set.extension != 0) out[set.extension] = std::move(extension);
}

}  // namespace

std::map<int, Ink> MathPieces(const std::string& file, int pixels) {
  std::map<int, Ink> out;
  text::Font& face = text::FontLibrary::shared().fontFromFile(file, pixels);
  const Ink paren = ComposeInk(face, U"(");
  if (paren.empty()) return out;
  const int rows = std::max(1, (paren.height + kDelimiterHeadroom) / 2);
  for (const PieceSet& set : kPieceSets) AddPieces(out, set, file, pixels, rows);

  // The tall bar: the middle row of a vertical line, in the line's own cell.
  const Ink line = ComposeInk(face, U"|");
  if (!line.empty()) {
    Ink bar = InkRowRepeated(line, line.height / 2, rows);
    bar.left = line.left;
    bar.advance = line.advance;
    out[kBarPiece] = std::move(bar);
  }

  // The radical from the bar row of ascender-high contents down to a
  // parenthesis's depth.
  const int bar_row = ComposeInk(face, U"1").top + kOverlineGap;
  const int depth = paren.height - paren.top;
  const Ink sign = WholeOfRows(file, pixels, U'\u221A', bar_row + depth);
  if (!sign.empty()) {
    // A stub of the bar on its top row reaches to the end of the cell: the
    // typesetter starts the overline 2 columns after it.
    Ink radical = InkColumns(sign, 0, sign.width + kRadicalStub);
    for (int x = sign.width - 1; x < radical.width; ++x)
      radical.levels[static_cast<std::size_t>(x)] = text::kFullCoverage;
    radical.top = bar_row;
    out[kRadical] = std::move(radical);
    // Its extension: one row on the bar row.
    Ink rule;
    rule.width = rule.advance = std::max(2, pixels / 3);
    rule.height = 1;
    rule.top = bar_row;
    rule.levels.assign(static_cast<std::size_t>(rule.width), text::kFullCoverage);
    out[kRadicalExtension] = std::move(rule);
  }

  // The horizontal arrow's extension: a minus without side bearings, so
  // that copies side by side join.
  Ink shaft = ComposeInk(face, U"\u2212");
  if (!shaft.empty()) {
    shaft.left = 0;
    shaft.advance = shaft.width;
    out[kArrowExtension] = std::move(shaft);
  }
  return out;
}

}  // namespace kv::texfont
