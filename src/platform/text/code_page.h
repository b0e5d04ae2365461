#pragma once
// The two 8-bit encodings of stored text: the classic Western code page,
// used by every face, and the symbol encoding of the face "Symbol".
#include <cstdint>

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

}  // namespace kv::text
