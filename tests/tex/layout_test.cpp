// Line layout with a box font whose line metrics are MaxHeight 8 and
// MaxDepth 2, so every position can be worked out by hand: a line is
// 8 + 2 + 1 = 11 pixels apart from the next, a word of n letters 6n wide.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tex_fixture.h"

namespace kv {
namespace {

class Layout : public test::TexTest {
 protected:
  void SetUp() override {
    test::BoxFont font;
    font.cell_width = 60;
    font.overrides['W'] = test::BoxGlyph{50, 8, 2, 5};  // one letter, 50 wide
    Install(0, font);
    // Bold: a letter taller and one deeper than the regular line font.
    font.overrides['T'] = test::BoxGlyph{6, 12, 0, 5};
    font.overrides['q'] = test::BoxGlyph{6, 4, 6, 5};
    Install(2, font);
  }
  struct Placed {
    std::int32_t left, top;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend void PrintTo(const Placed& p, std::ostream* os) {
      *os << "(" << p.left << ", " << p.top << ")";
    }
  };
  // Lays text out to width; answers the total height and the (Left, Top)
  // of every item that is not a break.
  std::int32_t Lay(const std::string& text, std::int32_t width, std::vector<Placed>& placed,
                   std::int32_t* widest = nullptr) {
    LxWord items = Parse(text);
    const std::int32_t height = typeset.LayoutLines(width, items, nullptr);
    placed.clear();
    for (const auto& item : items)
      if (!item->IsBreak) placed.push_back({item->Left, item->Top});
    if (widest != nullptr) *widest = width;
    return height;
  }
};

TEST_F(Layout, WordsFillLinesUpToTwoPixelsShortOfTheWidth) {
  std::vector<Placed> at;
  std::int32_t widest = 0;
  // 50 + 6 + 50 > 98: the second word starts the second line.
  EXPECT_EQ(Lay("W W", 100, at, &widest), 11 + 8 + 2 + 14 + 11);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {0, 11}}));
  EXPECT_EQ(widest, 50);
  // 50 + 6 + 42 = 98 fits.
  Lay("W abcdefg", 100, at, &widest);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {56, 0}}));
  EXPECT_EQ(widest, 98);
  // After a period the space is 10, after a glued item none.
  Lay("ab. cd ef\\newline", 200, at);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {28, 0}, {46, 0}}));
  Lay("ab\\link cd", 200, at);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {12, 0}}));
}

TEST_F(Layout, AWordWiderThanTheLineComesAfterAnEmptyFirstLine) {
  std::vector<Placed> at;
  std::int32_t widest = 0;
  EXPECT_EQ(Lay("WW", 60, at, &widest), 11 + 11 + 14 + 8 + 2);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 11}}));
  EXPECT_EQ(widest, 100);
}

TEST_F(Layout, BreaksMoveTheNextLineDown) {
  std::vector<Placed> at;
  // A paragraph leaves 14 more pixels.
  Lay("a\r\rb", 200, at);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {0, 11 + 14}}));
  // After a \newline the next line touches this one.
  Lay("a \\newline b", 200, at);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {0, 10}}));
  // Two in a row leave an empty line of the line font's height.
  Lay("a \\newline \\newline b", 200, at);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 0}, {0, 20}}));
}

TEST_F(Layout, TallAndDeepWordsWidenTheirLine) {
  std::vector<Placed> at;
  // T is 12 high: the line's ascent is 12, so a (8 high) sits 4 lower and
  // q (4 high) 8 lower; q is 6 deep: the next line starts 12 + 6 + 1 below.
  EXPECT_EQ(Lay("\\bf T a q W", 80, at), 19 + 11 + 14 + 8 + 2);
  EXPECT_EQ(at, (std::vector<Placed>{{0, 12}, {0, 0}, {12, 4}, {24, 8}, {0, 19}}));
}

TEST_F(Layout, ImagesArePlacedOnePixelAboveTheirItem) {
  RxTexImage pic;
  pic.ID = 9;
  pic.Name = " pic ";
  pic.MainPicture = std::make_shared<gfx::Picture>(gfx::Bitmap(10, 20));
  LxTexImage images;
  images.Add(pic);
  LxTexRenderRecord records;
  LxWord items;
  typeset.Parse("ab \\image{pic} c", TxTexTypeset::kBitmapFonts, nullptr, &records, &images, items,
                0);
  std::int32_t width = 200;
  typeset.LayoutLines(width, items, &records);
  ASSERT_EQ(records.Count(), 1);
  // The image is 20 high: ascent 13, descent 7; the line's ascent is 13.
  EXPECT_EQ(records.Get(0).X, 18);
  EXPECT_EQ(records.Get(0).Y, -1);
  EXPECT_EQ(items.Get(0).Top, 13 - 8);
}

TEST_F(Layout, WithoutTheRegularFontNothingIsLaidOut) {
  fonts->Helper().FreeFonts();
  LxWord items;
  RxWord word;
  word.Width = 20;
  items.Add(word);
  std::int32_t width = 77;
  EXPECT_EQ(typeset.LayoutLines(width, items, nullptr), 0);
  EXPECT_EQ(width, 77);
}

// A text too large to render is a TeX error, not an allocation or an overflow.
TEST_F(Layout, TextsBeyondTheLargestPictureThrow) {
  EXPECT_THROW(Parse(std::string(400, 'W')), TexError);
  std::string paragraphs;
  for (int i = 0; i < 700; ++i) paragraphs += "a\r\r";
  LxWord items = Parse(paragraphs);
  std::int32_t width = 100;
  EXPECT_THROW(typeset.LayoutLines(width, items, nullptr), TexError);
}

}  // namespace
}  // namespace kv
