// Pixel tests of the canvas: the desktop geometry rules, pens, brushes,
// clipping, copies and blending.
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pixel_art.h"

namespace kv::gfx {
namespace {

using testing::art;
using testing::kLegend;
using testing::kRed;
using testing::kRedPixel;
using testing::kWhitePixel;
using Art = std::vector<std::string>;

// A white bitmap with a canvas whose pen is black and brush red.
struct Surface {
  // Members initialise in declaration order, so bitmap must stay declared above canvas, which is
  // built on it; every surface starts all white.
  explicit Surface(int w, int h) : bitmap(w, h, kWhitePixel), canvas(bitmap) {
    // Black pen of width 1 and red brush, which the legend shows as '#' and 'o'; white pixels show
    // as '.'.
    canvas.pen() = Pen{PenStyle::Solid, 0, 1};
    canvas.brush() = Brush{BrushStyle::Solid, kRed};
  }
  Art picture() const { return art(bitmap, kLegend); }
  Bitmap bitmap;
  Canvas canvas;
};

// Right and bottom are exclusive: Rect{1, 1, 7, 5} puts the outline on columns 1 to 6 and rows 1
// to 4, and the brush fills only inside it, columns 2 to 5 and rows 2 to 3.
TEST(CanvasShapes, RectangleEdgesAreExclusiveAndTheOutlineHoldsTheBrush) {
  Surface s(8, 6);
  s.canvas.rectangle(Rect{1, 1, 7, 5});
  EXPECT_EQ(s.picture(),
            (Art{"........", ".######.", ".#oooo#.", ".#oooo#.", ".######.", "........"}));
}

// With a clear pen, Rect{1, 1, 5, 4} fills columns 1 to 3 and rows 1 to 2, one short of the last
// outline pixel on each far side.
TEST(CanvasShapes, ClearPenFillsOnePixelShortOnTheRightAndBottom) {
  Surface s(6, 5);
  s.canvas.pen().style = PenStyle::Clear;
  s.canvas.rectangle(Rect{1, 1, 5, 4});
  EXPECT_EQ(s.picture(), (Art{"......", ".ooo..", ".ooo..", "......", "......"}));
}

TEST(CanvasShapes, ClearBrushDrawsOnlyTheOutline) {
  Surface s(5, 4);
  s.canvas.brush().style = BrushStyle::Clear;
  s.canvas.rectangle(Rect{0, 0, 5, 4});
  EXPECT_EQ(s.picture(), (Art{"#####", "#...#", "#...#", "#####"}));
}

// The outline pixels sit at 3 and 10, and each spreads 2 either way, covering 1 to 5 and 8 to 12,
// which leaves only 6 and 7 for the brush.
TEST(CanvasShapes, WidePenIsCentredOnTheOutline) {
  // Pen 5 on a rectangle inset by 2 (half the width) fills the 12 by 12
  // square exactly: 2 pixels outside the outline, 2 inside.
  Surface s(14, 14);
  s.canvas.pen().width = 5;
  s.canvas.rectangle(Rect{3, 3, 11, 11});
  const Art got = s.picture();
  EXPECT_EQ(got[0], "..............");
  EXPECT_EQ(got[1], ".############.");
  EXPECT_EQ(got[5], ".############.");
  EXPECT_EQ(got[6], ".#####oo#####.");
  EXPECT_EQ(got[7], ".#####oo#####.");
  EXPECT_EQ(got[12], ".############.");
  EXPECT_EQ(got[13], "..............");
}

// An even width spreads one pixel outward on every side: the left outline at 2 covers 1 to 2, and
// the right outline at 8 covers 8 to 9.
TEST(CanvasShapes, EvenPenWidthStaysInsideAnInsetOfHalfItsWidth) {
  Surface s(10, 10);
  s.canvas.pen().width = 2;
  s.canvas.rectangle(Rect{2, 2, 9, 9});  // the object (1, 1, 10, 10) inset by 1
  const Art got = s.picture();
  EXPECT_EQ(got[0], "..........");
  EXPECT_EQ(got[1], ".#########");
  EXPECT_EQ(got[3], ".##ooooo##");
  EXPECT_EQ(got[9], ".#########");
}

// Both surfaces draw the same shapes, and the whole bitmaps must match byte for byte.
TEST(CanvasShapes, PenWidthZeroDrawsAsOne) {
  Surface one(6, 5), zero(6, 5);
  zero.canvas.pen().width = 0;
  for (Surface* s : {&one, &zero}) {
    s->canvas.rectangle(Rect{0, 0, 6, 5});
    s->canvas.ellipse(Rect{1, 1, 5, 4});
  }
  EXPECT_EQ(one.bitmap, zero.bitmap);
}

// Properties every outline shape keeps, whatever its size.
void expectWellFormed(const Art& got, const Rect& r, const std::string& what) {
  // The sentinels assume pictures narrower and shorter than 99; if nothing is drawn the box
  // becomes {99, 99, 0, 0} and fails the comparison below.
  int top = 99, bottom = -1, left = 99, right = -1;
  for (int y = 0; y < static_cast<int>(got.size()); ++y)
    for (int x = 0; x < static_cast<int>(got[y].size()); ++x)
      if (got[y][x] != '.') {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // Touches all four edges of its rectangle and nothing beyond.
  EXPECT_EQ((Rect{left, top, right + 1, bottom + 1}), r) << what;
  // Mirror-symmetric both ways.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // Column x pairs with left + right - 1 - x; for {1, 1, 8, 8} column 1 pairs with 7 and
      // column 4 with itself.
      EXPECT_EQ(got[y][x], got[y][r.left + r.right - 1 - x]) << what << " at " << x << "," << y;
      EXPECT_EQ(got[y][x], got[r.top + r.bottom - 1 - y][x]) << what << " at " << x << "," << y;
    }
  // Every outline pixel has an outline neighbour (no stray dots).
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // Only outline pixels are checked, and only neighbours that lie within the picture are
      // counted.
      if (got[y][x] != '#') continue;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && y + dy >= 0 && y + dy < static_cast<int>(got.size()) && x + dx >= 0 &&
              x + dx < static_cast<int>(got[y].size()) && got[y + dy][x + dx] == '#')
            ++n;
      // Two neighbours mean each outline pixel continues a curve on both sides; a lone dot or a
      // dead-end spur has fewer.
      EXPECT_GE(n, 2) << what << " at " << x << "," << y;
    }
  // The brush fills the middle.
  EXPECT_EQ(got[(r.top + r.bottom) / 2][(r.left + r.right) / 2], 'o') << what;
}

