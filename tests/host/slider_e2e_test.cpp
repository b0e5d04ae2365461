// Sliders end to end: the squares of a page-sequence slider step through
// the sequence, and a handle dragged with the mouse moves the slider's
// value; played by the player shell on the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/page_sequence.h"
#include "core/visible_object.h"
#include "kinds/interactive/slider.h"
#include "played_rows.h"
#include "stepped_shell.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

constexpr std::int32_t kVersion = 2;
constexpr std::int32_t kSlider = 70;

LayerItem Slider(std::int32_t id, int left, int top, int width, int height, NamedRow more) {
  more["ID"] = id;
  more["Name"] = "slider" + std::to_string(id);
  more["Left"] = left;
  more["Top"] = top;
  more["Width"] = width;
  more["Height"] = height;
  more["Visible"] = true;
  more["FillColour"] = kRed;
  more["BackgroundColour"] = kBlue;
  return LayerItem{kKindSlider, std::move(more), {}};
}

class SliderProject {
 public:
  std::vector<PlayedPage> pages;
  std::vector<NamedRow> sequences, items;

  void Sequence(std::int32_t id, const std::vector<std::int32_t>& page_ids) {
    sequences.push_back({{"ID", id}, {"Name", "q"}, {"WindowID", 1}, {"FirstItemID", 1}});
    for (std::size_t i = 0; i < page_ids.size(); ++i) {
      const auto item = static_cast<std::int32_t>(i + 1);
      items.push_back({{"ID", item},
                       {"Name", "i"},
                       {"OwnerID", id},
                       {"PageID", page_ids[i]},
                       {"NextID", i + 1 < page_ids.size() ? item + 1 : 0}});
    }
  }

  std::string Write(const std::string& folder) {
    const auto slider_kind = RegisterSliderKind();
    ProjectRows rows;
    auto layered = AddPlayedPages(rows, pages, kPaper);
    rows.project["Version"] = kVersion;
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kVersion);
    AddKindRows(builder, slider_kind->Helper(), ById(layered[kKindSlider]));
    AddRows(builder, TxPageSequence::kTable, TxPageSequenceHelper::SequenceFields(), sequences);
    AddRows(builder, TxPageSequence::kItemTable, TxPageSequenceHelper::ItemFields(), items);
    return WritePlayedProject(folder, "slider.kvq", builder.Build(), pages, kVersion);
  }
};

class SliderPlayed : public ::testing::Test, public SteppedShell {
 protected:
  void Play(std::vector<Step> steps) {
    SteppedShell::Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  TxSlider& Live(std::int32_t id = kSlider) {
    auto* slider = dynamic_cast<TxSlider*>(Window().Active()->FindItem(kKindSlider, id));
    if (slider == nullptr) throw std::runtime_error("no slider " + std::to_string(id));
    return *slider;
  }

  ScratchFolder folder;
  SliderProject project;
};

// Each page of a three-page sequence shows the slider's squares, the
// current page's in the fill colour; clicking another square goes to its
// page, clicking the current one does nothing.
TEST_F(SliderPlayed, SquaresStepThroughThePageSequence) {
  const NamedRow squares{{"TargetType", 1}, {"TargetID", 1}, {"BorderWidth", 2}};
  for (std::int32_t page : {11, 12, 13})
    project.pages.push_back(
        {page, {{"PageSeqID", 1}}, {Slider(kSlider + page, 10, 10, 200, 24, squares)}});
  project.Sequence(1, {11, 12, 13});
  // The track runs from (11, 11) to (209, 33): squares 22 wide, 4 apart.
  const auto square_x = [](int n) { return 11 + n * 26 + 11; };
  Play({
      [&] {
        EXPECT_EQ(Live(81).CurrentSegment(), 1);
        EXPECT_EQ(Pixel(square_x(0), 22), Rgb(kRed));
        EXPECT_EQ(Pixel(square_x(1), 22), Rgb(kBlue));
        EXPECT_EQ(Live(81).Segments().size(), 3u);
        Click("Sls81_0");  // the current page's square
        Wait(5);
      },
      [&] {
        EXPECT_EQ(Window().PageID(), 11);
        Click("Sls81_2");
        Wait(5);
      },
      [&] {
        ASSERT_EQ(Window().PageID(), 13);
        EXPECT_EQ(Live(83).CurrentSegment(), 3);
        EXPECT_EQ(Pixel(square_x(2), 22), Rgb(kRed));
        EXPECT_EQ(Pixel(square_x(0), 22), Rgb(kBlue));
        headless->click(Form(), square_x(1), 22);
        Wait(5);
      },
      [&] { EXPECT_EQ(Window().PageID(), 12); },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// The handle sits on the needle's moving edge; dragging it moves the value
// along the track, clamped to its ends, and the needle follows. A track
// with no room for its handle drags nothing and says so.
TEST_F(SliderPlayed, DraggingTheHandleMovesTheValue) {
  const NamedRow handle{{"HandleUsed", true}, {"HandleColour", kGold}};
  NamedRow narrow = handle;
  narrow["HandleWidth"] = 30;
  project.pages.push_back(
      {11, {}, {Slider(kSlider, 0, 100, 100, 20, handle), Slider(71, 0, 200, 20, 20, narrow)}});
  Play({
      [&] {
        TxSlider& s = Live();
        EXPECT_EQ(s.Value(), 0.0);
        // Value 0: the handle (8 by 20) is centred on the needle's left end (1, 110).
        EXPECT_EQ(s.HandleLabel()->left(), -3);
        headless->press(Form(), 1, 110);
        headless->move(Form(), 50, 110);
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(Window().Input()->DraggingHandle());
        EXPECT_NEAR(Live().Value(), 49.0 / 98.0, 1e-9);
        headless->move(Form(), 400, 130);  // past the end: clamped
        headless->release(Form(), 400, 130);
        Wait(5);
      },
      [&] {
        TxSlider& s = Live();
        EXPECT_FALSE(Window().Input()->DraggingHandle());
        EXPECT_EQ(s.Value(), 1.0);
        EXPECT_EQ(s.HandleLabel()->left(), 99 - 4);
        EXPECT_EQ(Pixel(90, 110), Rgb(kRed));  // the needle fills the track
        headless->press(Form(), 10, 210);      // the narrow slider's handle
        headless->move(Form(), 15, 210);
        headless->release(Form(), 15, 210);
        Wait(5);
      },
      [&] { EXPECT_EQ(Live(71).Value(), 0.0); },
  });
  EXPECT_TRUE(HasError("Slider ID=71: its track has no room for its handle"));
}

// Values are clamped to 0 to 1; a value that is not a number is 0.
TEST(SliderValue, IsClampedAndNotANumberIsZero) {
  TxSlider slider(5);
  const struct {
    double in, out;
  } cases[] = {{0.25, 0.25}, {std::nan(""), 0.0}, {7.0, 1.0}, {-2.0, 0.0}};
  for (const auto& c : cases) {
    slider.SetValue(c.in);
    EXPECT_EQ(slider.Value(), c.out) << c.in;
  }
}

}  // namespace
}  // namespace kv::test
