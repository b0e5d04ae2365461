/*
 * Hands an inked glyph's levels to the canvas mask blend, with 64 as full coverage; a glyph
 * without ink draws nothing.
 */
#include "platform/text/glyph_painter.h"

namespace kv::text {

void blendGlyph(gfx::Canvas& canvas, const GlyphBitmap& glyph, int left, int top,
                gfx::Colour colour, const gfx::Rect& within) {
  if (!glyph.hasInk()) return;
  canvas.blendMask(left, top, glyph.levels.data(), glyph.blackBoxWidth, glyph.blackBoxHeight,
                   glyph.pitch, kFullCoverage, colour, &within);
}

}  // namespace kv::text