TEST(CanvasShapes, EllipsesAndRoundedRectanglesAreSymmetricConnectedAndBounded) {
  // Odd and even sizes, wide, tall, large and tiny boxes, all inside the 24 by 24 surface.
  const Rect boxes[] = {{1, 1, 8, 8}, {1, 1, 15, 8}, {2, 1, 9, 19}, {1, 1, 21, 21}, {1, 1, 6, 5}};
  for (const Rect& r : boxes) {
    for (int kind = 0; kind < 2; ++kind) {
      Surface s(24, 24);
      if (kind == 0)
        s.canvas.ellipse(r);
      else
        s.canvas.roundRect(r);
      expectWellFormed(s.picture(), r,
                       (kind ? "round " : "ellipse ") + std::to_string(r.width()) + "x" +
                           std::to_string(r.height()));
    }
  }
}

TEST(CanvasShapes, SmallEllipseAndRoundedCorners) {
  Surface e(9, 9);
  // A 9 by 9 circle: five outline pixels on the top and bottom rows, and straight sides on rows 2
  // to 6.
  e.canvas.ellipse(Rect{0, 0, 9, 9});
  EXPECT_EQ(e.picture(), (Art{"..#####..", ".#ooooo#.", "#ooooooo#", "#ooooooo#", "#ooooooo#",
                              "#ooooooo#", "#ooooooo#", ".#ooooo#.", "..#####.."}));
  // Corner ellipse 5 by 5: each corner gives up the pixels outside a
  // quarter of a 5 by 5 circle.
  Surface r(9, 7);
  r.canvas.roundRect(Rect{0, 0, 9, 7});
  EXPECT_EQ(r.picture(), (Art{".#######.", "#ooooooo#", "#ooooooo#", "#ooooooo#", "#ooooooo#",
                              "#ooooooo#", ".#######."}));
}

