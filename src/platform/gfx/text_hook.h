#pragma once
// Text drawing reached from the drawing layer (a metafile's text records).
// The text layer, which sits above this one, installs the painter; without
// one, such text is skipped.
#include <string>
#include <string_view>

#include "platform/gfx/canvas.h"

namespace kv::gfx {

struct TextRequest {
  std::string face;  // face name as stored
  int height = 0;    // pixels: > 0 cell height, < 0 character height, 0 default
  int weight = 400;  // 700 and above is bold
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  Colour colour = 0;    // text colour
  bool opaque = false;  // fill the text's box with the background first
  Colour background = 0x00FFFFFF;
  // Where (x, y) lies on the text: its left, centre or right, and the top
  // of its cell, its baseline or the bottom of its cell.
  enum class Horizontal { Left, Centre, Right } horizontal = Horizontal::Left;
  enum class Vertical { Top, Baseline, Bottom } vertical = Vertical::Top;
};

class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Draws one line of 8-bit text placed at (x, y) as the request's
  // alignment says, honouring the canvas clip.
  virtual void drawText(Canvas& canvas, int x, int y, std::string_view text,
                        const TextRequest& request) = 0;
};

// The painter used by metafiles (null: none). Not owned.
void setTextPainter(TextPainter* painter);
TextPainter* textPainter();

}  // namespace kv::gfx
