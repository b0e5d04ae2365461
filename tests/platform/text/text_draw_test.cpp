/*
 * Tests drawText and drawTextLine on a paper-filled bitmap by finding which pixels changed from
 * the paper colour. They check that wrapped lines stay in their box, align, sit on the baseline,
 * blend with partial coverage, obey clip regions and the box bottom, and draw rules. Empty,
 * clipped and extreme boxes must draw nothing. The fixture draws with its spec, so a test that
 * changes the spec's size or style before drawing gets the new font. The fixture's font member
 * stays at 12 points.
 */
#include "platform/text/text_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/gfx/region.h"
#include "platform/text/font_library.h"

namespace kv::text {
namespace {

constexpr uint32_t kPaper = 0x00C0D0E0;                               // pixel form
constexpr uint32_t kInk = 0x00102030;                                 // pixel form
constexpr gfx::Colour kInkColour = gfx::rgbColour(0x10, 0x20, 0x30);  // stored form
// Word breaking on, and '&' left as text rather than read as a prefix marker.
constexpr unsigned kWrap = format::kWordBreak | format::kNoPrefix;

struct InkBounds {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
  // Bounds start inverted, so right stays below left until some pixel differs from the paper.
  bool any() const { return right >= left; }
};

InkBounds inkOf(const gfx::Bitmap& bitmap, const gfx::Rect& within = {0, 0, INT_MAX, INT_MAX}) {
  InkBounds b;
  // The scanned area is the given rectangle cut to the bitmap. The default rectangle covers the
  // whole bitmap.
  for (int y = std::max(0, within.top); y < std::min(bitmap.height(), within.bottom); ++y)
    for (int x = std::max(0, within.left); x < std::min(bitmap.width(), within.right); ++x)
      if (bitmap.pixel(x, y) != kPaper) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class TextDrawTest : public ::testing::Test {
 protected:
  FontSpec spec{"Arial", 12};
  Font& font = FontLibrary::shared().font(spec);
  gfx::Bitmap bitmap{240, 160, kPaper};
  gfx::Canvas canvas{bitmap};
  gfx::Rect whole{0, 0, 240, 160};

  int draw(const gfx::Rect& box, std::string_view text, unsigned flags) {
    // Returns drawText's result, which the wrap test compares with the layout's total height.
    return drawText(canvas, spec, kInkColour, box, text, flags);
  }
};

const char* const kParagraph =
    "Pack my box with five dozen liquor jugs. How vexingly quick daft zebras jump! Sphinx of black "
    "quartz, judge my vow.";

TEST_F(TextDrawTest, WrappedInkStaysInsideTheBoxAndFillsOneBandPerLine) {
  const gfx::Rect box{20, 10, 180, 150};
  const int height = draw(box, kParagraph, kWrap);
  const TextLayout layout = layoutText(font, kParagraph, box.right - box.left, kWrap);
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_EQ(height, layout.height());
  const InkBounds ink = inkOf(bitmap);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, box.left);
  EXPECT_GE(ink.top, box.top);
  EXPECT_LT(ink.right, box.right);
  // The bottom is checked against the layout height rather than the box. Wrapped text must end
  // where its last line ends.
  EXPECT_LT(ink.bottom, box.top + layout.height());
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const int top = box.top + static_cast<int>(i) * layout.lineHeight;
    // Each line band of lineHeight rows must hold some ink. This shows the lines are stacked one
    // height apart with none skipped.
    EXPECT_TRUE(inkOf(bitmap, {0, top, 240, top + layout.lineHeight}).any()) << "line " << i;
  }
}

TEST_F(TextDrawTest, EachLineIsAlignedOnItsOwn) {
  const gfx::Rect box{10, 5, 210, 100};
  const std::string text = "Wide first line here\nMid";
  const TextLayout layout = layoutText(font, text, box.right - box.left, kWrap);
  ASSERT_EQ(layout.lines.size(), 2u);
  for (unsigned align : {format::kLeft, format::kCentre, format::kRight}) {
    SCOPED_TRACE(align);
    // The bitmap is reset to paper before each alignment, so ink from the previous pass is not
    // measured.
    bitmap.resize(240, 160, kPaper);
    draw(box, text, kWrap | align);
    for (size_t i = 0; i < 2; ++i) {
      const TextLine& line = layout.lines[i];
      const int top = box.top + static_cast<int>(i) * layout.lineHeight;
      const InkBounds ink = inkOf(bitmap, {0, top, 240, top + layout.lineHeight});
      // The first glyph's black box starts at the line's pen position
      // plus its own left bearing; the last one ends inside the advance.
      const int pen = box.left + lineOffset(line, box.right - box.left, align);
      const GlyphBitmap& first = font.glyph(static_cast<uint8_t>(text[line.begin]));
      const GlyphBitmap& last = font.glyph(static_cast<uint8_t>(text[line.end - 1]));
      // line.width is the sum of advances, so the last glyph's pen is the line end minus its own
      // advance.
      const int lastPen = pen + line.width - last.advance;
      EXPECT_EQ(ink.left, pen + first.originX) << "line " << i;
      EXPECT_EQ(ink.right, lastPen + last.originX + last.blackBoxWidth - 1) << "line " << i;
    }
  }
}

TEST_F(TextDrawTest, InkLiesOnTheBaselineBelowTheAscent) {
  const gfx::Rect box{0, 20, 240, 160};
  draw(box, "HHH", format::kLeft);
  const InkBounds ink = inkOf(bitmap);
  const int baseline = box.top + font.metrics().ascent;
  // 'H' stands on the baseline, so its lowest ink row is the one just above it, and its top is
  // originY rows higher.
  EXPECT_EQ(ink.bottom, baseline - 1);
  EXPECT_EQ(ink.top, baseline - font.glyph('H').originY);
}

TEST_F(TextDrawTest, CoverageBlendsTheColourOverTheBackground) {
  spec.size = 36;
  draw(whole, "Il", format::kLeft);
  int solid = 0, partial = 0;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const uint32_t p = bitmap.pixel(x, y);
      if (p == kPaper) continue;
      if (p == kInk) {
        ++solid;
        continue;
      }
      ++partial;
      for (int shift : {0, 8, 16}) {  // each channel between ink and paper
        const uint32_t c = (p >> shift) & 0xFF;
        // Every ink channel is below the matching paper channel. A blend at any coverage must
        // therefore land between the two, channel by channel.
        EXPECT_GE(c, (kInk >> shift) & 0xFF);
        EXPECT_LE(c, (kPaper >> shift) & 0xFF);
      }
    }
  // At 36 points the stems of 'I' and 'l' give many fully covered pixels, and their edges give
  // partial ones.
  EXPECT_GT(solid, 50);
  EXPECT_GT(partial, 0);
}