TEST(CanvasLines, EndPointIsNotDrawn) {
  struct Case {
    Point from, to;
    Art expected;
  };
  // Each line stops one pixel short of its end: (0, 0) to (4, 0) draws columns 0 to 3, the
  // reversed line draws 4 down to 1, and a line to its own start draws nothing.
  const Case cases[] = {
      {{0, 0}, {4, 0}, {"####.", ".....", "....."}}, {{4, 2}, {0, 2}, {".....", ".....", ".####"}},
      {{0, 0}, {3, 3}, {"#....", ".#...", "..#.."}}, {{2, 1}, {2, 1}, {".....", ".....", "....."}},
      {{0, 2}, {4, 0}, {"...#.", ".##..", "#...."}},
  };
  for (const Case& c : cases) {
    Surface s(5, 3);
    s.canvas.moveTo(c.from.x, c.from.y);
    s.canvas.lineTo(c.to.x, c.to.y);
    EXPECT_EQ(s.picture(), c.expected)
        << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    // The pen position moves to the end point even though that pixel is left undrawn.
    EXPECT_EQ(s.canvas.penPosition(), c.to);
  }
}

TEST(CanvasLines, WidePenLineAndPolylineJoinsDrawEveryCorner) {
  Surface s(6, 5);
  s.canvas.pen().width = 3;
  s.canvas.moveTo(1, 2);
  // The drawn points 1 to 3 each stamp 3 pixels across, so the ink covers columns 0 to 4 and rows
  // 1 to 3.
  s.canvas.lineTo(4, 2);
  EXPECT_EQ(s.picture(), (Art{"......", "#####.", "#####.", "#####.", "......"}));

  Surface p(5, 5);
  const Point pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // Each segment starts where the last one left off, so every corner is drawn; only the final
  // point (0, 4) stays white.
  p.canvas.polyline(pts);
  EXPECT_EQ(p.picture(), (Art{"#####", "....#", "....#", "....#", ".####"}));
}

TEST(CanvasLines, VeryLongLinesAreCutToTheSurface) {
  Surface s(4, 3);
  s.canvas.moveTo(-2000000000, 1);
  // The span from -2000000000 to 2000000000 does not fit in an int, so it has to be cut to the
  // surface before its length is computed.
  s.canvas.lineTo(2000000000, 1);
  EXPECT_EQ(s.picture(), (Art{"....", "####", "...."}));
}

TEST(CanvasShapes, PolygonFillsInsideAndOutlinesEveryEdge) {
  Surface s(7, 7);
  s.canvas.brush().colour = kRed;
  const Point tri[] = {{0, 0}, {6, 0}, {0, 6}};
  s.canvas.polygon(tri);
  const Art got = s.picture();
  // The edge from (6, 0) to (0, 6) starts at column 6, so the top row is complete even though the
  // first edge stops at column 5.
  EXPECT_EQ(got[0], "#######");
  EXPECT_EQ(got[1], "#oooo#.");
  EXPECT_EQ(got[3], "#oo#...");
  EXPECT_EQ(got[6], "#......");
}

