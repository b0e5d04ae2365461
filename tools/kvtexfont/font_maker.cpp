#include "font_maker.h"

#include <algorithm>
#include <map>

#include "glyph_ink.h"
#include "math_pieces.h"
#include "platform/gfx/bitmap.h"
#include "platform/text/code_page.h"
#include "platform/text/font_library.h"
#include "support/bmp_maker.h"

namespace kv::texfont {
namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;
constexpr int kMetricsSize = 676;
// The rows a metrics byte can hold.
constexpr int kMinRows = -127;
constexpr int kMaxRows = 128;

std::vector<std::u32string> One(char32_t c) { return {std::u32string(1, c)}; }

// The parser's own codes in text: ligatures (the four with no ligature in
// the faces are set side by side), quotes and dashes.
std::vector<std::u32string> TextCode(int code) {
  switch (code) {
    case 129:
      return {U"\uFB01", U"fi"};
    case 139:
      return {U"\uFB03", U"ffi"};
    case 141:
      return {U"\uFB02", U"fl"};
    case 140:
      return {U"\uFB04", U"ffl"};
    case 143:
      return {U"ti"};
    case 144:
      return {U"tl"};
    case 137:
      return {U"fo"};
    case 138:
      return {U"to"};
    case 145:
      return One(0x2018);
    case 146:
      return One(0x2019);
    case 150:
      return One(0x2013);
    case 151:
      return One(0x2014);
    default:
      break;
  }
  const char32_t c = text::decodeWestern(static_cast<std::uint8_t>(code));
  // Control characters (and the unassigned bytes standing for them) have no glyph.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return {};
  return One(c);
}

// The math italic form of a lowercase Greek letter (the mathematical
// alphanumerics keep the order of the Greek block, final sigma included,
// and the variant forms after it); 0 for any other character.
char32_t MathItalicGreek(char32_t c) {
  if (c >= 0x03B1 && c <= 0x03C9) return 0x1D6FC + (c - 0x03B1);
  switch (c) {
    case 0x03F5:  // lunate epsilon
      return 0x1D716;
    case 0x03D1:  // script theta
      return 0x1D717;
    case 0x03D5:  // straight phi
      return 0x1D719;
    case 0x03D6:  // pi symbol
      return 0x1D71B;
    default:
      return 0;
  }
}

// The symbols of the control-word table that the symbol encoding does not
// hold as such, then the encoding.
std::vector<std::u32string> SymbolCode(int code) {
  switch (code) {
    case 129:
      return One(0x21A6);  // mapsto
    case 130:
      return One(0x22EA);  // not a normal subgroup of
    case 131:
      return One(0x22CA);  // semidirect product
    case 176:
      return {U"\u2218", U"\u00B0"};  // circ
    case 189:
      return {U"\u23D0", U"\u2223", U"|"};  // the piece of tall bars
    case 225:
      return {U"\u27E8", U"\u2329"};  // langle
    case 241:
      return {U"\u27E9", U"\u232A"};  // rangle
    default:
      break;
  }
  const char32_t c = text::decodeSymbol(static_cast<std::uint8_t>(code));
  if (c < 0x20) return {};
  // Lowercase Greek is math italic in formulae, as the letters beside it;
  // capitals stay upright.
  if (const char32_t italic = MathItalicGreek(c); italic != 0)
    return {std::u32string(1, italic), std::u32string(1, c)};
  return One(c);
}

// Script letters of the mathematical alphabets; the letters held in the
// letterlike block leave holes there.
char32_t ScriptLetter(int code) {
  if (code >= 'A' && code <= 'Z') {
    switch (code) {
      case 'B':
        return 0x212C;
      case 'E':
        return 0x2130;
      case 'F':
        return 0x2131;
      case 'H':
        return 0x210B;
      case 'I':
        return 0x2110;
      case 'L':
        return 0x2112;
      case 'M':
        return 0x2133;
      case 'R':
        return 0x211B;
      default:
        return 0x1D49C + static_cast<char32_t>(code - 'A');
    }
  }
  switch (code) {
    case 'e':
      return 0x212F;
    case 'g':
      return 0x210A;
    case 'o':
      return 0x2134;
    default:
      return 0x1D4B6 + static_cast<char32_t>(code - 'a');
  }
}

// A glyph's cell: its columns from the pen, [from, to).
struct Cell {
  int from = 0, to = 0;
};

// The cell that holds all of a glyph's ink: as wide as the advance or the
// ink, the ink moved inside it.
Cell WholeInkCell(const Ink& ink) {
  const int advance = std::max(ink.advance, ink.width);
  const int from = ink.left - std::clamp(ink.left, 0, advance - ink.width);
  return {from, from + advance};
}

// The cell of a slanted glyph's ink. The typesetter copies each cell
// whole, its white included, so glyphs cannot overlap: ink that hangs over
// the face's advance (an italic's slant, its f's hook and tail) would
// either widen the cell, and the gaps around it would open the word up, or
// be cut off. The cell keeps the face's advance and widens only to the
// columns that hold ink between the baseline and the x-height, the band
// where the letters beside it have theirs; hooks and tails outside the
// band, over and under the neighbours, are cut at the cell. A glyph with
// no ink in the band (an accent, a quote) keeps all its ink.
Cell SlantedCell(const Ink& ink, int x_height) {
  // Ink lighter than half a pixel's cover, an edge's shading, does not
  // widen the cell; where it hangs over, it is cut.
  constexpr int kStrongInk = text::kFullCoverage / 2;
  int band_from = ink.width, band_to = -1;
  for (int y = 0; y < ink.height; ++y) {
    const int row_top = ink.top - y;  // rows above the baseline, this row included
    if (row_top <= 0 || row_top > x_height) continue;
    for (int x = 0; x < ink.width; ++x)
      if (ink.level(x, y) >= kStrongInk) {
        band_from = std::min(band_from, x);
        band_to = std::max(band_to, x);
      }
  }
  if (band_to < 0) return WholeInkCell(ink);
  return {std::min(0, ink.left + band_from), std::max(ink.advance, ink.left + band_to + 1)};
}

// The ink cut to the cell's columns, with its left edge counted from the
// cell's start.
Ink InCell(const Ink& ink, const Cell& cell) {
  const int from = std::max(cell.from, ink.left);
  const int to = std::min(cell.to, ink.left + ink.width);
  Ink cut;
  cut.left = from - cell.from;
  cut.top = ink.top;
  cut.height = ink.height;
  cut.advance = cell.to - cell.from;
  if (to <= from) return cut;
  cut.width = to - from;
  cut.levels.reserve(static_cast<std::size_t>(cut.width) * static_cast<std::size_t>(cut.height));
  for (int y = 0; y < ink.height; ++y)
    for (int x = from; x < to; ++x) cut.levels.push_back(ink.level(x - ink.left, y));
  return cut;
}

std::uint8_t RowsByte(int rows) { return static_cast<std::uint8_t>(rows >= 0 ? rows : rows + 256); }

}  // namespace

