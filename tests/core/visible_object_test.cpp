/*
 * Checks how a visible object turns its loaded row and runtime state into a placed control.
 * ApplyToControl writes the stored bounds, plus the host's grid offset for an array element, into
 * both the state and the control; it clears the per-show flags but keeps visibility and positions
 * set at runtime. The tests also cover MoveTo with and without a control, ClipToRect, the column
 * getters, status records, and the kind check that object actions make. The fixture's host gives
 * its offset only to element 5.
 */
#include "core/visible_object.h"

#include <gtest/gtest.h>

#include "core/layered_object.h"
#include "visible_test_base.h"

namespace kv {
namespace {

using test::Caption;
using test::NamedRow;
using test::TextBox;

// Caption 1 plain at (10, 20); caption 2 held by element 5 at stored (10, 20);
// caption 3 with its click action; text box 4; a multimedia row 9.
class VisibleObjectTest : public test::VisibleTest {
 protected:
  void SetUp() override {
    test::ProjectBuilder b;
    test::AddKindRows(
        b, captions,
        {NamedRow{{"ID", 1}, {"Left", 10}, {"Top", 20}, {"Width", 50}, {"Height", 30}},
         NamedRow{{"ID", 2}, {"Left", 10}, {"Top", 20}, {"ArrayElementID", 5}},
         NamedRow{{"ID", 3},
                  {"ClickAction", 11},
                  {"ClickID", 7},
                  {"ClickDetail", 300},
                  {"ClickModifier", 2},
                  {"Visible", false}}});
    test::AddKindRows(b, text_boxes,
                      {NamedRow{{"ID", 4}, {"Left", 5}, {"Top", 6}, {"BackColourID", 3}}});
    ASSERT_TRUE(Open(b));
    // Caption 2's ArrayElementID is 5, so only that caption is shifted by (120, 40).
    host.grid_element = 5;
    host.grid_offset = gfx::Point{120, 40};
  }
};

TEST_F(VisibleObjectTest, ApplyToControlPlacesStoredBoundsPlusTheGridOffset) {
  struct Case {
    std::int32_t id;
    std::int32_t left, top;
  } cases[] = {{1, 10, 20}, {2, 130, 60}};
  for (const Case& c : cases) {
    auto o = Build<Caption>(1, c.id, &host);
    ui::Control& control = AttachControl(*o);
    RxObjectState& s = o->GetState();
    // Each flag is set to a non-default value, so the checks below show which ones ApplyToControl
    // resets.
    s.Highlighted = true;
    s.DropSiteID = 4;
    s.PositionID = 8;
    s.ContainerVisible = true;
    o->ApplyToControl();
    EXPECT_EQ(s.Left, c.left) << c.id;
    EXPECT_EQ(s.Top, c.top) << c.id;
    EXPECT_EQ(control.left(), c.left) << c.id;
    EXPECT_EQ(control.top(), c.top) << c.id;
    EXPECT_EQ(control.width(), s.Width);
    EXPECT_TRUE(s.Visible && s.Enabled);
    EXPECT_FALSE(s.Highlighted);
    EXPECT_EQ(s.DropSiteID, 0);
    EXPECT_EQ(s.PositionID, 0);
    EXPECT_TRUE(s.ContainerVisible);  // the kind's to set, left alone
    // ResetBounds undoes the SetBounds call and puts back the stored bounds plus the offset, just
    // as ApplyToControl does.
    o->SetBounds(0, 0, 1, 1);
    o->ResetBounds();
    EXPECT_EQ(control.left(), c.left) << c.id;
    EXPECT_EQ(s.Top, c.top) << c.id;
    EXPECT_EQ(s.Width, o->GetSize().Width);
  }
}

TEST_F(VisibleObjectTest, RuntimeVisibilityAndDroppedPositionSurviveApplyToControl) {
  auto o = Build<Caption>(1, 1, &host);
  ui::Control& control = AttachControl(*o);
  o->ApplyToControl();
  o->Hide();
  // Hide's runtime value wins over the row's true.
  o->ApplyToControl();  // Visible is true in the row
  EXPECT_FALSE(o->GetState().Visible);
  EXPECT_FALSE(control.visible());

  // With its position managed, the object keeps the bounds set at runtime instead of the stored
  // ones.
  o->SetPositionManaged(true);
  o->SetBounds(300, 200, 50, 30);
  o->ApplyToControl();
  EXPECT_EQ(o->GetState().Left, 300);
  EXPECT_EQ(control.top(), 200);

  // The opposite case: Show wins over the row's false.
  auto hidden = Build<Caption>(1, 3, &host);  // Visible false in the row
  hidden->Show();
  hidden->ApplyToControl();
  EXPECT_TRUE(hidden->GetState().Visible);
}

TEST_F(VisibleObjectTest, MoveToWithoutAControlMovesOnlyANonLayeredObject) {
  auto box = Build<TextBox>(5, 4, &host);
  box->ApplyToControl();
  // The qualified call runs the base MoveTo, which moves the state of a text box that has no
  // control.
  box->TxVisibleObject::MoveTo(40, 50);
  EXPECT_EQ(box->GetState().Left, 40);
  EXPECT_EQ(box->GetState().Top, 50);

  auto caption = Build<Caption>(1, 1, &host);
  caption->ApplyToControl();
  // A layered caption without a control neither moves nor invalidates any area of the host.
  caption->MoveTo(40, 50);
  EXPECT_EQ(caption->GetState().Left, 10);
  EXPECT_TRUE(host.invalidated.empty());
  // The windowed branch does not move without a control either.
  box->MoveTo(70, 80);
  EXPECT_EQ(box->GetState().Left, 40);
}

TEST_F(VisibleObjectTest, ClipToRectKeepsTheRectangleWhenNothingOverlaps) {
  auto o = Build<Caption>(1, 1, &host);
  // Caption 1 is 50 by 30 at (10, 20). The rectangles are left, top, right, bottom. An overlap
  // clips the rectangle to the intersection; otherwise it is left as it was.
  o->ApplyToControl();  // (10, 20) to (60, 50)
  struct Case {
    gfx::Rect in;
    bool overlaps;
    gfx::Rect out;
  } cases[] = {
      {{0, 0, 30, 30}, true, {10, 20, 30, 30}},
      {{0, 0, 100, 100}, true, {10, 20, 60, 50}},
      {{60, 20, 90, 40}, false, {60, 20, 90, 40}},  // touches the right edge only
      {{200, 200, 300, 300}, false, {200, 200, 300, 300}},
  };
  for (const Case& c : cases) {
    gfx::Rect r = c.in;
    EXPECT_EQ(o->ClipToRect(r), c.overlaps);
    EXPECT_EQ(r, c.out);
  }
}

TEST_F(VisibleObjectTest, GettersReadTheLoadedColumns) {
  auto o = Build<Caption>(1, 3);
  const RxActionRef& click = o->GetClick();
  EXPECT_EQ(click.Action, 11);
  EXPECT_EQ(click.ID, 7);
  EXPECT_EQ(click.Detail, 300);
  EXPECT_EQ(click.Modifier, 2);
  EXPECT_FALSE(o->GetVisible());
  // Caption 3 stores no size or position, so the getters return the column defaults.
  EXPECT_EQ(o->GetSize().Width, 400);  // column defaults
  EXPECT_EQ(o->GetPosition().Left, 100);
  o->SetPosition(RxPosition{7, 9});
  EXPECT_EQ(o->GetPosition().Top, 9);
  // SetPosition changes the columns only. The state was never applied, so its Left is still 0.
  EXPECT_EQ(o->GetState().Left, 0);  // the state is not the columns

  auto box = Build<TextBox>(5, 4);
  // The background colour is the column default; BackColourID 3 comes from the row.
  EXPECT_EQ(static_cast<std::uint32_t>(box->GetBackColours().BackgroundColour), 0x80000005u);
  EXPECT_EQ(box->GetBackColours().BackColourID, 3);
}

TEST_F(VisibleObjectTest, StatusRecordCopiesTheStateOfVisibleObjectsOnly) {
  TxVisibleObjectHelper visibles;
  auto o = Build<Caption>(1, 1);
  o->ApplyToControl();
  o->GetState().Highlighted = true;
  LxMultimediaStatus list;
  // The state is copied as it is at call time, so the Highlighted flag set after ApplyToControl
  // appears in the record.
  EXPECT_EQ(visibles.AddStatusRecord(o.get(), &list, 1500), o.get());
  ASSERT_EQ(list.Count(), 1);
  const RxMultimediaStatus& r = list.Get(0);
  EXPECT_EQ(r.Time, 1500);
  EXPECT_EQ(r.Kind, 1);
  EXPECT_EQ(r.ID, 1);
  EXPECT_TRUE(r.ObjectState.Highlighted);
  EXPECT_EQ(r.ObjectState.Left, 10);
  EXPECT_TRUE(r.Frame.IsNull());

  // With no list the object is still returned, but nothing is recorded.
  EXPECT_EQ(visibles.AddStatusRecord(o.get(), nullptr, 0), o.get());
  auto page = TxEntity::CreateByKind(nullptr, kKindPage, 1);
  // A page is not a visible kind: the result is null and the list keeps its single record.
  EXPECT_EQ(visibles.AddStatusRecord(page.get(), &list, 0), nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(VisibleObjectTest, ObjectActionsSkipKindsThatAreNotVisible) {
  auto caption = Build<Caption>(1, 1);
  EXPECT_EQ(VisibleTarget(caption.get(), "Show object"), caption.get());
  EXPECT_EQ(utils.ErrorList().Count(), 0);
  auto page = TxEntity::CreateByKind(nullptr, kKindPage, 1);
  EXPECT_EQ(VisibleTarget(page.get(), "Hide object"), nullptr);
  // The error line names the action, the kind code and the ID of the object that was skipped.
  EXPECT_TRUE(HasError("Hide object skipped for type 33, ID = 1: not of a kind that has it"));
  EXPECT_EQ(VisibleTarget(nullptr, "Hide object"), nullptr);
  auto box = Build<TextBox>(5, 4);
  // The text box is windowed, not layered, so a layered-only action rejects it with the same kind
  // of error line.
  EXPECT_EQ(ActionTarget<TxLayeredObject>(box.get(), "Highlight object"), nullptr);
  EXPECT_TRUE(HasError("Highlight object skipped for type 5, ID = 4: not of a kind that has it"));
}

}  // namespace
}  // namespace kv
