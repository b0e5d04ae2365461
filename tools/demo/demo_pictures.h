// Pictures of the demo drawn by code: rounded panels, with or without a
// caption, for the buttons (each button is one image: its face and its lit
// face, so that the whole button lights and Enter presses what is lit) and
// for the shapes page's rounded rectangle, whose corners are rounded far
// more than a shape's 5-pixel corner ellipses show.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/bitmap.h"

namespace kv::demo {

// Colours are stored colours (0x00BBGGRR).
struct PanelLook {
  std::int32_t background = 0;  // the page around the corners
  std::int32_t fill = 0;
  std::int32_t border = 0;
  int border_width = 2;
  int corner = 12;   // the corner ellipse's width and height
  std::string text;  // centred in the demo's bold button face, in the border colour
};

gfx::Bitmap RoundedPanel(int width, int height, const PanelLook& look);

}  // namespace kv::demo
