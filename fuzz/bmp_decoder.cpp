// Fuzzes the bitmap decoder: the bytes as a file, then as a bitmap without
// the file header (as metafiles embed them); a decoded bitmap is drawn
// stretched so that its size is used.
#include "platform/gfx/bmp_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  kv::gfx::Bitmap target(16, 16);
  kv::gfx::Canvas canvas(target);
  std::string error;
  kv::gfx::Bitmap picture;
  if (kv::gfx::decodeBmp(bytes, picture, error))
    canvas.stretchDraw(kv::gfx::Rect{0, 0, 16, 16}, picture);
  if (size > 14 && kv::gfx::decodeDib(bytes.subspan(14), picture, error))
    canvas.draw(-1, -1, picture);
  return 0;
}
