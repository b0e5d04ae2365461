// The seed corpora of the bitmap and metafile fuzz targets are written by our
// own writers. This test checks that the committed seeds are what the writers
// make today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/picture.h"
#include "support/bmp_maker.h"
#include "support/fuzz_seeds.h"
#include "wmf_builder.h"

namespace kv::gfx {
namespace {

using Seeds = kv::test::FuzzSeeds;
using testing::join;
using testing::WmfBuilder;
namespace wmf = testing::wmf;

// Three colours, or two for a one-bit bitmap.
Bitmap tinyPicture(bool twoColours = false) {
  // A 5 by 3 pattern of red diagonal stripes, blue in the first two columns unless only two
  // colours are wanted, and white elsewhere.
  Bitmap b(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      b.setPixel(x, y,
                 (x + y) % 3 == 0         ? 0xFF0000u
                 : (x < 2 && !twoColours) ? 0x0000FFu
                                          : 0xFFFFFFu);
  return b;
}

Seeds bmpSeeds() {
  using test::BmpHeader;
  using test::BmpOptions;
  // The same picture is encoded in every bit depth and header form, and each file is named after
  // its options.
  const Bitmap b = tinyPicture();
  return {
      {"core_1.bmp",
       test::makeBmp(tinyPicture(true), BmpOptions{1, BmpHeader::Core, false, false, false, {}})},
      {"info_4_rle.bmp", test::makeBmp(b, BmpOptions{4, BmpHeader::Info, false, true, false, {}})},
      {"info_8_rle.bmp", test::makeBmp(b, BmpOptions{8, BmpHeader::Info, false, true, false, {}})},
      {"info_16_fields.bmp",
       test::makeBmp(b, BmpOptions{16, BmpHeader::Info, false, false, true, {}})},
      {"v4_24_topdown.bmp",
       test::makeBmp(b, BmpOptions{24, BmpHeader::V4, true, false, false, {}})},
      {"v5_32_fields.bmp", test::makeBmp(b, BmpOptions{32, BmpHeader::V5, false, false, true, {}})},
  };
}

Seeds wmfSeeds() {
  // An 8-bit DIB of the picture, embedded in the second metafile's StretchDib record.
  const std::vector<uint8_t> dib = test::makeDib(tinyPicture(), test::BmpOptions{8});
  // Creates a pen and a brush, selects both, runs every shape record in turn, then deletes an
  // object, all under a placeable header and window setup.
  const std::vector<uint8_t> shapes =
      WmfBuilder()
          .placeable(0, 0, 400, 300, 1440)
          .record(wmf::kSetWindowOrg, {0, 0})
          .record(wmf::kSetWindowExt, {300, 400})
          .record(wmf::kCreatePen, join({{0, 3, 0}, WmfBuilder::colour(0x0000FF)}))
          .record(wmf::kCreateBrush, join({{0}, WmfBuilder::colour(0x00FF00), {0}}))
          .record(wmf::kSelectObject, {0})
          .record(wmf::kSelectObject, {1})
          .record(wmf::kRectangle, {100, 150, 10, 10})
          .record(wmf::kRoundRect, {20, 20, 200, 300, 120, 160})
          .record(wmf::kEllipse, {290, 390, 210, 200})
          .record(wmf::kPolygon, {3, 10, 290, 100, 200, 190, 290})
          .record(wmf::kPolyline, {3, 0, 0, 200, 150, 400, 0})
          .record(wmf::kMoveTo, {150, 0})
          .record(wmf::kLineTo, {150, 400})
          .record(wmf::kDeleteObject, {0})
          .build();
  // No placeable header; it sets viewport and background, builds and selects a font, then draws
  // plain and extended text and a stretched bitmap.
  const std::vector<uint8_t> textAndBitmap =
      WmfBuilder()
          .record(wmf::kSetWindowExt, {40, 60})
          .record(wmf::kSetViewportOrg, {2, 3})
          .record(wmf::kSetViewportExt, {40, 60})
          .record(wmf::kSetBkMode, {2})
          .record(wmf::kSetBkColor, WmfBuilder::colour(0xFFFF00))
          .record(wmf::kSetTextColor, WmfBuilder::colour(0x000080))
          .record(wmf::kSetTextAlign, {24})
          .record(wmf::kCreateFont, join({{-12, 0, 0, 0, 400, 0, 1, 0, 0},
                                          WmfBuilder::words(std::string("Symbol\0\0", 8))}))
          .record(wmf::kSelectObject, {0})
          .record(wmf::kTextOut, join({{3}, WmfBuilder::words(std::string("abc")), {20, 5}}))
          .record(wmf::kExtTextOut,
                  join({{30, 5, 2, 2, 0, 25, 50, 35}, WmfBuilder::words(std::string("xy"))}))
          .record(wmf::kStretchDib,
                  join({{0x20, 0xCC, 0, 3, 5, 0, 0, 15, 25, 22, 30}, WmfBuilder::words(dib)}))
          .build();
  return {{"shapes.wmf", shapes}, {"text_and_bitmap.wmf", textAndBitmap}};
}

// Each seed must load as a picture, and the set must then match the committed corpus of that name.
void checkCorpus(const std::string& name, const Seeds& seeds) {
  // Every seed is a valid picture, so mutations start from deep inside the readers.
  for (const auto& [file, bytes] : seeds) {
    Picture pic;
    std::string error;
    // EXPECT rather than ASSERT, so every broken seed is reported, not just the first.
    EXPECT_TRUE(loadPicture(bytes, pic, error)) << file << ": " << error;
  }
  kv::test::ExpectCommittedSeeds(name, seeds);
}

// Both corpora run in one test; a failure in the bitmap corpus does not stop the metafile check.
TEST(GfxFuzzSeeds, CommittedSeedsAreWhatTheWritersMake) {
  checkCorpus("bmp_decoder", bmpSeeds());
  checkCorpus("wmf_decoder", wmfSeeds());
}

}  // namespace
}  // namespace kv::gfx