TEST_F(TextDrawTest, ClipRegionAndBoxBottomCutTheText) {
  // The box is two lines and three rows tall. The third line starts inside it, so its lower part
  // must be cut off by the box bottom.
  const gfx::Rect box{0, 0, 240, font.metrics().height() * 2 + 3};
  // Two boxes of a region: the left half of the first line and a strip to the right.
  gfx::Region region;
  region.add({0, 0, 60, 40});
  region.add({150, 0, 240, 160});
  canvas.setClipRegion(region);
  draw(box, std::string(kParagraph) + " " + kParagraph, kWrap);
  bool inkInRegion = false;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      if (bitmap.pixel(x, y) == kPaper) continue;
      // Ink is allowed in the first region box, or in the right strip down to the box bottom. The
      // strip itself runs to row 160.
      const bool inside = (x < 60 && y < 40) || (x >= 150 && y < box.bottom);
      EXPECT_TRUE(inside) << x << "," << y;
      inkInRegion = true;
    }
  EXPECT_TRUE(inkInRegion);
  EXPECT_FALSE(inkOf(bitmap, {0, box.bottom, 240, 160}).any());
}

TEST_F(TextDrawTest, UnderlineAndStrikeoutRuleTheWholeLine) {
  spec.size = 24;
  // Metrics come from the library for size 24, because the fixture's font member is still the
  // 12-point one.
  const FontMetrics& m = FontLibrary::shared().font(spec).metrics();
  const int width = textWidth(FontLibrary::shared().font(spec), "ab cd");
  const int baseline = m.ascent;
  for (bool strike : {false, true}) {
    SCOPED_TRACE(strike);
    bitmap.resize(240, 160, kPaper);
    spec.underline = !strike;
    spec.strikeout = strike;
    draw(whole, "ab cd", format::kLeft);
    // The strikeout lies above the baseline and the underline below it, each by its metric offset.
    const int row = strike ? baseline - m.strikeoutOffset : baseline + m.underlineOffset;
    for (int x = 0; x < width; ++x) EXPECT_EQ(bitmap.pixel(x, row), kInk) << x;
    // The rule spans exactly the text's advance width, from 0 to width - 1.
    EXPECT_EQ(bitmap.pixel(width, row), kPaper);
  }
}

