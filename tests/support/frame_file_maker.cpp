/*
 * Assembles frame files in memory and draws simple frames to put in them. makeFrameFile writes the
 * frame count, then a table with two 32-bit end offsets per frame, then all the texts, then all
 * the bitmaps. Every offset depends on the sizes of the texts and bitmaps that come before it, so
 * the whole table is worked out before any text is written. solidFrames and drawBarFrame make the
 * frames it takes.
 */
#include "support/frame_file_maker.h"

#include <algorithm>

#include "store/stream.h"
#include "store/utils.h"
#include "support/bmp_maker.h"

namespace kv::test {

std::vector<std::uint8_t> makeFrameFile(const std::vector<FrameSource>& frames) {
  MemoryStream out;
  const auto n = static_cast<std::int64_t>(frames.size());
  TUtils::WriteInt32(out, static_cast<std::int32_t>(n));
  // Texts begin after the count (4 bytes) and the table (8 bytes per frame), and bitmaps begin
  // where the texts end: two frames "F1" and "F2" put the texts at 20 to 24.
  std::int64_t text_end = 4 + 8 * n;
  for (const FrameSource& f : frames) text_end += static_cast<std::int64_t>(f.text.size());
  std::int64_t text_at = 4 + 8 * n;
  std::int64_t bitmap_at = text_end;
  for (const FrameSource& f : frames) {
    text_at += static_cast<std::int64_t>(f.text.size());
    bitmap_at += static_cast<std::int64_t>(f.bmp.size());
    // Each entry stores where its text and its bitmap end, not where they begin, so in that
    // example the first text's entry is 22.
    TUtils::WriteInt32(out, static_cast<std::int32_t>(text_at));
    TUtils::WriteInt32(out, static_cast<std::int32_t>(bitmap_at));
  }
  for (const FrameSource& f : frames) out.Write(f.text.data(), f.text.size());
  for (const FrameSource& f : frames) out.Write(f.bmp.data(), f.bmp.size());
  return out.TakeBytes();
}

std::vector<FrameSource> solidFrames(const std::vector<std::uint32_t>& pixels, int w, int h) {
  std::vector<FrameSource> frames;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    frames.push_back({"F" + std::to_string(i + 1), makeBmp(gfx::Bitmap(w, h, pixels[i]))});
  return frames;
}

gfx::Bitmap drawBarFrame(int f, int count, int w, int h, std::uint32_t colour) {
  gfx::Bitmap frame(w, h, 0x00FFFFFF);
  // The bar is w*f/count pixels wide, held between 1 and w: w 10, f 1 and count 3 give a 3-pixel
  // bar, and a count of 0 or less fills the whole width.
  const int bar = std::clamp(count > 0 ? w * f / count : w, 1, w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < bar; ++x) frame.setPixel(x, y, colour);
  return frame;
}

}  // namespace kv::test
