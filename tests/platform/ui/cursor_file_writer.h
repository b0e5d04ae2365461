/*
 * Builds the bytes of a cursor file holding one image. The file is a 6-byte header and one 16-byte
 * directory entry, followed by a DIB with a 40-byte info header, an optional palette, the colour
 * rows and then the AND mask rows. Both sets of rows are written bottom row first, and each row is
 * padded to a multiple of four bytes. The caller passes a bit count of 32 or 1 and gets the
 * finished file as a byte vector.
 */
#pragma once
// Writes .cur files for the tests and the fuzz seeds: one image, 32-bit
// pixels with alpha, or 1-bit with a two-colour palette, each with its AND
// mask (set where the pixel is transparent).
#include <cstdint>
#include <vector>

#include "platform/ui/cursor.h"

namespace kv::ui::testing {

// Writes the value's low 16 bits, low byte first.
inline void put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& o, uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}

inline std::vector<uint8_t> writeCursorFile(const CursorImage& img, int bits) {
  // The DIB height is doubled because the colour rows and the AND mask rows are stacked in one
  // bitmap.
  const uint32_t w = static_cast<uint32_t>(img.width), h = static_cast<uint32_t>(img.height);
  std::vector<uint8_t> dib;
  put32(dib, 40);
  put32(dib, w);
  put32(dib, h * 2);
  put16(dib, 1);
  put16(dib, static_cast<uint32_t>(bits));
  // Six zero fields follow. With no palette count given, the 1-bit case's two entries are the
  // default for that depth.
  for (int i = 0; i < 6; ++i) put32(dib, 0);
  if (bits == 1) {
    put32(dib, 0x00000000);  // black
    put32(dib, 0x00FFFFFF);  // white
  }
  // Rows are padded to whole 32-bit words. A 20-pixel-wide image gives 4 bytes per row at 1 bit
  // and 80 bytes at 32 bits.
  const uint32_t xorStride = ((w * static_cast<uint32_t>(bits) + 31) / 32) * 4;
  const uint32_t andStride = ((w + 31) / 32) * 4;
  for (uint32_t row = h; row-- > 0;) {
    std::vector<uint8_t> line(xorStride, 0);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t px = img.pixel(static_cast<int>(x), static_cast<int>(row));
      if (bits == 32) {
        // The pixel's four bytes are written low byte first.
        line[x * 4] = static_cast<uint8_t>(px);
        line[x * 4 + 1] = static_cast<uint8_t>(px >> 8);
        line[x * 4 + 2] = static_cast<uint8_t>(px >> 16);
        line[x * 4 + 3] = static_cast<uint8_t>(px >> 24);
      } else if ((px & 0xFFFFFF) != 0 && (px >> 24) != 0) {
        line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    dib.insert(dib.end(), line.begin(), line.end());
  }
  for (uint32_t row = h; row-- > 0;) {
    std::vector<uint8_t> line(andStride, 0);
    for (uint32_t x = 0; x < w; ++x)
      if ((img.pixel(static_cast<int>(x), static_cast<int>(row)) >> 24) == 0)
        line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    dib.insert(dib.end(), line.begin(), line.end());
  }
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, 2);
  put16(out, 1);
  // Width and height take one byte each, so only their low 8 bits are kept.
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(h));
  // The colour count is 2 for the two-entry palette and 0 for 32-bit pixels.
  out.push_back(bits == 1 ? 2 : 0);
  out.push_back(0);
  put16(out, static_cast<uint32_t>(img.hotX));
  put16(out, static_cast<uint32_t>(img.hotY));
  put32(out, static_cast<uint32_t>(dib.size()));
  // The image data starts right after the 6-byte header and the 16-byte directory entry.
  put32(out, 22);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace kv::ui::testing
