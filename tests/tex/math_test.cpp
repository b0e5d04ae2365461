// Formulae: the glyph positions of formula boxes, worked out by hand from
// box fonts whose styles differ in their advances and heights:
//   regular (0)             advance 6, height 8, depth 2 (strip 10 rows)
//   italic (1)              advance 7, height 11, depth 2
//   symbol (3)              advance 5, height 9, depth 3
//   scriptsize italic (5)   advance 4, height 6, depth 1
//   scriptsize symbol (6)   advance 3, height 6, depth 1
//   scriptscript (10, 11)   advance 2, height 4, depth 0
// Every attach of scripts (before each glyph and at the end) adds one pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tex_fixture.h"

namespace kv {
namespace {

struct Placed {
  int code;
  std::int32_t x, y;
  friend bool operator==(const Placed&, const Placed&) = default;
  friend void PrintTo(const Placed& p, std::ostream* os) {
    *os << "{" << p.code << " at " << p.x << "," << p.y << "}";
  }
};

class Formula : public test::TexTest {
 protected:
  void SetUp() override {
    const struct {
      std::int32_t type;
      test::BoxGlyph glyph;
    } styles[] = {{0, {6, 8, 2, 5}}, {1, {7, 11, 2, 5}}, {3, {5, 9, 3, 4}}, {5, {4, 6, 1, 3}},
                  {6, {3, 6, 1, 2}}, {10, {2, 4, 0, 1}}, {11, {2, 4, 0, 1}}};
    for (const auto& s : styles) {
      test::BoxFont font;
      font.glyph = s.glyph;
      Install(s.type, font);
    }
  }
  // The formula box of text, which must hold exactly one formula.
  RxWord Box(const std::string& text) {
    LxWord items = Parse(text);
    for (const auto& item : items)
      if (!item->IsBreak && !item->Glyphs.empty() && item->Glued) return *item;
    ADD_FAILURE() << "no formula in " << text;
    return {};
  }
  static std::vector<Placed> Glyphs(const RxWord& box) {
    std::vector<Placed> placed;
    for (const RxChar& g : box.Glyphs) placed.push_back({g.Code, g.X, g.Y});
    return placed;
  }
};

TEST_F(Formula, GlyphsAreSpacedByTheirClassAtTextStyle) {
  // a + b: 5 before and after the plus, beside the attach pixels.
  RxWord box = Box("$a+b$");
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{{'a', 1, 11}, {'+', 14, 11}, {'b', 25, 11}}));
  EXPECT_EQ(box.Width, 33);
  EXPECT_EQ(box.Ascent, 11);
  EXPECT_EQ(box.Descent, 3);
  EXPECT_TRUE(box.Glued);
  // A minus at the start: 0 before, 1 after; after an opening parenthesis
  // 1 and 1; a relation 7 on both sides.
  EXPECT_EQ(Glyphs(Box("$-a$")), (std::vector<Placed>{{'-', 1, 11}, {'a', 8, 11}}));
  EXPECT_EQ(Glyphs(Box("$(-a$")), (std::vector<Placed>{{'(', 1, 11}, {'-', 8, 11}, {'a', 15, 11}}));
  EXPECT_EQ(Glyphs(Box("$a=b$")),
            (std::vector<Placed>{{'a', 1, 11}, {'=', 16, 11}, {'b', 29, 11}}));
  // A box of one letter is its advance + 2 wide; the space after the last
  // glyph does not count.
  EXPECT_EQ(Box("$x$").Width, 9);
  EXPECT_EQ(Box("$a+$").Width, 1 + 7 + 1 + 5 + 5 + 5 + 1 - 5);
  // Display math keeps the group's style: letters in the regular font.
  EXPECT_EQ(Glyphs(Box("\\[ab\\]")), (std::vector<Placed>{{'a', 1, 8}, {'b', 8, 8}}));
}

