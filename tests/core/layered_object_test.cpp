/*
 * Tests layered objects in two layers. Free functions turn a duration into 20 ms steps, elapsed
 * time into the current step, and a step into the visible part of a wipe. A fixture project then
 * gives captions and a shape layer links, prototypes and transitions. Objects are built through
 * Build, with an optional host that records queued transitions, repaints and invalidations. The
 * tests follow Show and Hide through queuing, TransitionStep and EndTransition, and check layer
 * links, moves and container visibility.
 */
#include "core/layered_object.h"

#include <gtest/gtest.h>

#include "core/transition.h"
#include "platform/gfx/canvas.h"
#include "visible_test_base.h"

namespace kv {
namespace {

using test::Caption;
using test::NamedRow;
using test::Shape;

TEST(TransitionGeometry, StepsComeFromTheDurationInTwentyMillisecondSteps) {
  struct Case {
    std::int32_t duration;
    std::int32_t steps;
  } steps[] = {{400, 20}, {1000, 50}, {19, 1}, {1, 1}, {0, 1}, {-40, 1}, {39, 1}, {40, 2}};
  for (const Case& c : steps) EXPECT_EQ(EffectSteps(c.duration), c.steps) << c.duration;

  struct At {
    std::int64_t elapsed;
    std::int32_t steps;
    std::int32_t step;
  } at[] = {{0, 20, 0},     {9, 20, 0},  {10, 20, 0},          {11, 20, 1},
            {30, 20, 2},    {50, 20, 2}, {70, 20, 4},          {150, 50, 8},
            {5000, 20, 20}, {-5, 20, 0}, {INT64_MAX / 2, 3, 3}};
  for (const At& c : at) EXPECT_EQ(EffectStepAt(c.elapsed, c.steps), c.step) << c.elapsed;
}

TEST(TransitionGeometry, WipesUncoverFromTheNamedEdgeAndCoverTowardsIt) {
  const gfx::Rect wide{100, 100, 200, 150};  // 100 wide, 50 high
  struct Case {
    int type;
    bool in;
    std::int32_t steps, step;
    gfx::Rect part;
  } cases[] = {
      {kWipeFromLeft, true, 20, 5, {100, 100, 125, 151}},
      {kWipeFromLeft, true, 20, 20, {100, 100, 200, 151}},
      {kWipeFromLeft, true, 20, 0, {100, 100, 100, 151}},
      {kWipeFromLeft, false, 4, 1, {126, 100, 201, 151}},  // left edge moves right
      {kWipeFromRight, true, 4, 1, {176, 100, 201, 151}},
      {kWipeFromRight, false, 4, 1, {100, 100, 175, 151}},
      {kWipeFromTop, true, 10, 3, {100, 100, 201, 115}},
      {kWipeFromBottom, false, 10, 3, {100, 100, 201, 135}},
      {kWipeFromBottom, true, 10, 3, {100, 136, 201, 151}},
      {7, true, 10, 1, {100, 100, 201, 151}},             // any other type: whole
      {kWipeFromLeft, true, 0, 9, {100, 100, 200, 151}},  // steps below 1 count as 1
      {kWipeFromLeft, true, 4, 9, {100, 100, 200, 151}},  // step kept within steps
  };
  for (const Case& c : cases)
    EXPECT_EQ(TransitionRect(c.type, c.in, c.steps, c.step, wide), c.part)
        << c.type << " " << c.in << " " << c.step;
  // Stored sizes are not trusted: no overflow on huge widths.
  const gfx::Rect huge{0, 0, INT32_MAX, 10};
  // At step 1 of 2 the right edge is half of INT32_MAX, so the size product must not overflow 32
  // bits.
  EXPECT_EQ(TransitionRect(kWipeFromLeft, true, 2, 1, huge).right, INT32_MAX / 2);
}

// Pages 12 and 15 (15 derives from 12). On page 12 caption 5 lies between
// caption 3 (below) and shape 8 (above); page 15 holds their instances 30, 50
// and 80, where 50 takes its links from its prototype. Caption 60 takes its
// links from a prototype it does not have; 70 and 71 name each other.
// Caption 20 has wipe transitions and is painted red.
class LayeredObjectTest : public test::VisibleTest {
 protected:
  // Caption 5 names caption 3 (type 1) as the layer below and shape 8 (type 2) as the layer above.
  // NextLayerID -1 marks the rows that take their links from a prototype.
  void SetUp() override {
    test::ProjectBuilder b;
    test::AddKindRows(b, pages,
                      {NamedRow{{"ID", 12}, {"WindowID", 1}},
                       NamedRow{{"ID", 15}, {"WindowID", 1}, {"ParentID", 12}}});
    test::AddKindRows(
        b, captions,
        {NamedRow{{"ID", 3}, {"PageID", 12}},
         NamedRow{{"ID", 5},
                  {"PageID", 12},
                  {"NextLayerType", 1},
                  {"NextLayerID", 3},
                  {"LastLayerType", 2},
                  {"LastLayerID", 8}},
         NamedRow{{"ID", 20},
                  {"Left", 100},
                  {"Top", 100},
                  {"Width", 100},
                  {"Height", 50},
                  {"InType", 1},
                  {"InDuration", 400},
                  {"OutType", 4},
                  {"OutDuration", 200},
                  {"Colour", 0x0000FF}},
         NamedRow{{"ID", 30}, {"PageID", 15}, {"ParentID", 3}},
         NamedRow{{"ID", 50}, {"PageID", 15}, {"ParentID", 5}, {"NextLayerID", -1}},
         NamedRow{{"ID", 60}, {"PageID", 15}, {"NextLayerType", 2}, {"NextLayerID", -1}},
         NamedRow{{"ID", 70}, {"PageID", 15}, {"ParentID", 71}, {"NextLayerID", -1}},
         NamedRow{{"ID", 71}, {"PageID", 15}, {"ParentID", 70}, {"NextLayerID", -1}}});
    test::AddKindRows(b, shapes,
                      {NamedRow{{"ID", 8}, {"PageID", 12}},
                       NamedRow{{"ID", 80}, {"PageID", 15}, {"ParentID", 8}}});
    // An ASSERT in SetUp stops the test when the project does not open.
    ASSERT_TRUE(Open(b));
  }

