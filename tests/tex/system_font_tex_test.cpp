// System fonts and colours of the project on the typesetter's roads: as
// start fonts and stand-ins for TeX fonts, as line fonts, drawn
// anti-aliased in the glyph's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kinds/visual/registry_test_base.h"
#include "platform/gfx/canvas.h"
#include "support/box_recorder.h"
#include "tex_fixture.h"

namespace kv {
namespace {

using test::NamedRow;

// Fixture for the system-font road: a project with colour row 3 and system font row 1, and a box
// font in slot 0 that names system font 1 through its SysFontID.
class SystemFontTex : public test::RegistryTest {
 protected:
  void SetUp() override {
    // The first row list holds the project's colours and the second its system fonts; the colour
    // value is read so that its low byte is red, as the colour test below checks.
    Open({{{"ID", std::int32_t{3}}, {"Name", "Brown"}, {"Colour", std::int32_t{0x00204080}}}},
         {{{"ID", std::int32_t{1}},
           {"Name", "Sans"},
           {"FontName", "Arial"},
           {"FontSize", std::int32_t{12}},
           {"Kerning", std::int32_t{1}}}});
    // `bitmap` keeps the record's address before ownership moves into the helper, so it stays
    // valid only while the helper holds this font.
    auto record = test::RecordOf(test::BoxFont{});
    record->SysFontID = 1;
    bitmap = record.get();
    fonts->Helper().PutFont(TxFont::FromRecord(0, std::move(record)));
  }
  // Unlike the shared fixture's Parse, the selection here is required, so each test picks which
  // start font the parse uses.
  LxWord Parse(const std::string& text, std::int32_t selection, std::int32_t colour = 0) {
    LxWord items;
    typeset.Parse(text, selection, nullptr, nullptr, nullptr, items, colour);
    return items;
  }

  test::BoxRecorder boxes{utils};
  std::unique_ptr<TexFontKind> fonts = RegisterTexFontKind();
  TxTexTypeset typeset;
  const RxFontRecord* bitmap = nullptr;
};

TEST_F(SystemFontTex, SystemFontsStandInForTheirTeXFontsAndStartTheirParse) {
  const RxFontRecord* system = fonts->Helper().FontRecord(0, true);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system, TxSystemFontHelper::MetricsOf(1));
  EXPECT_TRUE(system->IsSystemFont);
  EXPECT_EQ(system->SysFontID, 1);

  // A system start font forms no ligatures; text words keep the bitmap font.
  for (std::int32_t selection : {0, 1}) {
    // Both selections yield one word plus the closing <para>. The six glyphs, with 'f' at index 2,
    // show that "ffi" was not joined into a ligature, and the glyphs still point at the bitmap
    // record.
    LxWord items = Parse("office", selection);
    ASSERT_EQ(items.Count(), 2) << selection;
    const RxWord& word = items.Get(0);
    ASSERT_EQ(word.Glyphs.size(), 6u);
    EXPECT_EQ(word.Glyphs[2].Code, 'f');
    EXPECT_EQ(word.Glyphs[0].Font, bitmap);
  }
  EXPECT_TRUE(boxes.boxes.empty());

  // A system font the project does not hold: no start font.
  EXPECT_TRUE(Parse("office", 7).Empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].second, "Can't load regular font");
}

TEST_F(SystemFontTex, GlyphColoursComeFromTheProjectColours) {
  // The colour comes one of two ways: "x" passes colour 3 as the parse argument, while the push
  // word carries 3 itself with argument 0. Either way it resolves to row 3's value, whose bytes
  // come out as red 0x80, green 0x40, blue 0x20.
  for (const std::string& text : {std::string("x"), std::string("\\\x07{3}x")}) {
    LxWord items = Parse(text, TxTexTypeset::kBitmapFonts, text.size() == 1 ? 3 : 0);
    // Count() - 2 is the last word before the closing <para>; the push text also has a leading
    // empty glued item, so index 0 would not do.
    const RxWord& word = items.Get(items.Count() - 2);
    ASSERT_EQ(word.Glyphs.size(), 1u) << text;
    ASSERT_TRUE(word.Glyphs[0].Colour.has_value()) << text;
    EXPECT_EQ(word.Glyphs[0].Colour->Red, 0x80);
    EXPECT_EQ(word.Glyphs[0].Colour->Green, 0x40);
    EXPECT_EQ(word.Glyphs[0].Colour->Blue, 0x20);
  }
}

// The word is built by hand rather than parsed, so its first glyph's font is exactly the system
// record.
TEST_F(SystemFontTex, AFirstGlyphFromASystemFontGivesTheLineFontAndIsBlendedInItsColour) {
  const RxFontRecord* system = TxSystemFontHelper::MetricsOf(1);
  RxWord item;
  item.Left = 5;
  RxChar glyph;
  glyph.Code = 'H';
  glyph.Y = 20;
  glyph.Font = system;
  glyph.Colour = RxBlendColour{255, 0, 0};
  item.Glyphs.push_back(glyph);
  LxWord items;
  items.Add(item);
  // The line font is taken from the first glyph of the items, here the system record.
  EXPECT_EQ(typeset.LineMetricsFont(items), system);

  gfx::Bitmap page(60, 60, 0x00FFFFFF);
  gfx::Canvas canvas(page);
  typeset.DrawWords(canvas, items, nullptr, nullptr);
  // Red ink ending on the baseline, 6 pixels below the item's baseline.
  int lowest = -1, inked = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const std::uint32_t p = page.pixel(x, y);
      if (p == 0x00FFFFFF) continue;
      ++inked;
      lowest = std::max(lowest, y);
      // Pixels are 0x00RRGGBB, and both the white page and the red ink have red 0xFF. Anti-aliased
      // edges therefore vary only in green and blue, and the top byte stays 0xFF.
      EXPECT_EQ(p >> 16, 0xFFu) << x << "," << y;
      // All ink lies between the item's Left of 5 and 20 pixels to its right.
      EXPECT_LT(x, 5 + 20);
      EXPECT_GE(x, 5);
    }
  // More than ten inked pixels rule out a glyph drawn as a mere dot or not at all.
  EXPECT_GT(inked, 10);
  EXPECT_EQ(lowest, 25);
}

}  // namespace
}  // namespace kv