TEST_F(Formula, SpacesComeFromTheTablesScaledAtScriptStyle) {
  const struct {
    int c, previous, style, before, after;
  } cases[] = {
      {'+', 'a', 2, 5, 5}, {'+', 'a', 1, 2, 3}, {'=', 'a', 2, 7, 7}, {'=', 'a', 1, 4, 5},
      {'*', 'a', 2, 3, 4}, {'*', 'a', 1, 2, 3}, {'-', 0, 2, 0, 1},   {'-', '(', 2, 1, 1},
      {'-', ',', 2, 3, 1}, {'-', ',', 1, 2, 1}, {'/', 'a', 2, 1, 1}, {'/', 'a', 1, 0, 1},
      {',', 'a', 2, 0, 5}, {':', 'a', 1, 0, 3}, {174, 'a', 2, 5, 5}, {185, 'a', 0, 7, 7},
      {'a', 'b', 2, 0, 0}, {'+', 0, 1, 0, 1},   {163, 'x', 1, 4, 5}, {177, 185, 2, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TxTexTypeset::SpaceBefore(c.c, c.previous, c.style), c.before)
        << c.c << " after " << c.previous << " at style " << c.style;
    EXPECT_EQ(TxTexTypeset::SpaceAfter(c.c, c.previous, c.style), c.after)
        << c.c << " after " << c.previous << " at style " << c.style;
  }
}

TEST_F(Formula, FontTypesFollowTheStyleAndTheGroup) {
  const struct {
    int style;
    bool letter;
    std::uint8_t group;
    std::int32_t type;
  } cases[] = {{2, true, 0, 0},  {2, true, 1, 2},  {2, true, 2, 7},  {2, true, 3, 8},
               {2, true, 4, 1},  {2, false, 1, 2}, {2, false, 3, 8}, {2, false, 4, 3},
               {1, true, 0, 4},  {1, true, 4, 5},  {1, false, 1, 6}, {0, true, 0, 10},
               {0, false, 3, 11}};
  for (const auto& c : cases)
    EXPECT_EQ(TxTexTypeset::MathFontType(c.style, c.letter, c.group), c.type)
        << c.style << " " << c.letter << " " << int(c.group);
}

TEST_F(Formula, ScriptsGoOneStyleDownAndAttachToTheGlyphBefore) {
  // The superscript's baseline lies (2 x 11) div 4 = 5 above the x's.
  RxWord box = Box("$x^2$");
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{{'x', 1, 11}, {'2', 9, 6}}));
  EXPECT_EQ(box.Width, 8 + 5 + 1);
  EXPECT_EQ(box.Ascent, 11);  // scripts leave the box's ascent and descent
  // A subscript sits half its ascent below the baseline; both scripts
  // start at the same place and the wider widens the box.
  EXPECT_EQ(Glyphs(Box("$x_2$")), (std::vector<Placed>{{'x', 1, 11}, {'2', 9, 14}}));
  box = Box("$x^{a+b}_2$");
  // The script a + b: 2 before and 3 after its plus, at script style.
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{
                             {'x', 1, 11}, {'a', 9, 6}, {'+', 16, 6}, {'b', 23, 6}, {'2', 9, 14}}));
  EXPECT_EQ(box.Width, 8 + 20 + 1);
  // Scripts of scripts use the scriptscript fonts; a second ^ before the
  // next glyph replaces the first.
  box = Box("$x^{y^z}$");
  ASSERT_EQ(box.Glyphs.size(), 3u);
  EXPECT_EQ(box.Glyphs[2].X, 9 + 5);
  EXPECT_EQ(Glyphs(Box("$x^2^3$")), (std::vector<Placed>{{'x', 1, 11}, {'3', 9, 6}}));
  // \null gives a script something to attach to (8 above the baseline); a
  // script whose braces never close is dropped.
  EXPECT_EQ(Glyphs(Box("$\\null^2 a$")),
            (std::vector<Placed>{{' ', 1, 11}, {'2', 2, 3}, {'a', 7, 11}}));
  EXPECT_EQ(Glyphs(Box("$x^{2$")), (std::vector<Placed>{{'x', 1, 11}}));
  // A prime is the code 162.
  EXPECT_EQ(Box("$f'$").Glyphs[1].Code, 162);
}

