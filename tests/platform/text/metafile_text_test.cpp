/*
 * Tests the text painter used when drawing a metafile. It draws one opaque line and checks that
 * the background fills exactly the text's advance width by the font's height. It also checks that
 * installing the painter makes it the drawing layer's current painter.
 */
#include "platform/text/metafile_text.h"

#include <gtest/gtest.h>

#include "platform/text/font_library.h"
#include "platform/text/text_layout.h"

namespace kv::text {
namespace {

TEST(MetafileText, PainterDrawsOneLineAndFillsAnOpaqueBackground) {
  gfx::Bitmap bitmap(200, 60, 0x00FFFFFF);
  gfx::Canvas canvas(bitmap);
  gfx::TextRequest request;
  request.face = "Arial";
  // A negative height asks for 16 pixels of em size, which is why the check below uses
  // fontAtPixels with 16.
  request.height = -16;
  request.colour = gfx::rgbColour(0, 0, 0);
  request.opaque = true;
  request.background = gfx::rgbColour(0, 0, 255);  // pixel 0x0000FF
  MetafileTextPainter painter;
  painter.drawText(canvas, 10, 5, "Ab", request);
  Font& font = FontLibrary::shared().fontAtPixels("Arial", 16, false, false);
  // The filled box runs from the start point across the text's total advance and down one font
  // height. Everything outside it must stay white.
  const int right = 10 + textWidth(font, "Ab");
  const int bottom = 5 + font.metrics().height();
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = bitmap.pixel(x, y);
      const bool inside = x >= 10 && x < right && y >= 5 && y < bottom;
      if (!inside) {
        EXPECT_EQ(p, 0x00FFFFFFu) << x << "," << y;
      } else {
        // Black ink over blue can only lower the blue channel, so red and green stay zero
        // throughout the box.
        EXPECT_EQ(p & 0xFFFF00u, 0u) << x << "," << y;  // blue background, darkened by ink
        ink += p != 0x000000FFu;
      }
    }
  EXPECT_GT(ink, 10);
}

TEST(MetafileText, InstallingMakesItTheDrawingLayersPainter) {
  gfx::TextPainter* before = gfx::textPainter();
  installMetafileTextPainter();
  EXPECT_NE(dynamic_cast<MetafileTextPainter*>(gfx::textPainter()), nullptr);
  // The previous painter is put back so that later tests draw with what they expect.
  gfx::setTextPainter(before);
}

}  // namespace
}  // namespace kv::text
