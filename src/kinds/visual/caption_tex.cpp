/*
 * Routes caption text through the TeX typesetter: the text is parsed into words, broken into lines
 * at the bitmap's width, then drawn onto that bitmap.
 */
#include "kinds/visual/caption_tex.h"

#include "platform/gfx/canvas.h"

namespace kv {

void TexCaptionTypesetter::Typeset(const std::string& text, std::int32_t font_selector,
                                   std::int32_t colour_selector, gfx::Bitmap& bitmap) {
  LxWord items;
  typeset_.Parse(text, font_selector, nullptr, nullptr, nullptr, items, colour_selector);
  std::int32_t width = bitmap.width();
  typeset_.LayoutLines(width, items, nullptr);
  gfx::Canvas canvas(bitmap);
  typeset_.DrawWords(canvas, items, nullptr, nullptr);
}

TexCaptions::TexCaptions(TxTexTypeset& typeset) : typesetter_(typeset) {
  SetCaptionTypesetter(&typesetter_);
}

// Uninstalls the hook, so the member typesetter is not left installed once it is destroyed.
TexCaptions::~TexCaptions() { SetCaptionTypesetter(nullptr); }

}  // namespace kv
