// Decoding every stored bitmap form, and refusing broken ones.
#include "platform/gfx/bmp_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/bmp_maker.h"

namespace kv::gfx {
namespace {

using test::BmpHeader;
using test::BmpOptions;

// 5 by 3 (odd width, so rows are padded), at most `colours` colours, made of
// channels 0 and 255 so every depth holds them exactly.
Bitmap sample(int colours) {
  const uint32_t palette[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
  Bitmap b(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // A run of one colour in the middle row exercises run-length runs.
      const int i = y == 1 ? (x < 4 ? 2 : 0) : (x * 3 + y);
      b.setPixel(x, y, palette[i % colours]);
    }
  return b;
}

std::string describe(const BmpOptions& o) {
  static const char* headers[] = {"core", "info", "v4", "v5"};
  return std::to_string(o.bits) + " bits " + headers[static_cast<int>(o.header)] +
         (o.topDown ? " top-down" : "") + (o.runLength ? " rle" : "") +
         (o.bitFields ? " fields" : "");
}

TEST(BmpDecoder, DecodesEveryDepthHeaderAndStorage) {
  std::vector<BmpOptions> cases;
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (BmpHeader h : {BmpHeader::Core, BmpHeader::Info, BmpHeader::V4, BmpHeader::V5}) {
      if (h == BmpHeader::Core && bits == 16) continue;  // core headers have no 16 or 32 bits
      if (h == BmpHeader::Core && bits == 32) continue;
      cases.push_back({bits, h, false, false, false, {}});
      if (h != BmpHeader::Core) cases.push_back({bits, h, true, false, false, {}});
      if (h != BmpHeader::Core && (bits == 4 || bits == 8))
        cases.push_back({bits, h, false, true, false, {}});
      if (h != BmpHeader::Core && (bits == 16 || bits == 32)) {
        cases.push_back({bits, h, false, false, true, {}});
        cases.push_back({bits, h, true, false, true, {}});
      }
    }
  for (const BmpOptions& o : cases) {
    const Bitmap want = sample(o.bits == 1 ? 2 : 7);
    const std::vector<uint8_t> bytes = test::makeBmp(want, o);
    ASSERT_FALSE(bytes.empty()) << describe(o);
    Bitmap got;
    std::string error;
    ASSERT_TRUE(decodeBmp(bytes, got, error)) << describe(o) << ": " << error;
    EXPECT_EQ(got, want) << describe(o);
  }
}

TEST(BmpDecoder, BitFieldsScaleUnusualMasksToFullRange) {
  Bitmap want(2, 1);
  want.setPixel(0, 0, 0xFFFFFF);
  want.setPixel(1, 0, 0x00FF00);
  BmpOptions o{32,    BmpHeader::Info,
               false, false,
               true,  {0x3FF00000, 0x000FFC00, 0x000003FF}};  // 10 bits each
  Bitmap got;
  std::string error;
  ASSERT_TRUE(decodeBmp(test::makeBmp(want, o), got, error)) << error;
  EXPECT_EQ(got, want);
  // 16 bits without fields are 5-5-5.
  o = BmpOptions{16, BmpHeader::Info, false, false, false, {}};
  ASSERT_TRUE(decodeBmp(test::makeBmp(want, o), got, error)) << error;
  EXPECT_EQ(got, want);
}

TEST(BmpDecoder, RunLengthDeltaSkipsPixelsAndEndOfBitmapStops) {
  // 4 by 2 RLE8 by hand: bottom row "1 1" then delta (1, 1) then "2" on
  // the top row, end of bitmap; skipped pixels take colour 0.
  std::vector<uint8_t> b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t info[] = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0,
                          0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), std::begin(info), std::end(info));
  const uint8_t table[] = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // black, red, blue
  b.insert(b.end(), std::begin(table), std::end(table));
  const uint8_t data[] = {2, 1, 0, 2, 1, 1, 1, 2, 0, 1};
  b.insert(b.end(), std::begin(data), std::end(data));
  Bitmap got;
  std::string error;
  ASSERT_TRUE(decodeBmp(b, got, error)) << error;
  EXPECT_EQ(got.pixel(0, 1), 0xFF0000u);
  EXPECT_EQ(got.pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(got.pixel(2, 1), 0x000000u);
  EXPECT_EQ(got.pixel(3, 0), 0x0000FFu);
  EXPECT_EQ(got.pixel(0, 0), 0x000000u);
}

// Writes a little-endian value into a copy of the bytes.
std::vector<uint8_t> patched(std::vector<uint8_t> b, size_t at, uint32_t v, int size = 4) {
  for (int i = 0; i < size; ++i)
    b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
  return b;
}

TEST(BmpDecoder, BrokenFilesFailWithAReason) {
  const std::vector<uint8_t> good =
      test::makeBmp(sample(7), BmpOptions{8, BmpHeader::Info, false, false, false, {}});
  const std::vector<uint8_t> rle =
      test::makeBmp(sample(7), BmpOptions{8, BmpHeader::Info, false, true, false, {}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"wrong magic", patched(good, 0, 'X', 1)},
      {"header size 7", patched(good, 14, 7)},
      {"header size 200", patched(good, 14, 200)},
      {"bit count 7", patched(good, 28, 7, 2)},
      {"jpeg compression", patched(good, 30, 4)},
      {"rle8 with 24 bits", patched(patched(good, 28, 24, 2), 30, 1)},
      {"width 0", patched(good, 18, 0)},
      {"negative width", patched(good, 18, 0xFFFFFFFF)},
      {"height 0", patched(good, 22, 0)},
      {"huge", patched(patched(good, 18, 100000), 22, 100000)},
      {"too many pixels", patched(patched(good, 18, 16000), 22, 16000)},
      {"rows missing", std::vector<uint8_t>(good.begin(), good.end() - 9)},
      {"colour table cut", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"top-down rle", patched(rle, 22, static_cast<uint32_t>(-3))},
      {"rle without end", std::vector<uint8_t>(rle.begin(), rle.end() - 3)},
  };
  for (const Case& c : cases) {
    Bitmap got(2, 2);
    std::string error;
    EXPECT_FALSE(decodeBmp(c.bytes, got, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(BmpDecoder, EveryTruncationFailsOrDecodesWithoutHarm) {
  for (const BmpOptions& o : {BmpOptions{4, BmpHeader::Info, false, true, false, {}},
                              BmpOptions{32, BmpHeader::V5, true, false, true, {}},
                              BmpOptions{1, BmpHeader::Core, false, false, false, {}}}) {
    const std::vector<uint8_t> bytes = test::makeBmp(sample(2), o);
    for (size_t n = 0; n < bytes.size(); ++n) {
      Bitmap got;
      std::string error;
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      // Only trailing padding or end marks may go missing unharmed.
      if (decodeBmp(cut, got, error)) {
        EXPECT_GE(n, bytes.size() - 3) << describe(o) << " cut at " << n;
        EXPECT_EQ(got, sample(2)) << describe(o) << " cut at " << n;
      } else {
        EXPECT_TRUE(got.empty()) << describe(o) << " cut at " << n;
      }
    }
  }
}

// Pictures decoded within a budget hold their pixels' charge while they live:
// the budget refuses a picture that would pass it before allocating it, and
// frees what a picture held when it is freed, resized or fails to decode.
TEST(BmpDecoder, APixelBudgetCountsThePicturesAliveAndRefusesOneThatWouldPassIt) {
  const std::vector<uint8_t> rle =
      test::makeBmp(sample(7), BmpOptions{8, BmpHeader::Info, false, true, false, {}});
  PixelBudget budget(40);  // two pictures of 5 x 3
  std::string error;
  auto first = std::make_unique<Bitmap>();
  ASSERT_EQ(decodeBmp(rle, *first, error, budget), DecodeResult::Decoded) << error;
  EXPECT_EQ(*first, sample(7));
  Bitmap second;
  ASSERT_EQ(decodeBmp(rle, second, error, budget), DecodeResult::Decoded) << error;
  EXPECT_EQ(budget.used(), 30);

  Bitmap third(2, 2);
  EXPECT_EQ(decodeBmp(rle, third, error, budget), DecodeResult::OverBudget);
  EXPECT_NE(error.find("5 x 3"), std::string::npos) << error;
  EXPECT_EQ(third.width(), 2);  // left as it was
  EXPECT_EQ(budget.used(), 30);

  {
    const Bitmap copy = second;  // a copy holds pixels of its own
    EXPECT_EQ(budget.used(), 45);
  }
  EXPECT_EQ(budget.used(), 30);
  first.reset();
  EXPECT_EQ(budget.used(), 15);
  second.resize(100, 100);  // a bitmap that is no longer the picture
  EXPECT_EQ(budget.used(), 0);

  // A picture that turns out damaged once its pixels are allocated gives
  // its charge back.
  const std::vector<uint8_t> cut(rle.begin(), rle.end() - 3);
  EXPECT_EQ(decodeBmp(cut, third, error, budget), DecodeResult::Damaged);
  EXPECT_EQ(budget.used(), 0);

  // A charge outlives its budget.
  auto shortLived = std::make_unique<PixelBudget>(15);
  Bitmap kept;
  ASSERT_EQ(decodeBmp(rle, kept, error, *shortLived), DecodeResult::Decoded) << error;
  shortLived.reset();
  kept = Bitmap();
}

TEST(BmpDecoder, ColourIndexesBeyondTheTableAreBlackAndLargeTablesAreSkipped) {
  Bitmap two(2, 1);
  two.setPixel(0, 0, 0xFF0000);
  two.setPixel(1, 0, 0x0000FF);
  std::vector<uint8_t> b =
      test::makeBmp(two, BmpOptions{8, BmpHeader::Info, false, false, false, {}});
  // Claim a single table entry: index 1 now names no colour, and the pixel
  // offset of the file header still finds the pixels.
  b = patched(b, 46, 1);
  Bitmap got;
  std::string error;
  ASSERT_TRUE(decodeBmp(b, got, error)) << error;
  EXPECT_EQ(got.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(got.pixel(1, 0), 0x000000u);
}

TEST(BmpDecoder, DibWithoutFileHeaderAndFromFile) {
  const Bitmap want = sample(7);
  Bitmap got;
  std::string error;
  ASSERT_TRUE(decodeDib(test::makeDib(want, BmpOptions{24, BmpHeader::V4, false, false, false, {}}),
                        got, error))
      << error;
  EXPECT_EQ(got, want);

  const char* tmp = std::getenv("KVPLAY_TEST_TMP");
  const std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "gfx_sample.bmp").string();
  ASSERT_TRUE(test::writeBmpFile(path, want));
  Bitmap fromFile;
  ASSERT_TRUE(loadBmpFile(path, fromFile, error)) << error;
  EXPECT_EQ(fromFile, want);
  EXPECT_FALSE(loadBmpFile(path + ".missing", fromFile, error));
}

}  // namespace
}  // namespace kv::gfx
