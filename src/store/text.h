// Small text helpers for every floor above the platform layer. Blanks are
// spaces, the padding of fixed-width stored texts; white space is any of
// blank, tab, line feed, carriage return, form feed and vertical tab. Case
// folding is ASCII only, except for the two code-page conversions: stored
// texts are in the 8-bit Western code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Without the blanks at both ends.
std::string_view TrimBlanks(std::string_view text);
// Without the blanks at the end (leading blanks belong to the text).
std::string_view TrimTrailingBlanks(std::string_view text);
// Without the white space at both ends.
std::string_view TrimSpace(std::string_view text);

std::string ToLower(std::string_view text);
// Upper and lower case in the Western code page: the ASCII letters and the
// accented letters of the code page (a sharp s, a micro sign and a y with
// diaeresis in upper case stay as they are where the page has no partner).
std::string ToUpperCodePage(std::string_view text);
std::string ToLowerCodePage(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A hash that texts equal under EqualsNoCase share.
std::size_t HashNoCase(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The whole text as one decimal 32-bit integer with an optional leading
// minus sign; nothing for any other text (blanks, a plus sign, a fraction,
// trailing characters or a value out of range).
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The text as one line, for a message on standard error: every run of line
// feeds and carriage returns becomes one blank (none at the ends).
std::string OneLine(std::string_view text);

}  // namespace kv