// Clipping: whatever an operation draws, with a clip it changes exactly the
// unclipped result's pixels inside the clip and nothing outside.
TEST(CanvasClip, EveryOperationHonoursTheClipRegion) {
  Bitmap source(6, 6, 0x00123456);
  // Laid out like the blendMask case further down: 4 levels a row, 3 rows, up to the top level 64.
  const uint8_t mask[4 * 3] = {64, 32, 0, 0, 16, 64, 8, 0, 0, 64, 64, 0};
  // Each op runs once on a surface without a clip and once on a surface with it; state an op
  // changes, such as pen width, is set inside the op so both runs see it.
  const std::vector<std::pair<std::string, std::function<void(Canvas&)>>> ops = {
      {"fillRect",
       [](Canvas& c) {
         c.fillRect(Rect{-5, -5, 50, 50});
       }},
      {"rectangle",
       [](Canvas& c) {
         c.rectangle(Rect{1, 1, 13, 11});
       }},
      {"wide rectangle",
       [](Canvas& c) {
         c.pen().width = 4;
         c.rectangle(Rect{1, 1, 13, 11});
       }},
      {"ellipse",
       [](Canvas& c) {
         c.ellipse(Rect{0, 0, 14, 12});
       }},
      {"roundRect",
       [](Canvas& c) {
         c.roundRect(Rect{0, 0, 14, 12});
       }},
      {"line",
       [](Canvas& c) {
         c.moveTo(0, 0);
         c.lineTo(14, 12);
       }},
      {"polygon",
       [](Canvas& c) {
         const Point p[] = {{0, 0}, {13, 2}, {5, 11}};
         c.polygon(p);
       }},
      {"setPixel",
       [](Canvas& c) {
         for (int i = 0; i < 12; ++i) c.setPixel(i, i, kRed);
       }},
      {"blendPixel",
       [](Canvas& c) {
         for (int i = 0; i < 12; ++i) c.blendPixel(i, 11 - i, 128, kRed);
       }},
      {"blendMask", [&](Canvas& c) { c.blendMask(4, 4, mask, 4, 3, 4, 64, kRed); }},
      {"draw", [&](Canvas& c) { c.draw(3, 2, source); }},
      {"stretchDraw",
       [&](Canvas& c) {
         c.stretchDraw(Rect{0, 0, 14, 12}, source);
       }},
      {"copy within",
       [](Canvas& c) {
         // Source and target overlap within one canvas, so the clip must not disturb the order of
         // the copy.
         c.copyRect(Rect{2, 2, 12, 10}, c, Rect{0, 0, 10, 8});
       }},
  };
  Region clip;
  clip.add(Rect{2, 1, 6, 5});
  // The union is irregular and its pieces overlap, so a clip test that trusts a single rectangle
  // or counts a pixel twice shows up.
  clip.add(Rect{4, 3, 12, 9});  // overlaps the first
  for (const auto& [name, op] : ops) {
    Surface plain(14, 12), clipped(14, 12);
    for (Surface* s : {&plain, &clipped}) {
      // A pattern, so that copies within the surface show.
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x) s->bitmap.setPixel(x, y, (x * 7 + y * 13) & 0xFF);
    }
    // Copied before any drawing, so that pixels outside the clip can be checked against it.
    const Bitmap before = clipped.bitmap;
    clipped.canvas.setClipRegion(clip);
    op(plain.canvas);
    op(clipped.canvas);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 14; ++x) {
        // Inside the clip the clipped surface must match the unclipped run; outside it must keep
        // its earlier pixels.
        const uint32_t want = clip.contains(x, y) ? plain.bitmap.pixel(x, y) : before.pixel(x, y);
        // ASSERT returns from the whole test at the first mismatch, so later ops go unchecked
        // until it is fixed.
        ASSERT_EQ(clipped.bitmap.pixel(x, y), want) << name << " at " << x << "," << y;
      }
  }
}

TEST(CanvasClip, EmptyClipDrawsNothingAndClearingItRestoresTheSurface) {
  Surface s(4, 4);
  // A default Rect is empty, so nothing can be drawn until the clip is cleared.
  s.canvas.setClipRect(Rect{});
  s.canvas.fillRect(Rect{0, 0, 4, 4});
  EXPECT_EQ(s.bitmap, Bitmap(4, 4, kWhitePixel));
  EXPECT_TRUE(s.canvas.clipBox().empty());
  s.canvas.clearClip();
  // Clearing the clip brings back the whole surface as the clip box.
  EXPECT_EQ(s.canvas.clipBox(), (Rect{0, 0, 4, 4}));
  s.canvas.fillRect(Rect{0, 0, 4, 4});
  EXPECT_EQ(s.bitmap, Bitmap(4, 4, kRedPixel));
}

TEST(CanvasClip, RegionKeepsDisjointRectangles) {
  Region r;
  r.add(Rect{0, 0, 4, 4});
  r.add(Rect{2, 2, 6, 6});
  // A rectangle already covered adds no area and no pieces.
  r.add(Rect{1, 1, 3, 3});  // already covered
  int area = 0;
  for (const Rect& a : r.rects()) {
    area += a.width() * a.height();
    for (const Rect& b : r.rects()) {
      // Addresses tell a piece apart from itself, since equal rectangles cannot be in a disjoint
      // set.
      if (&a != &b) {
        EXPECT_FALSE(a.intersects(b));
      }
    }
  }
  // Two 4 by 4 squares overlapping in a 2 by 2 square cover 16 + 16 - 4 = 28 pixels.
  EXPECT_EQ(area, 16 + 16 - 4);
  EXPECT_EQ(r.bounds(), (Rect{0, 0, 6, 6}));
  // The cut leaves columns 3 and up on rows 0 to 2; (3, 2) lies in both original squares and
  // survives.
  r.intersect(Rect{3, 0, 10, 3});
  EXPECT_TRUE(r.contains(3, 2));
  // (4, 1) lies in neither original square and (2, 2) is left of the cut, so at least one must be
  // missing.
  EXPECT_FALSE(r.contains(4, 1) && r.contains(2, 2));
}

