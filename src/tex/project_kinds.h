// What the typesetter asks of the kinds that live above core/: the
// project's system fonts and colours. The kinds' data classes implement
// these interfaces, and the typesetter finds them in the project's
// registries by ID, so this floor never names a kind's class.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/canvas.h"
#include "store/pixel_blend.h"
#include "tex/font_record.h"

namespace kv {

// A system font as the typesetter uses it (the system-font kind, 36).
class TxTexSystemFont {
 public:
  virtual ~TxTexSystemFont() = default;
  // The font's metrics record, built on first use and kept.
  virtual const RxFontRecord& GetMetrics() = 0;
  // Draws one glyph on the anti-aliased road: the font applied at its
  // working size, the black box's left edge at x, the baseline at y, in
  // colour (none: black). Answers the width drawn.
  virtual int DrawTexGlyph(std::uint8_t code, gfx::Canvas& canvas, int x, int y,
                           std::optional<RxBlendColour> colour) = 0;
};

// A project colour as the typesetter uses it (the colour kind, 35).
class TxTexColour {
 public:
  virtual ~TxTexColour() = default;
  virtual const RxBlendColour& GetRGB() = 0;
};

// The system font with that ID in the open project's registry; null for an
// ID of 0 or less, one the registry does not hold, or no open project.
TxTexSystemFont* TexSystemFont(std::int32_t id);
// Its metrics record; null where TexSystemFont gives none.
const RxFontRecord* SystemFontMetrics(std::int32_t id);
// The red, green and blue of the project colour with that ID; none where
// the registry holds no such colour.
std::optional<RxBlendColour> ProjectColourRGB(std::int32_t id);

}  // namespace kv