TEST_F(Formula, ControlWordsAddSymbolsRadicalsSpacesAndWords) {
  // Symbols come from the symbol font and are spaced by their class.
  EXPECT_EQ(Glyphs(Box("$\\alpha\\leq b$")),
            (std::vector<Placed>{{'a', 1, 11}, {163, 14, 11}, {'b', 27, 11}}));
  // The radical is an ordinary glyph; its braces only open a group.
  EXPECT_EQ(Glyphs(Box("$\\sqrt{x}$")), (std::vector<Placed>{{214, 1, 11}, {'x', 7, 11}}));
  // \space widens by 6; \mbox sets its word on the baseline, 2 wider.
  EXPECT_EQ(Glyphs(Box("$a\\space b$")), (std::vector<Placed>{{'a', 1, 11}, {'b', 16, 11}}));
  EXPECT_EQ(Glyphs(Box("$\\mbox{ab}c$")),
            (std::vector<Placed>{{'a', 1, 11}, {'b', 8, 11}, {'c', 18, 11}}));
  // \mbox followed by a space takes one character: the word x, then x.
  EXPECT_EQ(Glyphs(Box("$\\mbox x$")), (std::vector<Placed>{{'x', 1, 11}, {'x', 11, 11}}));
  // \not= is one symbol; a brace after a backslash is a glyph; unknown
  // words and other characters are dropped.
  EXPECT_EQ(Glyphs(Box("$a\\not=b$")),
            (std::vector<Placed>{{'a', 1, 11}, {185, 16, 11}, {'b', 29, 11}}));
  EXPECT_EQ(Glyphs(Box("$\\{\\foo.;?$")), (std::vector<Placed>{{'{', 1, 9}}));
  // Bold, then roman again inside a group.
  const RxFontRecord* bold = Install(2, test::BoxFont{});
  RxWord box = Box("\\[\\bf a{\\rm b}\\]");
  EXPECT_EQ(box.Glyphs[0].Font, bold);
  EXPECT_EQ(box.Glyphs[1].Font, fonts->Helper().FontRecord(0, false));
}

TEST_F(Formula, OverlinesAndDelimitersLeaveMarkers) {
  EXPECT_EQ(Glyphs(Box("$\\overline{ab}$")),
            (std::vector<Placed>{{1, 0, 11}, {'a', 2, 11}, {'b', 10, 11}, {2, 0, 11}}));
  // Delimiters are 6 wide; a right one is 5 taller than the tallest glyph
  // back to its left one. A blank after \left is allowed.
  RxWord box = Box("$\\left (x\\right)$");
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{{3, 1, 16}, {'x', 8, 16}, {4, 16, 16}}));
  EXPECT_EQ(box.Width, 23);
  EXPECT_EQ(box.Ascent, 16);
  EXPECT_EQ(box.Glyphs[0].Font, fonts->Helper().FontRecord(3, false));
  box = Box("$\\left|x\\right|$");
  EXPECT_EQ(box.Glyphs[0].Code, 5);
  EXPECT_EQ(box.Glyphs[2].Code, 6);
}

