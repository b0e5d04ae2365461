/*
 * Checks Variant's integer, boolean and string conversions for null, integer, boolean, text and
 * real values, and checks that equality compares the kind of value as well as the value.
 */
#include "store/variant.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Variant, ConversionsGiveOneTypeFromAnyValue) {
  // A real rounds to the nearest integer with halves to even (2.5 to 2, -2.5 to -2, 3.7 to 4). A
  // real outside int32 gives 0 but is still true. A text counts as its number only when it is a
  // whole in-range decimal integer.
  const struct {
    Variant value;
    std::int32_t as_int;
    bool as_bool;
    std::string as_string;
  } cases[] = {
      {Variant(), 0, false, ""},
      {Variant(-7), -7, true, "-7"},
      {Variant(true), 1, true, "True"},
      {Variant(false), 0, false, "False"},
      {Variant("42"), 42, true, "42"},
      {Variant("42 "), 0, false, "42 "},  // not exactly a decimal integer
      {Variant("x"), 0, false, "x"},
      {Variant("99999999999"), 0, false, "99999999999"},
      {Variant(3.7), 4, true, "3.7"},
      {Variant(2.5), 2, true, "2.5"},  // a half goes to the even neighbour
      {Variant(-2.5), -2, true, "-2.5"},
      {Variant(0.0), 0, false, "0"},
      {Variant(1e20), 0, true, "1e+20"},  // does not fit an integer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsInt(), c.as_int) << c.as_string;
    EXPECT_EQ(c.value.AsBool(), c.as_bool) << c.as_string;
    EXPECT_EQ(c.value.AsString(), c.as_string);
  }
  EXPECT_TRUE(Variant().IsNull());
  // Zero as an integer, a boolean, a text and a real, and null, all compare unequal.
  EXPECT_NE(Variant(0), Variant());
  EXPECT_NE(Variant(0), Variant(false));
  EXPECT_NE(Variant("0"), Variant(0));
  EXPECT_NE(Variant(0.0), Variant(0));
  EXPECT_TRUE(Variant(1.5).IsReal());
  EXPECT_DOUBLE_EQ(Variant(1.5).AsReal(), 1.5);
  EXPECT_DOUBLE_EQ(Variant(7).AsReal(), 7.0);
}

}  // namespace
}  // namespace kv
