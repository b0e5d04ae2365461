// Packed fractions: one 32-bit integer, numerator * 65536 + denominator, or
// numerator * 65536 - denominator for a negative numerator (denominator 1 ..
// 65535, numerator -32767 .. 32767). The operations themselves are
// TUtils::FractionOp and TUtils::CompareFractions.
#pragma once

#include <cstdint>

namespace kv {

struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// The denominator as stored: |v| mod 65536, taken in 64 bits; 0 for a
// stored 0 (the column default) and for every multiple of 65536.
std::int64_t PackedDenominator(std::int32_t packed);
// Decodes in 64-bit arithmetic: numerator = v / 65536 truncated toward zero,
// denominator = PackedDenominator, or 1 when that is 0 (a stored 0 is the
// fraction 0/1 to the arithmetic, the comparisons and the numerator and
// denominator functions; only the test for a whole number sees the 0).
Fraction DecodeFraction(std::int32_t packed);
// Packs a numerator and denominator that the packed form can hold (callers
// check FitsPackedFraction first).
std::int32_t PackFraction(std::int64_t numerator, std::int64_t denominator);
// Numerator within -32767 .. 32767, denominator within 1 .. 65535.
bool FitsPackedFraction(std::int64_t numerator, std::int64_t denominator);

}  // namespace kv
