/*
 * Tests the click-drag base class through a stub kind 3 that paints nothing, with a stub windowed
 * kind 5 as a target of the wrong kind. The tests cover the appended columns, how Style and
 * Highlight decide hover, dragging and tab stop, highlight options read from the columns, and the
 * need for a control before highlighting or enabling changes anything. They also cover repainting
 * through the object's own host, cursor reset on disable, clearing of inherited flags, and the
 * four object actions with their error lines for other kinds. The fixture's members register both
 * kinds for each whole test, and Open must run before Build.
 */
#include "kinds/visual/click_drag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "click_drag_test_base.h"
#include "core/kind_registry.h"
#include "core/windowed_object.h"
#include "store/packed_file.h"
#include "support/loader_fixture.h"

namespace kv {
namespace {

using test::NamedRow;

// The stub's kind code; the windowed stub uses 5, which the actions reject.
constexpr KindCode kStubKind = 3;

class StubClickDragHelper : public TxClickDragObjectHelper {
 public:
  // AddFields appends the click-drag columns after the layered ones.
  StubClickDragHelper() : TxClickDragObjectHelper(kStubKind, "data12") { AddFields(); }
};

// A click-drag object that paints nothing; tests hand it controls.
class StubClickDrag : public TxClickDragObject {
 public:
  explicit StubClickDrag(std::int32_t id) : TxClickDragObject(id) {}
  // Registered as the factory for kind 3 at the fixture's registration, which is how BuildObject
  // creates the stub.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubClickDrag>(owner, id);
  }
  void Paint(gfx::Canvas&) override {}
  void PaintClipped(gfx::Canvas&, const gfx::Rect&) override {}
  void SetupControl() override {}

 protected:
  void SetUpKind() override {
    // Uses the same kind code and table tag as StubClickDragHelper.
    SetKind(kStubKind, "data12");
    AllocBuffers();
  }
};

class ClickDrag : public ::testing::Test {
 protected:
  // One row per object: ID, Style and Highlight; the rest at defaults.
  void Open(const std::vector<NamedRow>& rows) {
    test::ProjectBuilder b;
    test::AddKindRows(b, helper, rows);
    // One windowed row with ID 50, which the wrong-kind action test creates through CreateByKind.
    test::AddKindRows(b, windowed, {NamedRow{{"ID", std::int32_t{50}}, {"Name", "box"}}});
    ASSERT_TRUE(test::OpenBuilt(db, b));
  }
  // HighlightColour and HighlightFileID are fixed here so that the highlight options test can
  // check them.
  static NamedRow Row(std::int32_t id, std::int32_t style, bool highlight) {
    return NamedRow{{"ID", id},
                    {"Name", "o" + std::to_string(id)},
                    {"Style", style},
                    {"Highlight", highlight},
                    {"HighlightColour", std::int32_t{0x0000FF}},
                    {"HighlightFileID", std::int32_t{77}}};
  }
  std::unique_ptr<StubClickDrag> Build(std::int32_t id) {
    return test::BuildObject<StubClickDrag>(kStubKind, id, &host);
  }