TEST(CanvasCopy, StretchIsNearestNeighbour) {
  Bitmap src(2, 2);
  src.setPixel(0, 0, 0x000000);
  src.setPixel(1, 0, 0xFF0000);
  src.setPixel(0, 1, 0x0000FF);
  src.setPixel(1, 1, 0xFFFFFF);
  Surface s(4, 4);
  s.canvas.stretchDraw(Rect{0, 0, 4, 4}, src);
  // Each source pixel becomes a 2 by 2 block; pixel 0xFF0000 shows as 'o' and 0x0000FF as 'b'.
  EXPECT_EQ(s.picture(), (Art{"##oo", "##oo", "bb..", "bb.."}));

  Bitmap wide(4, 1);
  for (int x = 0; x < 4; ++x)
    wide.setPixel(x, 0, x == 0 ? 0x000000u : x == 2 ? 0xFF0000u : 0xFFFFFFu);
  Surface n(2, 1);
  n.canvas.stretchDraw(Rect{0, 0, 2, 1}, wide);
  // Target column 1 samples source column 1 * 4 / 2 = 2, which is red, not column 1 or 3, both
  // white.
  EXPECT_EQ(n.picture(), (Art{"#o"}));
}

TEST(CanvasCopy, CopyBetweenCanvasesAndOverlappingWithinOne) {
  Surface from(4, 1), to(6, 1);
  for (int x = 0; x < 4; ++x) from.bitmap.setPixel(x, 0, x % 2 ? 0xFF0000u : 0u);
  to.canvas.copyRect(Rect{1, 0, 5, 1}, from.canvas, Rect{0, 0, 4, 1});
  // Alternating black and red source columns land on target columns 1 to 4.
  EXPECT_EQ(to.picture(), (Art{".#o#o."}));
  // Source rows and columns outside the source leave the target alone.
  to.canvas.copyRect(Rect{0, 0, 6, 1}, from.canvas, Rect{2, 0, 8, 1});
  EXPECT_EQ(to.picture(), (Art{"#oo#o."}));
  // Shifting right by one within the same bitmap copies the old pixels.
  Surface line(5, 1);
  for (int x = 0; x < 5; ++x) line.bitmap.setPixel(x, 0, x < 2 ? 0u : 0xFF0000u);
  // The result matches a copy taken before any write: a left-to-right copy in place would smear
  // the first black pixel across the row.
  line.canvas.copyRect(Rect{1, 0, 5, 1}, line.canvas, Rect{0, 0, 4, 1});
  EXPECT_EQ(line.picture(), (Art{"###oo"}));
}

