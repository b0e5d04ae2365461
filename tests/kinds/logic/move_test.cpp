/*
 * Checks positions and moves on page 11. The fixture lays out shape 1 (the one moved) and shape 2,
 * positions 20 to 26 and moves 30 to 47. Tests read a position's point or run the move through
 * action 22 on TxEvent, then check shape 1's stored place, its PositionID, the trace's action
 * lines and the error lines. Timed moves are queued in the window's Moves list and driven by their
 * own timer through Advance. Loops call Reset so each case starts from (200, 50).
 */
#include "kinds/logic/move.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/moving.h"
#include "kinds/logic/position.h"
#include "platform/ui/timer.h"
#include "structure_test_base.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;
// Only fills the blocks; no test here reads the colour.
constexpr std::int32_t kMoveBlue = 0x00FF0000;

// The fixed columns are written over any of the same name in more, so more adds columns but cannot
// change the ID, page or place.
NamedRow Position(std::int32_t id, std::int32_t left, std::int32_t top, NamedRow more = {}) {
  more["ID"] = id;
  more["PageID"] = std::int32_t{11};
  more["Left"] = left;
  more["Top"] = top;
  return more;
}

// UseCurrentValue picks the object's current place over its stored one. For example, after shape 1
// moves to (300, 80), position 21 gives (200+10, 50-5) = (210, 45) and position 22 gives (310,
// 75).
NamedRow Relative(std::int32_t id, std::int32_t left, std::int32_t top, std::int32_t type,
                  std::int32_t object, bool current) {
  return Position(id, left, top,
                  {{"ObjectType", type}, {"ObjectID", object}, {"UseCurrentValue", current}});
}

// A move of shape 1 to target (type, id), with pegs, a duration and a
// finish action that marks the move's ID.
NamedRow Move(std::int32_t id, std::int32_t target_type, std::int32_t target_id,
              std::int32_t duration = 0, NamedRow more = {}) {
  // Action 38 with FinishID equal to the move's ID puts Mark(id) in the trace, so a test sees
  // which move finished.
  NamedRow row{{"ID", id},
               {"PageID", std::int32_t{11}},
               {"SourceType", std::int32_t{kKindShape}},
               {"SourceID", std::int32_t{1}},
               {"TargetType", target_type},
               {"TargetID", target_id},
               {"Duration", duration},
               {"FinishAction", std::int32_t{38}},
               {"FinishID", id}};
  // Columns in more replace the defaults. For example, {{"SourceType", 0}} gives move 41 a source
  // that cannot be had.
  for (const auto& [column, value] : more) row[column] = value;
  return row;
}
// The cases below show the peg types: 1 anchors at the centre, 2 at the right or bottom edge, 3 at
// the custom offset, and any other type at 0.
NamedRow Pegs(int x_type, int y_type, std::int32_t x_custom = 0, std::int32_t y_custom = 0) {
  return {{"SourceXPegType", x_type},
          {"SourceYPegType", y_type},
          {"SourceXPegCustom", x_custom},
          {"SourceYPegCustom", y_custom}};
}

// Drop sites as a move sees them: a stand-in for the kind that tells
// whether it was freed.
class SiteHelper : public TxObjectHelper {
 public:
  // Registers under the drop-site kind code with the same table name that Site gives itself in
  // SetUpKind.
  SiteHelper() : TxObjectHelper(kKindDropSite, "data51") { TxObjectHelper::AddFields(); }
};
// Implements TxOccupiedSite so a move can call SetOccupied. occupied starts true, so reading false
// afterwards shows that the move freed the site.
class Site : public TxObject, public TxOccupiedSite {
 public:
  explicit Site(std::int32_t id) : TxObject(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Site>(owner, id);
  }
  void SetOccupied(bool on) override { occupied = on; }
  bool occupied = true;

 protected:
  void SetUpKind() override { SetKind(kKindDropSite, "data51"); }
};

