/*
 * Tests the animation kind on a live window: a pack of frame files, resource rows and animation
 * and position rows are built into a project whose page 11 holds five animations, and each test
 * drives them through actions run by a TxEvent. Play actions start a per-object frame timer that
 * the tests move with Advance, and Shows reads back the painted pixels. The tests check the shown
 * frame, whether a play is still running, the named timer and click catcher on the platform form,
 * and the object's rectangle. They also cover frame files that fail to load, positions outside the
 * file, nested plays with their status records, and page rebuilds.
 */
#include "kinds/interactive/animation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../visual/painted_kind_test_base.h"
#include "core/action_codes.h"
#include "core/event.h"
#include "core/visible_object.h"
#include "platform/os/native_path.h"
#include "platform/ui/timer.h"
#include "store/resource.h"
#include "support/frame_file_maker.h"
#include "support/layer_plan.h"

namespace kv {
namespace {

using test::NamedRow;

// Used both as a resource row ID and as the pack file name, so "5.kvv" is the file that resource 5
// resolves to.
constexpr std::int32_t kFrames10 = 5;   // ten frames of 4 by 3
constexpr std::int32_t kLyingFile = 6;  // three frames, the second's end lies
// Gets a resource row in SetUp but no file in the pack, so opening it fails.
constexpr std::int32_t kAnimationNotInPack = 7;
constexpr std::int32_t kMixedSizes = 8;  // frames of 4 by 3, 8 by 6, 2 by 2
// Written to the FileType column of every resource row SetUp adds.
constexpr std::int32_t kFrameFileType = 10;

// Frame f (1..10) is a solid colour whose red channel is 20 f.
std::uint32_t FramePixel(int f) { return static_cast<std::uint32_t>(20 * f) << 16; }

// Red channels 20 to 200, so every frame has a different colour and no channel overflows. For
// example, frame 3 is 60 << 16.
std::vector<std::uint8_t> TenFrames() {
  std::vector<std::uint32_t> pixels;
  for (int f = 1; f <= 10; ++f) pixels.push_back(FramePixel(f));
  return test::makeFrameFile(test::solidFrames(pixels, 4, 3));
}

// The animation built on this file ends up with one frame, which shows that frames read before the
// bad one are kept.
std::vector<std::uint8_t> LyingFile() {
  std::vector<std::uint8_t> bytes =
      test::makeFrameFile(test::solidFrames({0x00FF0000, 0x0000FF00, 0x000000FF}, 4, 3));
  bytes[12] = 0x7F;  // TextEnd(1) far beyond the file
  return bytes;
}

constexpr std::uint32_t kMixedPixels[] = {0x00102030, 0x00405060, 0x00708090};

// Each size pairs with the colour at the same index of kMixedPixels, so frame i+1 can be checked
// by colour and extent.
std::vector<std::uint8_t> MixedSizes() {
  std::vector<test::FrameSource> frames;
  const int sizes[][2] = {{4, 3}, {8, 6}, {2, 2}};
  for (int i = 0; i < 3; ++i)
    frames.push_back(test::solidFrames({kMixedPixels[i]}, sizes[i][0], sizes[i][1]).front());
  return test::makeFrameFile(frames);
}

// Animation id sits at Left 10 * id and owns the positions whose OwnerID is id. Entries in extra
// replace defaults of the same column or add new ones, as with OutType on animation 1 or Left on
// 4.
NamedRow AnimationRow(std::int32_t id, std::int32_t file, const NamedRow& extra = {}) {
  NamedRow row{{"ID", id},       {"Name", "A" + std::to_string(id)},
               {"PageID", 11},   {"Left", 10 * id},
               {"Top", 10},      {"Visible", true},
               {"FileID", file}, {"PositionOwnerID", id}};
  for (const auto& [column, value] : extra) row[column] = value;
  return row;
}

// Frame is the stored target of a position. The tests use 9 and 3 inside the ten frames, 99 beyond
// them, and -4 and 0 below the first.
NamedRow PositionRow(std::int32_t id, std::int32_t owner, std::int32_t frame) {
  return NamedRow{
      {"ID", id}, {"OwnerID", owner}, {"Name", "P" + std::to_string(id)}, {"Frame", frame}};
}

// Animations on page 11 of a real project: animation 1 plays the ten
// frames, 2 the lying file, 3 a file that is not there, 5 frames of
// three sizes.
class Animations : public test::LiveWindowTest {
 protected:
  void SetUp() override {
    test::PackBuilder pack;
    pack.AddFile(std::to_string(kFrames10) + ".kvv", TenFrames());
    pack.AddFile(std::to_string(kLyingFile) + ".kvv", LyingFile());
    pack.AddFile(std::to_string(kMixedSizes) + ".kvv", MixedSizes());
    // Resources 5, 6 and 8 resolve to pack files, while 7 does not. The page's first layer names
    // animation 4.
    OpenProject(
        [&](test::ProjectBuilder& b) {
          std::vector<NamedRow> resources;
          for (std::int32_t id : {kFrames10, kLyingFile, kAnimationNotInPack, kMixedSizes})
            resources.push_back(NamedRow{{"ID", id},
                                         {"Name", "R" + std::to_string(id)},
                                         {"FileType", kFrameFileType},
                                         {"InUse", true}});
          test::AddRows(b, TxResourceHelper::kTable, TxResourceHelper().Fields(), resources);
          std::vector<NamedRow> rows = {
              AnimationRow(1, kFrames10, {{"OutType", 1}, {"OutDuration", 200}}),
              AnimationRow(2, kLyingFile), AnimationRow(3, kAnimationNotInPack),
              AnimationRow(4, kFrames10, {{"Left", 60}}),
              AnimationRow(5, kMixedSizes, {{"Top", 30}})};
          test::AddKindRows(b, kind->Helper(), Chained(rows));
          test::AddRows(b, TxAnimation::kPositionsTable, kind->Helper().PositionFields(),
                        {PositionRow(21, 1, 9), PositionRow(22, 1, 3), PositionRow(23, 1, 99),
                         PositionRow(24, 4, 5), PositionRow(25, 1, -4), PositionRow(26, 1, 0)});
        },
        pack, {{"FirstLayerType", kKindAnimation}, {"FirstLayerID", 4}});
  }
  // The rows linked bottom first, the last on top.
  static std::vector<NamedRow> Chained(const std::vector<NamedRow>& rows) {
    std::vector<test::LayerItem> items;
    for (const NamedRow& row : rows) items.push_back(test::LayerItem{kKindAnimation, row, {}});
    test::LinkLayers(items);
    std::vector<NamedRow> linked;
    for (const test::LayerItem& item : items) linked.push_back(item.row);
    return linked;
  }
  TxAnimation* Animation(std::int32_t id) { return Live<TxAnimation>(TxAnimation::kKind, id); }
  // Packs the action code, target object, detail (a position ID for position actions) and modifier
  // (a step count, or a kind code for hide) into an action reference. The return value is
  // RunAction's.
  bool Run(ActionCode code, std::int32_t id, std::int32_t detail = 0, std::int32_t modifier = 0,
           LxMultimediaStatus* list = nullptr) {
    return event.RunAction(RxActionRef{static_cast<std::int32_t>(code), id, detail, modifier},
                           list);
  }
  std::unique_ptr<AnimationKind> kind = RegisterAnimationKind();
  TxEvent event;
};

TEST_F(Animations, FramesLoadAndPaintAtTheirOwnSizeUnderANamedCatcher) {
  TxAnimation* a = Animation(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FrameCount(), 10);
  EXPECT_EQ(a->ShownFrame(), 1);
  // The rectangle runs from (10, 10) to (14, 13): 4 by 3, the first frame's size. The pixel at x
  // 14 is just past its right edge and stays white.
  EXPECT_EQ(a->GetRect(), (gfx::Rect{10, 10, 14, 13}));
  ui::Control* catcher = window->PlatformForm().findControl("Ani1");
  ASSERT_NE(catcher, nullptr);
  EXPECT_EQ(catcher->bounds().width, 4);
  EXPECT_EQ(Shows(12, 11), gfx::colourOfPixel(FramePixel(1)));
  EXPECT_EQ(Shows(14, 11), 0x00FFFFFFu);
}

TEST_F(Animations, PlaysAtTheStoredRateFollowingTheClock) {
  TxAnimation* a = Animation(1);
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  ASSERT_TRUE(a->Playing());
  ui::Timer* timer = window->PlatformForm().findTimer("Ana1");
  ASSERT_NE(timer, nullptr);
  // Each 100 ms tick moves elapsed time × 15 / 1000 frames from the start. After 100 ms, 1.5
  // rounds to 2, giving frame 3. After 400 ms, 6 frames give frame 7.
  EXPECT_EQ(timer->interval(), 100);
  // 15 frames a second, rounded half to even: 1.5 -> 2, 4.5 -> 4, 7.5 -> 8.
  const std::pair<int, int> at[] = {{100, 3}, {200, 4}, {300, 5}, {400, 7}, {500, 9}};
  for (const auto& [ms, frame] : at) {
    Advance(100);
    SCOPED_TRACE(ms);
    EXPECT_EQ(a->ShownFrame(), frame);
    EXPECT_TRUE(a->Playing());
  }
  EXPECT_EQ(Shows(12, 11), gfx::colourOfPixel(FramePixel(9)));
  // At 600 ms, 9 frames reach frame 10, the last, so the play ends and its timer is removed.
  Advance(100);
  EXPECT_EQ(a->ShownFrame(), 10);
  EXPECT_FALSE(a->Playing());
  EXPECT_EQ(window->PlatformForm().findTimer("Ana1"), nullptr);

  // On the last frame a play ends at its first tick, still there.
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  Advance(100);
  EXPECT_EQ(a->ShownFrame(), 10);
  EXPECT_FALSE(a->Playing());

  // Backward: a late tick catches up and the play ends on frame 1.
  ASSERT_TRUE(Run(ActionCode::kReverseAnimation, 1));
  // 333 ms × 15 / 1000 = 4.995 frames, which rounds to 5 and takes the frame from 10 to 5. After
  // 300 ms more, 633 ms gives 9.5, which rounds to 9, so the play reaches frame 1.
  backend().stall(333);
  Advance(0);
  EXPECT_EQ(a->ShownFrame(), 5);  // 10 - round(5.0)
  Advance(300);
  EXPECT_EQ(a->ShownFrame(), 1);
  EXPECT_FALSE(a->Playing());
}

TEST_F(Animations, PlayToPositionsStepResetSkipAndPause) {
  TxAnimation* a = Animation(1);
  const struct {
    ActionCode code;
    std::int32_t detail;
    std::int32_t modifier;
    std::int32_t from;
    std::int32_t frame;  // after the play has ended
  } cases[] = {
      {ActionCode::kPlayAnimationTo, 21, 0, 10, 9},    // backward to 9
      {ActionCode::kPlayAnimationTo, 21, 0, 3, 9},     // forward to 9
      {ActionCode::kPlayAnimationTo, 23, 0, 2, 10},    // beyond the file: the last
      {ActionCode::kPlayAnimationTo, 25, 0, 6, 1},     // below 1: the first
      {ActionCode::kPlayAnimationTo, 24, 0, 6, 6},     // another animation's position
      {ActionCode::kPositionAnimation, 22, 0, 8, 3},   // at once
      {ActionCode::kPositionAnimation, 23, 0, 8, 99},  // beyond the file: as stored
      {ActionCode::kStepAnimation, 0, 5, 8, 10},      {ActionCode::kStepAnimation, 0, -20, 8, 1},
      {ActionCode::kStepAnimation, 0, -2, 8, 6},      {ActionCode::kResetAnimation, 0, 0, 8, 1},
      {ActionCode::kSkipAnimation, 0, 0, 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(TxActUtils::NameOf(static_cast<int>(c.code))) + " " +
                 std::to_string(c.detail) + " " + std::to_string(c.modifier));
    // Steps relative to the current frame to put the animation on from before each case. 2000 ms
    // is 30 frames at 15 a second, enough for any play here to end.
    a->Step(c.from - a->ShownFrame());
    ASSERT_EQ(a->ShownFrame(), c.from);
    ASSERT_TRUE(Run(c.code, 1, c.detail, c.modifier));
    Advance(2000);
    EXPECT_EQ(a->ShownFrame(), c.frame);
    EXPECT_FALSE(a->Playing());
  }
  // A pause stops the play where it is; a step during a play pauses it.
  a->Reset();
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  Advance(200);
  ASSERT_TRUE(Run(ActionCode::kPauseAnimation, 1));
  EXPECT_FALSE(a->Playing());
  EXPECT_EQ(window->PlatformForm().findTimer("Ana1"), nullptr);
  Advance(500);
  // 200 ms of play gives 3 frames, so frame 4. The 500 ms advanced after the pause move nothing.
  EXPECT_EQ(a->ShownFrame(), 4);
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  Advance(100);
  ASSERT_TRUE(Run(ActionCode::kStepAnimation, 1, 0, 1));
  EXPECT_FALSE(a->Playing());
  // 100 ms more of play reach frame 6. The step of 1 then moves to 7 and ends the play.
  EXPECT_EQ(a->ShownFrame(), 7);
}

TEST_F(Animations, TheFrameTimerIsNotTheTransitionTimer) {
  TxAnimation* a = Animation(1);
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  // The modifier gives the kind of object to hide. Animation 1 has OutType 1 with a 200 ms
  // OutDuration, so the hide runs as a timed transition alongside the play.
  ASSERT_TRUE(Run(ActionCode::kHideObject, 1, 0, kKindAnimation));
  Advance(20);  // the repaint starts the queued hide
  ASSERT_NE(a->TransitionTimer(), nullptr);
  ASSERT_NE(a->FrameTimer(), nullptr);
  EXPECT_NE(a->TransitionTimer(), a->FrameTimer());
  Advance(380);
  // The hide has ended and let its timer go; the play runs on.
  EXPECT_EQ(a->TransitionTimer(), nullptr);
  EXPECT_FALSE(a->GetState().Visible);
  EXPECT_TRUE(a->Playing());
  Advance(300);
  // The play, begun at 0 ms, has run 700 ms, past the 600 ms that reach frame 10.
  EXPECT_EQ(a->ShownFrame(), 10);
  EXPECT_FALSE(a->Playing());
}

TEST_F(Animations, BadAndMissingFrameFilesShowTheBoxAndKeepWhatWasRead) {
  // One box for the lying file and one for the missing file, in that order. The other two files
  // load without a box.
  ASSERT_EQ(boxes.boxes.size(), 2u);
  for (const auto& [id, box] :
       {std::pair<std::int32_t, std::size_t>{kLyingFile, 0}, {kAnimationNotInPack, 1}}) {
    EXPECT_EQ(boxes.boxes[box].first, "Problem opening file");
    // Leading spaces of the resolved path are dropped before it is compared with the box text.
    const std::string path = project.Resources()->ResolvePath(id, false);
    // The path as this system writes it.
    EXPECT_EQ(boxes.boxes[box].second, os::NativePath(path.substr(path.find_first_not_of(' '))));
  }
  TxAnimation* lying = Animation(2);
  EXPECT_EQ(lying->FrameCount(), 1);
  EXPECT_EQ(lying->ShownFrame(), 1);
  // A step of 5 has nowhere to go when the file holds one frame.
  ASSERT_TRUE(Run(ActionCode::kStepAnimation, 2, 0, 5));
  EXPECT_EQ(lying->ShownFrame(), 1);

  TxAnimation* missing = Animation(3);
  EXPECT_EQ(missing->FrameCount(), 0);
  for (ActionCode code : {ActionCode::kPlayAnimation, ActionCode::kSkipAnimation,
                          ActionCode::kStepAnimation, ActionCode::kReverseAnimation}) {
    // With no frames, the shown frame stays 0 and no play starts, yet every action still reports
    // success.
    ASSERT_TRUE(Run(code, 3, 0, 3));
    EXPECT_EQ(missing->ShownFrame(), 0);
    EXPECT_FALSE(missing->Playing());
  }
  EXPECT_EQ(missing->GetRect().width(), 0);
  // An action naming no animation of the page still succeeds.
  EXPECT_TRUE(Run(ActionCode::kPlayAnimation, 99));
}

TEST_F(Animations, NestedPlaysJumpAndStatusRecordsPutTheFrameBack) {
  TxAnimation* a = Animation(1);
  // From frame 1 to frame 4, the frame the first status record should hold.
  a->Step(3);
  LxMultimediaStatus list;
  ASSERT_TRUE(event.RunNestedAction(
      RxActionRef{static_cast<std::int32_t>(ActionCode::kPlayAnimation), 1, 0, 0}, &list));
  // A nested play jumps straight to the end without a timer, and adds a record of the frame it
  // left.
  EXPECT_EQ(a->ShownFrame(), 10);
  EXPECT_FALSE(a->Playing());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0).Frame.AsInt(), 4);
  ASSERT_TRUE(event.RunNestedAction(
      RxActionRef{static_cast<std::int32_t>(ActionCode::kReverseAnimation), 1, 0, 0}, &list));
  EXPECT_EQ(a->ShownFrame(), 1);
  a->RestoreKindStatus(list.Get(0));
  EXPECT_EQ(a->ShownFrame(), 4);
  // A recorded frame beyond the file comes back as recorded and shows none.
  list.Get(1).Frame = Variant(std::int32_t{77});
  // The second record came from the nested reverse. Its frame is overwritten to test restoring a
  // frame outside the file.
  a->RestoreKindStatus(list.Get(1));
  EXPECT_EQ(a->ShownFrame(), 77);
  EXPECT_EQ(a->CurrentFrame(), nullptr);
}

