// The text parser: the items and glyphs that TeX inputs give, through box
// fonts whose styles differ in their advance.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tex/control_words.h"
#include "tex_fixture.h"

namespace kv {
namespace {

class Parser : public test::TexTest {
 protected:
  void SetUp() override { InstallTextStyles(); }

  // One line per item: a word's codes (printable ASCII as it is, other codes
  // as <n>, an empty word as ''), then ~ when glued, ^ when it starts a
  // link, . when it ends with a period and @t for a font type other than
  // 0; breaks as <para> and <newline>.
  std::string Describe(const LxWord& items) {
    std::map<const RxFontRecord*, int> types;
    for (int t = 0; t < TxFontHelper::kSlotCount; ++t)
      if (const RxFontRecord* r = fonts->Helper().FontRecord(t, false)) types[r] = t;
    std::string out;
    for (const auto& item : items) {
      if (!out.empty()) out += " | ";
      if (item->IsBreak) {
        out += item->IsParagraph ? "<para>" : "<newline>";
        continue;
      }
      if (item->Glyphs.empty()) out += "''";
      for (const RxChar& g : item->Glyphs)
        out += g.Code >= 33 && g.Code < 127 ? std::string(1, static_cast<char>(g.Code))
                                            : "<" + std::to_string(g.Code) + ">";
      if (item->Glued) out += "~";
      if (item->StartsLink) out += "^";
      if (item->EndsWithPeriod) out += ".";
      if (!item->Glyphs.empty() && types[item->Glyphs[0].Font] != 0)
        out += "@" + std::to_string(types[item->Glyphs[0].Font]);
    }
    return out;
  }
};

TEST_F(Parser, InputsGiveTheirWordsGlyphsBreaksAndFlags) {
  const struct {
    const char* text;
    const char* items;
  } cases[] = {
      // Words, blanks, line ends and paragraphs.
      {"", "'' | <para>"},
      {"one two", "one | two | <para>"},
      {"one  \t two ", "one | two | <para>"},
      {"end\r", "end | <para> | ''"},
      {"a\r\rb", "a | <para> | b | <para>"},
      {"a\r  \rb", "a | <para> | b | <para>"},
      {"a\rb", "a | b | <para>"},
      {"a\nb\x01"
       "c",
       "abc | <para>"},
      {"end. go", "end.. | go | <para>"},
      // Dashes, quotes and ligatures of the bitmap fonts.
      {"a-b a--b a---b a----b", "a-b | a<150>b | a<151>b | a<151>-b | <para>"},
      {"``q''", "<145><145>q<146><146> | <para>"},
      {"office fl ffl ti tl fo to",
       "o<139>ce | <141> | <140> | <143> | <144> | <137> | <138> | <para>"},
      // Accents stay inside their word.
      {"x\\\"oy \\\"O \\\"ax", "x<246>y | <214> | ax | <para>"},
      // Groups: only inside a word or at the start of the text.
      {"x {y}", "x | {y | <para>"},
      {"}}a{", "a | <para>"},
      {"{\\bf word} next", "''~ | word | next | <para>"},
      {"{\\bf word }next", "''~ | word@2 | }next@2 | <para>"},
      {"\\bf one two", "''~ | one@2 | two@2 | <para>"},
      {"x\\bf y", "x~ | y@2 | <para>"},
      {"\\cal A \\bssf B", "''~ | A@7 | B@8 | <para>"},
      {"\\rm x", "''~ | x | <para>"},
      // A formula is one glued item; inline math leaves the group italic.
      {"$x$ word", "''~ | x~@1 | '' | word@1 | <para>"},
      {"\\[x\\]word", "''~ | x~ | word | <para>"},
      {"a $x y", "a"},
      {"$x", "''~"},
      {"a \\[x", "a"},
      // Control words of text mode.
      {"a \\newline b", "a | <newline> | b | <para>"},
      {"a \\alpha \\foo b", "a | b | <para>"},
      {"\\mbox{abc} d", "''~ | d | <para>"},
      {"\\image{none} z", "''~ | z | <para>"},
      {"\\link a b", "''~ | a^ | b | <para>"},
      {"a\\\\b", "a~ | b | <para>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(Parse(c.text)), c.items) << "text: " << c.text;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Parser, GlyphsArePlacedByTheirAdvanceOnTheWordsBaseline) {
  test::BoxFont tall;
  tall.cell_width = 10;
  tall.overrides['T'] = test::BoxGlyph{9, 12, 1, 8};
  tall.overrides['g'] = test::BoxGlyph{5, 4, 5, 4};
  Install(0, tall);
  LxWord items = Parse("Tag");
  const RxWord& word = items.Get(0);
  EXPECT_EQ(word.Width, 9 + 6 + 5);
  EXPECT_EQ(word.Ascent, 12);
  EXPECT_EQ(word.Descent, 5);
  ASSERT_EQ(word.Glyphs.size(), 3u);
  EXPECT_EQ(word.Glyphs[0].X, 0);
  EXPECT_EQ(word.Glyphs[1].X, 9);
  EXPECT_EQ(word.Glyphs[2].X, 15);
  for (const RxChar& g : word.Glyphs) EXPECT_EQ(g.Y, 12);
  EXPECT_FALSE(word.Glyphs[0].Colour.has_value());
}

// Glyphs whose ink meets at the boundary of their cells get one pixel apart.
TEST_F(Parser, TouchingBitmapGlyphsGetAOnePixelGap) {
  test::BoxFont font;
  font.glyph.ink_width = 6;  // the ink fills the advance
  font.overrides['i'] = test::BoxGlyph{4, 8, 0, 3};
  const RxFontRecord* record = Install(0, font);
  EXPECT_EQ(TxTexTypeset::GlyphsTouch(*record, 'a', 'b'), 1);
  EXPECT_EQ(TxTexTypeset::GlyphsTouch(*record, 'i', 'b'), 0);  // i ends in white
  LxWord items = Parse("abi");
  const RxWord& word = items.Get(0);
  EXPECT_EQ(word.Glyphs[1].X, 7);
  EXPECT_EQ(word.Glyphs[2].X, 14);
  EXPECT_EQ(word.Width, 18);
}

// Every repaint typesets again: a missing font is said once in a run, not
// at every parse.
TEST_F(Parser, MissingFontsAreSaidOncePerFontInARun) {
  fonts->Helper().FreeFonts();
  EXPECT_TRUE(Parse("anything").Empty());
  EXPECT_TRUE(Parse("anything again").Empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0],
            (std::pair<std::string, std::string>{"Missing font", "Can't load regular font"}));

  boxes.boxes.clear();
  Install(0, test::BoxFont{});
  // Bold and calligraphic words are dropped, each font said once.
  EXPECT_EQ(Describe(Parse("\\bf b c \\cal d e")), "''~ | <para>");
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].second, "Can't load bold font");
  EXPECT_EQ(boxes.boxes[1].second, "Can't load calligraphic font");
  // Later parses drop them without a word; another missing font is said.
  Parse("{\\bf x}y \\cal z");
  Parse("\\bf x");
  EXPECT_EQ(boxes.boxes.size(), 2u);
  Parse("\\bssf x");
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2].second, "Can't load bold sans serif font");
}

