#include "kinds/interactive/frame_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "store/resource.h"
#include "store/stream.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/frame_file_maker.h"
#include "support/fuzz_seeds.h"

namespace kv {
namespace {

using test::FrameSource;

MemoryStream StreamOf(const std::vector<std::uint8_t>& bytes) {
  MemoryStream stream;
  stream.Write(bytes.data(), bytes.size());
  return stream;
}

// Overwrites the big-endian integer at offset.
void Patch(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int b = 0; b < 4; ++b)
    bytes[offset + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (24 - 8 * b));
}

std::vector<FrameSource> ThreeFrames() {
  std::vector<FrameSource> frames = test::solidFrames({0x00FF0000, 0x0000FF00, 0x000000FF}, 4, 3);
  frames[1].text = std::string("second\0hidden", 13);  // a text ends at its NUL
  frames[2].text.clear();
  return frames;
}

TEST(FrameFile, ReadsTextsAndBitmapsInFileOrder) {
  TUtils utils;
  MemoryStream stream = StreamOf(test::makeFrameFile(ThreeFrames()));
  EXPECT_EQ(FrameCount(stream), 3);
  LxPicture frames;
  ASSERT_TRUE(ReadFrames(stream, frames));
  ASSERT_EQ(frames.Count(), 3);
  EXPECT_EQ(frames.Get(0).Text, "F1");
  EXPECT_EQ(frames.Get(1).Text, "second");
  EXPECT_EQ(frames.Get(2).Text, "");
  const std::uint32_t colours[] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(frames.Get(i).Picture.hasGraphic());
    EXPECT_EQ(frames.Get(i).Picture.width(), 4);
    EXPECT_EQ(frames.Get(i).Picture.height(), 3);
    EXPECT_EQ(frames.Get(i).Picture.bitmap()->pixel(1, 1), colours[i]);
  }
  EXPECT_TRUE(utils.ErrorList().Empty());
}

TEST(FrameFile, BadCountsAndEndsStopTheListAtTheBadFrame) {
  const std::vector<std::uint8_t> good = test::makeFrameFile(ThreeFrames());
  const struct {
    const char* what;
    std::size_t offset;  // of the integer patched
    std::uint32_t value;
    std::int64_t count;  // FrameCount afterwards
    int frames;          // frames read before the bad one
  } cases[] = {
      {"count far beyond the file", 0, 0x7FFFFFF0u, -1, 0},
      {"negative count", 0, 0x80000000u, -1, 0},
      {"table running past the end", 0, static_cast<std::uint32_t>(good.size() / 8), -1, 0},
      {"text end beyond the file", 4, 0x00FFFFFFu, 3, 0},
      {"text end before the table", 4, 2, 3, 0},
      {"second text ending before the first", 12, 5, 3, 1},
      {"bitmap end beyond the file", 8 + 8 * 1, static_cast<std::uint32_t>(good.size() + 1), 3, 1},
      {"last bitmap cut short", 8 + 8 * 2, static_cast<std::uint32_t>(good.size() - 10), 3, 2},
      {"negative bitmap end", 8, 0x80000005u, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TUtils utils;
    std::vector<std::uint8_t> bytes = good;
    Patch(bytes, c.offset, c.value);
    MemoryStream stream = StreamOf(bytes);
    EXPECT_EQ(FrameCount(stream), c.count);
    LxPicture frames;
    EXPECT_FALSE(ReadFrames(stream, frames));
    EXPECT_EQ(frames.Count(), c.frames);
  }
}

TEST(FrameFile, TruncatedFilesEmptyFilesAndFramesThatAreNotBitmaps) {
  const std::vector<std::uint8_t> good = test::makeFrameFile(ThreeFrames());
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{20}, good.size() - 1}) {
    SCOPED_TRACE(cut);
    TUtils utils;
    MemoryStream stream = StreamOf(std::vector<std::uint8_t>(good.begin(), good.begin() + cut));
    LxPicture frames;
    EXPECT_FALSE(ReadFrames(stream, frames));
    EXPECT_LE(frames.Count(), 2);
  }
  TUtils utils;
  // No frames at all is a good file.
  MemoryStream empty = StreamOf(test::makeFrameFile({}));
  LxPicture none;
  EXPECT_TRUE(ReadFrames(empty, none));
  EXPECT_EQ(none.Count(), 0);
  // A frame that is not a BMP (a DIB without its file header, then text).
  std::vector<FrameSource> frames = ThreeFrames();
  frames[1].bmp = test::makeDib(gfx::Bitmap(2, 2));
  frames[2].bmp = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
  MemoryStream stream = StreamOf(test::makeFrameFile(frames));
  LxPicture read;
  EXPECT_FALSE(ReadFrames(stream, read));
  EXPECT_EQ(read.Count(), 1);
  gfx::Picture picture;
  EXPECT_FALSE(ReadFrameBitmap(stream, 2, picture));
  std::string text;
  EXPECT_TRUE(ReadFrameText(stream, 2, text));
  EXPECT_FALSE(ReadFrameText(stream, 3, text));
}

