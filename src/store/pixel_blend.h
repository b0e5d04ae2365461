// Reading a bitmap's size and blending a colour into a pixel: operations of
// the utilities object, kept as free functions beside each other here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kv {
namespace gfx {
class Bitmap;
}
class TxResource;

struct RxBitmapSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BitCount = 0;
};

struct RxBlendColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

// The size fields of a Windows bitmap header: width and height as 4-byte
// little-endian integers at 18 and 22, the bit count as a 2-byte one at 28.
// Bytes missing at the end count as 0.
RxBitmapSize BitmapSizeOf(std::span<const std::uint8_t> bytes);

// The size of the bitmap the file name names: the entry of the loaded pack
// when the resources run under the player shell, else the file itself
// (also when resources is null). All 0 when neither can be read.
void BitmapSize(const TxResource* resources, std::string_view file_name, RxBitmapSize& size);

// (new * alpha + old * (255 - alpha)) div 255.
std::uint8_t BlendChannel(std::uint8_t old_value, std::uint8_t new_value, std::uint8_t alpha);

// Replaces the pixel at (x, y) by the blend of its colour and colour
// (none = black), channel by channel. A point outside the picture is left.
void BlendPixel(gfx::Bitmap& canvas, int x, int y, std::uint8_t alpha,
                std::optional<RxBlendColour> colour);

}  // namespace kv