// The overline flags are kept from one parse to the next: an \overline
// without its group overlines the next text's first group, and a group left
// open ends with the next text's first closing brace.
TEST_F(Formula, AnOverlineLeftPendingOrOpenGoesOnInTheNextText) {
  const struct {
    const char* first;
    const char* next;
    std::vector<int> codes;  // of the next text's formula, then of it again
    std::vector<int> again;
  } cases[] = {
      {"$a\\overline$", "${ab}c$", {1, 'a', 'b', 2, 'c'}, {'a', 'b', 'c'}},
      {"$\\overline{a$", "$b}c$", {'b', 2, 'c'}, {'b', 'c'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Parse(c.first);
    EXPECT_EQ(Codes(Box(c.next)), c.codes);
    EXPECT_EQ(Codes(Box(c.next)), c.again);
  }
}

TEST_F(Formula, ArraysSetTheirCellsInRowsAndColumns) {
  // Two columns; the cells a, b and c make two rows, c alone in the second.
  // Rows are the strip's 10 rows - 3 high, 6 apart; columns the widest
  // cell, 6 apart; the whole centred on the box's baseline.
  RxWord box = Box("\\[\\begin{array}[cc]a&b\\\\c\\end{array}\\]");
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{{'a', 2, 12}, {'b', 16, 12}, {'c', 2, 25}}));
  EXPECT_EQ(box.Width, 1 + 22 + 1);
  EXPECT_EQ(box.Ascent, 18);
  EXPECT_EQ(box.Descent, 10);
  // One column without the [..]; a row end pads its row with empty cells.
  EXPECT_EQ(Glyphs(Box("\\[\\begin{array}a\\\\b\\end{array}\\]")),
            (std::vector<Placed>{{'a', 2, 12}, {'b', 2, 25}}));
  EXPECT_EQ(Glyphs(Box("\\[\\begin{array}[ccc]a\\\\b\\end{array}x\\]")),
            (std::vector<Placed>{{'a', 2, 12}, {'b', 2, 25}, {'x', 22, 18}}));
  // Without its end the text after the last separator is no cell.
  EXPECT_EQ(Glyphs(Box("\\[\\begin{array}[cc]a&b\\]")), (std::vector<Placed>{{'a', 2, 12}}));
}

// Faults mended: nesting, the column count and the cell count are bounded;
// each overflow is a "TeX error" (a throw the callers log, or a line).
TEST_F(Formula, NestingColumnsAndCellsAreBounded) {
  std::string deep = "$x";
  for (int i = 0; i < TxTexTypeset::kMaxMathDepth + 2; ++i) deep += "^{x";
  deep += std::string(TxTexTypeset::kMaxMathDepth + 2, '}') + "$";
  EXPECT_THROW(Parse(deep), TexError);
  std::string cells = "\\[\\begin{array}[" + std::string(TxTexTypeset::kMaxArrayColumns, 'c') + "]";
  for (int i = 0; i < TxTexTypeset::kMaxArrayCells / TxTexTypeset::kMaxArrayColumns + 1; ++i)
    cells += "\\\\";
  EXPECT_THROW(Parse(cells + "\\end{array}\\]"), TexError);

  // No columns and too many are clamped with an error line.
  RxWord box = Box("\\[\\begin{array}[]a&b\\end{array}\\]");
  EXPECT_EQ(box.Glyphs.size(), 2u);
  EXPECT_EQ(box.Glyphs[1].X, 2);  // one column: b under a
  EXPECT_TRUE(test::HasErrorLine(utils, "TeX error"));
  utils.ClearErrors();
  const std::string wide =
      "\\[\\begin{array}[" + std::string(TxTexTypeset::kMaxArrayColumns + 10, 'c') + "]a&b";
  box = Box(wide + "\\end{array}\\]");
  EXPECT_EQ(box.Glyphs[1].X, 16);  // b beside a
  EXPECT_TRUE(test::HasErrorLine(utils, "TeX error"));
}

TEST_F(Formula, AMissingFontIsSaidAndItsGlyphsDropped) {
  fonts->Helper().PutFont(TxFont::FromRecord(3, nullptr));
  RxWord box = Box("$a+b$");
  EXPECT_EQ(Glyphs(box), (std::vector<Placed>{{'a', 1, 11}, {'b', 10, 11}}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].second, "Can't load symbol font");
}

}  // namespace
}  // namespace kv