// A box is modal, and the repaints under it typeset again: such a parse
// runs on its own, and shows no second box while the first is up.
TEST_F(Parser, AParseUnderAMissingFontBoxRunsOnItsOwnAndShowsNoSecondBox) {
  fonts->Helper().FreeFonts();
  Install(0, test::BoxFont{});
  struct Repaint : BoxPresenter {
    std::function<void()> paint;
    int shown = 0;
    void Show(const std::string&, const std::string&) override {
      ++shown;
      paint();
    }
  } repaint;
  std::string nested;
  repaint.paint = [&] { nested = Describe(Parse("zz \\bf q")); };
  utils.SetBoxPresenter(&repaint);
  EXPECT_EQ(Describe(Parse("a \\bf b c")), "a | <para>");
  utils.SetBoxPresenter(&boxes);
  EXPECT_EQ(repaint.shown, 1);
  EXPECT_EQ(nested, "zz | <para>");
}

// The link flag is kept from one parse to the next; an image does not take
// it.
TEST_F(Parser, ALinkAtTheEndOfATextMarksTheFirstWordOfTheNext) {
  LxTexImage images;
  RxTexImage pic;
  pic.Name = "pic";
  images.Add(pic);
  for (const char* text : {"words \\link", "go \\link \\image{pic}"}) {
    SCOPED_TRACE(text);
    LxWord items;
    typeset.Parse(text, TxTexTypeset::kBitmapFonts, nullptr, nullptr, &images, items, 0);
    EXPECT_EQ(Describe(Parse("next word")), "next^ | word | <para>");
    EXPECT_EQ(Describe(Parse("next")), "next | <para>");
  }
}

