#pragma once
// Writes BMP bytes from a Bitmap for test fixtures: several header forms,
// bit depths, run-length and bit-field storage, bottom-up or top-down.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::test {

enum class BmpHeader { Core, Info, V4, V5 };

struct BmpOptions {
  int bits = 24;  // 1, 4, 8, 16, 24 or 32
  BmpHeader header = BmpHeader::Info;
  bool topDown = false;    // not with Core or run-length storage
  bool runLength = false;  // RLE8 for 8 bits, RLE4 for 4 bits
  bool bitFields = false;  // 16 or 32 bits with the masks below
  // Red, green and blue masks for bit fields (0: 5-6-5 for 16 bits,
  // 8-8-8 for 32 bits).
  std::array<uint32_t, 3> masks{};
};

// The bytes of a ".bmp" file holding the bitmap. Indexed depths get a colour
// table of the bitmap's distinct colours in first-seen order; a bitmap with
// more colours than the depth can index gives no bytes (empty).
std::vector<uint8_t> makeBmp(const gfx::Bitmap& bitmap, const BmpOptions& options = {});

// The same without the 14-byte file header (as metafiles embed bitmaps).
std::vector<uint8_t> makeDib(const gfx::Bitmap& bitmap, const BmpOptions& options = {});

bool writeBmpFile(const std::string& path, const gfx::Bitmap& bitmap,
                  const BmpOptions& options = {});

}  // namespace kv::test
