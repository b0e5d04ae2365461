/*
 * Tests for shape items: their loader columns, the control each shape gets on a form, painting of
 * each outline with border and interior, immediate highlighting, and highlight fades. `Shapes`
 * builds shapes straight from fixture rows and paints them one at a time into the fixture's
 * bitmap, where no runtime window exists, so every fade ends at once. `ShapeFades` shows the
 * shapes in a runtime window on a virtual clock, so a fade runs on a 20 ms timer that `Advance`
 * and `backend().stall` drive. Most colour expectations are worked out from the fade steps, the
 * interior colour and the highlight colour.
 */
#include "kinds/visual/shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "painted_kind_test_base.h"
#include "platform/ui/control.h"
#include "platform/ui/timer.h"

namespace kv {
namespace {

using test::NamedRow;

// Black, blue and green are the defaults `ShapeRow` stores; white is what the probes expect
// wherever the shape paints nothing.
constexpr gfx::Colour kBlack = 0x00000000;
constexpr gfx::Colour kBlue = 0x00FF0000;  // stored colours are 0x00BBGGRR
constexpr gfx::Colour kShapeGreen = 0x0000FF00;
constexpr gfx::Colour kShapeWhite = 0x00FFFFFF;

// A 20 by 20 shape at (10, 10): black one-pixel border, blue interior,
// green highlight. Values in `extra` replace these.
NamedRow ShapeRow(std::int32_t id, const NamedRow& extra = {}) {
  // The rectangle covers pixels 10 to 29 on each axis, so probes at 9 and 30 lie outside it.
  NamedRow row{{"ID", id},
               {"Name", "S" + std::to_string(id)},
               {"PageID", 1},
               {"Left", 10},
               {"Top", 10},
               {"Width", 20},
               {"Height", 20},
               {"Visible", true},
               {"BorderColour", static_cast<std::int32_t>(kBlack)},
               {"BorderWidth", 1},
               {"InteriorColour", static_cast<std::int32_t>(kBlue)},
               {"HighlightColour", static_cast<std::int32_t>(kShapeGreen)}};
  // Columns in `extra` overwrite the defaults, and any column not among them is added, as `PageID`
  // and the layer columns are in the fade tests.
  for (const auto& [column, value] : extra) row[column] = value;
  return row;
}

class Shapes : public test::PaintedKindTest {
 protected:
  // Unlike the registry base, this loads only shape rows, so colours are not in the project and
  // system colours resolve through the system table alone.
  void Open(const std::vector<NamedRow>& rows) {
    test::ProjectBuilder b;
    test::AddKindRows(b, kind->Helper(), rows);
    ASSERT_TRUE(test::OpenBuilt(db, b));
  }
  // Builds the shape and gives it its control on the form.
  std::unique_ptr<TxShape> Shown(std::int32_t id) {
    std::unique_ptr<TxShape> shape = Build<TxShape>(TxShape::kKind, id);
    // A null shape is passed back as it is, so callers can assert on it before using it.
    if (shape != nullptr) shape->SetupControl();
    return shape;
  }
  // Starts a fade the way the highlight actions do (not immediate).
  static void FadeIn(TxShape& shape) {
    // Passing false asks for a fade, not the immediate change that `HighlightOn(true)` makes.
    shape.Disable();
    HighlightObjectAction(&shape, false);
  }