TEST_F(Animations, APositionOutsideTheFileShowsNoFrame) {
  TxAnimation* a = Animation(1);
  // Beyond the file: nothing is painted until a step or a skip comes back;
  // the catcher shrinks to nothing, the object keeps its rectangle.
  ASSERT_TRUE(Run(ActionCode::kPositionAnimation, 1, 23));
  Advance(20);
  // Position 23 stores 99, which is kept even though the file has ten frames.
  EXPECT_EQ(a->ShownFrame(), 99);
  EXPECT_EQ(a->CurrentFrame(), nullptr);
  EXPECT_EQ(a->GetRect(), (gfx::Rect{10, 10, 14, 13}));
  EXPECT_EQ(window->PlatformForm().findControl("Ani1")->bounds().width, 0);
  EXPECT_EQ(Shows(12, 11), 0x00FFFFFFu);
  ASSERT_TRUE(Run(ActionCode::kStepAnimation, 1, 0, 1));
  Advance(20);
  // A step of 1 from 99 lands on frame 10, the last. Below, a step of -1 from 99 also ends on
  // frame 10.
  EXPECT_EQ(a->ShownFrame(), 10);
  EXPECT_EQ(Shows(12, 11), gfx::colourOfPixel(FramePixel(10)));
  EXPECT_EQ(window->PlatformForm().findControl("Ani1")->bounds().width, 4);
  ASSERT_TRUE(Run(ActionCode::kPositionAnimation, 1, 23));
  ASSERT_TRUE(Run(ActionCode::kStepAnimation, 1, 0, -1));
  Advance(20);
  EXPECT_EQ(Shows(12, 11), gfx::colourOfPixel(FramePixel(10)));

  // Below 1 no play, step, reset or skip moves it; at 0 not even a position.
  for (const auto& [position, frame] : {std::pair{25, -4}, std::pair{26, 0}}) {
    SCOPED_TRACE(position);
    ASSERT_TRUE(Run(ActionCode::kPositionAnimation, 1, position));
    Advance(20);
    EXPECT_EQ(a->ShownFrame(), frame);
    EXPECT_EQ(Shows(12, 11), 0x00FFFFFFu);
    for (ActionCode code :
         {ActionCode::kPlayAnimation, ActionCode::kReverseAnimation, ActionCode::kStepAnimation,
          ActionCode::kResetAnimation, ActionCode::kSkipAnimation}) {
      ASSERT_TRUE(Run(code, 1, 0, 3));
      Advance(2000);
      EXPECT_EQ(a->ShownFrame(), frame);
      EXPECT_FALSE(a->Playing());
    }
  }
  // From frame 0, neither a position nor a play to position 21 (frame 9) moves the animation.
  for (ActionCode code : {ActionCode::kPositionAnimation, ActionCode::kPlayAnimationTo}) {
    ASSERT_TRUE(Run(code, 1, 21));
    Advance(2000);
    EXPECT_EQ(a->ShownFrame(), 0);
  }
  // The page built again loads the frames and shows the first.
  window->ShowPage(11);
  Advance(20);
  // Fetched again because the rebuilt page may hold a new live object.
  ASSERT_NE(Animation(1), nullptr);
  EXPECT_EQ(Animation(1)->ShownFrame(), 1);
  EXPECT_EQ(Shows(12, 11), gfx::colourOfPixel(FramePixel(1)));
}

