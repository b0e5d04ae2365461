/*
 * Trims, case folding, a case-blind hash, integer parsing and line joining, all over string_view.
 * The trim functions return views into the caller's text, so they stay valid only while that text
 * does. EqualsNoCase and HashNoCase both fold through the same ASCII LowerChar, which keeps equal
 * keys hashing alike. The code-page conversions map each byte through MapBytes, so the output is
 * always as long as the input.
 */
#include "store/text.h"

#include <charconv>

#include "platform/text/code_page.h"

namespace kv {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty text, or text made only of characters in the set, gives npos and an empty view. For
// example, "  ab " with the set " " gives first 2 and last 3, so the result is substr(2, 2), which
// is "ab".
std::string_view TrimSet(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

// The letters of the Western code page with a partner in the other case:
// 0xC0 to 0xDE (but 0xD7, the multiplication sign) pair with 0xE0 to 0xFE
// (but 0xF7, the division sign); 0x8A, 0x8C, 0x8E pair with 0x9A, 0x9C,
// 0x9E; 0x9F pairs with 0xFF.
unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
  if (c == 0xFF) return 0x9F;
  return c;
}

unsigned char LowerByte(unsigned char c) { return text::lowerWestern(c); }

// Each char is cast to unsigned char before the map, so a byte above 0x7F reaches it as 128 to 255
// rather than as a negative value.
std::string MapBytes(std::string_view text, unsigned char (*map)(unsigned char)) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string ToUpperCodePage(std::string_view text) { return MapBytes(text, &UpperByte); }
std::string ToLowerCodePage(std::string_view text) { return MapBytes(text, &LowerByte); }

std::string_view TrimBlanks(std::string_view text) { return TrimSet(text, " "); }

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  // For example, "ab  " gives last 1 and so "ab", while "   " gives npos and an empty view.
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view TrimSpace(std::string_view text) { return TrimSet(text, kWhiteSpace); }

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

// Only ASCII letters fold here, so code-page bytes above 0x7F must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

std::size_t HashNoCase(std::string_view text) {
  // FNV-1a over the lower-cased characters.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    // Each character is lowered before it is hashed, so "ID" and "id" feed the same bytes and hash
    // alike.
    hash ^= static_cast<unsigned char>(LowerChar(c));
    hash *= 1099511628211ULL;
  }
  return static_cast<std::size_t>(hash);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // A prefix longer than the text gives false, and an empty prefix always matches.
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading blank or plus sign. The at != end test refuses trailing
  // characters, such as "12a", and "2147483648" fails with result_out_of_range.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_break = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      in_break = true;
      continue;
    }
    // A blank goes in only after a break and once some text is out, so leading and trailing breaks
    // add nothing. For example, "\na\r\nb\n" gives "a b".
    if (in_break && !out.empty()) out += ' ';
    in_break = false;
    out += c;
  }
  return out;
}

}  // namespace kv
