#pragma once
// The two 8-bit encodings of stored text: the classic Western code page,
// used by every face, and the symbol encoding of the face "Symbol".
#include <cstdint>
#include <string_view>

namespace kv::text {

// The Unicode character of a byte in the classic Western code page: bytes
// below 0x80 and from 0xA0 up are Latin-1; 0x80 to 0x9F hold the euro sign,
// typographic quotes, dashes and the rest. The five unassigned bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control character of the same value.
char32_t decodeWestern(uint8_t byte);

// The Unicode character of a byte in the symbol encoding (Greek letters,
// mathematical signs, arrows and the pieces of tall delimiters; 177 is the
// plus-minus sign). Unassigned bytes give 0.
char32_t decodeSymbol(uint8_t byte);

// The lower case partner of a letter of the Western code page: the ASCII
// letters, 0xC0 to 0xDE (but 0xD7, the multiplication sign), 0x8A, 0x8C,
// 0x8E and 0x9F; any other byte as it is.
uint8_t lowerWestern(uint8_t byte);

// The order of a sorted list of texts in the Western code page: letter case
// does not count, an accented letter sorts with its base letter (after it
// where the texts differ in nothing else), and the ligatures and the sharp s
// sort as their two letters. Texts that differ only in case are equal.
bool sortsBefore(std::string_view a, std::string_view b);

}  // namespace kv::text
