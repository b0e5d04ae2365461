// Sliders end to end: the squares of a page-sequence slider step through
// the sequence, a handle dragged with the mouse moves the slider's value,
// and a slider bound to a clip follows the clip and seeks it; played by the
// player shell on the headless backend (its media player on the virtual
// clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/page_sequence.h"
#include "core/project.h"
#include "core/visible_object.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/interactive/multimedia_object.h"
#include "kinds/interactive/slider.h"
#include "played_rows.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/wav_maker.h"

namespace kv::test {
namespace {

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
  std::vector<NamedRow> sequences, items, clips, resources;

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

  // A multimedia item of page 11 playing the sound file (resource) file_id,
  // written beside the project as a tone of ms milliseconds; its Play
  // action marks 902.
  void Clip(const std::string& folder, std::int32_t id, std::int32_t file_id, int ms) {
    clips.push_back({{"ID", id},
                     {"Name", "clip" + std::to_string(id)},
                     {"PageID", 11},
                     {"FileID", file_id},
                     {"PlayType", 38},
                     {"PlayID", 902}});
    resources.push_back({{"ID", file_id},
                         {"Name", "sound" + std::to_string(file_id)},
                         {"FileType", 3},
                         {"Path", ""},
                         {"InUse", true}});
    std::filesystem::create_directories(folder + "wav");
    ASSERT_TRUE(
        writeWavFile(folder + "wav/" + std::to_string(file_id) + ".wav", toneSound(8000, 1, ms)));
  }