std::vector<std::u32string> CharactersOf(CodeMap map, int code) {
  if (code < kFirstCode || code > 255) return {};
  switch (map) {
    case CodeMap::kSymbol:
      return SymbolCode(code);
    case CodeMap::kCalligraphic:
      if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return {std::u32string(1, ScriptLetter(code)), std::u32string(1, char32_t(code))};
      return TextCode(code);
    case CodeMap::kText:
    default:
      return TextCode(code);
  }
}

bool MakeFont(const StyleSource& source, MadeFont& out, std::string& error) {
  text::FontLibrary& library = text::FontLibrary::shared();
  text::Font& primary = library.fontFromFile(source.file, source.pixels);
  if (!primary.usable()) {
    error = "cannot open the face " + source.file;
    return false;
  }
  text::Font* fallback = nullptr;
  if (!source.fallback_file.empty()) {
    fallback = &library.fontFromFile(source.fallback_file, source.pixels);
    if (!fallback->usable()) {
      error = "cannot open the face " + source.fallback_file;
      return false;
    }
  }
  const auto holds = [](text::Font& font, const std::u32string& chars) {
    return std::all_of(chars.begin(), chars.end(),
                       [&](char32_t c) { return font.hasCharacter(c); });
  };

  out = MadeFont{};
  out.font_type = source.font_type;
  std::vector<Ink> glyphs(kGlyphCount);
  std::vector<int> advances(kGlyphCount, 0);
  int cell = 1, max_height = 0, max_depth = 0;
  // The band where a slanted word's letters meet: from the baseline to the
  // x-height.
  const int x_height = std::max(1, ComposeInk(primary, U"x").top);
  // The delimiter pieces and the radical of a symbol font are cut to the
  // typesetter's measure (math_pieces.h).
  const std::map<int, Ink> pieces = source.map == CodeMap::kSymbol
                                        ? MathPieces(source.file, source.pixels)
                                        : std::map<int, Ink>{};
  for (int k = 0; k < kGlyphCount; ++k) {
    const int code = kFirstCode + k;
    Ink ink;
    if (const auto piece = pieces.find(code); piece != pieces.end()) {
      ink = piece->second;
    } else {
      text::Font* face = nullptr;
      std::u32string chars;
      for (const std::u32string& candidate : CharactersOf(source.map, code)) {
        if (holds(primary, candidate))
          face = &primary;
        else if (fallback != nullptr && holds(*fallback, candidate))
          face = fallback;
        if (face != nullptr) {
          chars = candidate;
          break;
        }
      }
      if (face == nullptr) {
        if (!CharactersOf(source.map, code).empty()) out.missing_codes.push_back(code);
        continue;
      }
      ink = ComposeInk(*face, chars);
    }
    if (!ink.empty())
      ink = InCell(ink, source.slanted ? SlantedCell(ink, x_height) : WholeInkCell(ink));
    const int advance = ink.advance;
    if (!ink.empty()) {
      const int depth = ink.height - ink.top;
      if (ink.top > kMaxRows || ink.top < kMinRows || depth > kMaxRows || depth < kMinRows) {
        error = "glyph " + std::to_string(code) + " is too tall for a metrics entry";
        return false;
      }
      max_height = std::max(max_height, ink.top);
      max_depth = std::max(max_depth, depth);
    }
    if (advance > 255) {
      error = "glyph " + std::to_string(code) + " is too wide for a metrics entry";
      return false;
    }
    cell = std::max(cell, advance);
    advances[static_cast<std::size_t>(k)] = advance;
    glyphs[static_cast<std::size_t>(k)] = std::move(ink);
  }
  if (cell > kMaxCellWidth) {
    error = "cells of " + std::to_string(cell) + " pixels make a strip wider than a bitmap can be";
    return false;
  }
  const int strip_height = max_height + max_depth;
  if (strip_height > 255 || strip_height < 1) {
    error = "a strip of " + std::to_string(strip_height) + " rows does not fit a metrics entry";
    return false;
  }

  gfx::Bitmap strip(kGlyphCount * cell, strip_height, 0x00FFFFFF);
  std::vector<std::uint8_t> metrics(kMetricsSize, 0);
  for (int k = 0; k < kGlyphCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const Ink& ink = glyphs[at];
    const int advance = advances[at];
    metrics[3 * at] = static_cast<std::uint8_t>(advance);
    if (ink.empty()) continue;
    metrics[3 * at + 1] = RowsByte(ink.height - ink.top);
    metrics[3 * at + 2] = RowsByte(ink.top);
    const int x0 = k * cell + ink.left;
    const int y0 = max_height - ink.top;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x) {
        const int level = ink.level(x, y);
        if (level == 0) continue;
        // Black ink over white, the coverage as grey.
        const auto grey = static_cast<std::uint32_t>(255 - (level * 255 + text::kFullCoverage / 2) /
                                                               text::kFullCoverage);
        strip.setPixel(x0 + x, y0 + y, (grey << 16) | (grey << 8) | grey);
      }
  }
  metrics[673] = static_cast<std::uint8_t>(cell);
  metrics[674] = static_cast<std::uint8_t>(strip_height);
  metrics[675] = static_cast<std::uint8_t>(max_height);
  // Grey levels on white fit a palette of 256; runs of white compress well.
  test::BmpOptions bmp;
  bmp.bits = 8;
  bmp.runLength = true;
  out.strip = test::makeBmp(strip, bmp);
  if (out.strip.empty()) out.strip = test::makeBmp(strip);
  out.metrics = std::move(metrics);
  out.cell_width = cell;
  out.strip_height = strip_height;
  out.baseline_row = max_height;
  return true;
}

