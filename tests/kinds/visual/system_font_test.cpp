#include "kinds/visual/system_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/text/font_library.h"
#include "registry_test_base.h"

namespace kv {
namespace {

using test::NamedRow;
using SystemFonts = test::RegistryTest;

NamedRow FontRow(std::int32_t id, const std::string& face, std::int32_t size, std::int32_t kerning,
                 bool bold = false, bool italic = false) {
  return NamedRow{{"ID", id},
                  {"Name", "F" + std::to_string(id)},
                  {"FontName", face},
                  {"FontSize", size},
                  {"Kerning", kerning},
                  {"FontBold", bold},
                  {"FontItalic", italic}};
}

// ---- Columns, records and font selection ----

TEST_F(SystemFonts, RegistersItsLoaderWithTheColumnsOfData07) {
  ASSERT_TRUE(font_kind->ok());
  EXPECT_EQ(TxHelper::HelperOfKind(36), &font_kind->Helper());
  const LxFieldRecord& f = font_kind->Helper().Fields();
  const std::vector<std::string> names = {
      "ID",       "Name",       "ParentID",      "FontName",      "FontSize",
      "FontBold", "FontItalic", "FontUnderline", "FontStrikeout", "Kerning"};
  ASSERT_EQ(f.Count(), static_cast<int>(names.size()));
  for (int i = 0; i < f.Count(); ++i) EXPECT_EQ(f.Get(i).Name, names[static_cast<size_t>(i)]);
  EXPECT_EQ(f.Get(TxSystemFontHelper::kFontSizeField).FieldType, kFieldSmallInt);
  EXPECT_EQ(f.Get(TxSystemFontHelper::kFontNameField).Size, 50);
  NameList shown;
  LxList pairs;
  font_kind->Helper().ListTables(shown, pairs);
  EXPECT_EQ(shown.Get(0), "System fonts");
  EXPECT_EQ(pairs.Get(0).Name, "data07");
}

TEST_F(SystemFonts, FontRecordComesFromTheRowWithoutTheStoredFilling) {
  Open({}, {FontRow(3, "Times New Roman", 14, -2, true, false),
            NamedRow{{"ID", std::int32_t{4}}, {"Name", "defaults"}}});
  const RxSysFont* times = TxSystemFontHelper::FontRecordOf(3);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->FontName, "Times New Roman");  // the blanks that fill the stored width go
  EXPECT_EQ(times->FontSize, 14);
  EXPECT_EQ(times->Bold, 1);
  EXPECT_EQ(times->Italic, 0);
  EXPECT_EQ(times->Kerning, -2);

  const RxSysFont* defaults = TxSystemFontHelper::FontRecordOf(4);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->FontName, " <default font>");  // its leading blank stays
  EXPECT_EQ(defaults->FontSize, 12);
  EXPECT_EQ(defaults->Kerning, 1);

  EXPECT_EQ(TxSystemFontHelper::FontRecordOf(5), nullptr);
  EXPECT_EQ(TxSystemFontHelper::MetricsOf(5), nullptr);
}

TEST(SystemFontSelection, ApplyFontDoublesTheSizeAndTakesTheFlags) {
  text::FontSpec font{"Courier New", 9, true, true, true, true};
  RxSysFont record;
  record.FontName = "Arial";
  record.FontSize = 12;
  record.Italic = 1;
  record.Strikeout = 1;
  TxSystemFontHelper::ApplyFont(font, record);
  EXPECT_EQ(font, (text::FontSpec{"Arial", 24, false, true, false, true}));
}

TEST_F(SystemFonts, SelectFontFallsBackToArial24WithSpacing1) {
  Open({}, {FontRow(2, "Courier New", 10, -3, false, true)});
  for (std::int32_t id : {0, -5, 77}) {  // none, none, names no font
    text::FontSpec font{"Symbol", 50, true, true, true, true};
    EXPECT_EQ(TxSystemFontHelper::SelectFont(font, id), 1) << id;
    EXPECT_EQ(font, (text::FontSpec{"Arial", 24, false, false, false, false})) << id;
  }
  text::FontSpec font{"Symbol", 50, true, false, true, false};
  EXPECT_EQ(TxSystemFontHelper::SelectFont(font, 2), -3);
  EXPECT_EQ(font, (text::FontSpec{"Courier New", 20, false, true, false, false}));
}

// ---- Reduction of glyph bitmaps ----

text::GlyphBitmap Glyph(int width, int origin_y, const std::vector<std::vector<int>>& rows) {
  text::GlyphBitmap g;
  g.blackBoxWidth = width;
  g.blackBoxHeight = static_cast<int>(rows.size());
  g.originY = origin_y;
  g.pitch = (width + 3) / 4 * 4;
  for (const auto& row : rows) {
    for (int i = 0; i < g.pitch; ++i)
      g.levels.push_back(static_cast<std::uint8_t>(
          i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : 0));
  }
  return g;
}

