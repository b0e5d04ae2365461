#include "demo_pictures.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"
#include "platform/text/text_draw.h"

namespace kv::demo {
namespace {

// The face of the buttons' captions, one line high.
constexpr int kCaptionPoints = 11;
constexpr int kCaptionLineHeight = 20;

}  // namespace

gfx::Bitmap RoundedPanel(int width, int height, const PanelLook& look) {
  gfx::Bitmap bitmap(width, height, gfx::resolveColour(look.background));
  gfx::Canvas canvas(bitmap);
  canvas.brush() = gfx::Brush{gfx::BrushStyle::Solid, static_cast<gfx::Colour>(look.fill)};
  canvas.pen() =
      gfx::Pen{gfx::PenStyle::Solid, static_cast<gfx::Colour>(look.border), look.border_width};
  // The outline lies inside the picture, as a shape's lies inside its box.
  const int inset = look.border_width / 2;
  canvas.roundRect(gfx::Rect{inset, inset, width - inset, height - inset}, look.corner,
                   look.corner);
  if (!look.text.empty()) {
    text::FontSpec face;
    face.face = "Arial";
    face.size = kCaptionPoints;
    face.bold = true;
    const int top = (height - kCaptionLineHeight) / 2;
    text::drawText(canvas, face, static_cast<gfx::Colour>(look.border),
                   gfx::Rect{0, top, width, top + kCaptionLineHeight}, look.text,
                   text::format::kCentre | text::format::kWordBreak | text::format::kNoPrefix);
  }
  return bitmap;
}

}  // namespace kv::demo
