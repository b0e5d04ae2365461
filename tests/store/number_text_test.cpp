/*
 * Tests the conversions between numbers and text in the user's format. ReadRealText accepts a
 * whole decimal real with an optional sign, exponent and surrounding spaces, using only the
 * current decimal separator. It refuses anything else and any value beyond a double. RealToText
 * writes 15 significant digits with that separator. ReadIntegerText takes decimal or hexadecimal
 * text within 32 bits, and RoundToInt32 and RoundToInt64 round halves to even and refuse results
 * out of range.
 */
#include "store/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace kv {
namespace {

class NumberText : public ::testing::Test {
 protected:
  // The separator set by SetDecimalSeparator is shared by every later test, so restoring '.' here
  // keeps a ',' set in one test from changing the next.
  ~NumberText() override { SetDecimalSeparator('.'); }
};

TEST_F(NumberText, RealsReadWholeInTheUsersFormatOnly) {
  const struct {
    char separator;
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {'.', "2.5", 2.5},
      {',', "2,5", 2.5},
      {'.', "2,5", std::nullopt},
      {',', "2.5", std::nullopt},
      {'.', " -1e3 ", -1000.0},
      {'.', "+7", 7.0},
      {'.', ".5", 0.5},
      {'.', "5.", 5.0},
      {'.', "1E-2", 0.01},
      {'.', "1e+2", 100.0},
      {'.', "1e400", std::nullopt},  // beyond a 64-bit real
      {'.', "1e-400", 0.0},          // too small: 0
      {'.', "0e99999", 0.0},
      {'.', "abc", std::nullopt},
      {'.', "", std::nullopt},
      {'.', ".", std::nullopt},
      {'.', "1.2.3", std::nullopt},
      {'.', "1e", std::nullopt},
      {'.', "inf", std::nullopt},
      {'.', "nan", std::nullopt},
      {'.', "0x1p3", std::nullopt},
      {'.', "+-1", std::nullopt},
      {'.', "1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator) + " '" + c.text + "'");
    // Each case sets its own separator first, since the case before may have left a different one.
    SetDecimalSeparator(c.separator);
    const std::optional<double> read = ReadRealText(c.text);
    // ASSERT ends the test on a mismatch, so both optionals are dereferenced only when both hold
    // values.
    ASSERT_EQ(read.has_value(), c.value.has_value());
    if (read) {
      EXPECT_DOUBLE_EQ(*read, *c.value);
    }
  }
}

// As a double, 0.1 + 0.2 is 0.30000000000000004, but 15 digits drop the tail and give 0.3; -0 is
// written without its sign.
TEST_F(NumberText, RealsAreWrittenWithFifteenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3.7, "3.7"},
      {-150.0, "-150"},
      {0.1 + 0.2, "0.3"},
      {1e20, "1e+20"},
      {1.5e-7, "1.5e-07"},
      {-0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346e+17"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealToText(c.value), c.text) << c.value;
  SetDecimalSeparator(',');
  EXPECT_EQ(RealToText(2.5), "2,5");
  // The value read back equals that of the 15-digit text, not 1/3 itself, so digits past the
  // fifteenth are lost on the way through.
  EXPECT_EQ(ReadRealText(RealToText(1.0 / 3)), 0.333333333333333);
}

// Hexadecimal may start with $, x or 0x, after any sign. Leading spaces are accepted but trailing
// ones are not. $80000000 is refused, not read as a negative bit pattern.
TEST_F(NumberText, IntegerTextsAreDecimalOrHexadecimalWithin32Bits) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"42", 42},
      {"  -17", -17},
      {"+5", 5},
      {"$1F", 31},
      {"x1f", 31},
      {"0x10", 16},
      {"-$10", -16},
      {"0X7fffffff", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$80000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"12 ", std::nullopt},  // trailing characters
      {"1.5", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"$G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadIntegerText(c.text), c.value) << "'" << c.text << "'";
}

TEST_F(NumberText, RoundingTakesAHalfToTheEvenNeighbour) {
  const struct {
    double value;
    std::optional<std::int32_t> rounded;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {3.7, 4},
      {-0.4, 0},
      {2147483647.4, 2147483647},
      {2147483647.5, std::nullopt},  // rounds to 2^31
      {-2147483648.5, INT32_MIN},
      {1e300, std::nullopt},
      {std::nan(""), std::nullopt},
      {INFINITY, std::nullopt},
  };
  // 2147483647.5 lies halfway between 2147483647 and 2^31. The even neighbour is 2^31, one past
  // the largest 32-bit value, so the result is empty. -2147483648.5 goes to the even -2147483648,
  // which fits.
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.rounded) << c.value;
  EXPECT_EQ(RoundToInt64(9223372036854775808.0L), std::nullopt);  // 2^63
  EXPECT_EQ(RoundToInt64(9223372036854775807.0L), INT64_MAX);
  EXPECT_EQ(RoundToInt64(-9223372036854775808.0L), INT64_MIN);
  // 4294967296.5 is halfway between two integers and goes to the even 4294967296, a value past 32
  // bits that the 64-bit form keeps.
  EXPECT_EQ(RoundToInt64(4294967296.5L), 4294967296);
}

}  // namespace
}  // namespace kv