class MoveTest : public StructurePageTest {
 protected:
  // Shape 1 (200, 50) 100 x 41 is the one moved; shape 2 (40, 60) a target.
  void SetUp() override {
    // Position 25 has only ID and PageID, so it takes the defaults. Position 23 names a shape that
    // is not there, 24 names a kind that is not visible, and 26 adds INT32_MAX to test clamping.
    StructureRows rows;
    rows.layers = {Block(1, 200, 50, 100, 41, kMoveBlue), Block(2, 40, 60, 20, 20, kMoveBlue)};
    rows.positions = {
        Position(20, 300, 200),
        Relative(21, 10, -5, kKindShape, 1, false),
        Relative(22, 10, -5, kKindShape, 1, true),
        Relative(23, 0, 0, kKindShape, 99, false),
        Relative(24, 0, 0, kKindConditionalAction, 1, false),
        {{"ID", 25}, {"PageID", std::int32_t{11}}},
        Relative(26, std::numeric_limits<std::int32_t>::max(), 0, kKindShape, 1, false)};
    // Moves 30 to 40 reach their target. Moves 41 to 47 each break one end: source type, source
    // ID, source kind, position, target kind, a position whose object is missing, and a target
    // shape that is not there.
    rows.moves = {
        Move(30, kKindPosition, 20, 0, Pegs(1, 1)),
        Move(31, kKindShape, 2),
        Move(32, kKindPosition, 20, 0, Pegs(2, 2)),
        Move(33, kKindPosition, 20, 0, Pegs(3, 3, 7, 9)),
        Move(34, kKindPosition, 20, 0, Pegs(9, 9, 7, 9)),
        Move(35, kKindPosition, 20, 0,
             Joined(Pegs(1, 1), {{"TargetXPegType", 2},
                                 {"TargetYPegCustom", 50},
                                 {"EaseType", 3},
                                 {"EaseIn", 100}})),
        Move(36, kKindPosition, 21),
        Move(37, kKindPosition, 20, 0, Pegs(3, 2, std::numeric_limits<std::int32_t>::min(), 0)),
        Move(40, kKindPosition, 20, 1000),
        Move(41, kKindPosition, 20, 0, {{"SourceType", 0}}),
        Move(42, kKindPosition, 20, 0, {{"SourceID", 99}}),
        Move(43, kKindPosition, 20, 0, {{"SourceType", 9}}),
        Move(44, kKindPosition, 99),
        Move(45, 99, 1),
        Move(46, kKindPosition, 23),
        Move(47, kKindShape, 98)};
    Open(rows);
    // Drops the trace lines from opening, so later Actions() calls see only what a test ran.
    Actions();
  }
  // Combines pegs with target columns for move 35, which Move's single extra row would otherwise
  // have to spell out.
  static NamedRow Joined(NamedRow a, const NamedRow& b) {
    a.insert(b.begin(), b.end());
    return a;
  }
  TxPosition& PositionObject(std::int32_t id) { return Object<TxPosition>(kKindPosition, id); }
  // Shape 1 back where it was.
  void Reset() { Object<TxVisibleObject>(kKindShape, 1).MoveTo(200, 50); }
  // Reads the state's Left and Top, the runtime place that a move changes.
  std::pair<int, int> Place(std::int32_t id) {
    const RxObjectState& s = State(kKindShape, id);
    return {s.Left, s.Top};
  }
};

TEST_F(MoveTest, PositionsAreAbsoluteOrRelativeToAStoredOrCurrentPlace) {
  EXPECT_EQ(PositionObject(25).Point(), (gfx::Point{100, 100}));  // the defaults
  EXPECT_EQ(PositionObject(20).Point(), (gfx::Point{300, 200}));
  Object<TxVisibleObject>(kKindShape, 1).MoveTo(300, 80);
  // Worked through: (200+10, 50-5) = (210, 45).
  EXPECT_EQ(PositionObject(21).Point(), (gfx::Point{210, 45}));  // stored (200, 50)
  EXPECT_EQ(PositionObject(22).Point(), (gfx::Point{310, 75}));  // where it is now
  // Sums of stored values are clamped to the coordinate limit.
  EXPECT_EQ(PositionObject(26).Point(), (gfx::Point{gfx::kCoordinateLimit, 50}));
  // Checked before positions 23 and 24 are read, so the lines that follow come only from them.
  EXPECT_TRUE(Errors().empty());
  // An object that cannot be had gives (0, 0) and says why.
  EXPECT_EQ(PositionObject(23).Point(), (gfx::Point{0, 0}));
  // The object is given as its kind code and ID.
  EXPECT_TRUE(HasError("Position ID=23: its object (2, 99) is not a visible object"));
  EXPECT_EQ(PositionObject(24).Point(), (gfx::Point{0, 0}));
  EXPECT_TRUE(HasError("Position ID=24: its object type 9 is not a visible kind"));
}

