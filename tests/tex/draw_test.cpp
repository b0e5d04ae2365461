// Drawing: glyphs copied from box-font strips, overlines and stretched
// delimiters, placed images and link tints, checked pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/canvas.h"
#include "tex_fixture.h"

namespace kv {
namespace {

constexpr std::uint32_t kGrey = 0x00808080;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;

class Drawing : public test::TexTest {
 protected:
  void SetUp() override { font = Install(0, test::BoxFont{}); }

  // Parses, lays out to the width and draws onto page.
  void Typeset(const std::string& text, int width, LxTexRenderRecord* records = nullptr,
               const LxTexImage* images = nullptr, const RxLinkStyle* style = nullptr) {
    LxWord items;
    typeset.Parse(text, TxTexTypeset::kBitmapFonts, standard.get(), records, images, items, 0);
    std::int32_t w = width;
    typeset.LayoutLines(w, items, records);
    gfx::Canvas canvas(page);
    typeset.DrawWords(canvas, items, style, records);
    EXPECT_TRUE(items.Empty());
  }
  void Draw(const RxWord& item) {
    LxWord items;
    items.Add(item);
    gfx::Canvas canvas(page);
    typeset.DrawWords(canvas, items, nullptr, nullptr);
  }
  RxChar Glyph(std::uint8_t code, int x, int y) const {
    RxChar g;
    g.Code = code;
    g.X = x;
    g.Y = y;
    g.Font = font;
    return g;
  }

