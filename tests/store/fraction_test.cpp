/*
 * Exercises the packed 32-bit fraction and the TUtils arithmetic and comparisons built on it. The
 * expected values put the numerator in the upper 16 bits and the denominator in the lower 16, with
 * the sign on the whole value, so 3/4 packs to 3 * 65536 + 4 = 196612 and -3/4 to its negation.
 * FractionOp takes two packed values and an operation code and returns the reduced result. On any
 * failure it returns 1 (packed 0/1) and sets the caller's error flag. Gcd64 supplies the reduction
 * and is tested on 64-bit magnitudes.
 */
#include "store/fraction.h"

#include <gtest/gtest.h>

#include "store/utils.h"

namespace kv {
namespace {

// Operation codes for FractionOp; any other code, such as 99 below, fails.
constexpr int kAdd = 19, kSubtract = 20, kMultiply = 21, kDivide = 22;

std::int32_t F(std::int64_t n, std::int64_t d) { return PackFraction(n, d); }

TEST(Fraction, PackedFormDecodesTowardZero) {
  EXPECT_EQ(F(3, 4), 196612);
  EXPECT_EQ(F(-3, 4), -196612);
  EXPECT_EQ(F(0, 1), 1);
  EXPECT_EQ(F(-1, 1), -65537);
  const Fraction f = DecodeFraction(-196612);
  EXPECT_EQ(f.numerator, -3);
  EXPECT_EQ(f.denominator, 4);
  // -2^31 divided by 65536 is exactly -32768 with no remainder, which is why the denominator half
  // is 0.
  const Fraction lowest = DecodeFraction(-2147483647 - 1);  // decoded in 64 bits: no overflow
  EXPECT_EQ(lowest.numerator, -32768);
  EXPECT_EQ(lowest.denominator, 1);  // a denominator of 0 reads as 1
  const Fraction zero = DecodeFraction(0);
  EXPECT_EQ(zero.numerator, 0);
  EXPECT_EQ(zero.denominator, 1);
}

TEST(Fraction, AStoredZeroIsTheFractionZeroOverOne) {
  // The column default 0 has no denominator: it counts as 0/1, so adding
  // to it works and comparing it with 0/1 finds them equal.
  bool error = false;
  EXPECT_EQ(TUtils::FractionOp(0, F(1, 2), kAdd, error), F(1, 2));
  EXPECT_FALSE(error);
  EXPECT_TRUE(TUtils::CompareFractions(0, F(0, 1), 32));
  EXPECT_EQ(TUtils::FractionOp(F(1, 2), 0, kDivide, error), 1);  // still a division by zero
  EXPECT_TRUE(error);
}

// 1/2 + 1/3 = 5/6 packs as 5 * 65536 + 6 = 327686. A packed denominator holds at most 65535, so
// 1/65535 * 1/2 = 1/131070 fails.
TEST(Fraction, OperationsGiveExactReducedResultsOrFail) {
  const struct {
    std::int32_t a, b;
    int op;
    std::int32_t result;
    bool fails;
  } cases[] = {
      {F(1, 2), F(1, 3), kAdd, 327686, false},
      {F(1, 2), F(1, 2), kSubtract, 1, false},
      {F(2, 3), F(3, 4), kMultiply, F(1, 2), false},
      {F(1, 2), F(0, 1), kDivide, 1, true},
      {F(-1, 2), F(1, 3), kAdd, -65542, false},
      {F(1, 50000), F(1, 50000), kAdd, F(1, 25000), false},
      {F(1, 65535), F(1, 2), kMultiply, 1, true},
      {F(3, 4), F(-1, 2), kDivide, F(-3, 2),
       false},                                    // negative divisor: signs moved to the numerator
      {F(20000, 1), F(20000, 1), kAdd, 1, true},  // 40000 does not fit the packed numerator
      {F(-20000, 1), F(20000, 1), kSubtract, 1, true},
      {F(16000, 1), F(16000, 1), kAdd, F(32000, 1), false},
      {F(1, 2), F(1, 2), 99, 1, true},
  };
  for (const auto& c : cases) {
    bool error = false;
    EXPECT_EQ(TUtils::FractionOp(c.a, c.b, c.op, error), c.result)
        << c.a << " op " << c.op << " " << c.b;
    EXPECT_EQ(error, c.fails) << c.a << " op " << c.op << " " << c.b;
  }
}

// The flag is only ever set and never cleared, so a caller must reset it before each operation to
// tell whether that one failed.
TEST(Fraction, SuccessLeavesAnEarlierErrorFlagSet) {
  bool error = true;
  EXPECT_EQ(TUtils::FractionOp(F(1, 2), F(1, 2), kAdd, error), F(1, 1));
  EXPECT_TRUE(error);
}

// 2/4 and 1/2 are not reduced first, yet they compare equal, since 2 * 2 equals 4 * 1.
TEST(Fraction, ComparisonsCrossMultiply) {
  const struct {
    int op;
    bool half_vs_two_quarters;
    bool third_vs_half;
  } cases[] = {{28, false, false}, {29, true, false}, {30, false, true},
               {31, true, true},   {32, true, false}, {27, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(TUtils::CompareFractions(F(2, 4), F(1, 2), c.op), c.half_vs_two_quarters) << c.op;
    EXPECT_EQ(TUtils::CompareFractions(F(1, 3), F(1, 2), c.op), c.third_vs_half) << c.op;
  }
}

TEST(Fraction, GcdOfMagnitudesWithZeroGivingTheOther) {
  EXPECT_EQ(TUtils::Gcd64(0, 7), 7);
  EXPECT_EQ(TUtils::Gcd64(-12, 18), 6);
  // 2500000000 is 50000 * 50000, the product of the denominators in 1/50000 + 1/50000, which is
  // past 32 bits.
  EXPECT_EQ(TUtils::Gcd64(2500000000LL, 50000), 50000);
  EXPECT_EQ(TUtils::Gcd64(0, 0), 0);
}

}  // namespace
}  // namespace kv
