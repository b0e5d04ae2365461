/*
 * Tests the panorama kind on a live page 11. A panorama is a 400 by 300 view into a larger
 * picture; its offset is set by corner codes, by position rows or by timed moves. SetUp packs a
 * 1000 by 800 gradient and a 100 by 50 picture, then writes the panorama, position and move rows.
 * The tests then run Position, Move and Reset actions through TxEvent. They check the view
 * offsets, the painted window pixels, the step counts and the "Ppl<ID>" timer of each move, status
 * restore, and out-of-range offsets.
 */
#include "kinds/visual/panorama.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/event.h"
#include "painted_kind_test_base.h"
#include "platform/ui/timer.h"
#include "store/resource.h"
#include "support/bmp_maker.h"
#include "support/layer_plan.h"

namespace kv {
namespace {

using test::NamedRow;

constexpr std::int32_t kBigPicture = 8;    // 1000 by 800
constexpr std::int32_t kSmallPicture = 9;  // 100 by 50
constexpr std::int32_t kPanoramaNotInPack = 10;

// The big picture's pixel at (x, y): red grows with x / 4, green with y / 4.
std::uint32_t PicturePixel(int x, int y) {
  return (static_cast<std::uint32_t>(x / 4) << 16) | (static_cast<std::uint32_t>(y / 4) << 8);
}

gfx::Bitmap BigPicture() {
  gfx::Bitmap b(1000, 800);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1000; ++x) b.setPixel(x, y, PicturePixel(x, y));
  return b;
}

// Each panorama owns its own moves and positions through MoveOwnerID and PositionOwnerID.
// StandardSpeed 10 is the speed used by moves flagged UseDefSpeed.
NamedRow PanoramaRow(std::int32_t id, std::int32_t file, const NamedRow& extra = {}) {
  NamedRow row{{"ID", id},          {"Name", "P" + std::to_string(id)},
               {"PageID", 11},      {"Left", 0},
               {"Top", 0},          {"Width", 400},
               {"Height", 300},     {"Visible", true},
               {"FileID", file},    {"StandardSpeed", 10},
               {"MoveOwnerID", id}, {"PositionOwnerID", id}};
  for (const auto& [column, value] : extra) row[column] = value;
  return row;
}

NamedRow Position(std::int32_t id, std::int32_t owner, std::int32_t left, std::int32_t top) {
  return NamedRow{{"ID", id}, {"OwnerID", owner}, {"Name", "Pos"}, {"Top", top}, {"Left", left}};
}

// A move goes either to a position row (position non-zero) or to a corner code. It is timed by
// duration, or by speed: its own speed, or the panorama's standard speed when standard is set.
NamedRow Move(std::int32_t id, std::int32_t owner, std::int32_t position, std::int32_t corner,
              std::int32_t duration, std::int32_t speed, bool standard) {
  return NamedRow{{"ID", id},
                  {"OwnerID", owner},
                  {"Name", "Move"},
                  {"DestinationID", position},
                  {"DestinationDefPos", corner},
                  {"Duration", duration},
                  {"Speed", speed},
                  {"UseDefSpeed", standard}};
}

// Panoramas on page 11 of a real project: 1 over the big picture, 2 over
// the small one (at top 310), 3 over the big one with a standard speed of 0, 4 with a
// picture that is not there (off to the right, 10 by 10).
class Panoramas : public test::LiveWindowTest {
 protected:
  // The picture files in the pack are named "<ID>.bmp". Resource 10 has a row but no file, so
  // panorama 4 raises the one box that CornersPositionsAndThePaintedView expects.
  void SetUp() override {
    test::PackBuilder pack;
    pack.AddFile(std::to_string(kBigPicture) + ".bmp", test::makeBmp(BigPicture()));
    pack.AddFile(std::to_string(kSmallPicture) + ".bmp", test::makeBmp(gfx::Bitmap(100, 50)));
    OpenProject(
        [&](test::ProjectBuilder& b) {
          std::vector<NamedRow> resources;
          for (std::int32_t id : {kBigPicture, kSmallPicture, kPanoramaNotInPack})
            resources.push_back(NamedRow{
                {"ID", id}, {"Name", "R" + std::to_string(id)}, {"FileType", 1}, {"InUse", true}});
          test::AddRows(b, TxResourceHelper::kTable, TxResourceHelper().Fields(), resources);
          std::vector<test::LayerItem> items;
          // 5, 6 and 7 (hidden, under the others) start at corners 1, 2 and 3.
          for (const NamedRow& row :
               {PanoramaRow(5, kBigPicture, {{"StartWindowDefPos", 1}, {"Visible", false}}),
                PanoramaRow(6, kBigPicture, {{"StartWindowDefPos", 2}, {"Visible", false}}),
                PanoramaRow(7, kBigPicture, {{"StartWindowDefPos", 3}, {"Visible", false}}),
                PanoramaRow(1, kBigPicture), PanoramaRow(2, kSmallPicture, {{"Top", 310}}),
                PanoramaRow(3, kBigPicture, {{"StandardSpeed", 0}, {"Visible", false}}),
                PanoramaRow(4, kPanoramaNotInPack, {{"Left", 500}, {"Width", 10}, {"Height", 10}})})
            items.push_back(test::LayerItem{kKindPanorama, row, {}});
          // The layers are linked in the order listed above, which puts the hidden 5, 6 and 7
          // under the rest. Then the rows are written sorted by ID. The page's first layer is set
          // to panorama 4.
          test::LinkLayers(items);
          std::vector<NamedRow> rows;
          for (const test::LayerItem& item : items) rows.push_back(item.row);
          std::sort(rows.begin(), rows.end(), [](const NamedRow& a, const NamedRow& b) {
            return a.at("ID").AsInt() < b.at("ID").AsInt();
          });
          test::AddKindRows(b, kind->Helper(), rows);
          // Position 33 sits at the ends of the 32-bit range. It feeds the overflow checks in
          // TheTimerDiesWithItsControlAndFarOffsetsStayInRange.
          test::AddRows(b, TxPanorama::kPositionsTable, kind->Helper().PositionFields(),
                        {Position(31, 1, 250, 0), Position(32, 2, 5, 5),
                         Position(33, 1, INT32_MAX, INT32_MIN)});
          // Moves 41 to 48 cover, in turn: the standard speed, durations of 1000 and 2000 ms, a
          // negative speed, a move owned by panorama 2, a standard speed of 0, a speed of 1 to the
          // far position, and a speed of 7 back to the origin.
          test::AddRows(b, TxPanorama::kMovesTable, kind->Helper().MoveFields(),
                        {Move(41, 1, 31, 0, 0, 0, true), Move(42, 1, 0, 3, 1000, 0, false),
                         Move(43, 1, 0, 0, 2000, 0, false), Move(44, 1, 0, 3, 0, -5, false),
                         Move(45, 2, 0, 3, 0, 0, true), Move(46, 3, 0, 3, 0, 0, true),
                         Move(47, 1, 33, 0, 0, 1, false), Move(48, 1, 0, 0, 0, 7, false)});
        },
        pack, {{"FirstLayerType", kKindPanorama}, {"FirstLayerID", 4}});
  }
  TxPanorama* Panorama(std::int32_t id) { return Live<TxPanorama>(TxPanorama::kKind, id); }
  // The detail argument carries a position or move ID, and the modifier carries a corner code.
  bool Run(ActionCode code, std::int32_t id, std::int32_t detail = 0, std::int32_t modifier = 0) {
    return event.RunAction(RxActionRef{static_cast<std::int32_t>(code), id, detail, modifier});
  }
  static std::pair<int, int> View(const TxPanorama& p) {
    return {p.GetViewState().Left, p.GetViewState().Top};
  }
  std::unique_ptr<PanoramaKind> kind = RegisterPanoramaKind();
  TxEvent event;
};

// Corners are the view offsets (picture size minus view size) = (1000 - 400, 800 - 300) = (600,
// 500). Modifier 7 leaves (0, 0), position 32 belongs to panorama 2, so it leaves panorama 1 where
// it is, and the 100 by 50 picture is smaller than the view, so every corner of panorama 2 is (0,
// 0).
TEST_F(Panoramas, CornersPositionsAndThePaintedView) {
  TxPanorama* p = Panorama(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetViewState().PictureWidth, 1000);
  EXPECT_EQ(p->GetViewState().PictureHeight, 800);
  EXPECT_EQ(window->PlatformForm().findControl("Pan1") != nullptr, true);
  EXPECT_EQ(Shows(0, 0), gfx::colourOfPixel(PicturePixel(0, 0)));
  const struct {
    std::int32_t panorama, modifier, detail;
    std::pair<int, int> view;
  } cases[] = {
      {1, -2, 0, {600, 500}}, {1, -1, 0, {0, 500}}, {1, -4, 0, {600, 0}}, {1, -3, 0, {0, 0}},
      {1, 7, 0, {0, 0}},      {1, 0, 31, {250, 0}}, {1, 0, 32, {250, 0}},  // not its position
      {2, -2, 0, {0, 0}},     {2, -4, 0, {0, 0}},   {2, 0, 32, {5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.panorama) + " " + std::to_string(c.modifier) + " " +
                 std::to_string(c.detail));
    ASSERT_TRUE(Run(ActionCode::kPositionPanorama, c.panorama, c.detail, c.modifier));
    EXPECT_EQ(View(*Panorama(c.panorama)), c.view);
  }
  ASSERT_TRUE(Run(ActionCode::kPositionPanorama, 1, 0, -2));
  Advance(20);
  // After 20 ms of repainting, window pixel (0, 0) shows picture pixel (600, 500), and (399, 299)
  // shows the last picture pixel, (999, 799).
  EXPECT_EQ(Shows(0, 0), gfx::colourOfPixel(PicturePixel(600, 500)));
  EXPECT_EQ(Shows(399, 299), gfx::colourOfPixel(PicturePixel(999, 799)));
  ASSERT_TRUE(Run(ActionCode::kResetPanorama, 1));
  EXPECT_EQ(View(*p), (std::pair<int, int>{0, 0}));

  // The picture that is not there gave the box; the panorama stays.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].first, "Problem opening file");
  EXPECT_NE(Panorama(4), nullptr);
}

// StartWindowDefPos uses the same corner numbers as CornerOfCode: 1 is (600, 0), 2 is (0, 500) and
// 3 is (600, 500).
TEST_F(Panoramas, TheStartCornerIsWhereThePageOpens) {
  const struct {
    std::int32_t panorama;
    std::pair<int, int> view;
  } cases[] = {{1, {0, 0}}, {5, {600, 0}}, {6, {0, 500}}, {7, {600, 500}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panorama);
    ASSERT_NE(Panorama(c.panorama), nullptr);
    EXPECT_EQ(View(*Panorama(c.panorama)), c.view);
  }
}

// One step is taken every 20 ms of clock time, and the count includes the starting step. 250
// pixels at 10 a second takes 25 s, giving 25000 / 20 + 1 = 1251 steps, and 1000 ms gives 51. A
// speed of zero or less always gives a single step.
TEST_F(Panoramas, StepsFollowSpeedOrDurationAndASpeedOfZeroOrLessIsOneStep) {
  const struct {
    std::int32_t panorama, move, steps;
  } cases[] = {
      {1, 41, 1251},  // 250 pixels at 10 a second
      {1, 42, 51},    // 1000 ms
      {1, 43, 101},   // 2000 ms, though it is already there
      {1, 44, 1},     // a negative speed
      {3, 46, 1},     // a standard speed of 0
      {2, 45, 1},     // at a speed to where it already is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    TxPanorama* p = Panorama(c.panorama);
    ASSERT_TRUE(Run(ActionCode::kResetPanorama, c.panorama));
    ASSERT_TRUE(Run(ActionCode::kMovePanorama, c.panorama, c.move));
    EXPECT_TRUE(p->Moving());
    EXPECT_EQ(p->MoveSteps(), c.steps);
    ASSERT_NE(window->PlatformForm().findTimer("Ppl" + std::to_string(c.panorama)), nullptr);
    // After 100 ms, only moves of more than 5 steps are still running. The next advance outlasts
    // every move, after which the timer must be gone.
    Advance(100);
    EXPECT_EQ(p->Moving(), c.steps > 5);
    Advance(c.steps * 20 + 100);
    EXPECT_FALSE(p->Moving());
    EXPECT_EQ(p->MoveTimer(), nullptr);
  }
  // A move that is not the panorama's does nothing.
  ASSERT_TRUE(Run(ActionCode::kMovePanorama, 1, 45));
  EXPECT_FALSE(Panorama(1)->Moving());
}

TEST_F(Panoramas, AMoveGlidesOnTheClockAPositionEndsItAndASecondMoveIsIgnored) {
  TxPanorama* p = Panorama(1);
  ASSERT_TRUE(Run(ActionCode::kMovePanorama, 1, 42));  // to (600, 500) in 51 steps
  Advance(100);                                        // step 5
  // At step k the view is k * target / steps, using integer division: 5 * 600 / 51 = 58 and 5 *
  // 500 / 51 = 49.
  EXPECT_EQ(View(*p), (std::pair<int, int>{5 * 600 / 51, 5 * 500 / 51}));
  EXPECT_EQ(Shows(0, 0), gfx::colourOfPixel(PicturePixel(58, 49)));
  ASSERT_TRUE(Run(ActionCode::kMovePanorama, 1, 41));  // ignored
  // A stalled clock makes the next tick late. The view then jumps to the step that the elapsed
  // time calls for (27), not to the next one.
  backend().stall(437);
  Advance(0);  // late: step 27
  EXPECT_EQ(View(*p), (std::pair<int, int>{27 * 600 / 51, 27 * 500 / 51}));
  // A jump during the move ends it at its target first, then jumps.
  ASSERT_TRUE(Run(ActionCode::kPositionPanorama, 1, 31));
  EXPECT_FALSE(p->Moving());
  EXPECT_EQ(window->PlatformForm().findTimer("Ppl1"), nullptr);
  EXPECT_EQ(View(*p), (std::pair<int, int>{250, 0}));
  Advance(2000);
  EXPECT_EQ(View(*p), (std::pair<int, int>{250, 0}));

  // Nested (a seek catching up): at its destination at once.
  ASSERT_TRUE(event.RunNestedAction(
      RxActionRef{static_cast<std::int32_t>(ActionCode::kMovePanorama), 1, 42, 0}));
  EXPECT_FALSE(p->Moving());
  EXPECT_EQ(View(*p), (std::pair<int, int>{600, 500}));
}

TEST_F(Panoramas, TheTimerDiesWithItsControlAndFarOffsetsStayInRange) {
  TxPanorama* p = Panorama(1);
  ASSERT_TRUE(Run(ActionCode::kMovePanorama, 1, 42));
  ASSERT_NE(window->PlatformForm().findTimer("Ppl1"), nullptr);
  // Destroying the control also stops the move and frees its "Ppl1" timer, so later ticks never
  // reach the panorama.
  p->DestroyControl();
  EXPECT_FALSE(p->Moving());
  EXPECT_EQ(window->PlatformForm().findTimer("Ppl1"), nullptr);
  Advance(2000);  // no tick reaches the panorama

  // Offsets at the ends of the 32-bit range: the distance, the steps and
  // each step are computed without overflow; nothing of the picture shows.
  TxPanorama* q = Panorama(2);
  ASSERT_NE(q, nullptr);
  TxPanorama* big = Panorama(1);
  // The control is rebuilt on the window so that panorama 1 can be positioned and painted again.
  big->CreateControl(*window);
  ASSERT_TRUE(Run(ActionCode::kPositionPanorama, 1, 33));
  EXPECT_EQ(View(*big), (std::pair<int, int>{INT32_MAX, INT32_MIN}));
  Advance(20);
  EXPECT_EQ(Shows(200, 150), 0x00FFFFFFu);
  ASSERT_TRUE(Run(ActionCode::kMovePanorama, 1, 48));  // back to (0, 0) at 7 a second
  // The distance from (INT32_MAX, INT32_MIN) back to (0, 0) at 7 a second gives more steps than an
  // int32 can hold, so the count tops out at INT32_MAX. After 1000 ms, the view has moved but is
  // still far from the origin.
  EXPECT_EQ(big->MoveSteps(), INT32_MAX);
  Advance(1000);
  EXPECT_TRUE(big->Moving());
  EXPECT_GT(big->GetViewState().Left, 0);
  EXPECT_LT(big->GetViewState().Top, 0);
  ASSERT_TRUE(Run(ActionCode::kResetPanorama, 1));
  EXPECT_FALSE(big->Moving());
  EXPECT_EQ(View(*big), (std::pair<int, int>{0, 0}));
}

TEST_F(Panoramas, StatusRecordsKeepAndRestoreTheView) {
  TxPanorama* p = Panorama(1);
  ASSERT_TRUE(Run(ActionCode::kPositionPanorama, 1, 31));
  LxMultimediaStatus list;
  // Passing a status list records the view as it was before the action. Restoring the recorded
  // entry brings (250, 0) back.
  ASSERT_TRUE(event.RunAction(
      RxActionRef{static_cast<std::int32_t>(ActionCode::kPositionPanorama), 1, 0, -2}, &list));
  EXPECT_EQ(View(*p), (std::pair<int, int>{600, 500}));
  ASSERT_EQ(list.Count(), 1);
  p->RestoreKindStatus(list.Get(0));
  EXPECT_EQ(View(*p), (std::pair<int, int>{250, 0}));
}

TEST(PanoramaCorners, CodesAndNames) {
  // Negative action codes map onto corner numbers, and a positive code such as 5 maps to corner 0.
  // CornerName returns the display name with a leading space.
  EXPECT_EQ(TxPanoramaHelper::CornerOfCode(-1), 2);
  EXPECT_EQ(TxPanoramaHelper::CornerOfCode(-2), 3);
  EXPECT_EQ(TxPanoramaHelper::CornerOfCode(-3), 0);
  EXPECT_EQ(TxPanoramaHelper::CornerOfCode(-4), 1);
  EXPECT_EQ(TxPanoramaHelper::CornerOfCode(5), 0);
  EXPECT_EQ(TxPanoramaHelper::CornerName(2), " <Bottom left>");
}

}  // namespace
}  // namespace kv