  TUtils utils;
  TxDb db;
  test::RepaintHost host;
  test::ControlSurface surface;
  StubClickDragHelper helper;
  KindRegistration registration{helper, KindClass{&StubClickDrag::CreateByID, nullptr}};
  test::StubWindowedHelper windowed{5, "data17"};
  KindRegistration windowed_kind{windowed, test::StubWindowed<5>::Class()};
};

TEST_F(ClickDrag, AppendsItsFourColumnsAfterTheLayeredOnes) {
  const LxFieldRecord& f = helper.Fields();
  // The total of 27 includes the layered columns that come before the four click-drag ones.
  ASSERT_EQ(f.Count(), 27);
  const struct {
    int index;
    const char* name;
    std::uint8_t type;
  } expected[] = {
      {TxClickDragObjectHelper::kStyleField, "Style", kFieldSmallInt},
      {TxClickDragObjectHelper::kHighlightField, "Highlight", kFieldBoolean},
      {TxClickDragObjectHelper::kHighlightColourField, "HighlightColour", kFieldInteger},
      {TxClickDragObjectHelper::kHighlightFileIDField, "HighlightFileID", kFieldInteger}};
  for (const auto& e : expected) {
    EXPECT_EQ(f.Get(e.index).Name, e.name);
    EXPECT_EQ(f.Get(e.index).FieldType, e.type) << e.name;
    EXPECT_TRUE(f.Get(e.index).Inheritable) << e.name;
  }
  EXPECT_EQ(f.Get(TxLayeredObjectHelper::kOutDurationField).Name, "OutDuration");
}

// The table expects hover only when Highlight is on and the style is not 2, dragging exactly when
// the style byte is 2, and a tab stop exactly when Highlight is on. After Disable, no object is
// draggable.
TEST_F(ClickDrag, StyleAndHighlightDecideHoverDragAndTabStop) {
  const struct {
    std::int32_t style;
    bool highlight;
    bool hover;
    bool draggable;
  } cases[] = {
      {0, false, false, false}, {0, true, true, false},  {1, true, true, false},
      {2, true, false, true},   {2, false, false, true}, {7, true, true, false},
      {258, true, false, true},  // read as one byte: 2
  };
  std::vector<NamedRow> rows;
  // Row IDs are case index plus one, so Build(i + 1) loads that case's row.
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    rows.push_back(Row(i + 1, cases[i].style, cases[i].highlight));
  Open(rows);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE("style " + std::to_string(cases[i].style));
    auto o = Build(i + 1);
    ASSERT_NE(o, nullptr);
    GiveControl(*o, surface);
    o->ApplyToControl();  // Enabled from the state's start values
    EXPECT_EQ(o->IsHoverHighlight(), cases[i].hover);
    EXPECT_EQ(o->IsTabStop(), cases[i].highlight);
    EXPECT_EQ(o->IsDraggable(), cases[i].draggable);
    o->Disable();
    EXPECT_FALSE(o->IsDraggable());
  }
}

TEST_F(ClickDrag, HighlightOptionsComeFromTheColumns) {
  Open({Row(1, 1, true)});
  auto o = Build(1);
  const RxHighlightOptions& h = o->GetHighlightOptions();
  EXPECT_EQ(h.Highlight, 1);
  EXPECT_EQ(h.HighlightColour, 0x0000FF);
  EXPECT_EQ(h.HighlightFileID, 77);
  o->SetValue(TxClickDragObjectHelper::kHighlightField, Variant(false));
  // No reload is needed after SetValue, because the options are read again from the columns on
  // every call.
  EXPECT_EQ(o->GetHighlightOptions().Highlight, 0);  // refilled on every read
}

TEST_F(ClickDrag, WithoutAControlHighlightAndEnablingChangeNothing) {
  Open({Row(1, 2, true)});
  auto o = Build(1);
  // Without a control, HighlightOn, Enable and Disable must leave both flags and the host
  // untouched.
  o->GetState().Enabled = false;
  o->HighlightOn(true);
  o->Enable();
  EXPECT_FALSE(o->GetState().Highlighted);
  EXPECT_FALSE(o->GetState().Enabled);
  EXPECT_TRUE(host.invalidated.empty());
  o->GetState().Enabled = true;
  o->Disable();
  EXPECT_TRUE(o->GetState().Enabled);
}

TEST_F(ClickDrag, HighlightRepaintsTheObjectThroughItsOwnHost) {
  Open({Row(1, 1, true)});
  // Never given to the object, so any repaint recorded here would mean the object used a host
  // other than its own.
  test::RepaintHost other;  // a window that happens to be current
  auto o = Build(1);
  GiveControl(*o, surface);
  o->ApplyToControl();
  o->HighlightOn(true);
  EXPECT_TRUE(o->GetState().Highlighted);
  o->HighlightOff(false);
  EXPECT_FALSE(o->GetState().Highlighted);
  // One invalidation each from HighlightOn and HighlightOff, both at the control's rectangle as
  // reported by the test surface.
  ASSERT_EQ(host.invalidated.size(), 2u);
  EXPECT_EQ(host.invalidated[0], (gfx::Rect{100, 100, 500, 200}));
  EXPECT_TRUE(other.invalidated.empty());
}

TEST_F(ClickDrag, DisableResetsTheCursorAndEnableRestoresTheMark) {
  Open({Row(1, 2, true)});
  auto o = Build(1);
  ui::Control& control = GiveControl(*o, surface);
  o->ApplyToControl();
  // Any non-zero cursor works here; the point is that Disable puts it back to 0.
  control.setCursor(2);
  o->Disable();
  EXPECT_EQ(control.cursor(), 0);
  EXPECT_FALSE(o->GetState().Enabled);
  o->Enable();
  EXPECT_TRUE(o->GetState().Enabled);
  EXPECT_TRUE(o->IsDraggable());
}