  std::string Write(const std::string& folder) {
    const auto slider_kind = RegisterSliderKind();
    const auto multimedia_kind = RegisterMultimediaKind();
    ProjectRows rows;
    auto layered = AddPlayedPages(rows, pages, kPaper);
    rows.project["Version"] = kPlayedVersion;
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kPlayedVersion);
    AddKindRows(builder, slider_kind->Helper(), ById(layered[kKindSlider]));
    AddRows(builder, TxPageSequence::kTable, TxPageSequenceHelper::SequenceFields(), sequences);
    AddRows(builder, TxPageSequence::kItemTable, TxPageSequenceHelper::ItemFields(), items);
    AddKindRows(builder, multimedia_kind->Helper(), clips);
    AddRows(builder, TxResourceHelper::kTable, TxResourceHelper().Fields(), resources);
    return WritePlayedProject(folder, "slider.kvq", builder.Build(), pages, kPlayedVersion);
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
  bool HasLine(const std::string& line) const {
    const std::vector<std::string> lines = Lines(line);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  TxMultimediaObject* OpenClip() {
    return dynamic_cast<TxMultimediaObject*>(Project()->Multimedia());
  }
  // Where the open clip's player is.
  std::int64_t ClipPosition() {
    TxOpenMultimedia* clip = Project()->Multimedia();
    auto* item = dynamic_cast<TxMultimedia*>(
        clip != nullptr ? Window().Active()->FindItem(kKindMultimedia, clip->ItemID()) : nullptr);
    if (item == nullptr || item->Player() == nullptr) throw std::runtime_error("no clip open");
    return item->Player()->position();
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
// shorter than its handle is said on the error list and drags all the same.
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
      // Its travel runs from x 1 to 19: 5 pixels of 18.
      [&] { EXPECT_NEAR(Live(71).Value(), 5.0 / 18.0, 1e-9); },
  });
  EXPECT_TRUE(HasError("Slider ID=71: its track has no room for its handle"));
}

// A slider bound to a playing clip: its value and handle follow the clip's
// position at each play pulse. Pressing the handle pauses the clip, which
// stays where it was while the handle moves; the release seeks the clip to
// the handle's value of its length and plays on (the Play action runs).
// A handle bound to another clip pauses the playing clip all the same while
// pressed; its release opens its own clip at its value.
TEST_F(SliderPlayed, ASliderFollowsItsClipAndItsHandleSeeksIt) {
  const NamedRow handle{{"HandleUsed", true}, {"HandleColour", kGold}};
  NamedRow first = handle, second = handle;
  first["TargetID"] = 40;
  second["TargetID"] = 41;
  project.pages.push_back(
      {11,
       {{"StartAction", 16}, {"StartID", 40}},
       {Slider(kSlider, 0, 100, 100, 20, first), Slider(71, 0, 200, 100, 20, second)}});
  project.Clip(folder.Path(), 40, 7, 2000);
  project.Clip(folder.Path(), 41, 8, 1000);
  // The track's travel runs from x 1 to 99; the handle (8 wide) is centred
  // on the needle's moving edge.
  const auto handle_left = [](double value) {
    return 1 + 98 - static_cast<int>(std::nearbyint((1 - value) * 98)) - 4;
  };
  int followed_left = 0;
  std::int64_t paused_at = 0;
  Play({
      [&] { Wait(500); },
      [&] {
        ASSERT_NE(OpenClip(), nullptr);
        const double value = Live().Value();
        EXPECT_NEAR(value, ClipPosition() / 2000.0, 0.02);  // as at the last pulse
        EXPECT_GT(value, 0.2);
        followed_left = Live().HandleLabel()->left();
        EXPECT_EQ(followed_left, handle_left(value));
        EXPECT_EQ(Pixel(followed_left + 4, 110), Rgb(kGold));
        EXPECT_EQ(Live(71).Value(), 0.0);  // bound to a clip that is not open
        Wait(500);
      },
      [&] {
        EXPECT_GT(Live().HandleLabel()->left(), followed_left);  // it moves on with the clip
        const int x = Live().HandleLabel()->left() + 4;
        headless->press(Form(), x, 110);
        headless->move(Form(), 25, 110);  // the handle's centre to x 25
        Wait(1);
      },
      [&] {
        paused_at = ClipPosition();
        EXPECT_FALSE(OpenClip()->Playing());
        EXPECT_NEAR(Live().Value(), 24.0 / 98.0, 1e-9);
        Wait(300);  // paused: neither the clip nor the slider moves
      },
      [&] {
        EXPECT_EQ(ClipPosition(), paused_at);
        EXPECT_NEAR(Live().Value(), 24.0 / 98.0, 1e-9);
        Actions();
        headless->release(Form(), 25, 110);
        Wait(1);
      },
      [&] {
        // 2000 x 24/98 = 489.8: the clip plays on from 490.
        ASSERT_NE(OpenClip(), nullptr);
        EXPECT_TRUE(OpenClip()->Playing());
        EXPECT_TRUE(HasLine("media play 40 490 2000"));
        EXPECT_EQ(Actions(), std::vector<std::string>{Traced(38, "Clear page history", 902)});
        EXPECT_EQ(Live().HandleLabel()->left(), handle_left(24.0 / 98.0));
        // The other clip's slider: pressing it pauses clip 40 too.
        headless->press(Form(), 1, 210);
        headless->move(Form(), 50, 210);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(OpenClip()->ItemID(), 40);
        EXPECT_FALSE(OpenClip()->Playing());
        paused_at = ClipPosition();
        Wait(300);
      },
      [&] {
        EXPECT_EQ(ClipPosition(), paused_at);
        headless->release(Form(), 50, 210);
        Wait(1);
      },
      [&] {
        // Released: clip 41 is opened and put at 1000 x 49/98 = 500, not
        // played (it was not suspended).
        ASSERT_NE(OpenClip(), nullptr);
        EXPECT_EQ(OpenClip()->ItemID(), 41);
        EXPECT_EQ(ClipPosition(), 500);
        EXPECT_FALSE(OpenClip()->Playing());
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
  EXPECT_TRUE(HasLine("media pause 40 " + std::to_string(paused_at) + " 2000")) << trace.str();
}

// A slider bound to the playing clip whose track has no travel (2 pixels
// wide less its border on either side): the press pauses the clip as for
// any handle, dragging leaves the value as it was, and the release seeks
// the clip to that value and plays it on.
TEST_F(SliderPlayed, AHandleOnATrackWithoutTravelKeepsTheValueAndTheClipPlaysOn) {
  project.pages.push_back(
      {11,
       {{"StartAction", 16}, {"StartID", 40}},
       {Slider(72, 0, 100, 2, 20,
               {{"HandleUsed", true}, {"HandleColour", kGold}, {"TargetID", 40}})}});
  project.Clip(folder.Path(), 40, 7, 2000);
  double kept = 0;
  std::int64_t released_at = 0;
  Play({
      [&] { Wait(500); },
      [&] {
        ASSERT_NE(OpenClip(), nullptr);
        ASSERT_TRUE(OpenClip()->Playing());
        kept = Live(72).Value();
        EXPECT_GT(kept, 0.2);             // it follows the clip
        headless->press(Form(), 1, 110);  // the handle, centred on x 1
        headless->move(Form(), 60, 110);
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(Window().Input()->DraggingHandle());
        EXPECT_FALSE(OpenClip()->Playing());
        EXPECT_EQ(Live(72).Value(), kept);
        headless->release(Form(), 60, 110);
        Wait(1);
      },
      [&] {
        EXPECT_FALSE(Window().Input()->DraggingHandle());
        ASSERT_NE(OpenClip(), nullptr);
        EXPECT_TRUE(OpenClip()->Playing());
        const auto at = static_cast<std::int64_t>(std::nearbyint(2000 * kept));
        EXPECT_TRUE(HasLine("media play 40 " + std::to_string(at) + " 2000")) << trace.str();
        released_at = ClipPosition();
        Wait(300);
      },
      [&] { EXPECT_GT(ClipPosition(), released_at); },
  });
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
