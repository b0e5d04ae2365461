/*
 * Checks that blendGlyph leaves exactly the same pixels as the canvas's own blendMask does when it
 * is given the glyph's levels, pitch and full-coverage value. The test covers glyph positions past
 * every edge, a limit rectangle and a two-box clip region, each in three colours.
 */
#include "platform/text/glyph_painter.h"

#include <gtest/gtest.h>

#include "platform/gfx/region.h"
#include "platform/text/font_library.h"

namespace kv::text {
namespace {

// Fills a bitmap with a pattern so every channel value occurs under the glyph.
gfx::Bitmap patterned(int width, int height) {
  // Each channel uses different multipliers of x and y, so neighbouring pixels differ in every
  // channel. A misplaced or wrongly weighted blend then shows up as a changed pixel.
  gfx::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.setPixel(x, y,
                      static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
                          static_cast<uint32_t>((x * 5 + y * 91) & 0xFF) << 8 |
                          static_cast<uint32_t>((x * 13 + y * 7 + 128) & 0xFF));
  return bitmap;
}

TEST(GlyphPainter, MatchesTheCanvasMaskRuleInsideEveryLimit) {
  const GlyphBitmap& glyph =
      FontLibrary::shared().font({"Times New Roman", 40, true, true}).glyph('&');
  ASSERT_TRUE(glyph.hasInk());
  struct Case {
    int left, top;
    gfx::Rect within;
    bool region;
  };
  const Case cases[] = {
      {10, 10, {0, 0, 100, 100}, false},  // all inside
      {-7, 60, {0, 0, 100, 100}, false},  // past the left and bottom edges
      {80, -5, {0, 0, 100, 100}, false},  // past the right and top edges
      {10, 10, {20, 15, 30, 40}, false},  // cut by the limit
      {10, 10, {0, 0, 100, 100}, true},   // cut by a two-box clip region
  };
  for (const gfx::Colour colour :
       {gfx::rgbColour(0, 0, 0), gfx::rgbColour(255, 255, 255), gfx::rgbColour(200, 17, 99)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " colour " << colour);
      gfx::Bitmap drawn = patterned(100, 100);
      gfx::Bitmap expected = patterned(100, 100);
      gfx::Canvas canvas(drawn);
      gfx::Canvas reference(expected);
      gfx::Region region;
      region.add({0, 0, 25, 100});
      region.add({32, 20, 100, 30});
      // In the region case, blendGlyph sees the whole region as the canvas clip and c.within only
      // as its limit. The reference is clipped to the intersection of the two, so blendGlyph must
      // apply both.
      if (c.region) {
        canvas.setClipRegion(region);
        region.intersect(c.within);
        reference.setClipRegion(region);
      } else {
        reference.setClipRect(c.within);
      }
      // blendGlyph takes the glyph's top-left corner at left and top, the same corner blendMask is
      // given.
      blendGlyph(canvas, glyph, c.left, c.top, colour, c.within);
      reference.blendMask(c.left, c.top, glyph.levels.data(), glyph.blackBoxWidth,
                          glyph.blackBoxHeight, glyph.pitch, kFullCoverage, colour);
      int differing = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) differing += drawn.pixel(x, y) != expected.pixel(x, y);
      // The whole 100 by 100 bitmap is compared, so a stray write outside the clip would also
      // fail.
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
}  // namespace kv::text