TEST_F(Animations, FramesOfOtherSizesKeepTheSetUpRectangle) {
  TxAnimation* a = Animation(5);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->FrameCount(), 3);
  // Animation 5 sits at (50, 30), and its rectangle takes the 4 by 3 size of the first frame for
  // every later frame.
  const gfx::Rect set_up{50, 30, 54, 33};
  ui::Control* catcher = window->PlatformForm().findControl("Ani5");
  ASSERT_NE(catcher, nullptr);
  const struct {
    int step;
    int width, height;  // of the catcher: the frame's
    gfx::Point frame_pixel;
    std::optional<gfx::Point> background;  // in the rectangle, outside the frame
  } cases[] = {
      {0, 4, 3, {53, 32}, std::nullopt},
      {1, 8, 6, {53, 32}, std::nullopt},
      {1, 2, 2, {51, 31}, gfx::Point{53, 32}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    // Steps of 0, 1 and 1 show frames 1, 2 and 3. The catcher takes each frame's size: 4 by 3, 8
    // by 6, then 2 by 2.
    ASSERT_TRUE(Run(ActionCode::kStepAnimation, 5, 0, c.step));
    Advance(20);
    EXPECT_EQ(a->ShownFrame(), static_cast<std::int32_t>(i + 1));
    // Hit tests, drop sites and repaints go by the rectangle of the set-up.
    EXPECT_EQ(a->GetRect(), set_up);
    EXPECT_EQ(catcher->bounds().width, c.width);
    EXPECT_EQ(catcher->bounds().height, c.height);
    // (53, 32) lies inside the 4 by 3 and 8 by 6 frames, but outside the 2 by 2 frame. There (51,
    // 31) is checked instead, and (53, 32) shows white background.
    EXPECT_EQ(Shows(c.frame_pixel.x, c.frame_pixel.y), gfx::colourOfPixel(kMixedPixels[i]));
    if (c.background) {
      EXPECT_EQ(Shows(c.background->x, c.background->y), 0x00FFFFFFu);
    }
  }
}

TEST_F(Animations, APageChangeDuringAPlayDropsIt) {
  ASSERT_TRUE(Run(ActionCode::kPlayAnimation, 1));
  Advance(100);
  // Rebuilds page 11 while the play started at frame 1 is 100 ms in.
  window->ShowPage(11);
  Advance(1000);
  TxAnimation* a = Animation(1);
  ASSERT_NE(a, nullptr);
  // After 1000 ms more, a surviving play would have ended on frame 10. Frame 1 shows that the
  // rebuild dropped it.
  EXPECT_EQ(a->ShownFrame(), 1);
  EXPECT_FALSE(a->Playing());
}

}  // namespace
}  // namespace kv