TEST(GlyphReduction, BlocksBecomeAlphasOnThePixelGrid) {
  const struct {
    const char* what;
    text::GlyphBitmap glyph;
    int factor;
    int columns, rows, top, ink_width;
    std::vector<int> alpha;  // rows top first
  } cases[] = {
      {"full 2x2 block clips at 255", Glyph(2, 2, {{64, 64}, {64, 64}}), 2, 2, 1, -1, 1, {255, 0}},
      {"half block", Glyph(2, 2, {{64, 0}, {64, 0}}), 2, 2, 1, -1, 1, {128, 0}},
      {"nominal size: full pixel is 128", Glyph(1, 1, {{64}}), 1, 4, 1, -1, 1, {128, 0, 0, 0}},
      // Origin -3: q = -2, r = 1; the first source row lands on baseline + 1.
      // The grid has (2 - 1) / 2 + 1 = 1 row, so the second source row, which
      // the phase pushes into grid row 1, adds nothing.
      {"below the baseline, odd origin",
       Glyph(2, -3, {{64, 64}, {64, 64}}),
       2,
       2,
       1,
       1,
       1,
       {128, 0}},
      // Origin 3: q = 1, r = 1; the last source row falls beyond the grid.
      {"above the baseline, odd origin",
       Glyph(2, 3, {{64, 64}, {64, 64}}),
       2,
       2,
       1,
       -2,
       1,
       {128, 0}},
      {"odd origin, odd height",
       Glyph(2, 3, {{64, 64}, {64, 64}, {64, 64}}),
       2,
       2,
       2,
       -2,
       1,
       {128, 0, 255, 0}},
      {"ink only left of the padding",
       Glyph(5, 4, {{0, 0, 0, 0, 64}, {0}, {0}, {0}}),
       2,
       4,
       2,
       -2,
       3,
       {0, 0, 64, 0, 0, 0, 0, 0}},
      {"no ink at all", Glyph(3, 2, {{0, 0, 0}, {0, 0, 0}}), 2, 2, 1, -1, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReducedGlyph r = ReduceGlyph(c.glyph, c.factor);
    EXPECT_EQ(r.Columns, c.columns);
    EXPECT_EQ(r.Rows, c.rows);
    EXPECT_EQ(r.Top, c.top);
    EXPECT_EQ(r.InkWidth(), c.ink_width);
    EXPECT_EQ(std::vector<int>(r.Alpha.begin(), r.Alpha.end()), c.alpha);
  }
}

TEST(GlyphReduction, GlyphWithoutBitmapIsEmpty) {
  const text::GlyphBitmap blank;  // 1 by 1 box, no bytes
  const ReducedGlyph r = ReduceGlyph(blank, 2);
  EXPECT_EQ(r.Columns, 0);
  EXPECT_EQ(r.InkWidth(), 0);
  // Bytes that do not fill one row of the box: nothing either.
  text::GlyphBitmap tall = Glyph(4, 0, {{64, 64, 64, 64}});
  tall.blackBoxHeight = 8;
  EXPECT_EQ(ReduceGlyph(tall, 2).Columns, 0);
}

// ---- Drawing on a canvas with the platform's glyphs ----

struct Ink {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  int darkest = 255;  // lowest channel seen in a changed pixel
  int changed = 0;
};

// Where a drawing on white changed the bitmap.
Ink InkOf(const gfx::Bitmap& bitmap) {
  Ink ink;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t p = bitmap.pixel(x, y);
      if (p == 0x00FFFFFFu) continue;
      ++ink.changed;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      const int lowest = static_cast<int>(std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
      ink.darkest = std::min(ink.darkest, lowest);
    }
  return ink;
}

TEST(SystemFontDrawing, GlyphSitsOnTheBaselineAndAnswersItsInkWidth) {
  gfx::Bitmap bitmap(80, 80);
  gfx::Canvas canvas(bitmap);
  text::FontSpec font{"Arial", 24};
  const int width = TxSystemFontHelper::DrawGlyph('H', canvas, font, 10, 50, std::nullopt);
  const Ink ink = InkOf(bitmap);
  ASSERT_GT(ink.changed, 0);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 10 + width - 1);
  EXPECT_EQ(ink.bottom, 49);  // the row just above the baseline
  EXPECT_EQ(ink.darkest, 0);  // fully covered blocks draw the colour itself (black)
  // Half the double-size glyph, give or take the phase of the reduction.
  const int full = text::FontLibrary::shared().font(font).glyph('H').blackBoxWidth;
  EXPECT_NEAR(width, full / 2.0, 1.0);
}

TEST(SystemFontDrawing, ColourIsBlendedIntoThePixels) {
  gfx::Bitmap bitmap(60, 60);
  gfx::Canvas canvas(bitmap);
  text::FontSpec font{"Arial", 24};
  TxSystemFontHelper::DrawGlyph('O', canvas, font, 5, 40, RxBlendColour{255, 0, 0});
  int reds = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint32_t p = bitmap.pixel(x, y);
      if (p == 0x00FFFFFFu) continue;
      EXPECT_EQ(p >> 16, 0xFFu);             // red stays full on white
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);  // green and blue fall together
      if (p == 0x00FF0000u) ++reds;
    }
  EXPECT_GT(reds, 0);
}