std::vector<StyleSource> LatinModernStyles(const std::string& folder, int text_pixels) {
  const std::string lm = folder + "/lm/";
  const std::string math = folder + "/lm-math/latinmodern-math.otf";
  const std::string roman = lm + "lmroman10-regular.otf";
  const int text = std::max(text_pixels, 4);
  const int script = std::max((text * 7 + 5) / 10, 3);
  const int scriptscript = std::max((text + 1) / 2, 2);
  return {
      {0, roman, "", text, CodeMap::kText},
      {1, lm + "lmroman10-italic.otf", roman, text, CodeMap::kText, true},
      {2, lm + "lmroman10-bold.otf", roman, text, CodeMap::kText},
      {3, math, roman, text, CodeMap::kSymbol},
      {4, lm + "lmroman7-regular.otf", roman, script, CodeMap::kText},
      {5, lm + "lmroman7-italic.otf", roman, script, CodeMap::kText, true},
      {6, math, roman, script, CodeMap::kSymbol},
      {7, math, roman, text, CodeMap::kCalligraphic},
      {8, lm + "lmsans10-bold.otf", roman, text, CodeMap::kText},
      {9, lm + "lmroman5-regular.otf", roman, scriptscript, CodeMap::kText},
      {10, lm + "lmroman7-italic.otf", roman, scriptscript, CodeMap::kText, true},
      {11, math, roman, scriptscript, CodeMap::kSymbol},
  };
}

}  // namespace kv::texfont
