// The conversions of a held value for the five evaluators.
#include "core/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "store/number_text.h"

namespace kv {
namespace {

// Each case lists a held value with the boolean, integer, text and real it must read as. For
// example, true reads as -1, 3.7 rounds to 4, 2.5 rounds to 2, and " 12 " is trimmed to 12. Text
// that is not a number, such as "4x", "$10" or "inf", reads as false and 0, and a Null Variant
// reads as false, 0, "" and 0.0.
TEST(ValueConversions, EveryHeldTypeReadsAsEveryEvaluatorsType) {
  const struct {
    Variant held;
    bool boolean;
    std::int32_t integer;
    const char* text;
    double real;
  } cases[] = {
      {Variant(true), true, -1, "True", -1.0},
      {Variant(false), false, 0, "False", 0.0},
      {Variant(-17), true, -17, "-17", -17.0},
      {Variant(0), false, 0, "0", 0.0},
      {Variant(3.7), true, 4, "3.7", 3.7},
      {Variant(2.5), true, 2, "2.5", 2.5},  // a half to the even neighbour
      {Variant(-0.4), true, 0, "-0.4", -0.4},
      {Variant(1e20), true, 0, "1e+20", 1e20},  // too large for 32 bits
      {Variant("tRuE"), true, 0, "tRuE", 0.0},
      {Variant(" False "), false, 0, " False ", 0.0},
      {Variant(" 12 "), true, 12, " 12 ", 12.0},
      {Variant("0.5"), true, 0, "0.5", 0.5},
      {Variant("1e3"), true, 1000, "1e3", 1000.0},
      {Variant("0"), false, 0, "0", 0.0},
      {Variant("$10"), false, 0, "$10", 0.0},  // no hexadecimal for variables
      {Variant("4x"), false, 0, "4x", 0.0},
      {Variant("inf"), false, 0, "inf", 0.0},
      {Variant(""), false, 0, "", 0.0},
      {Variant(), false, 0, "", 0.0},
  };
  for (const auto& c : cases) {
    // Failures are labelled with the case's text form in quotes.
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(ValueAsBoolean(c.held), c.boolean);
    EXPECT_EQ(ValueAsInteger(c.held), c.integer);
    EXPECT_EQ(ValueAsString(c.held), c.text);
    EXPECT_DOUBLE_EQ(ValueAsReal(c.held), c.real);
  }
}

TEST(ValueConversions, AValueTakesTheTypeItIsStoredAs) {
  EXPECT_EQ(ValueOfType(kValueBoolean, Variant("true")), Variant(true));
  // Storing 3.7 as an integer rounds it to 4, as ValueAsInteger does.
  EXPECT_EQ(ValueOfType(kValueInteger, Variant(3.7)), Variant(4));
  EXPECT_EQ(ValueOfType(kValueFraction, Variant(65537)), Variant(65537));
  EXPECT_EQ(ValueOfType(kValueString, Variant(false)), Variant("False"));
  EXPECT_EQ(ValueOfType(kValueReal, Variant(" 2.5")), Variant(2.5));
  EXPECT_EQ(ValueOfType(kValueReal | 128, Variant(1)), Variant(1.0));  // the flag bit is ignored
  // An unknown type code turns any value into the integer 0.
  EXPECT_EQ(ValueOfType(9, Variant("x")), Variant(0));
  // The user's separator reads and writes reals.
  SetDecimalSeparator(',');
  EXPECT_EQ(ValueAsString(Variant(2.5)), "2,5");
  EXPECT_DOUBLE_EQ(ValueAsReal(Variant("2,5")), 2.5);
  // Once ',' is the separator, "2.5" no longer parses and reads as 0.0.
  EXPECT_DOUBLE_EQ(ValueAsReal(Variant("2.5")), 0.0);
  SetDecimalSeparator('.');
}

}  // namespace
}  // namespace kv
