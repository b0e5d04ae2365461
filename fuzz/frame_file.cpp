// Fuzzes the animation frame-file reader: the frame count, every text and
// bitmap end, and every frame's BMP bytes are outside input.
#include "kinds/interactive/frame_file.h"

#include <cstddef>
#include <cstdint>

#include "store/stream.h"
#include "store/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::TUtils utils;
  kv::MemoryStream stream;
  stream.Write(data, size);
  kv::LxPicture frames;
  const bool whole = kv::ReadFrames(stream, frames);
  const std::int64_t n = kv::FrameCount(stream);
  if (frames.Count() > (n < 0 ? 0 : n) || (whole && frames.Count() != n)) __builtin_trap();
  std::int64_t pixels = 0;
  for (const auto& frame : frames) {
    if (!frame->Picture.hasGraphic()) __builtin_trap();
    pixels += std::int64_t{frame->Picture.width()} * frame->Picture.height();
  }
  if (pixels > kv::kMaxFramePixels) __builtin_trap();
  return 0;
}
