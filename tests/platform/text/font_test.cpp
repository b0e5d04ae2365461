/*
 * Tests that fonts are sized, matched to installed faces and rasterised as grey glyph bitmaps.
 * Each test goes through the shared FontLibrary, which maps a face, size and style request to a
 * cached Font, or through a FontMatcher, which turns a face name and style into a FaceChoice
 * naming a family, a file and the styles to synthesise. The glyph tests then check each bitmap's
 * pitch, coverage range, tight black box and origin against the font's metrics. Because the
 * library is shared, the same Font object is handed back to every test that asks for the same
 * spec.
 */
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/text/font_library.h"
#include "platform/text/font_matcher.h"

namespace kv::text {
namespace {

// Shortcut to the shared library's Arial at the given size. It returns a reference, so repeated
// calls with the same arguments can be compared by address.
Font& arial(int points, bool bold = false, bool italic = false) {
  return FontLibrary::shared().font({"Arial", points, bold, italic});
}

TEST(PointSize, ScalesAtNinetySixDotsPerInchWithinBounds) {
  struct Case {
    int points;
    int pixels;
  };
  // Pixels come from points at 96 per 72, rounded to nearest. 12 pt gives 16 px, 11 pt gives 14.67
  // and rounds to 15, and 10 pt gives 13.33 and rounds to 13. Zero and negative sizes clamp up to
  // 1, and very large ones clamp down to kMaxPixelSize.
  const Case cases[] = {{12, 16}, {24, 32}, {9, 12}, {10, 13}, {11, 15},
                        {8, 11},  {1, 1},   {0, 1},  {-5, 1},  {32767, kMaxPixelSize}};
  for (const Case& c : cases) EXPECT_EQ(pixelsForPoints(c.points), c.pixels) << c.points << " pt";
}

TEST(FontSize, PointsCellHeightsAndTheDefault) {
  FontLibrary& library = FontLibrary::shared();
  // A negative height asks for that many pixels of em size directly, so -20 gives 20.
  EXPECT_EQ(library.pixelSizeForHeight("Arial", -20, false, false), 20);
  // Zero height falls back to the default of 16 pixels, the same as 12 points.
  EXPECT_EQ(library.pixelSizeForHeight("Arial", 0, false, false), 16);
  // Heights far out of range on either sign clamp to kMaxPixelSize and do not overflow.
  EXPECT_EQ(library.pixelSizeForHeight("Arial", -100000, false, false), kMaxPixelSize);
  EXPECT_EQ(library.pixelSizeForHeight("Arial", 100000, false, false), kMaxPixelSize);
  // A positive height is a cell height, which includes the internal leading. The em size found
  // must therefore be smaller than the cell, and the font at that em size must come back to the
  // cell within one pixel.
  for (int cell : {12, 19, 40}) {
    const int em = library.pixelSizeForHeight("Times New Roman", cell, false, false);
    EXPECT_LT(em, cell);
    const int got = library.fontAtPixels("Times New Roman", em, false, false).metrics().height();
    EXPECT_LE(std::abs(got - cell), 1) << cell;
  }
  // Zero points takes the default size, and 12 points gives the same 16 pixels.
  EXPECT_EQ(library.font({"Arial", 0}).pixelSize(), 16);
  EXPECT_EQ(library.font({"Arial", 12}).pixelSize(), 16);
  // A negative size is the cell height in points: 15 points make 20 pixels.
  EXPECT_LE(std::abs(library.font({"Arial", -15}).metrics().height() - 20), 1);
  // INT_MIN has no positive counterpart in int. This expects it to give the same clamped size as
  // -kMaxPixelSize.
  EXPECT_EQ(library.font({"Arial", INT_MIN}).pixelSize(),
            library.font({"Arial", -kMaxPixelSize}).pixelSize());
}

TEST(FontMatching, ClassicFacesLandOnTheirMetricCompatibleFaces) {
  FontMatcher matcher;
  struct Case {
    const char* face;
    const char* family;
  };
  // Face names match without regard to case, as the lowercase "arial" shows. Each classic face
  // must land on a family with the same metrics and on a font file that exists.
  const Case cases[] = {{"Arial", "Liberation Sans"},
                        {"arial", "Liberation Sans"},
                        {"Times New Roman", "Liberation Serif"},
                        {"Courier New", "Liberation Mono"},
                        {"Symbol", "Standard Symbols PS"}};
  for (const Case& c : cases) {
    const FaceChoice choice = matcher.match(c.face, false, false);
    EXPECT_EQ(choice.family, c.family) << c.face;
    EXPECT_FALSE(choice.file.empty()) << c.face;
  }
}

TEST(FontMatching, UnknownAndPatternLikeNamesFallBackToTheDefaultSansFace) {
  FontMatcher matcher;
  // The fallback family is whatever "sans-serif" resolves to on this machine, so the test compares
  // against it rather than against a fixed name.
  const std::string defaultSans = matcher.match("sans-serif", false, false).family;
  ASSERT_FALSE(defaultSans.empty());
  // Names are never parsed as patterns, so ':' and '=' give no style or
  // family of their own.
  for (const char* face :
       {" <default font>", "No Such Face 4711", "Arial:bold", "Courier New:weight=200", ""})
    EXPECT_EQ(matcher.match(face, false, false).family, defaultSans) << '"' << face << '"';
}

TEST(FontMatching, StylesTheFaceLacksAreSynthesised) {
  FontMatcher matcher;
  const FaceChoice boldArial = matcher.match("Arial", true, false);
  EXPECT_FALSE(boldArial.syntheticBold);  // a real bold face exists
  EXPECT_FALSE(boldArial.syntheticItalic);
  const FaceChoice italicArial = matcher.match("Arial", false, true);
  EXPECT_FALSE(italicArial.syntheticItalic);
  // Symbol has only a regular face, so asking for bold italic must fake both styles. Arial has
  // real bold and italic files.
  const FaceChoice symbol = matcher.match("Symbol", true, true);  // one regular face only
  EXPECT_TRUE(symbol.syntheticBold);
  EXPECT_TRUE(symbol.syntheticItalic);
  // A real bold face means a file of its own, not the regular file drawn heavier.
  EXPECT_NE(boldArial.file, matcher.match("Arial", false, false).file);
}

TEST(FontMatching, OnlyTheFaceSymbolReadsTheSymbolEncoding) {
  FontMatcher matcher;
  EXPECT_TRUE(matcher.match("Symbol", false, false).symbolEncoding);
  EXPECT_TRUE(matcher.match("SYMBOL", false, false).symbolEncoding);
  EXPECT_FALSE(matcher.match("Arial", false, false).symbolEncoding);
  // The match is on the exact name apart from case. A leading blank is enough to turn symbol
  // decoding off.
  EXPECT_FALSE(matcher.match(" Symbol", false, false).symbolEncoding);
}

// Every glyph bitmap has the documented form: rows padded to four bytes with
// zeros, levels 0 to 64, a tight black box.
void expectGlyphForm(const GlyphBitmap& g, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(g.hasInk());
  // The pitch is the row width rounded up to a multiple of four. A 9-pixel box gives pitch 12, and
  // the bound below stops it padding any further.
  EXPECT_EQ(g.pitch % 4, 0);
  EXPECT_GE(g.pitch, g.blackBoxWidth);
  EXPECT_LT(g.pitch, g.blackBoxWidth + 4);
  ASSERT_EQ(g.bufferSize(), static_cast<size_t>(g.pitch) * g.blackBoxHeight);
  bool topInk = false, bottomInk = false, leftInk = false, rightInk = false;
  for (int y = 0; y < g.blackBoxHeight; ++y) {
    for (int x = 0; x < g.pitch; ++x) {
      const int v = g.level(x, y);
      EXPECT_LE(v, kFullCoverage);
      if (x >= g.blackBoxWidth) {
        EXPECT_EQ(v, 0) << "padding at " << x << "," << y;
      }
      if (v == 0) continue;
      // Ink is looked for on all four edges of the black box. A blank margin on any side would
      // mean the box is not tight.
      topInk |= y == 0;
      bottomInk |= y == g.blackBoxHeight - 1;
      leftInk |= x == 0;
      rightInk |= x == g.blackBoxWidth - 1;
    }
  }
  EXPECT_TRUE(topInk && bottomInk && leftInk && rightInk) << "black box not tight";
}

TEST(GlyphBitmap, HasTheGreyFormForFacesSizesAndStyles) {
  struct Case {
    const char* face;
    int points;
    bool bold, italic;
  };
  const Case cases[] = {{"Arial", 12, false, false},         {"Arial", 24, true, false},
                        {"Times New Roman", 9, false, true}, {"Courier New", 30, true, true},
                        {"Symbol", 24, false, false},        {"Symbol", 24, true, true}};
  for (const Case& c : cases) {
    Font& font = FontLibrary::shared().font({c.face, c.points, c.bold, c.italic});
    ASSERT_TRUE(font.usable()) << c.face;
    for (char ch : std::string("AgWi.|7"))
      expectGlyphForm(font.glyph(static_cast<uint8_t>(ch)), std::string(c.face) + " " + ch);
  }
}

TEST(GlyphBitmap, SolidStemsReachFullCoverage) {
  // At 48 points the stem of 'l' is several pixels wide and fully covered along its height. It
  // should therefore hold more full-coverage pixels than one column's worth.
  const GlyphBitmap& l = arial(48).glyph('l');
  int full = 0;
  for (uint8_t v : l.levels) full += v == kFullCoverage;
  EXPECT_GT(full, l.blackBoxHeight);  // at least a column's worth of solid pixels
}

TEST(GlyphBitmap, OriginPlacesTheBlackBoxAgainstTheBaseline) {
  Font& font = arial(24);
  const GlyphBitmap& capital = font.glyph('H');  // stands on the baseline
  // originY counts rows from the top of the black box down to the baseline. A glyph standing on
  // the baseline therefore has originY equal to its height.
  EXPECT_EQ(capital.originY, capital.blackBoxHeight);
  const GlyphBitmap& descender = font.glyph('g');  // reaches below it
  EXPECT_LT(descender.originY - descender.blackBoxHeight, 0);
  EXPECT_GT(descender.originY, 0);
  const GlyphBitmap& dash = font.glyph('-');  // floats above it
  // A glyph whose bottom is above the baseline has originY greater than its height.
  EXPECT_GT(dash.originY - dash.blackBoxHeight, 0);
  EXPECT_LT(dash.blackBoxHeight, dash.blackBoxWidth);
  EXPECT_GT(capital.advance, capital.blackBoxWidth);
  // Ink must stay within the font's ascent above the baseline and its descent below it.
  EXPECT_LE(capital.originY, font.metrics().ascent);
  EXPECT_LE(descender.blackBoxHeight - descender.originY, font.metrics().descent);
}

TEST(GlyphBitmap, BlankHasAnAdvanceButNoInk) {
  const GlyphBitmap& blank = arial(12).glyph(' ');
  EXPECT_FALSE(blank.hasInk());
  EXPECT_EQ(blank.bufferSize(), 0u);
  // A blank still reports a 1 by 1 box, but it has no level buffer, so its buffer size is zero.
  EXPECT_EQ(blank.blackBoxWidth, 1);
  EXPECT_EQ(blank.blackBoxHeight, 1);
  EXPECT_GT(blank.advance, 0);
}

TEST(GlyphBitmap, IsRenderedOnceAndCachedPerFont) {
  Font& font = arial(14);
  const GlyphBitmap* first = &font.glyph('Q');
  // Asking twice must return the same cached bitmap, and asking the library twice must return the
  // same Font object.
  EXPECT_EQ(&font.glyph('Q'), first);
  EXPECT_EQ(&arial(14), &font);
  Font& larger = arial(28);
  EXPECT_NE(&larger, &font);
  // A different size is a different Font with its own cache, and 28 points must render a taller
  // glyph than 14 points.
  EXPECT_GT(larger.glyph('Q').blackBoxHeight, first->blackBoxHeight);
}

TEST(GlyphBitmap, SyntheticBoldIsWiderThanRegular) {
  Font& regular = FontLibrary::shared().font({"Symbol", 24, false, false});
  Font& bold = FontLibrary::shared().font({"Symbol", 24, true, false});
  // Symbol is used because it has no real bold or italic face. The widths compared here can then
  // only come from synthesis.
  ASSERT_TRUE(bold.choice().syntheticBold);
  EXPECT_GT(bold.glyph('a').blackBoxWidth, regular.glyph('a').blackBoxWidth);
  Font& italic = FontLibrary::shared().font({"Symbol", 24, false, true});
  ASSERT_TRUE(italic.choice().syntheticItalic);
  // Slanting shifts the top of the bar sideways, so the italic '|' covers more columns.
  EXPECT_GT(italic.glyph('|').blackBoxWidth, regular.glyph('|').blackBoxWidth);
}

TEST(GlyphBitmap, SymbolFaceDrawsSymbolCodes) {
  Font& symbol = FontLibrary::shared().font({"Symbol", 24});
  Font& sans = arial(24);
  // 177 is the plus-minus sign in both encodings; 'a' is alpha only in
  // the symbol encoding, and the delimiter pieces exist only there.
  EXPECT_TRUE(symbol.glyph(177).hasInk());
  for (uint8_t code : {uint8_t(230), uint8_t(231), uint8_t(232), uint8_t(246), uint8_t(189)})
    EXPECT_TRUE(symbol.glyph(code).hasInk()) << int(code);
  // The same byte 'a' must draw a different shape under the symbol encoding than under Arial.
  EXPECT_NE(symbol.glyph('a').levels, sans.glyph('a').levels);
}

TEST(GlyphBitmap, WesternHighBytesDrawTheirCharacters) {
  Font& font = arial(24);
  // Bytes above 0x7F are read in a Western single-byte encoding, so each of these must draw ink.
  for (uint8_t code : {uint8_t(0x80), uint8_t(0x93), uint8_t(0x97), uint8_t(0xE9)})
    EXPECT_TRUE(font.glyph(code).hasInk()) << int(code);
  // The em dash (0x97) is wider than the en dash (0x96).
  EXPECT_GT(font.glyph(0x97).blackBoxWidth, font.glyph(0x96).blackBoxWidth);
}

TEST(FontMetrics, LineHeightAndDecorationsLieInsideTheLine) {
  for (int points : {8, 12, 24, 72}) {
    const FontMetrics& m = arial(points).metrics();
    SCOPED_TRACE(points);
    EXPECT_GE(m.height(), pixelsForPoints(points));
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GE(m.underlineThickness, 1);
    // The underline offset is measured down from the baseline. Its bottom edge must stay within
    // the descent, and the strikeout must sit between the baseline and the ascent.
    EXPECT_LE(m.underlineOffset + m.underlineThickness, m.descent);
    EXPECT_GT(m.strikeoutOffset, 0);
    EXPECT_LT(m.strikeoutOffset, m.ascent);
  }
}

}  // namespace
}  // namespace kv::text