TEST(SystemFontDrawing, BlankDrawsNothingAndHasNoWidth) {
  gfx::Bitmap bitmap(40, 40);
  gfx::Canvas canvas(bitmap);
  text::FontSpec font{"Arial", 24};
  EXPECT_EQ(TxSystemFontHelper::DrawGlyph(' ', canvas, font, 5, 30, std::nullopt), 0);
  EXPECT_EQ(InkOf(bitmap).changed, 0);
}

TEST(SystemFontDrawing, SymbolOperatorsAreDrawnAtNominalSizeAndHalfStrength) {
  // '+', '-', '=' and the plus-minus sign: rendered at 12, not reduced; the
  // font keeps the halved size after the call.
  for (int code : {int{'+'}, int{'-'}, int{'='}, 177}) {
    text::FontSpec symbol{"Symbol", 24};
    gfx::Bitmap bitmap(60, 60);
    gfx::Canvas canvas(bitmap);
    const int width = TxSystemFontHelper::DrawGlyph(static_cast<std::uint8_t>(code), canvas, symbol,
                                                    5, 40, std::nullopt);
    const Ink ink = InkOf(bitmap);
    SCOPED_TRACE(code);
    ASSERT_GT(ink.changed, 0);
    EXPECT_GE(ink.darkest, 127);  // alpha at most 128
    const text::GlyphBitmap& nominal = text::FontLibrary::shared()
                                           .font(text::FontSpec{"Symbol", 12})
                                           .glyph(static_cast<std::uint8_t>(code));
    EXPECT_EQ(width, nominal.blackBoxWidth);
    EXPECT_EQ(symbol.size, 12);
  }
  // Any other glyph of the face takes the double-size road (the bullet is
  // solid) and leaves the size alone.
  text::FontSpec symbol{"Symbol", 24};
  gfx::Bitmap bitmap(60, 60);
  gfx::Canvas canvas(bitmap);
  TxSystemFontHelper::DrawGlyph(183, canvas, symbol, 5, 40, std::nullopt);
  EXPECT_EQ(InkOf(bitmap).darkest, 0);
  EXPECT_EQ(symbol.size, 24);
}

TEST(SystemFontDrawing, TheCanvasClipHolds) {
  gfx::Bitmap bitmap(60, 60);
  gfx::Canvas canvas(bitmap);
  canvas.setClipRect(gfx::Rect{0, 0, 60, 30});
  text::FontSpec font{"Arial", 24};
  TxSystemFontHelper::DrawGlyph('H', canvas, font, 5, 35, std::nullopt);
  const Ink ink = InkOf(bitmap);
  ASSERT_GT(ink.changed, 0);
  EXPECT_LT(ink.bottom, 30);
}

// ---- Metrics ----

TEST_F(SystemFonts, MetricsAreBuiltOnceFromTheWorkingSizeGlyphs) {
  Open({}, {FontRow(6, "Arial", 12, 2)});
  const RxFontRecord* metrics = TxSystemFontHelper::MetricsOf(6);
  ASSERT_NE(metrics, nullptr);
  EXPECT_TRUE(metrics->IsSystemFont);
  EXPECT_EQ(metrics->SysFontID, 6);
  EXPECT_EQ(metrics->Strip, nullptr);
  ASSERT_EQ(metrics->Glyphs.Count(), 224);
  EXPECT_EQ(metrics->Spare, 2);

  auto at = [&](int code) -> const RxGlyphMetric& { return metrics->Glyphs.Get(code - 32); };
  // 12 points are 16 pixels: capitals stand about 11 rows, 'g' hangs below.
  EXPECT_GE(at('I').Height, 10);
  EXPECT_LE(at('I').Height, 13);
  EXPECT_GE(at('g').Depth, 3);
  EXPECT_EQ(metrics->BaselineRow, 2 * at('I').Height);
  // A blank's 1 by 1 box: no advance of its own, only the spacing.
  EXPECT_EQ(at(' ').Advance, 2);
  int max_height = 0, max_depth = 0;
  for (const auto& g : metrics->Glyphs) {
    max_height = std::max(max_height, g->Height);
    max_depth = std::max(max_depth, g->Depth);
  }
  EXPECT_EQ(metrics->MaxHeight, max_height);
  EXPECT_EQ(metrics->MaxDepth, max_depth);
  EXPECT_EQ(metrics->StripHeight, max_height + max_depth);
  // The advance is half the double-size black box plus the spacing.
  const int w =
      text::FontLibrary::shared().font(text::FontSpec{"Arial", 24}).glyph('W').blackBoxWidth;
  EXPECT_EQ(at('W').Advance, w / 2 + 2);

  // Changed values reach the font record but not the metrics built already.
  auto* font = dynamic_cast<TxSystemFont*>(project.FindSystemFont(6));
  ASSERT_NE(font, nullptr);
  font->SetValue(TxSystemFontHelper::kKerningField, Variant(std::int32_t{9}));
  EXPECT_EQ(TxSystemFontHelper::FontRecordOf(6)->Kerning, 9);
  EXPECT_EQ(TxSystemFontHelper::MetricsOf(6), metrics);
  EXPECT_EQ(metrics->Spare, 2);
}

}  // namespace
}  // namespace kv
