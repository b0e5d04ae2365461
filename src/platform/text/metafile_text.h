#pragma once
// The text painter that pictures with text records draw through.
#include "platform/gfx/text_hook.h"
#include "platform/text/font.h"

namespace kv::text {

class MetafileTextPainter : public gfx::TextPainter {
 public:
  void drawText(gfx::Canvas& canvas, int x, int y, std::string_view text,
                const gfx::TextRequest& request) override;
};

// Makes the drawing layer draw picture text with this layer's fonts. Called
// once at start-up, before pictures are drawn.
void installMetafileTextPainter();

}  // namespace kv::text
