// The TeX font maker: its code maps, and the fonts it makes from Latin
// Modern read back as the font loader reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_maker.h"
#include "platform/gfx/bmp_decoder.h"
#include "store/utils.h"
#include "tex/control_words.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv {
namespace {

using texfont::CharactersOf;
using texfont::CodeMap;

TEST(TexFontMaker, CodeMapsGiveTheCharactersOfTheParsersAndTheTablesCodes) {
  const struct {
    CodeMap map;
    int code;
    std::u32string first;
  } cases[] = {
      {CodeMap::kText, 'a', U"a"},
      {CodeMap::kText, 129, U"\uFB01"},
      {CodeMap::kText, 139, U"\uFB03"},
      {CodeMap::kText, 143, U"ti"},
      {CodeMap::kText, 138, U"to"},
      {CodeMap::kText, 145, U"\u2018"},
      {CodeMap::kText, 151, U"\u2014"},
      {CodeMap::kText, 246, U"\u00F6"},
      {CodeMap::kText, 0x9D, U""},
      {CodeMap::kText, 31, U""},
      {CodeMap::kSymbol, 'a', U"\u03B1"},
      {CodeMap::kSymbol, 180, U"\u00D7"},
      {CodeMap::kSymbol, 176, U"\u2218"},
      {CodeMap::kSymbol, 129, U"\u21A6"},
      {CodeMap::kSymbol, 230, U"\u239B"},
      {CodeMap::kSymbol, 214, U"\u221A"},
      {CodeMap::kCalligraphic, 'A', U"\U0001D49C"},
      {CodeMap::kCalligraphic, 'B', U"\u212C"},
      {CodeMap::kCalligraphic, '1', U"1"},
  };
  for (const auto& c : cases) {
    const std::vector<std::u32string> chars = CharactersOf(c.map, c.code);
    EXPECT_EQ(chars.empty() ? std::u32string() : chars.front(), c.first) << c.code;
  }
  // Every symbol of the control-word table has a character.
  for (const TexControlWord& row : TexControlWords())
    if (row.SymbolCode >= 32) {
      EXPECT_FALSE(CharactersOf(CodeMap::kSymbol, row.SymbolCode).empty()) << row.Name;
    }
}

class MadeFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    styles = texfont::LatinModernStyles(texfont::kDefaultFontFolder, 17);
    for (const texfont::StyleSource& style : styles) {
      texfont::MadeFont font;
      std::string error;
      ASSERT_TRUE(texfont::MakeFont(style, font, error)) << style.file << ": " << error;
      made.push_back(std::move(font));
    }
  }
  static void TearDownTestSuite() { made.clear(); }

  // The record the font loader builds from the font's two entries.
  std::unique_ptr<RxFontRecord> Read(const texfont::MadeFont& font) {
    auto record = std::make_unique<RxFontRecord>();
    TxFontHelper::ReadMetrics(font.metrics, "made.kfm", *record);
    gfx::Bitmap strip;
    std::string why;
    EXPECT_TRUE(gfx::decodeBmp(font.strip, strip, why)) << why;
    record->Strip = std::make_unique<gfx::Bitmap>(std::move(strip));
    return record;
  }

  TUtils utils;
  static std::vector<texfont::StyleSource> styles;
  static std::vector<texfont::MadeFont> made;
};
std::vector<texfont::StyleSource> MadeFonts::styles;
std::vector<texfont::MadeFont> MadeFonts::made;

TEST_F(MadeFonts, EveryGlyphLiesInsideItsStripRectangle) {
  ASSERT_EQ(made.size(), 12u);
  for (const texfont::MadeFont& font : made) {
    SCOPED_TRACE("style " + std::to_string(font.font_type));
    ASSERT_EQ(font.metrics.size(), 676u);
    const auto record = Read(font);
    EXPECT_TRUE(utils.ErrorList().Empty());
    const gfx::Bitmap& strip = *record->Strip;
    EXPECT_EQ(strip.width(), 224 * record->CellWidth);
    EXPECT_EQ(strip.height(), record->StripHeight);
    EXPECT_EQ(record->BaselineRow, record->MaxHeight);
    EXPECT_EQ(record->StripHeight, record->MaxHeight + record->MaxDepth);
    for (int code = 32; code <= 255; ++code) {
      const RxGlyphMetric& m = *record->Glyph(code);
      const int left = (code - 32) * record->CellWidth;
      EXPECT_LE(m.Advance, record->CellWidth) << code;
      // No ink outside the glyph's rectangle of its cell.
      for (int y = 0; y < strip.height(); ++y)
        for (int x = left; x < left + record->CellWidth; ++x) {
          const bool inside = x < left + m.Advance && y >= record->BaselineRow - m.Height &&
                              y < record->BaselineRow + m.Depth;
          if (!inside) {
            ASSERT_EQ(strip.pixel(x, y), 0x00FFFFFFu) << code << " at " << x << "," << y;
          }
        }
    }
    // A blank is an advance without ink; letters have ink.
    EXPECT_GT(record->Glyph(' ')->Advance, 0);
    EXPECT_LE(record->Glyph(' ')->Height + record->Glyph(' ')->Depth, 0);
    EXPECT_GT(record->Glyph('A')->Height, 0);
  }
}

TEST_F(MadeFonts, TheParserSetsWordsInThemWithTheirLigatures) {
  const std::unique_ptr<TexFontKind> kind = RegisterTexFontKind();
  kind->Helper().PutFont(TxFont::FromRecord(0, Read(made[0])));
  TxTexTypeset typeset;
  LxWord items;
  typeset.Parse("office -- \"quoted\"", TxTexTypeset::kBitmapFonts, nullptr, nullptr, nullptr,
                items, 0);
  ASSERT_GE(items.Count(), 3);
  std::vector<int> codes;
  for (const RxChar& g : items.Get(0).Glyphs) codes.push_back(g.Code);
  EXPECT_EQ(codes, (std::vector<int>{'o', 139, 'c', 'e'}));
  EXPECT_EQ(items.Get(1).Glyphs[0].Code, 150);
  // The ligature has ink of its own: it is wider than a single f.
  const RxFontRecord* font = kind->Helper().FontRecord(0, false);
  EXPECT_GT(font->Glyph(139)->Advance, font->Glyph('f')->Advance);
}

}  // namespace
}  // namespace kv