  std::unique_ptr<ShapeKind> kind = RegisterShapeKind();
};

TEST_F(Shapes, LoaderHasTheShapeColumnsAfterTheClickDragOnes) {
  ASSERT_TRUE(kind->ok());
  const LxFieldRecord& f = kind->Helper().Fields();
  // 35 fields in all, with the eight shape columns below following the click-drag ones, whose last
  // checked field is `HighlightFileID`.
  ASSERT_EQ(f.Count(), 35);
  const struct {
    int index;
    const char* name;
    Variant fallback;
  } expected[] = {
      {TxShapeHelper::kOptionsField, "Options", Variant(std::int32_t{0})},
      {TxShapeHelper::kBorderVisibleField, "BorderVisible", Variant(true)},
      {TxShapeHelper::kBorderColourField, "BorderColour", Variant(std::int32_t{0})},
      {TxShapeHelper::kBorderWidthField, "BorderWidth", Variant(std::int32_t{2})},
      {TxShapeHelper::kInteriorVisibleField, "InteriorVisible", Variant(true)},
      {TxShapeHelper::kInteriorColourField, "InteriorColour", Variant(std::int32_t{0xFFFF})},
      {TxShapeHelper::kInHighlightDurationField, "InHighlightDuration", Variant(std::int32_t{0})},
      {TxShapeHelper::kOutHighlightDurationField, "OutHighlightDuration", Variant(std::int32_t{0})},
  };
  EXPECT_EQ(f.Get(TxClickDragObjectHelper::kHighlightFileIDField).Name, "HighlightFileID");
  for (const auto& e : expected) {
    EXPECT_EQ(f.Get(e.index).Name, e.name);
    EXPECT_EQ(f.Get(e.index).Default, e.fallback) << e.name;
    // Every shape column must be inheritable, and each fallback is checked by name so a failing
    // column is easy to spot.
    EXPECT_TRUE(f.Get(e.index).Inheritable) << e.name;
  }
  NameList names;
  LxList pairs;
  kind->Helper().ListTables(names, pairs);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Get(0), "Shapes");
  // The loader lists exactly one table, shown as "Shapes" and stored under the pair name "data11".
  EXPECT_EQ(pairs.Get(0).Name, "data11");
}

TEST_F(Shapes, ControlIsANamedMouseCatcherOverTheRectangle) {
  Open({ShapeRow(7)});
  auto shape = Shown(7);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->Control(), nullptr);
  // The control is named after the shape's ID; the fade tests look up the timer "Shh" plus the ID
  // in the same way.
  EXPECT_EQ(shape->Control()->name(), "Shc7");
  EXPECT_TRUE(shape->Control()->isMouseCatcher());
  EXPECT_EQ(shape->Control()->bounds(), (ui::Rect{10, 10, 20, 20}));
  EXPECT_TRUE(shape->GetState().Shown());
  // The form must find the control by that name, which shows `SetupControl` registered it.
  EXPECT_EQ(form->findControl("Shc7"), shape->Control());

  // Without a form there is no control, and highlighting changes nothing.
  test::FormHost formless(nullptr);
  auto alone = Build<TxShape>(TxShape::kKind, 7);
  alone->SetHost(&formless);
  alone->SetupControl();
  EXPECT_EQ(alone->Control(), nullptr);
  alone->HighlightOn(true);
  EXPECT_FALSE(alone->GetState().Highlighted);
  EXPECT_TRUE(formless.invalidated.empty());
}