  // Caption 20 placed and shown, with a control.
  std::unique_ptr<Caption> Placed() {
    // The host is passed so that transitions and repaints are recorded. ContainerVisible is set
    // before ApplyToControl so that the control is really shown.
    auto o = Build<Caption>(1, 20, &host);
    AttachControl(*o);
    o->GetState().ContainerVisible = true;
    o->ApplyToControl();
    return o;
  }

  static constexpr gfx::Colour kWhite = 0x00FFFFFF;
  static constexpr gfx::Colour kRed = 0x000000FF;
};

TEST_F(LayeredObjectTest, InstanceTakesItsPrototypesNeighboursOnItsOwnPage) {
  // The prototype 5's neighbours 3 and 8 are mapped to their instances on page 15, 30 and 80,
  // which gives {1, 30, 2, 80}.
  auto o = Build<Caption>(1, 50);
  const RxLayerLinks links = o->GetLayers();
  EXPECT_EQ(links, (RxLayerLinks{1, 30, 2, 80}));
  // Answered again from the kept links; SetLayers replaces them.
  EXPECT_EQ(o->GetLayers(), links);
  // SetLayers writes through to the row, as the NextLayerID field read below shows.
  o->SetLayers(RxLayerLinks{2, 80, 0, 0});
  EXPECT_EQ(o->GetLayers(), (RxLayerLinks{2, 80, 0, 0}));
  EXPECT_EQ(o->GetValue(TxLayeredObjectHelper::kNextLayerIDField).AsInt(), 80);
}

TEST_F(LayeredObjectTest, LinksFromAMissingPrototypeMakeThePageBottomAndTop) {
  // Caption 60 asks for prototype links but has no ParentID, so all four links are zero: nothing
  // below and nothing above.
  auto o = Build<Caption>(1, 60);
  EXPECT_EQ(o->GetLayers(), (RxLayerLinks{0, 0, 0, 0}));
}

TEST_F(LayeredObjectTest, PrototypeLoopEndsWithAnErrorLine) {
  // 70 and 71 name each other as prototype, so the lookup stops with the marker still in place and
  // logs an error line.
  auto o = Build<Caption>(1, 70);
  EXPECT_EQ(o->GetLayers().NextLayerID, TxLayeredObject::kLinksFromPrototype);
  EXPECT_TRUE(HasErrorStarting("Layer links loop at type 1, ID = "));
}

TEST_F(LayeredObjectTest, ShowRunsATransitionOnlyWithATypeAndADuration) {
  struct Case {
    int type;
    std::int32_t duration;
    bool immediate;
    bool transition;
  } cases[] = {{0, 400, false, false}, {1, 0, false, false},  {1, -5, false, false},
               {1, 400, true, false},  {1, 400, false, true}, {9, 10, false, true}};
  for (const Case& c : cases) {
    auto o = Build<Caption>(1, 20, &host);
    ui::Control& control = AttachControl(*o);
    o->ApplyToControl();
    // Hides at once so that each Show starts from hidden.
    o->Hide(true);
    o->SetValue(TxLayeredObjectHelper::kInTypeField, Variant(std::int32_t{c.type}));
    o->SetValue(TxLayeredObjectHelper::kInDurationField, Variant(c.duration));
    // Only the transition queued by Show is counted.
    host.queued.clear();
    o->Show(c.immediate);
    EXPECT_EQ(o->InTransition(), c.transition) << c.type << " " << c.duration;
    EXPECT_EQ(host.queued.size(), c.transition ? 1u : 0u);
    EXPECT_EQ(o->GetState().Visible, !c.transition);
    // ContainerVisible is still false: the control stays hidden either way.
    EXPECT_FALSE(control.visible());
  }
}

TEST_F(LayeredObjectTest, HideOfAnObjectNotShownIsImmediate) {
  auto o = Build<Caption>(1, 20, &host);
  AttachControl(*o);
  o->ApplyToControl();  // Visible, but its container is not shown
  // The container is not shown, so Hide has nothing to animate and needs no queued transition.
  o->Hide();
  EXPECT_FALSE(o->InTransition());
  EXPECT_TRUE(host.queued.empty());
  EXPECT_FALSE(o->GetState().Visible);
}

TEST_F(LayeredObjectTest, ShowWipesInFromTheLeftAndEndsVisible) {
  auto o = Placed();
  o->Hide(true);
  o->Show();
  ASSERT_EQ(host.queued.size(), 1u);
  EXPECT_EQ(host.queued[0].object, o.get());
  // The queued record carries the caption's InDuration and InType. The timer is named "Lot" plus
  // the ID and stays disabled until the host starts it.
  EXPECT_EQ(host.queued[0].duration, 400);
  EXPECT_EQ(host.queued[0].type, 1);
  EXPECT_TRUE(host.queued[0].showing);
  EXPECT_EQ(host.queued[0].timer_name, "Lot20");
  ASSERT_NE(o->TransitionTimer(), nullptr);
  EXPECT_FALSE(o->TransitionTimer()->enabled());
  // The picture has the width of the 632 by 453 window bitmaps used below.
  EXPECT_EQ(o->TransitionPicture().width(), 632);
  EXPECT_FALSE(o->GetState().Visible);  // painted shown for the picture only

  o->Show();  // a running transition ignores further shows
  EXPECT_EQ(host.queued.size(), 1u);

  gfx::Bitmap below(632, 453, 0x00808080);
  gfx::Canvas below_canvas(below);
  // The grey bitmap is the snapshot of what lies under the caption.
  o->Snapshot(below_canvas);
  gfx::Bitmap window(632, 453, 0x00FFFFFF);
  gfx::Canvas canvas(window);
  const LayeredList above{o.get()};
  // At step 5 of 20 the left quarter, x 100 to 124, shows the red caption, and x 125 keeps the
  // white window. One repaint covers the whole object rectangle and passes the above list.
  o->TransitionStep(EffectSteps(400), 5, canvas, above, true, nullptr);
  EXPECT_EQ(canvas.pixel(100, 120), kRed);
  EXPECT_EQ(canvas.pixel(124, 120), kRed);
  EXPECT_EQ(canvas.pixel(125, 120), kWhite);
  ASSERT_EQ(host.repainted.size(), 1u);
  EXPECT_EQ(host.repainted[0], (gfx::Rect{100, 100, 201, 151}));
  EXPECT_EQ(host.repainted_objects, above);

  // Ending the show makes the object and its control visible and drops the timer.
  o->EndTransition(true);
  EXPECT_TRUE(o->GetState().Visible);
  EXPECT_TRUE(o->Control()->visible());
  EXPECT_FALSE(o->InTransition());
  EXPECT_EQ(o->TransitionTimer(), nullptr);
}

TEST_F(LayeredObjectTest, HideWipesOutTowardsTheBottomEdge) {
  auto o = Placed();
  o->Hide();
  ASSERT_EQ(host.queued.size(), 1u);
  EXPECT_FALSE(host.queued[0].showing);
  EXPECT_EQ(host.queued[0].type, 4);
  EXPECT_TRUE(o->Control()->visible());  // until the first step
  gfx::Bitmap window(632, 453, 0x00FFFFFF);
  gfx::Canvas canvas(window);
  // OutDuration 200 gives 10 steps. At step 3 the wipe from the bottom keeps y up to 134, as in
  // the table case with bottom 135. The control is hidden from the first step on.
  o->TransitionStep(EffectSteps(200), 3, canvas, {}, false, nullptr);
  EXPECT_FALSE(o->Control()->visible());
  EXPECT_FALSE(o->GetState().Visible);
  EXPECT_EQ(canvas.pixel(150, 134), kRed);
  EXPECT_EQ(canvas.pixel(150, 135), kWhite);
  o->EndTransition(false);
  EXPECT_FALSE(o->GetState().Visible);
}

TEST_F(LayeredObjectTest, TearingTheControlDownEndsARunningTransition) {
  auto o = Placed();
  o->Hide();
  ASSERT_TRUE(o->InTransition());
  // Destroying the control must also end the running transition, since the timer goes with it.
  o->DestroyControl();
  EXPECT_EQ(o->TransitionTimer(), nullptr);
  EXPECT_FALSE(o->InTransition());
  EXPECT_EQ(o->Control(), nullptr);
}

TEST_F(LayeredObjectTest, MovesRepaintTheNewRectangleThenTheOld) {
  auto o = Placed();
  // The new rectangle is invalidated first and then the old one, each one pixel wider on the right
  // and bottom.
  o->MoveTo(300, 200);
  EXPECT_EQ(o->Control()->left(), 300);
  ASSERT_EQ(host.invalidated.size(), 2u);
  EXPECT_EQ(host.invalidated[0], (gfx::Rect{300, 200, 401, 251}));
  EXPECT_EQ(host.invalidated[1], (gfx::Rect{100, 100, 201, 151}));

  gfx::Bitmap snapshot(632, 453);
  gfx::Canvas canvas(snapshot);
  // Going from {300, 200, 401, 251} to {310, 190, 411, 241} repaints their union once on the
  // canvas and invalidates nothing further.
  o->MoveToOnCanvas(310, 190, {}, canvas);
  EXPECT_EQ(host.invalidated.size(), 2u);
  ASSERT_EQ(host.repainted.size(), 1u);
  EXPECT_EQ(host.repainted[0], (gfx::Rect{300, 190, 411, 251}));  // the union
}

TEST_F(LayeredObjectTest, HiddenContainerHidesTheControlAndKeepsTheMembersOwnVisibility) {
  auto o = Placed();
  RxObjectState group;
  group.Visible = false;
  group.ContainerVisible = true;
  // The group itself is hidden, so the member's ContainerVisible becomes false and its control
  // hides, while its own Visible stays true. Showing the group again shows the control.
  o->SetContainerVisible(group);
  EXPECT_TRUE(o->GetState().Visible);
  EXPECT_FALSE(o->GetState().ContainerVisible);
  EXPECT_FALSE(o->Control()->visible());
  group.Visible = true;
  o->SetContainerVisible(group);
  EXPECT_TRUE(o->Control()->visible());
}

}  // namespace
}  // namespace kv
