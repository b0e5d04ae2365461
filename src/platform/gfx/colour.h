#pragma once
// Colours as the system stores them, and their one conversion to pixels.
//
// A stored colour is 0x00BBGGRR (red in the low byte). The palette-relative
// form 0x02BBGGRR draws as the same red, green and blue. A value with the top
// bit set (0x80000000 + index) names a system colour by the index in its low
// byte, resolved through the table of the classic default desktop colours.
// Bitmap pixels are 0x00RRGGBB (see bitmap.h); resolveColour is the one place
// where a stored colour becomes a pixel.
#include <cstdint>

namespace kv::gfx {

using Colour = uint32_t;

inline constexpr Colour kSystemColourFlag = 0x80000000u;
inline constexpr Colour kPaletteRelativeFlag = 0x02000000u;

// Indexes of the system colours that projects name most.
namespace sys {
inline constexpr int kScrollBar = 0;
inline constexpr int kDesktop = 1;
inline constexpr int kActiveCaption = 2;
inline constexpr int kInactiveCaption = 3;
inline constexpr int kMenu = 4;
inline constexpr int kWindow = 5;
inline constexpr int kWindowFrame = 6;
inline constexpr int kMenuText = 7;
inline constexpr int kWindowText = 8;
inline constexpr int kCaptionText = 9;
inline constexpr int kActiveBorder = 10;
inline constexpr int kInactiveBorder = 11;
inline constexpr int kAppWorkspace = 12;
inline constexpr int kHighlight = 13;
inline constexpr int kHighlightText = 14;
inline constexpr int kButtonFace = 15;
inline constexpr int kButtonShadow = 16;
inline constexpr int kGrayText = 17;
inline constexpr int kButtonText = 18;
inline constexpr int kInactiveCaptionText = 19;
inline constexpr int kButtonHighlight = 20;
inline constexpr int kDarkShadow3D = 21;
inline constexpr int kLight3D = 22;
inline constexpr int kInfoText = 23;
inline constexpr int kInfoBackground = 24;
inline constexpr int kCount = 31;
}  // namespace sys

// The system colour of an index as a stored colour 0x00BBGGRR; an index
// outside the table gives black.
Colour systemColour(int index);

// A stored colour (any of the three forms) as a pixel 0x00RRGGBB.
uint32_t resolveColour(Colour colour);

// A pixel 0x00RRGGBB as a stored colour 0x00BBGGRR.
constexpr Colour colourOfPixel(uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

// A stored colour from its channels.
constexpr Colour rgbColour(int red, int green, int blue) {
  return (static_cast<Colour>(blue & 0xFF) << 16) | (static_cast<Colour>(green & 0xFF) << 8) |
         static_cast<Colour>(red & 0xFF);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace kv::gfx
