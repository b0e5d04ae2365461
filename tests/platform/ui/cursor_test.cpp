/*
 * Checks the cursor table and the cursor file reader: the built-in hand cursors, loading project
 * cursors from bytes, decoding 32-bit and 1-bit images with their hot spot, and refusing damaged
 * files with a reason. Every test file is made by writeCursorFile from sample() or from the finger
 * picture, so each expectation compares a parse against the picture it was written from.
 */
#include "platform/ui/cursor.h"

#include <gtest/gtest.h>

#include "cursor_file_writer.h"
#include "support/fuzz_seeds.h"

namespace kv::ui {
namespace {

using testing::writeCursorFile;

// A 3 x 2 picture: opaque red, transparent, opaque white / black, white,
// transparent; hot spot (2, 1).
CursorImage sample() {
  CursorImage img;
  img.width = 3;
  img.height = 2;
  img.hotX = 2;
  img.hotY = 1;
  img.argb = {0xFFFF0000, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0x00000000};
  return img;
}

TEST(CursorTable, HasTheThreeHandsAndTakesProjectCursors) {
  CursorTable table;
  for (int n : {kCursorOpenHand, kCursorClosedHand, kCursorFinger}) {
    const CursorImage* img = table.find(n);
    ASSERT_NE(img, nullptr) << n;
    EXPECT_EQ(img->width, 32);
    // Only the finger must have a non-zero pixel at its hot spot; for the two hands the condition
    // passes whatever pixel is there.
    EXPECT_TRUE(img->pixel(img->hotX, img->hotY) != 0 || n != kCursorFinger);
  }
  EXPECT_NE(table.find(kCursorOpenHand)->argb, table.find(kCursorClosedHand)->argb);
  EXPECT_EQ(table.find(kCursorHourglass), nullptr);  // standard cursors need no picture

  // Loading a picture raises the revision, so a value read before the load compares lower after
  // it.
  const uint64_t before = table.revision();
  EXPECT_TRUE(table.load(kFirstProjectCursor, writeCursorFile(sample(), 32)));
  EXPECT_GT(table.revision(), before);
  EXPECT_EQ(table.find(kFirstProjectCursor)->argb, sample().argb);
  // Three stray bytes fail to parse, and the failed load leaves slot 5 empty rather than adding a
  // broken entry.
  EXPECT_FALSE(table.load(5, std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(table.contains(5));
}

TEST(CursorFile, ReadsThirtyTwoAndOneBitImagesWithHotSpot) {
  const CursorImage want = sample();
  auto c32 = parseCursorFile(writeCursorFile(want, 32));
  ASSERT_TRUE(c32);
  EXPECT_EQ(c32->argb, want.argb);
  EXPECT_EQ(c32->hotX, 2);
  EXPECT_EQ(c32->hotY, 1);

  // One bit: red cannot be kept, it is written as palette white.
  auto c1 = parseCursorFile(writeCursorFile(want, 1));
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->argb,
            (std::vector<uint32_t>{0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0}));
}

TEST(CursorFile, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = writeCursorFile(sample(), 32);
  // Copies the good file and overwrites bytes starting at offset at; operator[] does no bounds
  // check, so at plus the patch length must stay within good.size().
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> d = good;
    for (size_t i = 0; i < bytes.size(); ++i) d[at + i] = bytes[i];
    return d;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"truncated directory", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"wrong type", with(2, {3, 0})},
      {"no images", with(4, {0, 0})},
      {"offset past the end", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"size past the end", with(14, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"zero width", with(22 + 4, {0, 0, 0, 0})},
      {"huge width", with(22 + 4, {0, 0, 1, 0})},
      {"odd height", with(22 + 8, {3, 0, 0, 0})},
      {"negative height", with(22 + 8, {0xFC, 0xFF, 0xFF, 0xFF})},
      {"bad bit count", with(22 + 14, {7, 0})},
      {"compressed", with(22 + 16, {1, 0, 0, 0})},
      {"header size past the image", with(22, {0xFF, 0xFF, 0, 0})},
      {"pixels cut off", std::vector<uint8_t>(good.begin(), good.end() - 20)},
  };
  // Each damaged file must be refused and must also fill in why, so a refusal that gives no reason
  // still fails the test.
  for (const auto& [name, bytes] : cases) {
    std::string why;
    EXPECT_FALSE(parseCursorFile(bytes, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // Writes the PNG signature over the bytes from offset 22; the reader must refuse this file too,
  // though no reason is checked here.
  std::vector<uint8_t> png = good;
  const uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::copy(std::begin(sig), std::end(sig), png.begin() + 22);
  EXPECT_FALSE(parseCursorFile(png));
}

TEST(CursorFile, PaletteCountLargerThanTheBitDepthAllowsIsRefused) {
  std::vector<uint8_t> d = writeCursorFile(sample(), 1);
  d[22 + 32] = 3;  // three colours used in a 1-bit image
  EXPECT_FALSE(parseCursorFile(d));
}

// The cursor reader's fuzz seeds are files our own writer makes.
TEST(CursorFile, CommittedFuzzSeedsAreWhatTheWriterMakes) {
  kv::test::ExpectCommittedSeeds("cursor_file",
                                 {
                                     {"sample32.cur", writeCursorFile(sample(), 32)},
                                     {"sample1.cur", writeCursorFile(sample(), 1)},
                                     {"finger32.cur", writeCursorFile(fingerCursorImage(), 32)},
                                 });
}

}  // namespace
}  // namespace kv::ui