TEST_F(MoveTest, AMoveAtOncePutsTheAnchorOnTheDestinationAndRunsNoFinish) {
  const struct {
    std::int32_t move;
    std::pair<int, int> place;
    std::int32_t position;
  } cases[] = {
      {30, {250, 180}, 20},  // centre of 100 x 41 (41 div 2 = 20) on (300, 200)
      {31, {40, 60}, 0},     // onto shape 2's stored top-left, though shape 2 has moved
      {32, {200, 159}, 20},  // right and bottom edges
      {33, {293, 191}, 20},  // custom anchor (7, 9)
      {34, {300, 200}, 20},  // an unknown peg type anchors at 0
      {35, {250, 180}, 20},  // target pegs and ease change nothing
      {36, {210, 45}, 21},   // a position relative to the moved object's stored place
      {37, {gfx::kCoordinateLimit, 159}, 20},  // 300 less the least anchor, clamped
  };
  // Shape 2's current place is (0, 0), yet move 31 lands on (40, 60), which shows that a move
  // takes the target's stored place.
  Object<TxVisibleObject>(kKindShape, 2).MoveTo(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    // Without the reset each case would start where the previous move left shape 1.
    Reset();
    EXPECT_TRUE(event.RunAction(Act(22, c.move)));
    EXPECT_EQ(Place(1), c.place);
    // PositionID names the position the shape now sits on. Move 31 targets a shape, so it stays 0.
    EXPECT_EQ(State(kKindShape, 1).PositionID, c.position);
    // Only the move's own line appears, with no Mark, because an untimed move runs no finish
    // action.
    EXPECT_EQ(Actions(), Lines{Traced(22, "Move", c.move)});
  }
  EXPECT_TRUE(window->Moves().Empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MoveTest, ANestedMoveJumpsAndRunsItsFinishAtOnce) {
  // The nested run jumps timed move 40 straight to (300, 200), queues nothing and runs the finish
  // right after the move.
  EXPECT_TRUE(event.RunNestedAction(Act(22, 40)));
  EXPECT_EQ(Place(1), (std::pair{300, 200}));
  EXPECT_TRUE(window->Moves().Empty());
  EXPECT_EQ(Actions(), (Lines{Traced(22, "Move", 40), Mark(40)}));
}

// Move 40 lasts 1000 ms on a 20 ms timer. That gives 1000 / 20 = 50 steps. Halfway, after 500 ms,
// the shape is at ((200+300)/2, (50+200)/2) = (250, 125).
TEST_F(MoveTest, ATimedMoveRunsOnItsOwnTimerAndFinishesOnce) {
  TxMove& move = Object<TxMove>(kKindMove, 40);
  ASSERT_NE(move.Timer(), nullptr);
  EXPECT_EQ(move.Timer()->name(), "Mov40");
  EXPECT_EQ(move.Timer()->interval(), 20);
  EXPECT_FALSE(move.Timer()->enabled());
  EXPECT_TRUE(event.RunAction(Act(22, 40)));
  ASSERT_EQ(window->Moves().Count(), 1);
  EXPECT_EQ(window->Moves().Get(0).Steps, 50);
  // PositionID is set when the move starts, before the shape arrives.
  EXPECT_EQ(State(kKindShape, 1).PositionID, 20);
  EXPECT_TRUE(move.Timer()->enabled());
  Advance(500);
  EXPECT_EQ(Place(1), (std::pair{250, 125}));
  EXPECT_EQ(Actions(), Lines{Traced(22, "Move", 40)});
  // At 1100 ms, past the 1000 ms duration, the shape is on the target, the timer is off and
  // Mark(40) appears once.
  Advance(600);
  EXPECT_EQ(Place(1), (std::pair{300, 200}));
  EXPECT_FALSE(move.Timer()->enabled());
  EXPECT_EQ(Actions(), Lines{Mark(40)});
}

TEST_F(MoveTest, DurationsBelowOneStepOrNegativeTakeOneStep) {
  const struct {
    std::int32_t duration, steps;
  } cases[] = {{10, 1}, {19, 1}, {45, 2}, {-5, 1}, {1000, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    // Changes the loaded move's duration between cases without reopening the project.
    Object<TxMove>(kKindMove, 40).SetValue(TxMoveHelper::kDurationField, Variant(c.duration));
    Reset();
    EXPECT_TRUE(event.RunAction(Act(22, 40)));
    ASSERT_FALSE(window->Moves().Empty());
    // The list is not emptied between cases, so the last entry is read.
    EXPECT_EQ(window->Moves().Get(window->Moves().Count() - 1).Steps, c.steps);
  }
}

TEST_F(MoveTest, AMoveTellsTheDropSiteItLeavesThatItIsFree) {
  SiteHelper site_loader;
  // Binds Site's constructor to the drop-site kind for as long as sites lives.
  KindRegistration sites(site_loader, KindClass{&Site::CreateByID, nullptr});
  ASSERT_TRUE(sites.ok());
  // The page takes ownership through AddLiveObject. raw is kept so the test can still read
  // occupied afterwards.
  std::unique_ptr<TxEntity> site = Site::CreateByID(window->Active(), 50);
  auto* raw = dynamic_cast<Site*>(site.get());
  ASSERT_NE(raw, nullptr);
  window->Active()->AddLiveObject(kKindDropSite, 50, std::move(site));
  // Both the untimed move 30 and the timed move 40 free the site when they start.
  for (const std::int32_t move : {30, 40}) {
    SCOPED_TRACE(move);
    raw->occupied = true;
    // Links shape 1 to site 50 so the move has a site to leave.
    State(kKindShape, 1).DropSiteID = 50;
    EXPECT_TRUE(event.RunAction(Act(22, move)));
    EXPECT_FALSE(raw->occupied);
    EXPECT_EQ(State(kKindShape, 1).DropSiteID, 0);
  }
}

TEST_F(MoveTest, AMoveWhoseEndsCannotBeHadDoesNothingAndSaysWhy) {
  const struct {
    std::int32_t move;
    const char* line;  // empty: nothing to say
  } cases[] = {
      {41, ""},
      {42, "Move ID=42: its object (2, 99) is not a visible object of the page"},
      {43, "Move ID=43: its object (9, 1) is not a visible object of the page"},
      {44, "Move ID=44: its position ID=99 is not on the page"},
      {45, "Move ID=45: its target (99, 1) is not a visible object of the project"},
      {47, "Move ID=47: its target (2, 98) is not a visible object of the project"},
      {99, ""},  // no such move
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    // Errors are cleared for each case, so a case with no line is checked on its own lines only.
    utils.ClearErrors();
    EXPECT_TRUE(event.RunAction(Act(22, c.move)));
    EXPECT_EQ(Place(1), (std::pair{200, 50}));
    EXPECT_EQ(State(kKindShape, 1).PositionID, 0);
    // An empty line means the case must add no error at all.
    if (*c.line != 0) {
      EXPECT_TRUE(HasError(c.line)) << testing::PrintToString(Errors());
    } else {
      EXPECT_TRUE(Errors().empty());
    }
  }
  // Advancing the timer shows that no failed case started a timed move.
  Advance(100);
  EXPECT_TRUE(window->Moves().Empty());
  // No finish action ran.
  EXPECT_EQ(Actions().size(), std::size(cases));
}

// A position whose object cannot be had gives the point (0, 0): the move
// goes there and the object sits on the position.
TEST_F(MoveTest, AMoveToAPositionWhoseObjectIsMissingGoesToItsPoint) {
  // Position 23 gives (0, 0), so shape 1 goes to the origin. It still records 23 as its position,
  // and the position's error line appears.
  EXPECT_TRUE(event.RunAction(Act(22, 46)));
  EXPECT_EQ(Place(1), (std::pair{0, 0}));
  EXPECT_EQ(State(kKindShape, 1).PositionID, 23);
  EXPECT_TRUE(HasError("Position ID=23: its object (2, 99)")) << testing::PrintToString(Errors());
}

}  // namespace
}  // namespace kv::test
