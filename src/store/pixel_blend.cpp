/*
 * Reads the width, height and bit count from a bitmap header, taking the bytes from a resource
 * pack or a plain file, and blends a colour into one canvas pixel by a weighted average per
 * channel. BitmapSize chooses where the bytes come from and passes them to BitmapSizeOf, which
 * reads each field through LittleEndianAt.
 */
#include "store/pixel_blend.h"

#include "platform/gfx/bitmap.h"
#include "platform/os/file_system.h"
#include "store/resource.h"
#include "store/stream.h"

namespace kv {
namespace {

std::uint32_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  // The loop runs from the highest byte down, so each shift moves the earlier bytes up: bytes 0x10
  // 0x02 read at width 2 give 0x0210, and an index past the end reads as 0.
  for (int i = width - 1; i >= 0; --i) {
    const std::size_t index = at + static_cast<std::size_t>(i);
    value = (value << 8) | (index < bytes.size() ? bytes[index] : 0u);
  }
  return value;
}

}  // namespace

RxBitmapSize BitmapSizeOf(std::span<const std::uint8_t> bytes) {
  RxBitmapSize size;
  size.Width = static_cast<std::int32_t>(LittleEndianAt(bytes, 18, 4));
  size.Height = static_cast<std::int32_t>(LittleEndianAt(bytes, 22, 4));
  size.BitCount = static_cast<std::int32_t>(LittleEndianAt(bytes, 28, 2));
  return size;
}

void BitmapSize(const TxResource* resources, std::string_view file_name, RxBitmapSize& size) {
  size = RxBitmapSize{};
  if (resources != nullptr) {
    MemoryStream stream;
    if (resources->LoadStream(file_name, stream))
      size = BitmapSizeOf(
          std::span<const std::uint8_t>(stream.Data(), static_cast<std::size_t>(stream.Size())));
    // When resources is given, a failed load keeps the zeroed size and the file is not read as a
    // fallback.
    return;
  }
  if (const auto bytes = os::ReadWholeFile(file_name)) size = BitmapSizeOf(*bytes);
}

std::uint8_t BlendChannel(std::uint8_t old_value, std::uint8_t new_value, std::uint8_t alpha) {
  // The sum is computed in int, so 255 * 255 fits; alpha 255 gives the new value, alpha 0 the old
  // one, and new 255 over old 0 at alpha 128 gives 32640 / 255 = 128.
  return static_cast<std::uint8_t>((new_value * alpha + old_value * (255 - alpha)) / 255);
}

void BlendPixel(gfx::Bitmap& canvas, int x, int y, std::uint8_t alpha,
                std::optional<RxBlendColour> colour) {
  if (!canvas.contains(x, y)) return;
  const RxBlendColour with = colour.value_or(RxBlendColour{});
  // The bitmap keeps 0x00RRGGBB.
  const std::uint32_t old = canvas.pixel(x, y);
  const std::uint8_t red = BlendChannel(static_cast<std::uint8_t>(old >> 16), with.Red, alpha);
  const std::uint8_t green = BlendChannel(static_cast<std::uint8_t>(old >> 8), with.Green, alpha);
  const std::uint8_t blue = BlendChannel(static_cast<std::uint8_t>(old), with.Blue, alpha);
  canvas.setPixel(x, y, (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue);
}

}  // namespace kv
