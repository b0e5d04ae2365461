// The three stored colour forms and the system colour table.
#include "platform/gfx/colour.h"

#include <gtest/gtest.h>

namespace kv::gfx {
namespace {

TEST(Colour, StoredFormsResolveToPixels) {
  struct Case {
    Colour stored;
    uint32_t pixel;
  };
  const Case cases[] = {
      {0x000000FF, 0xFF0000},  // red in the low byte
      {0x00FF0000, 0x0000FF}, {0x00123456, 0x563412},
      {0x020000FF, 0xFF0000},                          // palette-relative: the same red
      {0x02123456, 0x563412}, {0x80000005, 0xFFFFFF},  // window
      {0x80000008, 0x000000},                          // window text
      {0x8000000F, 0xC0C0C0},                          // button face
      {0x8000000D, 0x000080},                          // highlight
      {0x8000000E, 0xFFFFFF},                          // highlight text
      {0x80000001, 0x008080},                          // desktop
      {0x80000018, 0xFFFFE1},                          // tooltip background
      {0x800000FF, 0x000000},                          // no such system colour
      {0x80FFFF0F, 0xC0C0C0},                          // only the low byte names the index
  };
  for (const Case& c : cases) EXPECT_EQ(resolveColour(c.stored), c.pixel) << std::hex << c.stored;
}

TEST(Colour, PixelAndChannelConversionsRoundTrip) {
  EXPECT_EQ(colourOfPixel(0x563412), 0x123456u);
  EXPECT_EQ(rgbColour(255, 0, 0), 0x0000FFu);
  const Colour c = rgbColour(10, 20, 30);
  EXPECT_EQ(redOf(c), 10);
  EXPECT_EQ(greenOf(c), 20);
  EXPECT_EQ(blueOf(c), 30);
  EXPECT_EQ(colourOfPixel(resolveColour(c)), c);
  EXPECT_EQ(systemColour(-1), 0u);
  EXPECT_EQ(systemColour(sys::kCount), 0u);
}

}  // namespace
}  // namespace kv::gfx
