/*
 * Checks the two single-byte decoders and the text ordering. The western decoder gives each byte
 * one code point, leaving five bytes of the high control range as themselves. The ordering ignores
 * case and places accented letters next to their base letters. The symbol decoder maps letters and
 * signs to mathematical characters and delimiter pieces, and gives 0 for bytes it has no character
 * for.
 */
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <utility>

namespace kv::text {
namespace {

TEST(WesternCodePage, DecodesTheClassicMeaningsOfEveryByte) {
  struct Case {
    uint8_t byte;
    char32_t expected;
  };
  const Case cases[] = {
      {'A', U'A'},       {0x00, 0},         {0x7F, 0x7F},      {0x80, U'\u20AC'}, {0x85, U'\u2026'},
      {0x8A, U'\u0160'}, {0x91, U'\u2018'}, {0x92, U'\u2019'}, {0x96, U'\u2013'}, {0x97, U'\u2014'},
      {0x99, U'\u2122'}, {0x9F, U'\u0178'}, {0x81, 0x81},      {0x8D, 0x8D},      {0x9D, 0x9D},
      {0xA0, 0xA0},      {0xB1, U'\u00B1'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeWestern(c.byte), c.expected) << "byte " << int(c.byte);
}

// Only 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own value. Every other byte from 0x80 to 0x9F
// must decode to a code point of at least 0x100, so none can pass through as a Latin-1 control.
TEST(WesternCodePage, EveryByteOfTheHighRangeDecodesOutsideItsOwnValueOrToTheUnassignedControl) {
  for (int b = 0x80; b < 0xA0; ++b) {
    const char32_t ch = decodeWestern(static_cast<uint8_t>(b));
    const bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (unassigned)
      EXPECT_EQ(ch, static_cast<char32_t>(b));
    else
      EXPECT_GE(ch, 0x100u) << "byte " << b;
  }
}

// An accented letter first compares as its base letter, so "eclair" comes before "\311conomie" at
// 'l' against 'o'. When two texts are otherwise equal, the unaccented one comes first, as
// "economie" does.
TEST(WesternCodePage, SortsWithoutCaseAndAccentedLettersBesideTheirBaseLetters) {
  // Each first text sorts before the second (bytes of the code page in
  // octal: \311 a capital e with acute accent, \337 the sharp s ...).
  const std::pair<const char*, const char*> before[] = {
      {"Alpha", "beta"},
      {"beta", "gamma"},
      {"\311conomie", "Zebra"},
      {"eclair", "\311conomie"},
      {"economie", "\311conomie"},
      {"\351conomie", "f"},
      {"\300 la", "b"},
      {"\350", "\351"},
      {"\321o", "o"},
      {"\212a", "t"},
      {"r", "\232a"},
      {"ad", "\306"},
      {"\346", "af"},
      {"sr", "\337"},
      {"\337", "st"},
      {"z", "\376"},
      {"\377a", "z"},
      {"a", "ab"},
      {"", "a"},
      {"[", "a"},
      {"z", "{"},
  };
  for (const auto& [first, second] : before) {
    // Both directions are checked so that a pair reported as equal, or an ordering that is not
    // strict, fails as well.
    EXPECT_TRUE(sortsBefore(first, second)) << first << " " << second;
    EXPECT_FALSE(sortsBefore(second, first)) << first << " " << second;
  }
  // Texts that differ only in case are equal.
  const std::pair<const char*, const char*> equal[] = {
      {"alpha", "ALPHA"}, {"\351t\351", "\311T\311"}, {"\234a", "\214A"}, {"\377", "\237"}};
  // Neither text of a pair may sort before the other; that is how equality shows through
  // sortsBefore.
  for (const auto& [first, second] : equal) {
    EXPECT_FALSE(sortsBefore(first, second)) << first << " " << second;
    EXPECT_FALSE(sortsBefore(second, first)) << first << " " << second;
  }
}

// Letters map to Greek ('a' to U+03B1, 'p' to U+03C0), '-' maps to the minus sign, and digits, '+'
// and '=' stay as they are. Bytes without a character, such as 0x90 and 0xFF, give 0.
TEST(SymbolEncoding, MapsLettersSignsAndDelimiterPieces) {
  struct Case {
    uint8_t byte;
    char32_t expected;
  };
  const Case cases[] = {
      {177, U'\u00B1'},  {'a', U'\u03B1'},  {'p', U'\u03C0'},  {'W', U'\u03A9'},  {'-', U'\u2212'},
      {'+', U'+'},       {'=', U'='},       {'0', U'0'},       {0xA5, U'\u221E'}, {0xB4, U'\u00D7'},
      {0xD6, U'\u221A'}, {0xE5, U'\u2211'}, {0xF2, U'\u222B'}, {230, U'\u239B'},  {231, U'\u239C'},
      {232, U'\u239D'},  {246, U'\u239E'},  {248, U'\u23A0'},  {189, U'\u23D0'},  {0x90, 0},
      {0xF0, 0},         {0xFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeSymbol(c.byte), c.expected) << "byte " << int(c.byte);
}

}  // namespace
}  // namespace kv::text
