#include "platform/text/code_page.h"

#include <cstddef>

namespace kv::text {

namespace {

// Bytes 0x80 to 0x9F of the Western code page.
constexpr char32_t kWesternHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Bytes 0x20 to 0x7F of the symbol encoding.
constexpr char32_t kSymbolLow[96] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // 48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,  // 58
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,  // 68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,  // 78
};

// Bytes 0xA0 to 0xFF of the symbol encoding.
constexpr char32_t kSymbolHigh[96] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // A0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // B0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,  // B8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // C0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // C8
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // D0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,  // D8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // E0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,  // E8
    0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,  // F0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,  // F8
};

// The base letters of the lower case letters 0xE0 to 0xFE and of the sharp
// s 0xDF, by the byte's last five bits; "" for the division sign and the
// thorn, which sort by themselves.
constexpr std::string_view kBaseLetters[32] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",   // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "",  "ss",  // F0
};

// One place of a sort key: the letter (or the byte) and its accent, 0 for
// none; an accented letter's accent is its own lower case byte.
struct SortWeight {
  uint8_t letter;
  uint8_t accent;
};

// The base letters of a lower case byte, or "" when it is none of the
// accented letters and ligatures.
std::string_view baseLetters(uint8_t lower) {
  switch (lower) {
    case 0x9A:
      return "s";
    case 0x9C:
      return "oe";
    case 0x9E:
      return "z";
    case 0xFF:
      return "y";
    default:
      return lower >= 0xDF ? kBaseLetters[lower & 0x1F] : std::string_view();
  }
}

// Walks the sort key of a text one place at a time.
class SortKeyCursor {
 public:
  explicit SortKeyCursor(std::string_view text) : text_(text) {}
  bool next(SortWeight& weight) {
    if (at_ >= text_.size()) return false;
    const uint8_t lower = lowerWestern(static_cast<uint8_t>(text_[at_]));
    const std::string_view base = baseLetters(lower);
    if (base.empty()) {
      weight = {lower, 0};
      ++at_;
      return true;
    }
    weight = {static_cast<uint8_t>(base[letter_]), lower};
    if (++letter_ == base.size()) {
      letter_ = 0;
      ++at_;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t letter_ = 0;
};

// Below 0, 0 or above 0 as a's key sorts before, with or after b's by one
// field of its places.
int compareKeys(std::string_view a, std::string_view b, uint8_t SortWeight::*field) {
  SortKeyCursor ka(a), kb(b);
  SortWeight wa{}, wb{};
  for (;;) {
    const bool more_a = ka.next(wa);
    const bool more_b = kb.next(wb);
    if (!more_a || !more_b) return int{more_a} - int{more_b};
    if (wa.*field != wb.*field) return wa.*field < wb.*field ? -1 : 1;
  }
}

}  // namespace

uint8_t lowerWestern(uint8_t byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
    return static_cast<uint8_t>(byte + 0x20);
  if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<uint8_t>(byte + 0x10);
  if (byte == 0x9F) return 0xFF;
  return byte;
}

bool sortsBefore(std::string_view a, std::string_view b) {
  const int letters = compareKeys(a, b, &SortWeight::letter);
  if (letters != 0) return letters < 0;
  return compareKeys(a, b, &SortWeight::accent) < 0;
}

char32_t decodeWestern(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kWesternHigh[byte - 0x80];
  return byte;
}

char32_t decodeSymbol(uint8_t byte) {
  if (byte < 0x20) return byte;
  if (byte < 0x80) return kSymbolLow[byte - 0x20];
  if (byte < 0xA0) return 0;
  return kSymbolHigh[byte - 0xA0];
}

}  // namespace kv::text
