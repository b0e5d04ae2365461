// The RTF reader and writer of the rich edit.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/rich_text.h"
#include "support/fuzz_seeds.h"

namespace kv::text {
namespace {

// Style given to readRtf for text that sets nothing else. Its colour is what \cf0 and any colour
// index beyond the table fall back to.
CharStyle Defaults() {
  CharStyle s;
  s.face = "Arial";
  s.size = 10;
  s.colour = 0x80000008;
  return s;
}

TEST(Rtf, ReadsTablesStylesEscapesAndParagraphs) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\*\\generator Someone;}{\\info{\\title x}}"
      "\\pard\\f1\\fs28\\b Bold\\b0 , {\\i it}\\tab\\cf1 red\\cf0\\par"
      "\\ul u\\ulnone  \\{\\}\\\\ \\'e9\\u8364?\\uc2\\u8212\\'97\\'97 end\\line x}";
  const RichText t = readRtf(rtf, Defaults());
  EXPECT_EQ(t.chars(), "Bold, it\tred\nu {}\\ \xe9\x80\x97 end\nx");
  EXPECT_EQ(t.styleAt(0).face, "Times New Roman");
  EXPECT_EQ(t.styleAt(0).size, 14);
  EXPECT_TRUE(t.styleAt(0).bold);
  EXPECT_FALSE(t.styleAt(4).bold);
  EXPECT_TRUE(t.styleAt(6).italic);
  EXPECT_FALSE(t.styleAt(8).italic);  // the group ended
  // Entry 1 of the colour table, red 255, reads back as 0x000000FF, so stored colours keep red in
  // the low byte.
  EXPECT_EQ(t.styleAt(9).colour, 0x000000FFu);
  // The colour table starts with an empty entry, so index 0 means the default colour rather than a
  // table colour. Index 13 is the 'u' after the first '\n'.
  EXPECT_EQ(t.styleAt(13).colour, 0x80000008u);  // \cf0: the default colour
  EXPECT_TRUE(t.styleAt(13).underline);
}

TEST(Rtf, BadInputIsBoundedAndNeverReadsPastTheEnd) {
  const CharStyle d = Defaults();
  // Nesting beyond the cap only counts; unbalanced braces and cut escapes
  // are ignored.
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 10000; ++i) deep += "{\\b ";
  deep += "x";
  for (int i = 0; i < 10000; ++i) deep += "}";
  deep += "}}}} y";
  // The first of the trailing '}' closes the outer group, and the spare ones are ignored. The
  // blank and 'y' after them are still read as text.
  EXPECT_EQ(readRtf(deep, d).chars(), "x y");
  for (const char* cut : {"{\\rtf1 a\\", "{\\rtf1 a\\'", "{\\rtf1 a\\'4", "{\\rtf1 a\\u",
                          "{\\rtf1 a\\fs99999999999999999999 b", "{\\rtf1 a{\\fonttbl{\\f0 A"}) {
    const RichText t = readRtf(cut, d);
    EXPECT_EQ(t.chars().substr(0, 1), "a") << cut;
  }
  // An oversized \fs number clamps to a fixed largest size rather than overflowing.
  EXPECT_EQ(readRtf("{\\rtf1\\fs99999999999 b}", d).styleAt(0).size, 1638);
  // Table sizes are capped.
  std::string colours = "{\\rtf1{\\colortbl;";
  for (int i = 0; i < 5000; ++i) colours += "\\red1;";
  colours += "}\\cf4999 z}";
  // Index 4999 lies past the colour table's cap, so the default colour is used.
  EXPECT_EQ(readRtf(colours, d).styleAt(0).colour, d.colour);
}

TEST(Rtf, WhatTheWriterWritesReadsBackTheSame) {
  RichText t;
  CharStyle bold = Defaults();
  bold.bold = true;
  bold.colour = 0x00123456;
  CharStyle other = Defaults();
  // Braces, a backslash and a carriage return in a face name must be escaped in the font table.
  // Otherwise the name would end early or be read as control words.
  other.face = "Odd {face}\\\x0d";  // escaped in the font table
  other.size = 12;
  other.italic = other.underline = true;
  t.append("plain {x}\\\n", Defaults());
  t.append("bold\t\xe9", bold);
  t.append(" other", other);
  const RichText back = readRtf(writeRtf(t), Defaults());
  ASSERT_EQ(back.chars(), t.chars());
  // Every character is compared, so each style run must come back with its own face, size, colour
  // and flags.
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(back.styleAt(i), t.styleAt(i)) << i;
}

TEST(Rtf, TextStopsAtTheLengthLimit) {
  const std::string big(RichText::kMaxLength + 10, 'a');
  // Input longer than kMaxLength is cut at the limit, for plain text and for RTF alike.
  EXPECT_EQ(readPlainText(big, Defaults()).size(), RichText::kMaxLength);
  EXPECT_EQ(readRtf("{\\rtf1 " + big + "}", Defaults()).size(), RichText::kMaxLength);
}

// The fuzz target's seeds: texts our writer makes, of every style and
// character class the reader takes.
TEST(RtfFuzzSeeds, CommittedSeedsAreWhatTheWriterMakes) {
  const auto seed = [](const RichText& t) {
    // The writer's output string is turned into a byte vector, which is the form a seed takes.
    const std::string rtf = writeRtf(t);
    return std::vector<std::uint8_t>(rtf.begin(), rtf.end());
  };
  RichText plain;
  plain.append("one line", Defaults());
  RichText styled;
  CharStyle bold = Defaults();
  bold.bold = true;
  bold.colour = 0x000000FF;
  CharStyle big = Defaults();
  big.face = "Times New Roman";
  big.size = 24;
  big.italic = big.underline = true;
  styled.append("Bold\t", bold);
  styled.append(" {braces} \\ and \xe9\x80\n", Defaults());
  styled.append("big italic\nnext paragraph", big);
  // The two seeds cover plain text and text with every style flag, escaped braces and backslash, a
  // high byte, tabs and paragraph breaks.
  test::ExpectCommittedSeeds("rtf_reader",
                             {{"plain.rtf", seed(plain)}, {"styled.rtf", seed(styled)}});
}

}  // namespace
}  // namespace kv::text
