// The TeX font maker: its code maps, and the fonts it makes from Latin
// Modern read back as the font loader reads them and typeset from: words
// and formulae, whose delimiters and radicals the typesetter builds from
// the pieces the maker cuts to its measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font_maker.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/canvas.h"
#include "platform/text/font_library.h"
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
      // Lowercase Greek is math italic, capitals upright.
      {CodeMap::kSymbol, 'a', U"\U0001D6FC"},
      {CodeMap::kSymbol, 'w', U"\U0001D714"},
      {CodeMap::kSymbol, 'j', U"\U0001D719"},
      {CodeMap::kSymbol, 'A', U"\u0391"},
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

// Italic letters stand at the face's own spacing: each cell is the face's
// advance, widened only where the letter's ink meets its neighbours', so
// that an italic word does not open up (an f whose hook and tail widened
// its cell stood apart from the letters beside it).
TEST_F(MadeFonts, ItalicLettersKeepTheFacesSpacing) {
  for (const texfont::StyleSource& style : styles) {
    const bool italic = style.font_type == 1 || style.font_type == 5 || style.font_type == 10;
    EXPECT_EQ(style.slanted, italic) << style.font_type;
    if (!italic) continue;
    SCOPED_TRACE("style " + std::to_string(style.font_type));
    text::Font& face = text::FontLibrary::shared().fontFromFile(style.file, style.pixels);
    const auto record = Read(made[static_cast<std::size_t>(style.font_type)]);
    for (const char32_t c : std::u32string_view(U"Wabcdefghijklmnopqrstuvwxyz")) {
      const int advance = face.renderCharacter(c).advance;
      EXPECT_LE(record->Glyph(static_cast<int>(c))->Advance, advance + 1)
          << static_cast<char>(c) << " of advance " << advance;
    }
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

// Formulae typeset from all twelve fonts: each stretched parenthesis is one
// stroke from its top to its bottom and stays within the line's depth, and
// the radical's top meets the overline of its contents.
class MadeFormulae : public MadeFonts {
 protected:
  void SetUp() override {
    for (const texfont::MadeFont& font : made)
      kind->Helper().PutFont(TxFont::FromRecord(font.font_type, Read(font)));
  }

  // A placed glyph: its cell's columns and its baseline on the page.
  struct Placed {
    int code = 0, left = 0, right = 0, baseline = 0;
  };

  // Typesets text onto a white page; answers the glyphs of its items as
  // placed.
  std::vector<Placed> Typeset(const std::string& text) {
    LxWord items;
    typeset.Parse(text, TxTexTypeset::kBitmapFonts, nullptr, nullptr, nullptr, items, 0);
    std::int32_t width = page.width();
    typeset.LayoutLines(width, items, nullptr);
    std::vector<Placed> placed;
    for (const auto& item : items)
      for (const RxChar& g : item->Glyphs) {
        const RxGlyphMetric* m = g.Font != nullptr ? g.Font->Glyph(g.Code) : nullptr;
        const int left = item->Left + g.X;
        placed.push_back({g.Code, left, left + (m != nullptr ? m->Advance : 6), item->Top + g.Y});
      }
    gfx::Canvas canvas(page);
    typeset.DrawWords(canvas, items, nullptr, nullptr);
    return placed;
  }
  static Placed Find(const std::vector<Placed>& placed, int code) {
    for (const Placed& p : placed)
      if (p.code == code) return p;
    ADD_FAILURE() << "no glyph " << code;
    return {};
  }
  bool Ink(int x, int y) const { return page.pixel(x, y) != 0x00FFFFFFu; }
  bool InkInColumns(int left, int right, int y) const {
    for (int x = left; x < right; ++x)
      if (Ink(x, y)) return true;
    return false;
  }
  // The rows from the first to the last that have ink in the columns.
  std::pair<int, int> InkRows(int left, int right) const {
    int first = -1, last = -1;
    for (int y = 0; y < page.height(); ++y)
      if (InkInColumns(left, right, y)) {
        if (first < 0) first = y;
        last = y;
      }
    return {first, last};
  }

  const std::unique_ptr<TexFontKind> kind = RegisterTexFontKind();
  TxTexTypeset typeset;
  gfx::Bitmap page{400, 120, 0x00FFFFFF};
};

TEST_F(MadeFormulae, StretchedParenthesesAreWholeStrokesWithinTheLine) {
  const RxFontRecord* symbol = kind->Helper().FontRecord(3, false);
  ASSERT_NE(symbol, nullptr);
  // A parenthesis of the symbol font as the line's lowest reach.
  const int paren_depth = symbol->Glyph('(')->Depth;
  for (const char* formula : {"$\\left(\\alpha+\\beta\\right)$",
                              "$\\left(\\begin{array}a \\\\ b \\\\ c\\end{array}\\right)$"}) {
    SCOPED_TRACE(formula);
    page = gfx::Bitmap(400, 120, 0x00FFFFFF);
    const std::vector<Placed> placed = Typeset(formula);
    const Placed left = Find(placed, 3), right = Find(placed, 4);
    // The last glyph inside them, on the lowest line of the contents.
    const auto inside =
        std::find_if(placed.begin(), placed.end(), [](const Placed& p) { return p.code == 4; });
    ASSERT_NE(inside, placed.begin());
    const Placed content = *std::prev(inside);
    const int left_right = left.left + symbol->Glyph(230)->Advance;
    const int right_right = right.left + symbol->Glyph(248)->Advance;
    for (const auto& [from, to] : {std::pair{left.left, left_right}, {right.left, right_right}}) {
      const auto [top, bottom] = InkRows(from, to);
      ASSERT_GE(top, 0);
      for (int y = top; y <= bottom; ++y) EXPECT_TRUE(InkInColumns(from, to, y)) << "row " << y;
      EXPECT_LT(bottom, content.baseline + std::max(paren_depth, 1) + 1);
      EXPECT_GT(bottom - top, symbol->Glyph('(')->Height);
    }
  }
}

// The radical's stub and the overline lie on one row. Between them stay
// the blank columns of the formula's layout: a pixel after the radical for
// the brace that opens the overline when the overline is asked for first,
// and one more for the control word of an overline asked for after it.
TEST_F(MadeFormulae, TheRadicalsTopMeetsTheOverlineOfItsContents) {
  const struct {
    const char* formula;
    int blank_columns;
  } cases[] = {{"$\\overline\\sqrt{ab}$", 1}, {"$\\sqrt\\overline{ab}$", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    page = gfx::Bitmap(400, 120, 0x00FFFFFF);
    const std::vector<Placed> placed = Typeset(c.formula);
    const Placed radical = Find(placed, 214), a = Find(placed, 'a'), b = Find(placed, 'b');
    // The overline: the row above the contents with ink all across them.
    int bar = -1;
    for (int y = a.baseline; y >= 0 && bar < 0; --y) {
      bool across = true;
      for (int x = a.left; x < b.right && across; ++x) across = Ink(x, y);
      if (across) bar = y;
    }
    ASSERT_GE(bar, 0);
    EXPECT_LT(bar, b.baseline - kind->Helper().FontRecord(1, false)->Glyph('b')->Height);
    // The radical's cell holds ink on that row up to its end, and none above.
    EXPECT_TRUE(Ink(radical.right - 1, bar));
    for (int y = 0; y < bar; ++y) EXPECT_FALSE(InkInColumns(radical.left, radical.right, y)) << y;
    // The bar starts after the blank columns.
    EXPECT_FALSE(InkInColumns(radical.right, radical.right + c.blank_columns, bar));
    EXPECT_TRUE(Ink(radical.right + c.blank_columns, bar));
    // Its foot reaches below the baseline.
    EXPECT_GT(InkRows(radical.left, radical.right).second, a.baseline);
  }
}

}  // namespace
}  // namespace kv