TEST_F(Shapes, OutlinesBordersAndInteriorsPaintInsideTheRectangle) {
  struct Probe {
    int x, y;
    gfx::Colour colour;
  };
  const struct {
    const char* what;
    NamedRow columns;
    std::vector<Probe> probes;
  } cases[] = {
      {"rectangle",
       {{"Options", 1}},
       {{10, 10, kBlack},
        {29, 29, kBlack},
        {20, 10, kBlack},
        {11, 11, kBlue},
        {20, 20, kBlue},
        {9, 9, kShapeWhite},
        {30, 30, kShapeWhite}}},
      {"square draws as a rectangle", {{"Options", 0}}, {{10, 10, kBlack}, {20, 20, kBlue}}},
      {"rounded rectangle",
       {{"Options", 3}},
       {{10, 10, kShapeWhite},
        {29, 29, kShapeWhite},
        {20, 10, kBlack},
        {10, 20, kBlack},
        {20, 20, kBlue}}},
      {"rounded square", {{"Options", 2}}, {{10, 10, kShapeWhite}, {20, 10, kBlack}}},
      {"ellipse",
       {{"Options", 5}},
       {{10, 10, kShapeWhite},
        {12, 12, kShapeWhite},
        {20, 10, kBlack},
        {10, 20, kBlack},
        {20, 29, kBlack},
        {20, 20, kBlue}}},
      {"circle", {{"Options", 4}}, {{10, 10, kShapeWhite}, {20, 20, kBlue}}},
      {"unknown outline draws nothing",
       {{"Options", 6}},
       {{10, 10, kShapeWhite}, {20, 10, kShapeWhite}, {20, 20, kShapeWhite}}},
      {"wide border lies inside the rectangle",
       {{"BorderWidth", 5}},
       {{9, 20, kShapeWhite},
        {10, 20, kBlack},
        {14, 20, kBlack},
        {15, 20, kBlue},
        {29, 20, kBlack},
        {30, 20, kShapeWhite},
        {20, 29, kBlack},
        {20, 30, kShapeWhite}}},
      {"no border: filled to the rectangle less its last row and column",
       {{"BorderVisible", false}},
       {{10, 10, kBlue}, {28, 28, kBlue}, {29, 20, kShapeWhite}, {20, 29, kShapeWhite}}},
      {"no interior: the border only",
       {{"InteriorVisible", false}},
       {{10, 10, kBlack}, {20, 20, kShapeWhite}, {11, 11, kShapeWhite}}},
      {"system colour border is resolved",
       {{"BorderColour", static_cast<std::int32_t>(0x80000005u)}},
       {{10, 10, kShapeWhite}, {20, 20, kBlue}}},
  };
  // Each case gets its own row with ID index plus one, so one `Open` loads them all and the loop
  // can build them by the same numbering.
  std::vector<NamedRow> rows;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    rows.push_back(ShapeRow(static_cast<std::int32_t>(i + 1), cases[i].columns));
  Open(rows);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto shape = Shown(static_cast<std::int32_t>(i + 1));
    ASSERT_NE(shape, nullptr);
    PaintAlone(*shape);
    for (const Probe& p : cases[i].probes)
      EXPECT_EQ(At(p.x, p.y), p.colour) << cases[i].what << " at " << p.x << "," << p.y;
  }
}

TEST_F(Shapes, PaintLeavesTheCanvasPenAndBrushAsTheyWere) {
  Open({ShapeRow(1, {{"BorderWidth", 4}})});
  auto shape = Shown(1);
  buffer = gfx::Bitmap(width, height);
  gfx::Canvas canvas(buffer);
  // A clear pen of width 9 and a clear brush are values the shape never sets, so any leak from
  // painting would change them.
  canvas.pen() = gfx::Pen{gfx::PenStyle::Clear, 0x123456, 9};
  canvas.brush() = gfx::Brush{gfx::BrushStyle::Clear, 0x654321};
  shape->Paint(canvas);
  EXPECT_EQ(canvas.pen(), (gfx::Pen{gfx::PenStyle::Clear, 0x123456, 9}));
  EXPECT_EQ(canvas.brush(), (gfx::Brush{gfx::BrushStyle::Clear, 0x654321}));
}

TEST_F(Shapes, HiddenOrUnclippedShapesPaintNothing) {
  Open({ShapeRow(1), ShapeRow(2, {{"Visible", false}})});
  auto shown = Shown(1);
  auto hidden = Shown(2);
  PaintAlone(*hidden);
  // A hidden shape leaves its interior white.
  EXPECT_EQ(At(20, 20), kShapeWhite);

  buffer = gfx::Bitmap(width, height);
  gfx::Canvas canvas(buffer);
  // If the rectangle is x, y, width, height, this clip starts at 30, just past the shape's last
  // pixel at 29.
  shown->PaintClipped(canvas, gfx::Rect{30, 30, 40, 40});  // touches no pixel of it
  EXPECT_EQ(At(20, 20), kShapeWhite);
  // The clip overlaps only the corner pixel (10, 10), yet the centre at (20, 20) turns blue, so an
  // overlapping clip makes the whole shape paint.
  shown->PaintClipped(canvas, gfx::Rect{0, 0, 11, 11});
  EXPECT_EQ(At(20, 20), kBlue);
}

