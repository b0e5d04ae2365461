// How a slider's needle and plain handle are painted: brush only, no
// outline, so each leaves its rectangle's last column and row alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kinds/interactive/slider.h"
#include "kinds/visual/painted_kind_test_base.h"

namespace kv {
namespace {

using test::NamedRow;

constexpr gfx::Colour kBorderBlack = 0x00000000;
constexpr gfx::Colour kTrackGreen = 0x0000FF00;  // stored colours are 0x00BBGGRR
constexpr gfx::Colour kNeedleBlue = 0x00FF0000;
constexpr gfx::Colour kHandleRed = 0x000000FF;
constexpr gfx::Colour kBufferWhite = 0x00FFFFFF;

class SliderPaint : public test::PaintedKindTest {
 protected:
  // A slider of 30 by 12 at (2, 2) growing from the left: black border of
  // one pixel, green background, blue needle, at half its travel.
  std::unique_ptr<TxSlider> Painted(bool handle) {
    const NamedRow row{{"ID", 1},
                       {"Name", "Slider"},
                       {"PageID", 1},
                       {"Left", 2},
                       {"Top", 2},
                       {"Width", 30},
                       {"Height", 12},
                       {"Visible", true},
                       {"BorderColour", static_cast<std::int32_t>(kBorderBlack)},
                       {"BackgroundColour", static_cast<std::int32_t>(kTrackGreen)},
                       {"FillColour", static_cast<std::int32_t>(kNeedleBlue)},
                       {"Orientation", 2},
                       {"BorderWidth", 1},
                       {"BackgroundWidth", 2},
                       {"HandleUsed", handle},
                       {"HandleColour", static_cast<std::int32_t>(kHandleRed)},
                       {"HandleWidth", 8},
                       {"HandleHeight", 20}};
    test::ProjectBuilder b;
    test::AddKindRows(b, kind->Helper(), {row});
    if (!test::OpenBuilt(db, b)) return nullptr;
    std::unique_ptr<TxSlider> slider = Build<TxSlider>(TxSlider::kKind, 1);
    if (slider == nullptr) return nullptr;
    slider->SetupControl();
    slider->SetValue(0.5);
    PaintAlone(*slider);
    return slider;
  }

  std::unique_ptr<SliderKind> kind = RegisterSliderKind();
};

// The needle's rectangle is (3, 5) to (17, 11); the handle's, centred on
// the needle's right end (17, 8), is (13, -2) to (21, 18).
TEST_F(SliderPaint, TheNeedleAndAPlainHandleStopAPixelShortOnTheRightAndAtTheBottom) {
  const struct {
    bool handle;
    int x, y;
    gfx::Colour colour;
  } cases[] = {
      {false, 3, 5, kNeedleBlue},    // the needle's first pixel
      {false, 15, 9, kNeedleBlue},   // its last column and row
      {false, 16, 7, kTrackGreen},   // the rectangle's right column: background
      {false, 10, 10, kTrackGreen},  // its bottom row: background
      {true, 13, 0, kHandleRed},     // the handle's first column, above the slider
      {true, 19, 16, kHandleRed},    // its last column and row
      {true, 20, 8, kTrackGreen},    // its right column: the background shows
      {true, 17, 17, kBufferWhite},  // its bottom row: the buffer shows
  };
  for (const bool handle : {false, true}) {
    ASSERT_NE(Painted(handle), nullptr);
    for (const auto& c : cases) {
      if (c.handle != handle) continue;
      EXPECT_EQ(At(c.x, c.y), c.colour) << "handle " << handle << " at " << c.x << "," << c.y;
    }
  }
}

}  // namespace
}  // namespace kv