TEST_F(ClickDrag, OwnAllValuesClearsTheInheritedFlagsOfItsColumns) {
  Open({Row(1, 1, true)});
  auto o = Build(1);
  // Assumes the click-drag field indices from Style to HighlightFileID are contiguous.
  for (int f = TxClickDragObjectHelper::kStyleField;
       f <= TxClickDragObjectHelper::kHighlightFileIDField; ++f)
    o->SetInherited(f, true);
  // A layered column, checked to show that OwnAllValues also clears flags outside the click-drag
  // range.
  o->SetInherited(TxLayeredObjectHelper::kInTypeField, true);
  o->OwnAllValues();
  for (int f = TxClickDragObjectHelper::kStyleField;
       f <= TxClickDragObjectHelper::kHighlightFileIDField; ++f)
    EXPECT_FALSE(o->IsInherited(f)) << f;
  EXPECT_FALSE(o->IsInherited(TxLayeredObjectHelper::kInTypeField));
  o->SetStyleInherited(true);
  EXPECT_TRUE(o->IsInherited(TxClickDragObjectHelper::kStyleField));
}

// The object actions by the marks the object has before the action.
TEST_F(ClickDrag, ObjectActionsActOnlyInTheirStates) {
  // From the table: Enable always ends enabled and unhighlighted, and Disable keeps the highlight.
  // The highlight action only turns the highlight on for a disabled object, and the remove action
  // only clears the highlight from a disabled one.
  enum Act { kEnable, kDisable, kHighlight, kRemove };
  const struct {
    Act act;
    bool highlighted;
    bool enabled;
    bool highlighted_after;
    bool enabled_after;
  } cases[] = {
      {kEnable, true, false, false, true},    {kEnable, false, false, false, true},
      {kDisable, true, true, true, false},    {kHighlight, false, false, true, false},
      {kHighlight, false, true, false, true}, {kHighlight, true, false, true, false},
      {kRemove, true, false, false, false},   {kRemove, true, true, true, true},
      {kRemove, false, false, false, false},
  };
  Open({Row(1, 1, true)});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.act) + " " + std::to_string(c.highlighted) +
                 std::to_string(c.enabled));
    // A fresh object per case, so the flags from one case cannot carry over into the next.
    auto o = Build(1);
    GiveControl(*o, surface);
    o->ApplyToControl();
    o->GetState().Highlighted = c.highlighted;
    o->GetState().Enabled = c.enabled;
    switch (c.act) {
      case kEnable:
        EnableObjectAction(o.get());
        break;
      case kDisable:
        DisableObjectAction(o.get());
        break;
      case kHighlight:
        HighlightObjectAction(o.get(), false);
        break;
      case kRemove:
        RemoveHighlightAction(o.get(), true);
        break;
    }
    EXPECT_EQ(o->GetState().Highlighted, c.highlighted_after);
    EXPECT_EQ(o->GetState().Enabled, c.enabled_after);
  }
}

TEST_F(ClickDrag, ObjectActionsSkipOtherKindsWithAnErrorLine) {
  Open({});
  std::unique_ptr<TxEntity> box = TxEntity::CreateByKind(nullptr, 5, 50);
  ASSERT_NE(box, nullptr);
  const struct {
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*run)(TxEntity*);
    const char* name;
  } cases[] = {
      {[](TxEntity* t) { EnableObjectAction(t); }, "Enable object"},
      {[](TxEntity* t) { DisableObjectAction(t); }, "Disable object"},
      {[](TxEntity* t) { HighlightObjectAction(t, false); }, "Highlight object"},
      {[](TxEntity* t) { RemoveHighlightAction(t, false); }, "Remove highlight from object"},
  };
  for (const auto& c : cases) {
    c.run(box.get());
    // Each action logs its own name followed by "skipped for type 5" for a target of the wrong
    // kind.
    EXPECT_TRUE(test::ErrorListHas(utils, std::string(c.name) + " skipped for type 5")) << c.name;
    c.run(nullptr);  // no target: nothing, no crash
  }
}

}  // namespace
}  // namespace kv