TEST_F(Shapes, ImmediateHighlightFillsWithTheHighlightColourAndRepaintsItsRect) {
  // The durations are set so the test shows that `true` ignores them: there is no fade and the
  // change is immediate.
  Open({ShapeRow(1, {{"InHighlightDuration", 500}, {"OutHighlightDuration", 500}})});
  auto shape = Shown(1);
  shape->HighlightOn(true);
  EXPECT_TRUE(shape->GetState().Highlighted);
  EXPECT_FALSE(shape->Fading());
  ASSERT_FALSE(host->invalidated.empty());
  // The last invalidated rectangle must be the shape's own, so the repaint covers it.
  EXPECT_EQ(host->invalidated.back(), shape->GetRect());
  PaintAlone(*shape);
  EXPECT_EQ(At(20, 20), kShapeGreen);
  // Highlighting changes only the interior: the border at (10, 10) stays black.
  EXPECT_EQ(At(10, 10), kBlack);

  shape->HighlightOff(true);
  EXPECT_FALSE(shape->GetState().Highlighted);
  PaintAlone(*shape);
  EXPECT_EQ(At(20, 20), kBlue);
}

// Each step mixes interior and highlight by step k of n; for example k = 17 of 50 from black to
// (0, 50, 100) gives (0, 17, 34), and direction false counts back, so 2 of 5 leaves 3/5 of the
// highlight, (0, 30, 60).
TEST_F(Shapes, FadeStepsMixTheResolvedEndColours) {
  // Interior black, highlight (red 0, green 50, blue 100); then the window
  // colour (white in the system table) towards black.
  Open({ShapeRow(1, {{"InteriorColour", 0}, {"HighlightColour", 0x643200}}),
        ShapeRow(2, {{"InteriorColour", static_cast<std::int32_t>(0x80000005u)},
                     {"HighlightColour", 0}})});
  auto shape = Shown(1);
  const struct {
    std::int32_t n, k;
    bool direction;
    gfx::Colour expected;
  } steps[] = {
      {50, 17, true, gfx::rgbColour(0, 17, 34)}, {50, 50, true, gfx::rgbColour(0, 50, 100)},
      {50, 0, true, gfx::rgbColour(0, 0, 0)},    {5, 2, false, gfx::rgbColour(0, 30, 60)},
      {5, 5, false, gfx::rgbColour(0, 0, 0)},    {1, 1, true, gfx::rgbColour(0, 50, 100)},
  };
  // Steps are independent of each other: each one sets the colour from its own n and k, regardless
  // of the previous step.
  for (const auto& s : steps) {
    shape->FadeStep(s.n, s.k, s.direction);
    EXPECT_EQ(shape->FadeColour(), s.expected) << s.n << " " << s.k << " " << s.direction;
  }
  auto system = Shown(2);
  // One step of two from white to black gives half of 255 on each channel, 127, so the system
  // colour is resolved before mixing.
  system->FadeStep(2, 1, true);
  EXPECT_EQ(system->FadeColour(), gfx::rgbColour(127, 127, 127));
}

TEST_F(Shapes, WithoutARuntimeWindowAFadeEndsAtOnce) {
  Open({ShapeRow(1, {{"InHighlightDuration", 500}, {"OutHighlightDuration", 500}})});
  auto shape = Shown(1);
  // Without a runtime window no timer is made, so the shape is highlighted at once despite the 500
  // ms duration.
  FadeIn(*shape);
  EXPECT_FALSE(shape->Fading());
  EXPECT_TRUE(shape->GetState().Highlighted);
  EXPECT_EQ(shape->FadeTimer(), nullptr);
  RemoveHighlightAction(shape.get(), false);
  EXPECT_FALSE(shape->Fading());
  EXPECT_FALSE(shape->GetState().Highlighted);
  PaintAlone(*shape);
  EXPECT_EQ(At(20, 20), kBlue);
}

// Shapes on page 11 of a real project, shown by the runtime window on the
// virtual clock, which drives the fades.
class ShapeFades : public test::LiveWindowTest {
 protected:
  void Open(const std::vector<NamedRow>& shapes) {
    OpenProject([&](test::ProjectBuilder& b) { test::AddKindRows(b, kind->Helper(), shapes); });
  }
  TxShape* Live(std::int32_t id) { return LiveWindowTest::Live<TxShape>(TxShape::kKind, id); }
  static void FadeIn(TxShape& shape) {
    shape.Disable();
    HighlightObjectAction(&shape, false);
  }