  const RxFontRecord* font = nullptr;
  gfx::Bitmap page{60, 40, kGrey};
  std::unique_ptr<RxTexImage> standard;
};

TEST_F(Drawing, BitmapGlyphsAreCopiedFromTheStripWithTheirWhite) {
  Typeset("ab", 100);
  // a: ink in columns 0 to 4, white in 5; rows 0 to 9 (8 above the
  // baseline, 2 below); b from column 6.
  EXPECT_EQ(page.pixel(0, 0), kBlack);
  EXPECT_EQ(page.pixel(4, 9), kBlack);
  EXPECT_EQ(page.pixel(5, 3), kWhite);
  EXPECT_EQ(page.pixel(6, 0), kBlack);
  EXPECT_EQ(page.pixel(11, 9), kWhite);
  EXPECT_EQ(page.pixel(0, 10), kGrey);
  EXPECT_EQ(page.pixel(12, 0), kGrey);
}

// Metrics and strips are outside input: what lies outside the strip, a
// missing strip and codes outside 32..255 draw nothing.
TEST_F(Drawing, GlyphReadsStayInsideTheStrip) {
  auto record = test::RecordOf(test::BoxFont{});
  record->Strip = std::make_unique<gfx::Bitmap>(record->Strip->width(), 4, kBlack);
  RxWord item;
  item.Top = 0;
  RxChar g = Glyph('a', 0, 8);
  g.Font = record.get();
  item.Glyphs.push_back(g);
  Draw(item);
  // The glyph's rows 0 to 3 come from the strip; rows 4 to 9 are not in it.
  EXPECT_EQ(page.pixel(0, 3), kBlack);
  EXPECT_EQ(page.pixel(0, 4), kGrey);

  record->Strip.reset();
  page.fill(kGrey);
  Draw(item);
  EXPECT_EQ(page.pixel(0, 3), kGrey);

  RxWord odd;
  odd.Glyphs = {Glyph(7, 0, 8), Glyph(31, 0, 8), Glyph('a', 1 << 30, 1 << 30),
                Glyph('a', -(1 << 30), 8)};
  page.fill(kGrey);
  Draw(odd);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ASSERT_EQ(page.pixel(x, y), kGrey) << x << "," << y;
}

TEST_F(Drawing, OverlinesRunOverTheGlyphsBetweenTheirMarkers) {
  RxWord item;
  item.Left = 2;
  item.Top = 5;
  RxChar start = Glyph('a', 0, 10);
  start.Colour = RxBlendColour{255, 0, 0};
  item.Glyphs = {Glyph(1, 0, 0), start, Glyph('b', 6, 10), Glyph(2, 0, 0)};
  item.Glyphs[0].Font = item.Glyphs[3].Font = nullptr;
  Draw(item);
  // The line's row: the item's top + (10 - 8) - 2; from the start glyph's
  // origin to the end glyph's advance, in the start glyph's colour.
  EXPECT_EQ(page.pixel(2, 5), 0x00FF0000u);
  EXPECT_EQ(page.pixel(13, 5), 0x00FF0000u);
  EXPECT_EQ(page.pixel(14, 5), kGrey);
  EXPECT_EQ(page.pixel(2, 7), kBlack);  // the glyph itself

  // Markers that enclose no glyph draw no line.
  page.fill(kGrey);
  RxWord empty;
  empty.Glyphs = {Glyph(1, 0, 0), Glyph(2, 0, 0)};
  Draw(empty);
  EXPECT_EQ(page.pixel(0, 0), kGrey);
}

TEST_F(Drawing, DelimitersStretchOverTheGlyphsTheyEnclose) {
  test::BoxFont pieces;
  for (int code : {230, 231, 232}) pieces.overrides[code] = test::BoxGlyph{6, 4, 0, 1};
  font = Install(3, pieces);
  RxWord item;
  item.Ascent = 30;
  item.Glyphs = {Glyph(3, 0, 0), Glyph('x', 10, 30), Glyph(4, 20, 0)};
  Draw(item);
  // The span runs from the item's top to 30 + the strip's 10 rows - 15.
  for (int y = 0; y < 25; ++y) EXPECT_EQ(page.pixel(0, y), kBlack) << y;
  EXPECT_EQ(page.pixel(0, 25), kGrey);
  // The right parenthesis takes the same span: its 10-row top piece, the
  // extension moved right by the top piece's advance - 1, the bottom piece
  // ending at the span's bottom.
  EXPECT_EQ(page.pixel(20, 0), kBlack);
  EXPECT_EQ(page.pixel(25, 12), kBlack);
  EXPECT_EQ(page.pixel(20, 24), kBlack);
  EXPECT_EQ(page.pixel(20, 25), kGrey);

  // Pieces without height end the delimiter with a "TeX error" line
  // instead of looping; a right delimiter alone spans its item.
  test::BoxFont flat;
  for (int code : {230, 231, 232, 246, 247, 248}) flat.overrides[code] = test::BoxGlyph{6, 0, 0, 1};
  font = Install(3, flat);
  RxWord lone;
  lone.Ascent = 1 << 20;
  lone.Glyphs = {Glyph(3, 0, 0), Glyph(4, 8, 0), Glyph(6, 16, 0)};
  Draw(lone);
  EXPECT_TRUE(test::HasErrorLine(utils, "TeX error"));
}

TEST_F(Drawing, ImagesAndTheTextOfTheirLinkAreDrawnAndTinted) {
  RxTexImage pic;
  pic.ID = 41;
  pic.Name = "pic";
  pic.MainPicture = std::make_shared<gfx::Picture>(gfx::Bitmap(10, 8, 0x00FF0000));
  LxTexImage images;
  images.Add(pic);
  LxTexRenderRecord records;
  page.fill(kWhite);
  Typeset("\\link go \\image{pic} after", 200, &records, &images);
  ASSERT_EQ(records.Count(), 1);
  const RxTexRenderRecord& r = records.Get(0);
  EXPECT_EQ(r.Image.ID, 41);
  // The image (ascent 8 / 2 + 3 = 7 on a line of ascent 8) sits at the top.
  EXPECT_EQ(r.X, 18);
  EXPECT_EQ(r.Y, 0);
  EXPECT_EQ(page.pixel(18, 0), 0x00FF0000u);
  // The link region runs from "go" to the image: black ink takes the link
  // colour (stored 0xFF0000, blue), white stays white.
  EXPECT_EQ(r.RegionX, 0);
  EXPECT_EQ(r.RegionY, 0);
  ASSERT_TRUE(r.LinkTint && r.HighlightTint);
  EXPECT_EQ(r.LinkTint->width(), 18);
  EXPECT_EQ(r.LinkTint->height(), 1 + 7 + 1 + 1);
  EXPECT_EQ(page.pixel(0, 0), 0x000000FFu);
  EXPECT_EQ(page.pixel(5, 0), kWhite);
  EXPECT_EQ(r.HighlightTint->bitmap()->pixel(0, 0), 0x00FF0000u);
  // "after" is not part of the link.
  EXPECT_EQ(page.pixel(34, 0), kBlack);

  // A link style gives the colours.
  records.ClearAll();
  page.fill(kWhite);
  RxLinkStyle style{0x0000FF00, 0x00000000};
  Typeset("\\link go \\image{pic}", 200, &records, &images, &style);
  EXPECT_EQ(page.pixel(0, 0), 0x0000FF00u);
}

TEST_F(Drawing, OnlyTheImagesLineOfALinkIsTintedAndALinkWithoutImageIsNot) {
  RxTexImage pic;
  pic.Name = "pic";
  pic.MainPicture = std::make_shared<gfx::Picture>(gfx::Bitmap(6, 8, 0x00FF0000));
  LxTexImage images;
  images.Add(pic);
  LxTexRenderRecord records;
  page.fill(kWhite);
  // Width 30: "aaaa" (24) fills the first line, "bb" and the image the second.
  Typeset("\\link aaaa \\newline bb \\image{pic}", 30, &records, &images);
  ASSERT_EQ(records.Count(), 1);
  EXPECT_EQ(records.Get(0).RegionX, 0);
  EXPECT_EQ(records.Get(0).RegionY, 10);
  EXPECT_EQ(page.pixel(0, 0), kBlack);        // the first line keeps its ink
  EXPECT_EQ(page.pixel(0, 10), 0x000000FFu);  // the image's line is tinted

  records.ClearAll();
  page.fill(kWhite);
  Typeset("\\link aaaa bb", 100, &records, &images);
  EXPECT_EQ(page.pixel(0, 0), kBlack);
}

TEST_F(Drawing, ImageOrdinalsKeepCountingAndOnlyNamedImagesCount) {
  RxTexImage own;
  own.ID = 5;
  own.Name = "own";
  own.MainPicture = std::make_shared<gfx::Picture>(gfx::Bitmap(4, 4));
  RxTexImage shared;
  shared.ID = 6;
  shared.Name = "shared";
  shared.UseStandardImage = true;
  shared.Click.Action = 12;
  standard = std::make_unique<RxTexImage>();
  standard->ID = 99;
  standard->Name = "standard";
  standard->MainPicture = std::make_shared<gfx::Picture>(gfx::Bitmap(30, 20));
  LxTexImage images;
  images.Add(own);
  images.Add(shared);

  LxTexRenderRecord records;
  const std::int32_t before = typeset.ImageCounter();
  Typeset("\\image{own} \\image{own} \\image{nothing} \\image{shared}", 200, &records, &images);
  ASSERT_EQ(records.Count(), 3);
  EXPECT_EQ(records.Get(0).Ordinal, before + 1);
  EXPECT_EQ(records.Get(1).Ordinal, before + 2);
  EXPECT_EQ(records.Get(2).Ordinal, before + 3);
  // The standard image's pictures under the image's own ID, name and click.
  const RxTexImage& copy = records.Get(2).Image;
  EXPECT_EQ(copy.ID, 6);
  EXPECT_EQ(copy.Name, "shared");
  EXPECT_EQ(copy.Click.Action, 12);
  EXPECT_EQ(copy.MainPicture, standard->MainPicture);

  // The next parse goes on counting; one-character control words and
  // callers without images place none.
  records.ClearAll();
  Typeset("\\image{own}", 200, &records, &images);
  EXPECT_EQ(records.Get(0).Ordinal, before + 4);
  Typeset("\\image{own}", 200);
  EXPECT_EQ(typeset.ImageCounter(), before + 4);
}

}  // namespace
}  // namespace kv
