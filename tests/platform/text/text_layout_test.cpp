#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/font_library.h"

namespace kv::text {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  Font& font = FontLibrary::shared().font({"Arial", 12});
  static constexpr unsigned kWrap = format::kWordBreak | format::kNoPrefix;

  std::vector<std::string> linesOf(std::string_view text, int width, unsigned flags = kWrap) {
    std::vector<std::string> out;
    for (const TextLine& line : layoutText(font, text, width, flags).lines)
      out.emplace_back(text.substr(line.begin, line.end - line.begin));
    return out;
  }
  int w(std::string_view text) { return textWidth(font, text); }
};

TEST_F(TextLayoutTest, LineEndsAlwaysBreak) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a", ""}},
      {"\n\n", {"", "", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("shown\0hidden\nmore", 17), {"shown"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linesOf(c.text, 1000), c.lines) << '"' << c.text << '"';
    EXPECT_EQ(linesOf(c.text, 1000, 0), c.lines) << "without word break: \"" << c.text << '"';
  }
}

TEST_F(TextLayoutTest, WordBreakMovesTheWordThatPassesTheEdge) {
  const int fitsTwo = w("alpha beta") + 1;
  EXPECT_EQ(linesOf("alpha beta gamma", fitsTwo),
            (std::vector<std::string>{"alpha beta", "gamma"}));
  // The edge is inclusive: a line exactly as wide as the box stays whole.
  EXPECT_EQ(linesOf("alpha beta", w("alpha beta")), (std::vector<std::string>{"alpha beta"}));
  EXPECT_EQ(linesOf("alpha beta", w("alpha beta") - 1),
            (std::vector<std::string>{"alpha", "beta"}));
  // Blanks at a break are dropped, blanks at the start of the text are kept.
  EXPECT_EQ(linesOf("  alpha    beta", w("  alpha") + 2),
            (std::vector<std::string>{"  alpha", "beta"}));
  // Trailing blanks never start a line of their own.
  EXPECT_EQ(linesOf("alpha     ", w("alpha")), (std::vector<std::string>{"alpha     "}));
  // Without word break the line stays whole however wide it is.
  EXPECT_EQ(linesOf("alpha beta gamma", 10, 0), (std::vector<std::string>{"alpha beta gamma"}));
}

TEST_F(TextLayoutTest, WordWiderThanTheBoxStaysWholeOnItsOwnLine) {
  EXPECT_EQ(linesOf("a supercalifragilistic word", w("a word")),
            (std::vector<std::string>{"a", "supercalifragilistic", "word"}));
  EXPECT_EQ(linesOf("unbreakable", 0), (std::vector<std::string>{"unbreakable"}));
  EXPECT_EQ(linesOf("x y z", -5), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(TextLayoutTest, GreedyLinesFitAndCannotTakeTheNextWord) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly and "
      "a pack of liquor jugs waits by the sphinx of black quartz.";
  for (int width : {40, 75, 120, 200, 333}) {
    SCOPED_TRACE(width);
    const TextLayout layout = layoutText(font, text, width, kWrap);
    std::string rejoined;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      const TextLine& line = layout.lines[i];
      const std::string shown = text.substr(line.begin, line.end - line.begin);
      EXPECT_EQ(line.width, w(shown));
      const bool oneWord = shown.find(' ') == std::string::npos;
      EXPECT_TRUE(line.width <= width || oneWord) << shown;
      if (i + 1 < layout.lines.size()) {
        const TextLine& next = layout.lines[i + 1];
        const std::string nextWord =
            text.substr(next.begin, text.find(' ', next.begin) - next.begin);
        EXPECT_GT(w(shown + " " + nextWord), width) << shown << " + " << nextWord;
      }
      rejoined += (i ? " " : "") + shown;
    }
    EXPECT_EQ(rejoined, text);
    EXPECT_EQ(layout.height(), static_cast<int>(layout.lines.size()) * font.metrics().height());
  }
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInTheBox) {
  const TextLine line{0, 0, 40};
  struct Case {
    unsigned flags;
    int box;
    int offset;
  };
  const Case cases[] = {{format::kLeft, 100, 0},   {format::kCentre, 100, 30},
                        {format::kRight, 100, 60}, {format::kCentre, 20, -10},
                        {format::kRight, 20, -20}, {0x810, 100, 0},
                        {0x811, 101, 30},          {0x812, 100, 60}};
  for (const Case& c : cases)
    EXPECT_EQ(lineOffset(line, c.box, c.flags), c.offset) << std::hex << c.flags;
}

// Read from right to left, the letters and digits of each line keep their
// order and the blanks and punctuation at its ends change sides.
TEST(RightToLeftReading, TheEndsOfEachLineChangeSides) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Close", "Close"},
      {"my demo page", "my demo page"},  // inside the run nothing moves
      {"Downloading...", "...Downloading"},
      {"- 50%", "%50 -"},
      {"(note)", "(note)"},  // each bracket changes side and is mirrored
      {"[c:\\temp\\]", "[\\c:\\temp]"},
      {"\xAB"
       "caf\xE9!\xBB",
       "\xAB!caf\xE9\xBB"},  // Western letters read left to right
      {"... (", ") ..."},    // nothing that reads: reversed whole
      {"one.\r\n:two\nthree ", ".one\r\ntwo:\n three"},
      {"end\n", "end\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(rightToLeftReading(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace kv::text
