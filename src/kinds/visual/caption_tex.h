// The TeX road of captions: a caption with alignment 3 hands its text to
// this typesetter, which parses it with the caption's font and colour
// selectors, lays it out to the caption's width and draws it onto the
// bitmap of the caption's background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kinds/visual/caption.h"
#include "tex/typeset.h"

namespace kv {

class TexCaptionTypesetter : public TxCaptionTypesetter {
 public:
  explicit TexCaptionTypesetter(TxTexTypeset& typeset) : typeset_(typeset) {}
  void Typeset(const std::string& text, std::int32_t font_selector, std::int32_t colour_selector,
               gfx::Bitmap& bitmap) override;

 private:
  TxTexTypeset& typeset_;
};

// Installs a TexCaptionTypesetter for captions for as long as it lives.
class TexCaptions {
 public:
  explicit TexCaptions(TxTexTypeset& typeset);
  ~TexCaptions();
  TexCaptions(const TexCaptions&) = delete;
  TexCaptions& operator=(const TexCaptions&) = delete;

 private:
  TexCaptionTypesetter typesetter_;
};

}  // namespace kv
