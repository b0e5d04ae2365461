// The TeX font maker: rasterises installed free outline fonts into the
// typesetter's bitmap fonts, one glyph strip (a BMP of the glyphs side by
// side on white) and one 676-byte metrics entry per style, for codes 32 to
// 255. A code map says which characters of the face each code stands for:
// the Western code page for text, with the parser's own codes for
// ligatures, quotes and dashes; the symbol encoding with the symbols of the
// control-word table for formulae, its delimiter pieces and radical cut to
// the typesetter's measure (math_pieces.h); script letters for the
// calligraphic style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::texfont {

enum class CodeMap { kText, kSymbol, kCalligraphic };

// The characters that code stands for in a map: candidates in order of
// preference, each one character or a short sequence set side by side (a
// ligature the face does not have). Empty: the code has no glyph.
std::vector<std::u32string> CharactersOf(CodeMap map, int code);

// One style to make: the TeX font type (0 to 11), the face file, a face
// for the characters the first lacks (may be empty), the size in pixels
// per em, the code map, and whether the face is slanted (an italic, whose
// letters hang over their advances as a rule: their cells keep the face's
// spacing and cut what hangs over above and below the letters beside
// them; an upright face's cells widen to all of their ink).
struct StyleSource {
  std::int32_t font_type = 0;
  std::string file;
  std::string fallback_file;
  int pixels = 16;
  CodeMap map = CodeMap::kText;
  bool slanted = false;
};

struct MadeFont {
  std::int32_t font_type = 0;
  std::vector<std::uint8_t> strip;    // the BMP file's bytes
  std::vector<std::uint8_t> metrics;  // the ".kfm" entry, 676 bytes
  int cell_width = 0;
  int strip_height = 0;
  int baseline_row = 0;
  // Codes whose characters neither face holds (they get no glyph).
  std::vector<int> missing_codes;
};

// The largest cell that keeps a strip of 224 cells within the bitmap
// limits of the drawing layer.
inline constexpr int kMaxCellWidth = 73;

// Makes one style. Answers false with a reason when the face cannot be
// opened or its glyphs do not fit the metrics entry (rows beyond -127 to
// 128, cells wider than kMaxCellWidth).
bool MakeFont(const StyleSource& source, MadeFont& out, std::string& error);

// Where the distribution installs Latin Modern.
inline constexpr const char* kDefaultFontFolder = "/usr/share/texmf/fonts/opentype/public";

// The twelve styles from Latin Modern in folder (its "lm" and "lm-math"
// subfolders), text at text_pixels, script sizes at about 0.7 and 0.5 of it.
std::vector<StyleSource> LatinModernStyles(const std::string& folder, int text_pixels);

}  // namespace kv::texfont
