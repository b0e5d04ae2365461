#pragma once
// Writing bitmaps as PNG files (snapshots): 8-bit RGB, no alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::gfx {

// How hard the pixels are compressed: kSmall is zlib's default level with
// the row filters libpng picks, for files that are kept; kFast the fastest
// level with unfiltered rows, for snapshots written by the dozen (the files
// are somewhat larger, the pixels the same).
enum class PngCompression { kSmall, kFast };

// The PNG bytes of a bitmap (empty on failure or for an empty bitmap).
std::vector<uint8_t> encodePng(const Bitmap& bitmap,
                               PngCompression compression = PngCompression::kSmall);
// Writes the PNG file at path; false with error set, a file that cannot be
// written as "<path>: <the system's reason>".
bool writePng(const Bitmap& bitmap, const std::string& path, std::string& error,
              PngCompression compression = PngCompression::kSmall);

}  // namespace kv::gfx