  std::unique_ptr<ShapeKind> kind = RegisterShapeKind();
};

// The fade in runs 1000 ms on the 20 ms timer, which is 50 steps; the fade out runs 100 ms, which
// is 5.
TEST_F(ShapeFades, FadeFollowsTheClockALateTickCatchesUpAndItFadesBack) {
  Open({ShapeRow(4, {{"PageID", 11},
                     {"InteriorColour", 0},
                     {"HighlightColour", 0x643200},
                     {"InHighlightDuration", 1000},
                     {"OutHighlightDuration", 100}})});
  TxShape* shape = Live(4);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(Shows(20, 20), kBlack);
  FadeIn(*shape);
  ASSERT_TRUE(shape->Fading());
  // During a fade in the state is not yet highlighted; it turns true only at the end.
  EXPECT_FALSE(shape->GetState().Highlighted);
  ui::Timer* timer = window->PlatformForm().findTimer("Shh4");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer, shape->FadeTimer());
  EXPECT_EQ(timer->interval(), 20);

  // The loop was busy: the first tick comes 333 ms late and shows step 17
  // of 50 (16.65 rounded).
  backend().stall(333);
  // `Advance(0)` runs the overdue tick without moving the clock further, so the step comes from
  // the stall alone.
  Advance(0);
  EXPECT_TRUE(shape->Fading());
  EXPECT_EQ(shape->FadeColour(), gfx::rgbColour(0, 17, 34));
  EXPECT_EQ(Shows(20, 20), gfx::rgbColour(0, 17, 34));

  // A second request during the fade is dropped.
  HighlightObjectAction(shape, false);
  // The timer is unchanged, which shows the second request neither restarted the fade nor made a
  // new timer.
  EXPECT_EQ(window->PlatformForm().findTimer("Shh4"), timer);

  // Far too late: it jumps to the last step and ends on the highlight colour.
  backend().stall(5000);
  // A stall of 5000 ms is past the 1000 ms duration, so the step is clamped to the last one and
  // the fade finishes.
  Advance(0);
  EXPECT_FALSE(shape->Fading());
  EXPECT_TRUE(shape->GetState().Highlighted);
  EXPECT_EQ(shape->FadeTimer(), nullptr);
  EXPECT_EQ(window->PlatformForm().findTimer("Shh4"), nullptr);
  EXPECT_EQ(Shows(20, 20), gfx::rgbColour(0, 50, 100));

  // Back in 100 ms: five steps on the 20 ms timer.
  RemoveHighlightAction(shape, false);
  ASSERT_TRUE(shape->Fading());
  // The state stays highlighted throughout the fade out and clears only at its end.
  EXPECT_TRUE(shape->GetState().Highlighted);
  // After 40 ms, 2 of the 5 steps have passed; the remaining 60 ms finishes the fade.
  Advance(40);
  EXPECT_EQ(Shows(20, 20), gfx::rgbColour(0, 30, 60));  // step 2 of 5 back
  Advance(60);
  EXPECT_FALSE(shape->Fading());
  EXPECT_FALSE(shape->GetState().Highlighted);
  EXPECT_EQ(Shows(20, 20), kBlack);
}

TEST_F(ShapeFades, ShortAndNegativeDurationsFadeInOneStep) {
  // Durations below one timer interval, including a negative one, must still end after exactly one
  // 20 ms tick.
  const std::int32_t durations[] = {1, 19, -5, 20};
  std::vector<NamedRow> rows;
  for (std::int32_t id = 1; id <= 4; ++id) {
    // Stacked in ID order, so the window builds every control.
    rows.push_back(ShapeRow(id, {{"PageID", 11},
                                 {"InHighlightDuration", durations[id - 1]},
                                 {"NextLayerType", id > 1 ? 2 : 0},
                                 {"NextLayerID", id - 1},
                                 {"LastLayerType", id < 4 ? 2 : 0},
                                 {"LastLayerID", id < 4 ? id + 1 : 0}}));
  }
  Open(rows);
  for (std::int32_t i = 0; i < 4; ++i) {
    TxShape* shape = Live(i + 1);
    ASSERT_NE(shape, nullptr);
    FadeIn(*shape);
    EXPECT_TRUE(shape->Fading()) << durations[i];
    Advance(20);
    EXPECT_FALSE(shape->Fading()) << durations[i];
    EXPECT_TRUE(shape->GetState().Highlighted) << durations[i];
  }
}

