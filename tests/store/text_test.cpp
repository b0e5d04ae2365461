/*
 * Table-driven checks of the text helpers: three trims, ASCII-only and code-page case conversion,
 * and strict 32-bit decimal parsing; each failing case is printed in quotes.
 */
#include "store/text.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TextHelpers, TrimmingKeepsWhatBelongsToTheText) {
  struct Case {
    std::string_view text, blanks, trailing, space;
  };
  // The tab-and-line-end row shows that TrimBlanks and TrimTrailingBlanks leave tabs, CR and LF in
  // place while TrimSpace strips them; the inner space of "ab c" stays in all three.
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"  ab c  ", "ab c", "  ab c", "ab c"},
      {"\tab \r\n", "\tab \r\n", "\tab \r\n", "ab"},
      {"x", "x", "x", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.blanks) << '"' << c.text << '"';
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << '"' << c.text << '"';
    EXPECT_EQ(TrimSpace(c.text), c.space) << '"' << c.text << '"';
  }
}

// Bytes above 0x7F pass through ToLower unchanged and are not folded by EqualsNoCase; a prefix
// longer than the text gives false.
TEST(TextHelpers, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(ToLower("HTTP://Host/\xC4"), "http://host/\xC4");
  EXPECT_TRUE(EqualsNoCase("Symbol", "sYMBOL"));
  EXPECT_FALSE(EqualsNoCase("Symbol", "Symbols"));
  EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));
  EXPECT_TRUE(StartsWithNoCase("FILE:///x", "file:"));
  EXPECT_FALSE(StartsWithNoCase("fil", "file:"));
}

TEST(TextHelpers, CodePageCaseTakesTheAccentedLettersAlong) {
  // A-umlaut, e-acute, s-caron, y-diaeresis; the sharp s, the division and
  // multiplication signs and the digits have no partner.
  EXPECT_EQ(ToUpperCodePage("ab\xE4\xE9\x9A\xFF\xDF\xF7 1"), "AB\xC4\xC9\x8A\x9F\xDF\xF7 1");
  EXPECT_EQ(ToLowerCodePage("AB\xC4\xC9\x8A\x9F\xDF\xD7 1"), "ab\xE4\xE9\x9A\xFF\xDF\xD7 1");
}

TEST(TextHelpers, IntegersAreWholeDecimalTexts) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> value;
  };
  // Only an optional minus followed by digits within int32 parses; INT32_MIN is accepted, while
  // one past the maximum, a lone sign, a plus, spaces, a fraction or a hex prefix give nullopt.
  const Case cases[] = {
      {"0", 0},
      {"-17", -17},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"+1", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kv