TEST_F(Parser, ColourWordsPushAndPopTheGlyphColour) {
  // No project colour of ID 5: it counts as black.
  LxWord items = Parse(
      "\\\x07{5}a\\\x08"
      "b c");
  ASSERT_EQ(Describe(items), "''~ | a~ | b | c | <para>");
  ASSERT_TRUE(items.Get(1).Glyphs[0].Colour.has_value());
  EXPECT_EQ(items.Get(1).Glyphs[0].Colour->Red, 0);
  EXPECT_FALSE(items.Get(2).Glyphs[0].Colour.has_value());
  // A pop with an empty stack changes nothing; a push of no number pushes 0,
  // which names no colour either.
  items = Parse("\\\x08\\\x08x \\\x07{blue}y");
  ASSERT_EQ(Describe(items), "''~ | ''~ | x | y | <para>");
  EXPECT_FALSE(items.Get(2).Glyphs[0].Colour.has_value());
  EXPECT_TRUE(items.Get(3).Glyphs[0].Colour.has_value());
}

// ---- The control-word table ----

TEST(ControlWords, TheTableHoldsItsHundredRowsInOrder) {
  const auto rows = TexControlWords();
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0].Name, "alpha");
  EXPECT_EQ(rows[48].Name, "Omega");
  EXPECT_EQ(rows[68].Name, "not\\in");
  EXPECT_EQ(rows[93].Name, "left|");
  EXPECT_EQ(rows[97].Name, "newline");
  EXPECT_EQ(rows[98].Name, std::string_view("\x07", 1));
  const struct {
    const char* name;
    int symbol;
    bool argument;
    TexAction action;
  } cases[] = {{"Chi", 67, false, TexAction::kNone},
               {"Xi", 88, false, TexAction::kNone},
               {"varepsilon", 101, false, TexAction::kNone},
               {"times", 180, false, TexAction::kNone},
               {"not=", 185, false, TexAction::kNone},
               {"left(", 3, false, TexAction::kNone},
               {"begin", 0, true, TexAction::kBegin},
               {"image", 0, true, TexAction::kImage},
               {"left", 0, false, TexAction::kPrefix},
               {"sqrt", 0, false, TexAction::kRadical},
               {"\x08", 0, false, TexAction::kColourPop},
               {"Bf", 0, false, TexAction::kNone},
               {"", 0, false, TexAction::kNone}};
  for (const auto& c : cases) {
    const TexControlWord& row = FindControlWord(c.name);
    EXPECT_EQ(row.SymbolCode, c.symbol) << c.name;
    EXPECT_EQ(row.TakesArgument, c.argument) << c.name;
    EXPECT_EQ(row.Action, c.action) << c.name;
  }
}

TEST(ControlWords, ArgumentsAreABracedTextOrTheFirstCharacterAfterBlanks) {
  const struct {
    const char* text;
    std::size_t start;
    const char* argument;
    bool found;
    std::size_t after, last;
  } cases[] = {
      {"x{abc}y", 1, "abc", true, 6, 5}, {"x{a{b}c}", 1, "a{b", true, 6, 5},
      {"x   qr", 1, "q", true, 5, 4},    {"x{abc", 1, "", false, 1, 1},
      {"xq", 1, "", false, 1, 1},        {"x   ", 1, "", false, 1, 1},
      {"x", 5, "", false, 5, 5},         {"{}", 0, "", true, 2, 1},
  };
  for (const auto& c : cases) {
    const TexArgument a = ScanArgument(c.text, c.start);
    EXPECT_EQ(a.Text, c.argument) << c.text;
    EXPECT_EQ(a.Found, c.found) << c.text;
    EXPECT_EQ(a.After, c.after) << c.text;
    EXPECT_EQ(a.Last, c.last) << c.text;
  }
}

TEST(ControlWords, UnknownWordLengthCountsLettersThatNameNoRow) {
  EXPECT_EQ(UnknownControlWordLength("\\mymacro x", 1), 7);
  EXPECT_EQ(UnknownControlWordLength("\\alpha x", 1), 0);
  EXPECT_EQ(UnknownControlWordLength("\\Alphabet", 1), 8);
  EXPECT_EQ(UnknownControlWordLength("\\1", 1), 0);
  EXPECT_EQ(UnknownControlWordLength("abc", 9), 0);
}

}  // namespace
}  // namespace kv
