// The glyphs of a symbol font that the typesetter does not set as they
// are: the pieces it stacks into stretched delimiters, and the radical that
// an overline continues. They are cut to the typesetter's measure from
// whole characters of the face instead of being taken from the face's own
// pieces, which are drawn for display sizes and would make the strip (and
// with it every delimiter's span) far taller than a line of text:
// - every piece of one delimiter is as tall as the others, so that top,
//   extensions and bottom tile any span; two pieces cover a parenthesis
//   and the 5 rows the typesetter leaves above its contents;
// - the pieces of a left delimiter share their left edge, as the
//   typesetter draws them all at one column; a right delimiter's top piece
//   ends at the column of its stroke, where the typesetter puts the left
//   edge of the extension;
// - the radical's top lies on the row of an overline over ascender-high
//   contents (2 rows above them), and its foot at a parenthesis's depth.
// A delimiter's span ends a fixed 15 rows above the bottom of its contents'
// strips: with fonts of the default 17 pixels that is a parenthesis's
// depth below the baseline; larger sizes reach further down.
#pragma once

#include <map>
#include <string>

#include "glyph_ink.h"

namespace kv::texfont {

// The glyphs by code, made from the face file at the size in pixels.
std::map<int, Ink> MathPieces(const std::string& file, int pixels);

}  // namespace kv::texfont
