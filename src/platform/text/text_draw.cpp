/*
 * Lays text out with layoutText in a font from the shared FontLibrary and blends each line's
 * glyphs onto a canvas. drawText aligns every line with lineOffset. It steps down by the line
 * height from the box's top until a line starts at or below the box's bottom, clipping glyphs and
 * rules to the box. drawTextLine draws one unbroken line limited only by the canvas. measureText
 * runs the same layout without drawing. Positions are carried in 64 bits, and any coordinate too
 * far out to convert back to int is skipped.
 */
#include "platform/text/text_draw.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/text/font_library.h"
#include "platform/text/glyph_painter.h"

namespace kv::text {

namespace {

// Covers every int coordinate, so drawTextLine's glyphs and rules are limited by nothing but the
// canvas.
constexpr gfx::Rect kEverywhere{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// A position far outside any surface is not drawn (and cannot overflow).
bool drawable(int64_t v) { return v > INT_MIN / 2 && v < INT_MAX / 2; }

// Draws bytes [begin, end) of one line with its pen starting at penX on the
// baseline; the rules run under the whole line width.
void drawLine(gfx::Canvas& canvas, Font& font, bool underline, bool strikeout, gfx::Colour colour,
              int64_t penX, int64_t baseline, std::string_view bytes, int width,
              const gfx::Rect& within) {
  if (!drawable(baseline)) return;
  int64_t pen = penX;
  for (char c : bytes) {
    // Once the pen reaches the right limit, the rest of the line is not drawn.
    if (pen >= within.right) break;
    const GlyphBitmap& glyph = font.glyph(static_cast<uint8_t>(c));
    const int64_t x = pen + glyph.originX;
    if (drawable(x))
      blendGlyph(canvas, glyph, static_cast<int>(x), static_cast<int>(baseline - glyph.originY),
                 colour, within);
    pen += glyph.advance;
  }
  const FontMetrics& metrics = font.metrics();
  const auto rule = [&](int64_t top, int thickness) {
    const int64_t right = penX + width;
    // Rules span penX to penX + width. The underline sits below the baseline by its offset and the
    // strikeout above it.
    if (!drawable(top) || !drawable(penX) || !drawable(right)) return;
    const gfx::Rect line{static_cast<int>(penX), static_cast<int>(top), static_cast<int>(right),
                         static_cast<int>(top + thickness)};
    canvas.fillRect(line.intersect(within), colour);
  };
  if (underline) rule(baseline + metrics.underlineOffset, metrics.underlineThickness);
  if (strikeout) rule(baseline - metrics.strikeoutOffset, metrics.strikeoutThickness);
}

}  // namespace

TextExtent measureText(const FontSpec& spec, std::string_view text, int maxWidth, unsigned flags) {
  const TextLayout layout = layoutText(FontLibrary::shared().font(spec), text, maxWidth, flags);
  return {layout.width, layout.height()};
}

TextExtent measureText(const FontSpec& spec, std::string_view text) {
  return measureText(spec, text, 0, format::kLeft);
}

int drawText(gfx::Canvas& canvas, const FontSpec& spec, gfx::Colour colour, const gfx::Rect& box,
             std::string_view text, unsigned flags) {
  Font& font = FontLibrary::shared().font(spec);
  // The width is computed in 64 bits and clamped: left -10 and right 90 give 100, and a reversed
  // box gives 0.
  const int boxWidth =
      static_cast<int>(std::clamp<int64_t>(int64_t{box.right} - box.left, 0, INT_MAX));
  const TextLayout layout = layoutText(font, text, boxWidth, flags);
  // An empty box draws nothing but still answers the laid-out height.
  if (box.empty()) return layout.height();
  // Line ranges index the text cut at its first nul, so slices are taken from that same view.
  const std::string_view shown = visibleText(text);
  int64_t lineTop = box.top;
  for (const TextLine& line : layout.lines) {
    if (lineTop >= box.bottom) break;
    drawLine(canvas, font, spec.underline, spec.strikeout, colour,
             int64_t{box.left} + lineOffset(line, boxWidth, flags), lineTop + font.metrics().ascent,
             shown.substr(line.begin, line.end - line.begin), line.width, box);
    lineTop += layout.lineHeight;
  }
  return layout.height();
}

int drawTextLine(gfx::Canvas& canvas, Font& font, bool underline, bool strikeout,
                 gfx::Colour colour, int x, int y, std::string_view text) {
  const int width = textWidth(font, text);
  // y is the top of the cell; the baseline lies one ascent below it.
  drawLine(canvas, font, underline, strikeout, colour, x, int64_t{y} + font.metrics().ascent, text,
           width, kEverywhere);
  return width;
}

}  // namespace kv::text
