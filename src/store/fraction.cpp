// Fraction arithmetic of TUtils on packed fractions, exact in 64-bit
// integers and reduced to lowest terms.
#include "store/fraction.h"

#include "store/utils.h"

namespace kv {

namespace {

// These are the operation codes the two functions accept. FractionOp with any other code reduces
// 0/0, which fails the fit check and sets error. CompareFractions answers false.
constexpr int kAdd = 19, kSubtract = 20, kMultiply = 21, kDivide = 22;
constexpr int kGreater = 28, kGreaterEqual = 29, kLess = 30, kLessEqual = 31, kEqual = 32;

// Takes the absolute value as unsigned, so INT64_MIN gives 2^63 instead of overflowing.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

std::int64_t PackedDenominator(std::int32_t packed) {
  return static_cast<std::int64_t>(Magnitude(packed) % 65536);
}

Fraction DecodeFraction(std::int32_t packed) {
  const std::int64_t denominator = PackedDenominator(packed);
  // Division truncates toward zero. -3/4 is packed as -3*65536-4 = -196612, and -196612/65536
  // truncates to -3. Its magnitude mod 65536 is 4, so the fraction decodes back to -3/4.
  return Fraction{std::int64_t{packed} / 65536, denominator == 0 ? 1 : denominator};
}

std::int32_t PackFraction(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t v =
      numerator >= 0 ? numerator * 65536 + denominator : numerator * 65536 - denominator;
  return static_cast<std::int32_t>(v);
}

bool FitsPackedFraction(std::int64_t numerator, std::int64_t denominator) {
  return numerator >= -32767 && numerator <= 32767 && denominator >= 1 && denominator <= 65535;
}

std::int64_t TUtils::Gcd64(std::int64_t x, std::int64_t y) {
  std::uint64_t a = Magnitude(x), b = Magnitude(y);
  // This is Euclid's algorithm on the magnitudes. Gcd64(d, 0) is d and Gcd64(0, 0) is 0, so a zero
  // numerator reduces d to 1.
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return static_cast<std::int64_t>(a);
}

std::int32_t TUtils::FractionOp(std::int32_t a, std::int32_t b, int operation, bool& error) {
  const Fraction x = DecodeFraction(a), y = DecodeFraction(b);
  std::int64_t n = 0, d = 0;
  switch (operation) {
    case kAdd:
      n = x.numerator * y.denominator + y.numerator * x.denominator;
      d = x.denominator * y.denominator;
      break;
    case kSubtract:
      n = x.numerator * y.denominator - y.numerator * x.denominator;
      d = x.denominator * y.denominator;
      break;
    case kMultiply:
      n = x.numerator * y.numerator;
      d = x.denominator * y.denominator;
      break;
    case kDivide:
      n = x.numerator * y.denominator;
      d = x.denominator * y.numerator;
      break;
    default:
      break;
  }
  // The sign moves into the numerator, because dividing by a negative fraction makes d negative
  // here. Dividing by zero leaves d at 0, and the fit check then rejects it.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // For example, 2/4 + 1/4 gives n = 2*4+1*4 = 12 and d = 16. g is then 4, so the result is 3/4.
  const std::int64_t g = Gcd64(d, n);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  // A numerator beyond 32767 in magnitude does not fit the packed form:
  // overflow, like a denominator beyond 65535.
  if (!FitsPackedFraction(n, d)) {
    error = true;
    // The returned 1 is the packing of 0/1, and error is left set for the caller.
    return 1;
  }
  return PackFraction(n, d);
}

bool TUtils::CompareFractions(std::int32_t a, std::int32_t b, int operation) {
  const Fraction x = DecodeFraction(a), y = DecodeFraction(b);
  // Cross-multiplying keeps the order because decoded denominators are at least 1. For 1/2 against
  // 2/3, l = 3 and r = 4, so kLess holds.
  const std::int64_t l = x.numerator * y.denominator, r = y.numerator * x.denominator;
  switch (operation) {
    case kGreater:
      return l > r;
    case kGreaterEqual:
      return l >= r;
    case kLess:
      return l < r;
    case kLessEqual:
      return l <= r;
    case kEqual:
      return l == r;
    default:
      return false;
  }
}

}  // namespace kv