// A transparent interior is filled only once the highlight is complete; on the way back it mixes
// towards the stored blue, then goes transparent at the end.
TEST_F(ShapeFades, TransparentShapeFillsOnlyOnceHighlightedAndClearsOnlyAtTheEnd) {
  Open({ShapeRow(1, {{"PageID", 11},
                     {"InteriorVisible", false},
                     {"InHighlightDuration", 100},
                     {"OutHighlightDuration", 100}})});
  TxShape* shape = Live(1);
  ASSERT_NE(shape, nullptr);
  FadeIn(*shape);
  Advance(40);
  ASSERT_TRUE(shape->Fading());
  EXPECT_EQ(Shows(20, 20), kShapeWhite);  // not highlighted yet: no fill
  Advance(60);
  EXPECT_FALSE(shape->Fading());
  EXPECT_EQ(Shows(20, 20), kShapeGreen);

  RemoveHighlightAction(shape, false);
  Advance(40);
  // Three fifths of green 255 and two fifths of blue 255 give green 153 and blue 102.
  EXPECT_EQ(Shows(20, 20), gfx::rgbColour(0, 153, 102));  // step 2 of 5 back towards blue
  Advance(60);
  EXPECT_EQ(Shows(20, 20), kShapeWhite);
}

TEST_F(ShapeFades, ImmediateHighlightDuringAFadeOutIsUndoneByTheFadesEnd) {
  Open({ShapeRow(1, {{"PageID", 11}, {"OutHighlightDuration", 100}})});
  TxShape* shape = Live(1);
  ASSERT_NE(shape, nullptr);
  shape->Disable();
  // With the default zero in-duration the fade request ends at once, setting up the fade out that
  // follows.
  HighlightObjectAction(shape, false);  // zero duration: at once
  ASSERT_TRUE(shape->GetState().Highlighted);
  RemoveHighlightAction(shape, false);
  ASSERT_TRUE(shape->Fading());
  Advance(20);
  shape->HighlightOff(true);
  EXPECT_FALSE(shape->GetState().Highlighted);
  // Immediate changes during the fade set the state but leave the fade running.
  shape->HighlightOn(true);
  EXPECT_TRUE(shape->GetState().Highlighted);
  EXPECT_TRUE(shape->Fading());
  // When the fade out ends it clears the highlight set just before, so the immediate change does
  // not outlast it.
  Advance(100);
  EXPECT_FALSE(shape->Fading());
  EXPECT_FALSE(shape->GetState().Highlighted);
  EXPECT_EQ(Shows(20, 20), kBlue);
}

TEST_F(ShapeFades, DestroyingTheControlStopsTheFade) {
  Open({ShapeRow(1, {{"PageID", 11}, {"InHighlightDuration", 1000}})});
  TxShape* shape = Live(1);
  ASSERT_NE(shape, nullptr);
  FadeIn(*shape);
  ASSERT_NE(window->PlatformForm().findTimer("Shh1"), nullptr);
  // Destroying the control removes the fade timer with it, so the fade stops.
  shape->DestroyControl();
  EXPECT_FALSE(shape->Fading());
  EXPECT_EQ(window->PlatformForm().findTimer("Shh1"), nullptr);
  EXPECT_EQ(shape->Control(), nullptr);
  // Two seconds pass with no tick, so the 1000 ms fade never completes and the shape stays
  // unhighlighted.
  Advance(2000);  // no tick reaches the shape
  EXPECT_FALSE(shape->GetState().Highlighted);
}

}  // namespace
}  // namespace kv