// A file's start tells a frame file of at least one frame from another file
// as far as it reaches; what lies past it is not looked at.
TEST(FrameFile, TheStartOfAFileTellsWhetherItIsAFrameFile) {
  const std::vector<std::uint8_t> good = test::makeFrameFile(ThreeFrames());
  const auto size = static_cast<std::int64_t>(good.size());
  const auto starts = [](std::vector<std::uint8_t> bytes, std::size_t reach, std::int64_t size) {
    bytes.resize(std::min(bytes.size(), reach));
    MemoryStream start(std::move(bytes));
    return StartsAsFrameFile(start, size);
  };
  // The table (28 bytes), then the texts, then the first bitmap's "BM".
  for (std::size_t reach : {std::size_t{12}, std::size_t{28}, std::size_t{40}, good.size()})
    EXPECT_TRUE(starts(good, reach, size)) << reach;
  EXPECT_FALSE(starts(good, 3, size));
  // A first bitmap past the start is not looked at; within it, it must be one.
  MemoryStream whole = StreamOf(good);
  std::vector<std::uint8_t> other_bitmap = good;
  other_bitmap[static_cast<std::size_t>(TUtils::ReadInt32(whole, 4 + 8 * 2))] = 'X';
  EXPECT_TRUE(starts(other_bitmap, 28, size));
  EXPECT_FALSE(starts(other_bitmap, good.size(), size));

  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } others[] = {
      {"zeros: no frames", std::vector<std::uint8_t>(100, 0)},
      {"no frames", test::makeFrameFile({})},
      {"text", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', ',', ' ', 'y', 'o', 'u', '\n'}},
  };
  for (const auto& c : others)
    EXPECT_FALSE(starts(c.bytes, c.bytes.size(), static_cast<std::int64_t>(c.bytes.size())))
        << c.what;
  // The table's entries out of order, or ends past the file's end.
  for (const auto& [offset, value] : std::vector<std::pair<std::size_t, std::uint32_t>>{
           {0, static_cast<std::uint32_t>(good.size())},
           {4, 2},
           {12, 5},
           {8 + 8 * 1, static_cast<std::uint32_t>(good.size() + 1)},
           {8, 0x80000005u}}) {
    std::vector<std::uint8_t> bytes = good;
    Patch(bytes, offset, value);
    EXPECT_FALSE(starts(bytes, bytes.size(), size)) << offset;
  }
}

TEST(FrameFile, FramesTogetherMayNotHoldMoreThanTheirPixelCap) {
  TUtils utils;
  EXPECT_EQ(kMaxFramePixels, gfx::kMaxBitmapPixels);
  // Run-length frames are small on disk and large in memory: 100 by 100
  // each here, against a cap of 25000 pixels.
  test::BmpOptions rle;
  rle.bits = 8;
  rle.runLength = true;
  const std::vector<std::uint8_t> big = test::makeBmp(gfx::Bitmap(100, 100, 0x00102030), rle);
  ASSERT_FALSE(big.empty());
  ASSERT_LT(big.size(), 1000u);
  std::vector<FrameSource> frames(3, FrameSource{"big", big});
  MemoryStream stream = StreamOf(test::makeFrameFile(frames));
  LxPicture read;
  EXPECT_FALSE(ReadFrames(stream, read, 25000));
  EXPECT_EQ(read.Count(), 2);
  LxPicture all;
  EXPECT_TRUE(ReadFrames(stream, all));
  EXPECT_EQ(all.Count(), 3);
}

// Frames decoded for a project share its picture budget with its other
// pictures: the frame that would pass it ends the list with an error line
// naming the file and the frame, and the frames read hold their charge
// until they are freed.
TEST(FrameFile, AFrameThatWouldPassTheProjectsPictureBudgetEndsTheList) {
  TUtils utils;
  TxResource resources(ResourceContext{});
  resources.PictureBudget().setLimit(2 * 12 + 5);  // two frames of 4 by 3
  MemoryStream stream = StreamOf(test::makeFrameFile(ThreeFrames()));
  LxPicture read;
  EXPECT_FALSE(ReadFrames(stream, read, kMaxFramePixels, FrameBudget{&resources, "anim.kvv "}));
  EXPECT_EQ(read.Count(), 2);
  EXPECT_EQ(resources.PictureBudget().used(), 24);
  ASSERT_EQ(utils.ErrorList().Count(), 1);
  const std::string line = utils.ErrorList().Get(0).Name;
  EXPECT_NE(line.find("anim.kvv frame 3 left out: 4 x 3 pixels"), std::string::npos) << line;
  read.ClearAll();
  EXPECT_EQ(resources.PictureBudget().used(), 0);
}

// The fuzz target's seeds: whole files of our writer and the bad forms above.
TEST(FrameFile, FuzzSeedsAreCommitted) {
  std::vector<std::uint8_t> lying = test::makeFrameFile(ThreeFrames());
  Patch(lying, 12, 5);
  std::vector<FrameSource> not_bmp = ThreeFrames();
  not_bmp[2].bmp = test::makeDib(gfx::Bitmap(2, 2));
  test::BmpOptions rle;
  rle.bits = 8;
  rle.runLength = true;
  const std::vector<FrameSource> bars = {
      {"a", test::makeBmp(test::drawBarFrame(1, 3, 16, 8, 0x000000FF), rle)},
      {"b",
       test::makeBmp(test::drawBarFrame(2, 3, 16, 8, 0x000000FF), test::BmpOptions{.bits = 4})},
      {"c", test::makeBmp(test::drawBarFrame(3, 3, 16, 8, 0x000000FF),
                          test::BmpOptions{.bits = 32, .topDown = true})}};
  test::ExpectCommittedSeeds("frame_file",
                             {{"three_frames.kvv", test::makeFrameFile(ThreeFrames())},
                              {"depths.kvv", test::makeFrameFile(bars)},
                              {"empty.kvv", test::makeFrameFile({})},
                              {"lying_end.kvv", lying},
                              {"not_bmp.kvv", test::makeFrameFile(not_bmp)}});
}

}  // namespace
}  // namespace kv
