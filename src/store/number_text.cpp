/*
 * Parses and formats numbers as text without any locale. Reals are rewritten into the plain form
 * std::from_chars reads. Integers are read digit by digit with a capped magnitude. The decimal
 * separator is one process-wide value shared by ReadRealText and RealToText, so
 * SetDecimalSeparator changes both the reading and the writing of reals.
 */
#include "store/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "store/text.h"

namespace kv {
namespace {

char g_decimal_separator = '.';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5, the floor is -3 with
// rest 0.5, and -3 is odd, so the result is -2.
template <class Real>
Real RoundHalfEven(Real value) {
  const Real lower = std::floor(value);
  const Real rest = value - lower;
  if (rest > Real(0.5)) return lower + 1;
  if (rest < Real(0.5)) return lower;
  return std::fmod(lower, Real(2)) == 0 ? lower : lower + 1;
}

}  // namespace

char DecimalSeparator() { return g_decimal_separator; }
void SetDecimalSeparator(char separator) { g_decimal_separator = separator; }

std::optional<double> ReadRealText(std::string_view text) {
  return ReadRealText(text, g_decimal_separator);
}

std::optional<double> ReadRealText(std::string_view text, char separator) {
  text = TrimSpace(text);
  // The text rewritten in the form the converter reads: sign, digits, '.',
  // digits, 'e', sign, digits.
  std::string plain;
  plain.reserve(text.size());
  std::size_t i = 0;
  // A leading '+' is dropped because std::from_chars does not accept one.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  std::size_t whole_digits = 0, fraction_digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    plain += text[i++];
    ++whole_digits;
  }
  // Only the given separator counts. With ',' as the separator, the '.' in "1.5" ends the digits,
  // and the text then fails the trailing check.
  if (i < text.size() && text[i] == separator) {
    plain += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      plain += text[i++];
      ++fraction_digits;
    }
  }
  // A lone sign or separator, such as "-" or ".", has no digits and is refused.
  if (whole_digits + fraction_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      if (negative) plain += '-';
      ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      // The exponent is only used to sort out-of-range results below. Growth stops once it reaches
      // 10^8, which is far beyond the double range and cannot overflow.
      if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
      plain += text[i++];
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (negative) exponent = -exponent;
  }
  // Anything left over, including text after the exponent, rejects the whole text.
  if (i != text.size()) return std::nullopt;

  double value = 0.0;
  const char* first = plain.data();
  const char* last = first + plain.size();
  const auto [at, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (at != last) return std::nullopt;
  if (error == std::errc()) return value;
  if (error != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: too large fails, too small is 0. The decimal magnitude of
  // the first significant digit tells which.
  const std::size_t digits_start = plain[0] == '-' ? 1 : 0;
  std::int64_t magnitude = 0;
  bool significant = false;
  // position starts at the number of whole digits and drops by one per digit read, so it ends as
  // the power of ten of the first nonzero digit. In "0.00012e-400" the 1 is at -4, giving
  // magnitude -404 and so 0. In "12e400" the 1 is at 1, giving magnitude 401 and so no value.
  std::int64_t position = static_cast<std::int64_t>(whole_digits);
  for (std::size_t k = digits_start; k < plain.size() && plain[k] != 'e'; ++k) {
    if (plain[k] == '.') continue;
    --position;
    if (plain[k] != '0') {
      magnitude = position + exponent;
      significant = true;
      break;
    }
  }
  // A first significant digit below the units place means the value underflowed, so it reads as 0.
  // Any other out-of-range value overflowed and gives none.
  if (!significant || magnitude < 0) return 0.0;
  return std::nullopt;
}

std::string RealToText(double value) {
  if (value == 0.0) return "0";  // also -0
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  if (g_decimal_separator != '.')
    for (char& c : text)
      if (c == '.') c = g_decimal_separator;
  return text;
}

std::optional<std::int32_t> ReadIntegerText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // The hexadecimal prefix comes after the sign, so "-$1F" reads as -31.
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it is refused.
  if (i == text.size()) return std::nullopt;
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexDigit(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > kLimit) magnitude = kLimit;  // stays out of range, never overflows
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // -2147483648 reads, because its magnitude 2^31 is below the cap and negates into range.
  // 2147483648 fails.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> RoundToInt32(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = RoundHalfEven(value);
  // The bounds are exact doubles, and rounding comes first. So 2147483647.4 is accepted, while
  // 2147483647.5 rounds to the even 2147483648 and fails.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<std::int64_t> RoundToInt64(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const long double rounded = RoundHalfEven(value);
  // -2^63 fits; 2^63 does not.
  constexpr long double kTop = 9223372036854775808.0L;
  if (rounded < -kTop || rounded >= kTop) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace kv
