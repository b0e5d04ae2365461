#pragma once
// Writing bitmaps as PNG files (snapshots): 8-bit RGB, no alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::gfx {

// The PNG bytes of a bitmap (empty on failure or for an empty bitmap).
std::vector<uint8_t> encodePng(const Bitmap& bitmap);
bool writePng(const Bitmap& bitmap, const std::string& path, std::string& error);

}  // namespace kv::gfx
