#pragma once
// Blending one glyph bitmap into a canvas: the pixel work of text drawing.
#include "platform/gfx/canvas.h"
#include "platform/text/glyph_bitmap.h"

namespace kv::text {

// Blends the glyph's levels in the colour (a stored colour) with the top-left
// pixel of its black box at (left, top). A level of 64 gives the colour
// itself, 0 leaves the pixel; between, each channel follows the canvas's
// mask rule (gfx::Canvas::blendMask). Only pixels inside `within`, the
// canvas clip and the surface change.
void blendGlyph(gfx::Canvas& canvas, const GlyphBitmap& glyph, int left, int top,
                gfx::Colour colour, const gfx::Rect& within);

}  // namespace kv::text
