/*
 * Helpers shared by the windowed kinds. ReadFontColumns fills an RxTextProperties, FontSpecOf
 * turns that record into a platform font spec, and WindowedBackground picks a background colour.
 */
#include "kinds/visual/windowed_style.h"

#include "kinds/visual/colour.h"
#include "store/text.h"

namespace kv {

// The columns must follow the AddFontColumns order; first 19 reads columns 19 through 23.
void ReadFontColumns(const TxEntity& entity, int first, RxTextProperties& font) {
  font.FontName = entity.GetValue(first).AsString();
  font.FontSize = entity.GetValue(first + 1).AsInt();
  font.FontBold = entity.GetValue(first + 2).AsBool();
  font.FontItalic = entity.GetValue(first + 3).AsBool();
  font.FontColour = entity.GetValue(first + 4).AsInt();
}

text::FontSpec FontSpecOf(const RxTextProperties& font, bool trim_face) {
  text::FontSpec spec;
  spec.face = trim_face ? std::string(TrimBlanks(font.FontName)) : font.FontName;
  spec.size = font.FontSize;
  spec.bold = font.FontBold;
  spec.italic = font.FontItalic;
  return spec;
}

gfx::Colour WindowedBackground(const RxBackColours& colours) {
  // A BackColourID of -1 means no colour row, so the stored BackgroundColour is used.
  if (colours.BackColourID == -1)
    return TxColourHelper::PaletteRelative(static_cast<gfx::Colour>(colours.BackgroundColour));
  return TxColourHelper::ColourOf(colours.BackColourID);
}

}  // namespace kv