TEST_F(TextDrawTest, DrawsNothingForEmptyClippedOrFarAwayText) {
  struct Case {
    gfx::Rect box;
    std::string text;
    gfx::Rect clip;
  };
  // The cases are: an empty text; a NUL that ends the text; a zero-width clip; a zero-width box;
  // and boxes at the edges of the int range, where adding offsets could overflow. The last case
  // lies wholly above and left of the bitmap. The clip set for each case stays in place until the
  // next one replaces it.
  const Case cases[] = {
      {whole, "", whole},
      {whole, std::string("\0visible", 8), whole},
      {whole, "clipped away", {50, 50, 50, 90}},
      {{0, 0, 0, 100}, "no width", whole},
      {{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, "far", whole},
      {{INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}, "far", whole},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MIN + 10}, "widest", whole},
      {{-1000, -1000, -900, -900}, "above left", whole},
  };
  for (const Case& c : cases) {
    canvas.setClipRect(c.clip);
    draw(c.box, c.text, kWrap | format::kRight);
    EXPECT_FALSE(inkOf(bitmap).any()) << c.text;
  }
}

TEST_F(TextDrawTest, EveryByteDrawsInsideTheBoxInEveryEncoding) {
  std::string everyByte;
  // Byte 0 is left out because it ends the text.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  const gfx::Rect box{30, 20, 200, 140};
  for (const FontSpec& face :
       {FontSpec{"Arial", 10}, FontSpec{"Symbol", 10}, FontSpec{"Courier New", 9, true, true}}) {
    SCOPED_TRACE(face.face);
    spec = face;
    bitmap.resize(240, 160, kPaper);
    draw(box, everyByte, kWrap | format::kCentre);
    const InkBounds ink = inkOf(bitmap);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, box.left);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LT(ink.right, box.right);
    EXPECT_LT(ink.bottom, box.bottom);
  }
}

TEST_F(TextDrawTest, SingleLineIgnoresLineEndsAndGivesItsWidth) {
  Font& font12 = FontLibrary::shared().font(spec);
  // Drawn at pen (5, 7) on one line. The returned width must equal textWidth of the whole string,
  // '\n' included.
  const int width = drawTextLine(canvas, font12, false, false, kInkColour, 5, 7, "a\nb");
  EXPECT_EQ(width, textWidth(font12, "a\nb"));
  const InkBounds ink = inkOf(bitmap);
  ASSERT_TRUE(ink.any());
  // The ink fits within one font height below the top, so the '\n' did not start a new line.
  EXPECT_LT(ink.bottom, 7 + font12.metrics().height());  // one line only
  EXPECT_GE(ink.left, 5);
}

}  // namespace
}  // namespace kv::text
