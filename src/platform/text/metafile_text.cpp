/*
 * Draws picture text records. The request's weight, italic flag and height pick a cached font. An
 * opaque request first fills the text's box with the background, then the line is drawn with its
 * underline and strikeout.
 */
#include "platform/text/metafile_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/font_library.h"
#include "platform/text/text_draw.h"

namespace kv::text {

namespace {
constexpr int kBoldWeight = 700;
}  // namespace

void MetafileTextPainter::drawText(gfx::Canvas& canvas, int x, int y, std::string_view text,
                                   const gfx::TextRequest& request) {
  const bool bold = request.weight >= kBoldWeight;
  Font& font = FontLibrary::shared().fontAtPixels(
      request.face,
      FontLibrary::shared().pixelSizeForHeight(request.face, request.height, bold, request.italic),
      bold, request.italic);
  if (request.opaque) {
    // Right and bottom are summed in 64 bits and capped at INT32_MAX, so a wide text near the edge
    // cannot overflow the rectangle's int corners.
    const int64_t right = int64_t{x} + textWidth(font, text);
    const int64_t bottom = int64_t{y} + font.metrics().height();
    canvas.fillRect(gfx::Rect{x, y, static_cast<int>(std::min<int64_t>(right, INT32_MAX)),
                              static_cast<int>(std::min<int64_t>(bottom, INT32_MAX))},
                    request.background);
  }
  drawTextLine(canvas, font, request.underline, request.strikeout, request.colour, x, y, text);
}

void installMetafileTextPainter() {
  static MetafileTextPainter painter;
  gfx::setTextPainter(&painter);
}

}  // namespace kv::text
