// What the windowed kinds (text boxes, input boxes, list boxes, scroll
// boxes) share: their inheritable columns of one type, the five font
// columns and the record they fill, and the background colour of the kinds
// that convert it themselves.
#pragma once

#include <cstdint>
#include <string>

#include "core/entity.h"
#include "core/field_def.h"
#include "core/windowed_object.h"
#include "platform/gfx/colour.h"
#include "platform/text/font.h"

namespace kv {

// The window-text system colour, the default of every FontColour.
inline constexpr std::int32_t kWindowTextColour = static_cast<std::int32_t>(0x80000008u);

// FontName, FontSize, FontBold, FontItalic, FontColour (and an input box's
// Border) as a kind's records hold them.
struct RxTextProperties {
  std::string FontName;
  std::int32_t FontSize = 0;
  bool FontBold = false;
  bool FontItalic = false;
  std::int32_t FontColour = 0;
  bool Border = false;
};

// Adds the five font columns in their order: FontName (String 50, "Arial"),
// FontSize (font_size), FontBold, FontItalic, FontColour (window text).
template <class Helper>
void AddFontColumns(Helper& helper, std::int32_t font_size) {
  helper.AddField(StringColumn("FontName", 50, "Arial"));
  helper.AddField(SmallColumn("FontSize", font_size));
  helper.AddField(BoolColumn("FontBold", false));
  helper.AddField(BoolColumn("FontItalic", false));
  helper.AddField(IntColumn("FontColour", kWindowTextColour));
}

// Fills the five font values from the columns that begin at first.
void ReadFontColumns(const TxEntity& entity, int first, RxTextProperties& font);
// The platform font of the record: the face trimmed when asked.
text::FontSpec FontSpecOf(const RxTextProperties& font, bool trim_face);

// The background of a list box's TeX entries, a scroll box and an input
// box: the palette-relative form of BackgroundColour when BackColourID is
// -1 (a system colour resolved first), else the colour row's colour.
gfx::Colour WindowedBackground(const RxBackColours& colours);

}  // namespace kv
