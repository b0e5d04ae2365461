#include "platform/gfx/colour.h"

#include <array>
#include <cstddef>

namespace kv::gfx {
namespace {

// The classic default desktop scheme, as stored colours (0x00BBGGRR).
constexpr std::array<Colour, sys::kCount> kSystemColours = {
    rgbColour(192, 192, 192),  //  0 scroll bar
    rgbColour(0, 128, 128),    //  1 desktop
    rgbColour(0, 0, 128),      //  2 active caption
    rgbColour(128, 128, 128),  //  3 inactive caption
    rgbColour(192, 192, 192),  //  4 menu
    rgbColour(255, 255, 255),  //  5 window
    rgbColour(0, 0, 0),        //  6 window frame
    rgbColour(0, 0, 0),        //  7 menu text
    rgbColour(0, 0, 0),        //  8 window text
    rgbColour(255, 255, 255),  //  9 caption text
    rgbColour(192, 192, 192),  // 10 active border
    rgbColour(192, 192, 192),  // 11 inactive border
    rgbColour(128, 128, 128),  // 12 application workspace
    rgbColour(0, 0, 128),      // 13 highlight
    rgbColour(255, 255, 255),  // 14 highlight text
    rgbColour(192, 192, 192),  // 15 button face
    rgbColour(128, 128, 128),  // 16 button shadow
    rgbColour(128, 128, 128),  // 17 grey text
    rgbColour(0, 0, 0),        // 18 button text
    rgbColour(192, 192, 192),  // 19 inactive caption text
    rgbColour(255, 255, 255),  // 20 button highlight
    rgbColour(0, 0, 0),        // 21 3-D dark shadow
    rgbColour(192, 192, 192),  // 22 3-D light
    rgbColour(0, 0, 0),        // 23 tooltip text
    rgbColour(255, 255, 225),  // 24 tooltip background
    rgbColour(192, 192, 192),  // 25 (unused slot)
    rgbColour(0, 0, 128),      // 26 hot-tracked item
    rgbColour(16, 132, 208),   // 27 active caption gradient
    rgbColour(181, 181, 181),  // 28 inactive caption gradient
    rgbColour(0, 0, 128),      // 29 menu highlight
    rgbColour(192, 192, 192),  // 30 menu bar
};

}  // namespace

Colour systemColour(int index) {
  if (index < 0 || index >= sys::kCount) return 0;
  return kSystemColours[static_cast<size_t>(index)];
}

uint32_t resolveColour(Colour colour) {
  if (colour & kSystemColourFlag) colour = systemColour(static_cast<int>(colour & 0xFF));
  // The palette-relative and plain forms differ only in the top byte.
  return (static_cast<uint32_t>(redOf(colour)) << 16) |
         (static_cast<uint32_t>(greenOf(colour)) << 8) | static_cast<uint32_t>(blueOf(colour));
}

}  // namespace kv::gfx
