#pragma once
// Drawing a text block on a canvas: lines laid out in a box, each aligned on
// its own, glyphs blended in the font's colour over whatever lies below (no
// background), limited to the box and to the canvas clip.
#include <string_view>

#include "platform/gfx/canvas.h"
#include "platform/text/font.h"
#include "platform/text/text_layout.h"

namespace kv::text {

struct TextExtent {
  int width = 0;
  int height = 0;
  friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// Width and height of the text in the font laid out for a box maxWidth wide
// (see layoutText for the flags).
TextExtent measureText(const FontSpec& spec, std::string_view text, int maxWidth, unsigned flags);
// Width and height of the text without word break (line ends still break).
TextExtent measureText(const FontSpec& spec, std::string_view text);

// Draws the text in the box with the font (its underline and strikeout
// included) in the colour (a stored colour), laid out and aligned by the
// flags. Lines start at the box's top; the box cuts what passes its edges.
// Gives the height of the laid-out text.
int drawText(gfx::Canvas& canvas, const FontSpec& spec, gfx::Colour colour, const gfx::Rect& box,
             std::string_view text, unsigned flags);

// One line of text with the top-left of its cell at (x, y), without a box
// (only the canvas clip limits it). Gives the width drawn.
int drawTextLine(gfx::Canvas& canvas, Font& font, bool underline, bool strikeout,
                 gfx::Colour colour, int x, int y, std::string_view text);

}  // namespace kv::text
