/*
 * Checks reading a bitmap's width, height and bit count from its file header, both from raw bytes
 * and through BitmapSize, which reads from a resource pack when one is given and otherwise from a
 * file. It also checks the per-channel blend that BlendPixel uses to draw onto a gfx::Bitmap.
 */
#include "store/pixel_blend.h"

#include <gtest/gtest.h>

#include "platform/gfx/bitmap.h"
#include "platform/os/file_system.h"
#include "store/resource.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

// A bitmap file header with the given size fields, cut to length bytes.
std::vector<std::uint8_t> BmpHeader(std::int32_t w, std::int32_t h, std::uint16_t bits,
                                    std::size_t length = 54) {
  // Little-endian fields: "BM", width at 18, height at 22, 1 at 26 and bits at 28; the resize then
  // cuts the header to length.
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  for (int i = 0; i < 4; ++i) {
    b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i));
    b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
  }
  b[26] = 1;
  b[28] = static_cast<std::uint8_t>(bits);
  b[29] = static_cast<std::uint8_t>(bits >> 8);
  b.resize(length);
  return b;
}

TEST(BitmapSize, ReadsTheHeaderFieldsAndZeroesWhatIsMissing) {
  const struct {
    std::vector<std::uint8_t> bytes;
    RxBitmapSize expected;
  } cases[] = {
      {BmpHeader(640, 480, 24), {640, 480, 24}},
      {BmpHeader(3, -2, 32), {3, -2, 32}},  // top-down bitmaps have a negative height
      {BmpHeader(0x01020304, 7, 8, 20), {0x0304, 0, 0}},
      {BmpHeader(5, 6, 0x0108, 29), {5, 6, 0x08}},
      {{}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RxBitmapSize s = BitmapSizeOf(c.bytes);
    EXPECT_EQ(s.Width, c.expected.Width);
    EXPECT_EQ(s.Height, c.expected.Height);
    EXPECT_EQ(s.BitCount, c.expected.BitCount);
  }
}

TEST(BitmapSize, TakesThePackEntryUnderThePlayerShellElseTheFile) {
  test::ScratchFolder dir;
  TxResource shell(ResourceContext{});
  shell.LoadPackBytes(test::PackBuilder().AddFile("12.bmp", BmpHeader(9, 8, 4)).Build());
  // The fields start at 1, so the zeros later prove that a miss overwrites them.
  RxBitmapSize size{1, 1, 1};
  BitmapSize(&shell, "12.bmp", size);
  EXPECT_EQ(size.Width, 9);
  EXPECT_EQ(size.BitCount, 4);
  BitmapSize(&shell, "13.bmp", size);  // not in the pack: zeros, no file tried
  EXPECT_EQ(size.Width, 0);

  const auto file = BmpHeader(11, 12, 1);
  ASSERT_TRUE(os::ReplaceFile(dir.Path() + "a.bmp", file.data(), file.size()));
  BitmapSize(nullptr, dir.Path() + "a.bmp", size);
  EXPECT_EQ(size.Height, 12);
  BitmapSize(nullptr, dir.Path() + "none.bmp", size);
  EXPECT_EQ(size.Height, 0);
}

TEST(BlendPixel, BlendsEachChannel) {
  // Alpha 0 gives the first value and 255 the second; 0 and 255 at 128 gives 128.
  EXPECT_EQ(BlendChannel(0, 255, 128), 128);
  EXPECT_EQ(BlendChannel(200, 100, 0), 200);
  EXPECT_EQ(BlendChannel(200, 100, 255), 100);
  EXPECT_EQ(BlendChannel(255, 255, 77), 255);

  gfx::Bitmap canvas(2, 1, 0x00FF8000);  // red 255, green 128, blue 0
  BlendPixel(canvas, 0, 0, 255, RxBlendColour{1, 2, 3});
  EXPECT_EQ(canvas.pixel(0, 0), 0x00010203u);
  BlendPixel(canvas, 1, 0, 128, std::nullopt);  // none is black
  // Black at alpha 128 over 255, 128, 0 gives 0x7F and 0x3F, that is 255 * 127 / 255 = 127 and 128
  // * 127 / 255 = 63 when truncated.
  EXPECT_EQ(canvas.pixel(1, 0), 0x007F3F00u);
  BlendPixel(canvas, 5, 5, 255, RxBlendColour{});  // outside: left alone
}

}  // namespace
}  // namespace kv
