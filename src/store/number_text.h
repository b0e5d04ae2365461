// Numbers written as texts, read and written with our own code: no locale,
// no C-library forms such as "inf", "nan" or hexadecimal reals. Reals use
// the user's decimal separator (the player shell takes it from the locale
// when a run starts; '.' until then); integer texts may be hexadecimal
// after "$", "x" or "0x".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The user's decimal separator for reals written as texts.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// A real in the user's number format: blanks around it, an optional sign,
// digits with at most one decimal separator (digits on at least one side of
// it), an optional exponent (e or E, an optional sign, digits). None for
// any other text and for a value beyond the range of a 64-bit real; a value
// too small for it reads as 0.
std::optional<double> ReadRealText(std::string_view text);
// The same with the given decimal separator: for reals a project stores as
// numbers, which are not in the user's format.
std::optional<double> ReadRealText(std::string_view text, char separator);

// The real in general format with up to 15 significant digits and the
// user's decimal separator ("3.7", "-150", "1e+20"); -0 is written as "0".
std::string RealToText(double value);

// An integer text: leading blanks, an optional sign, then decimal digits,
// or hexadecimal digits after "$", "x" or "0x" (either letter case). None
// for any other text (trailing characters included) and for a value outside
// -2147483648 to 2147483647.
std::optional<std::int32_t> ReadIntegerText(std::string_view text);

// The nearest whole number, a half going to the even neighbour; none when
// the real is not finite or the result does not fit.
std::optional<std::int32_t> RoundToInt32(double value);
std::optional<std::int64_t> RoundToInt64(long double value);

}  // namespace kv
