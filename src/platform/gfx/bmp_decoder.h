#pragma once
// Reading device-independent bitmaps of our own: core, info, V4 and V5
// headers; 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed, RLE4, RLE8
// and bit fields; bottom-up and top-down. Every offset and size is checked;
// a bad or truncated file is a failure with a reason, never a crash, and
// pictures beyond the bitmap limits are refused before anything is allocated.
#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/pixel_budget.h"

namespace kv::gfx {

// A whole ".bmp" file (starting with "BM").
bool decodeBmp(std::span<const uint8_t> bytes, Bitmap& out, std::string& error);

// How a decode within a budget ends.
enum class DecodeResult { Decoded, Damaged, OverBudget };

// The same within budget: the pixels are charged to it before they are
// allocated, and the bitmap holds the charge. A picture whose pixels would
// pass the budget is not decoded (OverBudget, with the error saying why).
DecodeResult decodeBmp(std::span<const uint8_t> bytes, Bitmap& out, std::string& error,
                       PixelBudget& budget);

// A bitmap without the file header: the info header, then the colour table,
// then the pixels (the form metafiles embed). bitsOffset, when not 0, is the
// offset of the pixels from the start of bytes; 0 means right after the
// colour table.
bool decodeDib(std::span<const uint8_t> bytes, Bitmap& out, std::string& error,
               uint64_t bitsOffset = 0);

// Reads and decodes a file.
bool loadBmpFile(const std::string& path, Bitmap& out, std::string& error);

}  // namespace kv::gfx
