#pragma once
// Writes animation frame files: the big-endian table of text and bitmap
// ends, the texts, then each frame as a complete BMP file image. Used by the
// tests, the fuzz seeds, the demo and the kvframes tool.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::test {

// One frame as written: its text and its picture's BMP bytes (makeBmp of a
// drawn bitmap, or any bytes for a file that must fail).
struct FrameSource {
  std::string text;
  std::vector<std::uint8_t> bmp;
};

std::vector<std::uint8_t> makeFrameFile(const std::vector<FrameSource>& frames);

// Frames of solid colours, one per colour, w by h, texts "F1", "F2" ...
std::vector<FrameSource> solidFrames(const std::vector<std::uint32_t>& pixels, int w, int h);

// Frame f (from 1) of count: a w by h white frame with a bar in colour from
// the left edge over f / count of its width (at least one pixel).
gfx::Bitmap drawBarFrame(int f, int count, int w, int h, std::uint32_t colour);

}  // namespace kv::test