TEST(CanvasPixels, PixelsSpeakStoredColoursAndSystemColoursResolve) {
  Surface s(3, 1);
  // Stored colours hold red in the low byte, while bitmap pixels hold it in the high byte.
  s.canvas.setPixel(0, 0, 0x000000FF);
  s.canvas.setPixel(1, 0, 0x02FF0000);
  // A system colour index is resolved through the table; index 0x0F becomes grey 0xC0C0C0.
  s.canvas.setPixel(2, 0, 0x8000000F);
  EXPECT_EQ(s.bitmap.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(s.bitmap.pixel(1, 0), 0x0000FFu);
  EXPECT_EQ(s.bitmap.pixel(2, 0), 0xC0C0C0u);
  // Reading back gives the stored colour form, not the raw pixel.
  EXPECT_EQ(s.canvas.pixel(0, 0), 0x000000FFu);
  // Reads outside the bitmap give 0, and writes outside it change nothing.
  EXPECT_EQ(s.canvas.pixel(-1, 0), 0u);
  s.canvas.setPixel(5, 5, 0);  // outside: ignored
}

TEST(CanvasPixels, BlendPixelAndMaskFollowTheChannelFormula) {
  struct Case {
    uint32_t oldPixel;
    int alpha;
    Colour colour;
    uint32_t expected;
  };
  // Alpha 0 keeps the old pixel, 255 gives the colour exactly, and larger values behave like 255.
  const Case cases[] = {
      {0x000000, 128, 0x0000FF, 0x800000},  // (255 * 128 + 0) div 255 = 128
      {0xC8C8C8, 0, 0x646464, 0xC8C8C8},
      {0xC8C8C8, 255, 0x646464, 0x646464},
      {0xC8C8C8, 300, 0x646464, 0x646464},  // alpha kept to 255
  };
  for (const Case& c : cases) {
    Bitmap b(1, 1, c.oldPixel);
    Canvas canvas(b);
    canvas.blendPixel(0, 0, c.alpha, c.colour);
    EXPECT_EQ(b.pixel(0, 0), c.expected) << c.alpha;
  }
  // Mask levels 0..64; padding beyond the width is never read as ink.
  Bitmap b(3, 2, 0xFFFFFF);
  Canvas canvas(b);
  const uint8_t levels[] = {0, 32, 64, 99, 64, 200, 16, 77};
  // Width 3, height 2 and a row stride of 4, so the second row starts at index 4 and the 99 at
  // index 3 is padding.
  canvas.blendMask(0, 0, levels, 3, 2, 4, 64, 0);
  EXPECT_EQ(b.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(b.pixel(1, 0), 0x7F7F7Fu);  // 255 * 32 div 64
  EXPECT_EQ(b.pixel(2, 0), 0x000000u);
  EXPECT_EQ(b.pixel(0, 1), 0x000000u);  // above 64 counts as full
  // Level 16 at index 6 leaves 48 of 64 parts of the white: 255 * 48 div 64 = 191.
  EXPECT_EQ(b.pixel(2, 1), 0xBFBFBFu);  // 255 * 48 div 64
}

TEST(CanvasState, SaverRestoresPenAndBrush) {
  Surface s(1, 1);
  // A snapshot taken before the saver, to compare against after its scope ends.
  const CanvasState before = s.canvas.save();
  {
    // The saver puts back pen and brush when it leaves scope, overwriting the changes made inside
    // the block.
    CanvasStateSaver saver(s.canvas);
    s.canvas.pen() = Pen{PenStyle::Clear, 0x123456, 7};
    s.canvas.brush() = Brush{BrushStyle::Clear, 0x654321};
  }
  EXPECT_EQ(s.canvas.pen(), before.pen);
  EXPECT_EQ(s.canvas.brush(), before.brush);
}

TEST(CanvasShapes, ShapesBeyondTheSurfaceAreCut) {
  Surface s(4, 4);
  s.canvas.pen().width = 9;
  s.canvas.ellipse(Rect{-1000, -1000, 1004, 1004});
  // Negative and huge corner sizes on a rectangle that is mostly off the surface.
  s.canvas.roundRect(Rect{-3, -3, 2, 2}, -5, 1000);
  s.canvas.rectangle(Rect{1000000, 1000000, 2000000, 2000000});
  // Extreme coordinates neither overflow nor hang.
  const int big = std::numeric_limits<int>::max();
  s.canvas.ellipse(Rect{-big, -big, big, big});
  s.canvas.roundRect(Rect{-big, 0, big, 3}, big, big);
  s.canvas.stretchDraw(Rect{-big, -big, big, big}, Bitmap(3, 3, 0));
  s.canvas.draw(big - 1, big - 1, Bitmap(3, 3, 0));
  // This overload takes the source bitmap itself, with a source rectangle spanning nearly all of
  // int.
  s.canvas.copyRect(Rect{0, 0, 4, 4}, s.bitmap, Rect{-big, -big, big, big});
  s.canvas.moveTo(-big, -big);
  s.canvas.lineTo(big, big);
  // Only returning at all, with the bitmap still 4 wide, is checked here.
  EXPECT_EQ(s.bitmap.width(), 4);
}

}  // namespace
}  // namespace kv::gfx

namespace kv::gfx {
namespace {

TEST(BitmapLimits, SizesBeyondTheLimitsLeaveTheBitmapEmpty) {
  Bitmap b(3, 2, 0x123456);
  // Growing keeps the call successful, and new pixels take the given fill colour.
  EXPECT_TRUE(b.resize(4, 4, 0x654321));
  EXPECT_EQ(b.pixel(3, 3), 0x654321u);
  // A failed resize leaves the bitmap empty, not at its old size.
  EXPECT_FALSE(b.resize(kMaxBitmapSide + 1, 1));
  EXPECT_TRUE(b.empty());
  // Each side is within the limit, but their product is over the pixel limit.
  EXPECT_FALSE(b.resize(kMaxBitmapSide, kMaxBitmapSide));  // more pixels than allowed
  EXPECT_TRUE(b.empty());
  // Negative sizes count as zero, and the call still succeeds.
  EXPECT_TRUE(b.resize(-5, 7));  // negative sizes count as 0
  EXPECT_EQ(b.width(), 0);
}

}  // namespace
}  // namespace kv::gfx
