// Metafile pictures: parsing, natural size, replay through the canvas, and
// damaged files.
#include "platform/gfx/metafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/picture.h"
#include "platform/gfx/text_hook.h"
#include "support/bmp_maker.h"
#include "wmf_builder.h"

namespace kv::gfx {
namespace {

using testing::join;
using testing::WmfBuilder;
namespace wmf = testing::wmf;

struct TextCall {
  int x, y;
  std::string text;
  TextRequest request;
  Rect clip;
};

// Installs itself as the text painter on construction and uninstalls on destruction, so it must be
// alive for as long as pictures draw text.
class RecordingPainter : public TextPainter {
 public:
  RecordingPainter() { setTextPainter(this); }
  ~RecordingPainter() override { setTextPainter(nullptr); }
  void drawText(Canvas& canvas, int x, int y, std::string_view text,
                const TextRequest& request) override {
    // The clip box is captured at call time, so tests can see the clip each text record drew
    // under.
    calls.push_back(TextCall{x, y, std::string(text), request, canvas.clipBox()});
  }
  std::vector<TextCall> calls;
};

// Logical units are twice the pixels of the natural size (100 by 50).
std::vector<uint8_t> drawing() {
  // Four distinct corner colours, so a stretched copy shows whether it is flipped or rotated.
  Bitmap dib(2, 2);
  dib.setPixel(0, 0, 0x000000);
  dib.setPixel(1, 0, 0xFF0000);
  dib.setPixel(0, 1, 0x0000FF);
  dib.setPixel(1, 1, 0x00FF00);
  const std::vector<uint8_t> dibBytes = test::makeDib(dib, test::BmpOptions{24});
  // Point and extent words come y first: the rectangle record {50, 100, 0, 0} is bottom, right,
  // top, left, logical (0, 0, 100, 50).
  WmfBuilder b;
  b.placeable(0, 0, 200, 100, 192)
      .record(wmf::kSetWindowOrg, {0, 0})
      .record(wmf::kSetWindowExt, {100, 200})
      .record(wmf::kCreateBrush, join({{0}, WmfBuilder::colour(0x0000FF), {0}}))  // 0: red brush
      .record(wmf::kCreatePen, join({{5, 0, 0}, WmfBuilder::colour(0)}))          // 1: no pen
      .record(wmf::kSelectObject, {0})
      .record(wmf::kSelectObject, {1})
      .record(wmf::kRectangle, {50, 100, 0, 0})
      .record(wmf::kCreatePen, join({{0, 1, 0}, WmfBuilder::colour(0)}))  // 2: black pen
      .record(wmf::kSelectObject, {2})
      .record(wmf::kMoveTo, {80, 100})
      .record(wmf::kLineTo, {80, 180})
      .record(wmf::kCreateBrush, join({{0}, WmfBuilder::colour(0xFF0000), {0}}))  // 3: blue brush
      .record(wmf::kSelectObject, {3})
      .record(wmf::kEllipse, {40, 200, 0, 120})
      .record(0x0999, {1, 2, 3})  // unknown: skipped
      .record(wmf::kDeleteObject, {0})
      .record(wmf::kCreateFont,
              join({{-24, 0, 0, 0, 700, 1, 0, 0, 0}, WmfBuilder::words(std::string("Arial\0", 6))}))
      .record(wmf::kSelectObject, {0})  // the font took the freed slot 0
      .record(wmf::kSetTextColor, WmfBuilder::colour(0x00FF00))
      .record(wmf::kSetBkMode, {1})
      .record(wmf::kTextOut, join({{2}, WmfBuilder::words(std::string("Hi")), {60, 10}}))
      .record(wmf::kStretchDib,
              join({{0x20, 0xCC, 0, 2, 2, 0, 0, 40, 40, 60, 0}, WmfBuilder::words(dibBytes)}));
  // Slot numbers in the comments follow creation order, with a deleted slot reused by the next
  // object created.
  return b.build();
}

TEST(Metafile, PlaceableHeaderGivesTheNaturalSize) {
  Metafile m;
  std::string error;
  ASSERT_TRUE(m.parse(drawing(), error)) << error;
  EXPECT_EQ(m.width(), 100);
  EXPECT_EQ(m.height(), 50);
  // Without the placeable header the first window extent is the size.
  ASSERT_TRUE(m.parse(WmfBuilder().record(wmf::kSetWindowExt, {30, 40}).build(), error)) << error;
  EXPECT_EQ(m.width(), 40);
  EXPECT_EQ(m.height(), 30);
}

TEST(Metafile, RecordsReplayThroughTheCanvasAtNaturalSize) {
  RecordingPainter painter;
  Picture pic;
  std::string error;
  ASSERT_TRUE(loadPicture(drawing(), pic, error)) << error;
  ASSERT_NE(pic.metafile(), nullptr);
  Bitmap b(100, 50, 0xFFFFFF);
  Canvas canvas(b);
  // A pen colour that playback never uses, to show the canvas pen is put back afterwards.
  canvas.pen().colour = 0x00ABCDEF;
  pic.draw(canvas, 0, 0);

  // Red rectangle without a pen: logical (0, 0, 100, 50) is (0, 0, 50, 25),
  // filled one short on the right and bottom.
  EXPECT_EQ(b.pixel(0, 0), 0xFF0000u);
  // With no pen the fill stops one short, like the clear-pen rectangle: (48, 23) is red and (49,
  // 24) is white.
  EXPECT_EQ(b.pixel(48, 23), 0xFF0000u);
  EXPECT_EQ(b.pixel(49, 24), 0xFFFFFFu);
  // The black line at y 40 from x 50 up to 89.
  EXPECT_EQ(b.pixel(50, 40), 0x000000u);
  EXPECT_EQ(b.pixel(89, 40), 0x000000u);
  EXPECT_EQ(b.pixel(90, 40), 0xFFFFFFu);
  // The ellipse (60, 0, 100, 20): black outline, blue middle.
  EXPECT_EQ(b.pixel(80, 10), 0x0000FFu);
  EXPECT_EQ(b.pixel(60, 10), 0x000000u);
  // Near the corner, just outside the curve, no pixel is drawn.
  EXPECT_EQ(b.pixel(61, 0), 0xFFFFFFu);
  // The 2 by 2 bitmap stretched into (0, 30, 20, 50).
  EXPECT_EQ(b.pixel(0, 30), 0x000000u);
  EXPECT_EQ(b.pixel(19, 30), 0xFF0000u);
  EXPECT_EQ(b.pixel(0, 49), 0x0000FFu);
  EXPECT_EQ(b.pixel(19, 49), 0x00FF00u);
  // Text through the installed painter, with the font selected and scaled.
  ASSERT_EQ(painter.calls.size(), 1u);
  const TextCall& t = painter.calls[0];
  EXPECT_EQ(t.text, "Hi");
  // TextOut's position words {60, 10} are logical y 60 and x 10, which halve to pixel (5, 30).
  EXPECT_EQ(t.x, 5);
  EXPECT_EQ(t.y, 30);
  EXPECT_EQ(t.request.face, "Arial");
  // The logical height -24 is halved along with the coordinates.
  EXPECT_EQ(t.request.height, -12);
  EXPECT_EQ(t.request.weight, 700);
  EXPECT_TRUE(t.request.italic);
  EXPECT_EQ(t.request.colour, 0x00FF00u);
  // Background mode 1, set before the text, turns off opaque text.
  EXPECT_FALSE(t.request.opaque);
  // The canvas's own pen comes back.
  EXPECT_EQ(canvas.pen().colour, 0x00ABCDEFu);
}

TEST(Metafile, StretchedPlaybackScalesAndStaysInsideItsRectangle) {
  Picture pic;
  std::string error;
  ASSERT_TRUE(loadPicture(drawing(), pic, error)) << error;
  Bitmap b(300, 200, 0xFFFFFF);
  Canvas canvas(b);
  canvas.setClipRect(Rect{0, 0, 300, 150});
  // The target is 200 by 100, twice the natural 100 by 50, so each logical unit is one pixel.
  pic.stretchDraw(canvas, Rect{50, 50, 250, 150});  // twice the natural size
  EXPECT_EQ(b.pixel(50, 50), 0xFF0000u);
  // The red rectangle now covers (50, 50, 150, 100), filled one short to (148, 98).
  EXPECT_EQ(b.pixel(148, 98), 0xFF0000u);
  EXPECT_EQ(b.pixel(149, 99), 0xFFFFFFu);
  // Nothing may land outside the target, though the canvas clip would allow rows down to 150.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      if (!Rect{50, 50, 250, 150}.contains(x, y)) {
        ASSERT_EQ(b.pixel(x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
  // The caller's clip is put back.
  EXPECT_EQ(canvas.clipBox(), (Rect{0, 0, 300, 150}));
}

TEST(Metafile, ExtendedTextFillsItsOpaqueBoxAndIsClippedToIt) {
  RecordingPainter painter;
  const std::vector<uint8_t> bytes =
      WmfBuilder()
          .record(wmf::kSetWindowExt, {40, 60})
          .record(wmf::kSetBkColor, WmfBuilder::colour(0xFF0000))
          .record(wmf::kExtTextOut,
                  join({{20, 10, 2, 6, 5, 5, 50, 30}, WmfBuilder::words(std::string("ab"))}))
          .record(wmf::kTextOut, join({{1}, WmfBuilder::words(std::string("c")), {0, 0}}))
          .build();
  Picture pic;
  std::string error;
  ASSERT_TRUE(loadPicture(bytes, pic, error)) << error;
  Bitmap b(60, 40, 0xFFFFFF);
  Canvas canvas(b);
  pic.draw(canvas, 0, 0);
  // The background 0xFF0000 is a stored colour, so it fills as pixel 0x0000FF; the window matches
  // the 60 by 40 natural size, so the box keeps its numbers, (5, 5, 50, 30).
  EXPECT_EQ(b.pixel(5, 5), 0x0000FFu);
  EXPECT_EQ(b.pixel(49, 29), 0x0000FFu);
  EXPECT_EQ(b.pixel(50, 30), 0xFFFFFFu);
  ASSERT_EQ(painter.calls.size(), 2u);
  EXPECT_EQ(painter.calls[0].text, "ab");
  EXPECT_FALSE(painter.calls[0].request.opaque);  // the box is already filled
  EXPECT_EQ(painter.calls[0].clip, (Rect{5, 5, 50, 30}));
  // The next record draws under the whole picture's clip again, opaque by default.
  EXPECT_EQ(painter.calls[1].clip, (Rect{0, 0, 60, 40}));
  EXPECT_TRUE(painter.calls[1].request.opaque);
}

TEST(Metafile, DamagedFilesFail) {
  const std::vector<uint8_t> good = drawing();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> zeroSize = WmfBuilder().record(wmf::kRectangle, {1, 1, 0, 0}).build();
  // The first record starts right after the 18-byte standard header, and its size is a count of
  // 16-bit words.
  zeroSize[18] = 2;  // first record's size below its own header
  // Each case must fail in parse, set an error, leave the metafile empty, and make loadPicture
  // fail with no graphic.
  const Case cases[] = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(30, 'a')},
      {"placeable only", std::vector<uint8_t>(good.begin(), good.begin() + 22)},
      {"placeable cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"record cut", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"record size 2", zeroSize},
  };
  for (const Case& c : cases) {
    Metafile m;
    std::string error;
    EXPECT_FALSE(m.parse(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(m.empty()) << c.what;
    Picture pic;
    EXPECT_FALSE(loadPicture(c.bytes, pic, error)) << c.what;
    EXPECT_FALSE(pic.hasGraphic()) << c.what;
  }
}

TEST(Metafile, HostileRecordsPlaySafely) {
  RecordingPainter painter;
  // A 10 by 10 natural size drawn at (10, 10) must not touch anything outside (10, 10, 20, 20),
  // whatever the records hold.
  const std::vector<uint8_t> bytes =
      WmfBuilder()
          .placeable(0, 0, 10, 10, 96)
          .objects(2)
          .record(wmf::kSetWindowExt, {0, 0})       // zero extent
          .record(wmf::kPolygon, {30000, 1, 2, 3})  // more points than words
          .record(wmf::kPolyline, {-1})
          .record(wmf::kTextOut, {5000, 0x4141})
          .record(wmf::kExtTextOut, {0, 0, 9000, 6})
          .record(wmf::kSelectObject, {60000})
          .record(wmf::kDeleteObject, {60000})
          .record(wmf::kCreatePen, join({{0, 32767, 0}, WmfBuilder::colour(0)}))
          .record(wmf::kCreatePen, {0})
          .record(wmf::kCreatePen, {0})  // the table is full
          .record(wmf::kSelectObject, {0})
          .record(wmf::kSetWindowExt, {1, 1})
          .record(wmf::kRectangle, {32767, 32767, -32768, -32768})
          .record(wmf::kRoundRect, {-32768, 32767, 5, 5, 0, 0})
          .record(wmf::kStretchDib, {0, 0, 0, 5, 5, 0, 0, 9, 9, 0, 0, 40, 0})
          .record(wmf::kSetViewportExt, {32767, -32768})
          .record(wmf::kEllipse, {5, 5, 0, 0})
          .build();
  Picture pic;
  std::string error;
  ASSERT_TRUE(loadPicture(bytes, pic, error)) << error;
  Bitmap b(30, 30, 0xFFFFFF);
  Canvas canvas(b);
  // Only the pixels outside the picture's place are checked; playback must return and stay inside
  // it.
  pic.draw(canvas, 10, 10);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      if (!Rect{10, 10, 20, 20}.contains(x, y)) {
        ASSERT_EQ(b.pixel(x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
}

TEST(Picture, BitmapsDrawAtTheirSizeOrStretchedAndEmptyPicturesDrawNothing) {
  Bitmap src(2, 1);
  src.setPixel(0, 0, 0xFF0000);
  src.setPixel(1, 0, 0x0000FF);
  Picture pic;
  std::string error;
  ASSERT_TRUE(loadPicture(test::makeBmp(src), pic, error)) << error;
  ASSERT_NE(pic.bitmap(), nullptr);
  EXPECT_EQ(pic.width(), 2);
  Bitmap b(6, 2, 0xFFFFFF);
  Canvas canvas(b);
  // Drawn at its natural 2 by 1 size, so the pixels land at (1, 1) and (2, 1).
  canvas.draw(1, 1, pic);
  EXPECT_EQ(b.pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(b.pixel(2, 1), 0x0000FFu);
  // Stretched to 4 wide, each source pixel covers two columns: red on 2 and 3, blue on 4 and 5.
  canvas.stretchDraw(Rect{2, 0, 6, 1}, pic);
  EXPECT_EQ(b.pixel(3, 0), 0xFF0000u);
  EXPECT_EQ(b.pixel(4, 0), 0x0000FFu);

  const Bitmap before = b;
  // One picture has no graphic and the other has an empty bitmap; neither may change the surface.
  Picture none;
  EXPECT_FALSE(none.hasGraphic());
  canvas.draw(0, 0, none);
  Picture blank{Bitmap()};
  EXPECT_TRUE(blank.hasGraphic());
  EXPECT_TRUE(blank.empty());
  canvas.stretchDraw(Rect{0, 0, 6, 2}, blank);
  EXPECT_EQ(b, before);
}

}  // namespace
}  // namespace kv::gfx
