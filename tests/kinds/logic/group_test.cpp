#include "kinds/logic/group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/logic/position.h"
#include "structure_test_base.h"

namespace kv::test {
namespace {

constexpr std::int32_t kGroupRed = 0x000000FF;
constexpr std::int32_t kGroupBlue = 0x00FF0000;
constexpr std::int32_t kGroupWhite = 0x00FFFFFF;

class GroupTest : public StructurePageTest {
 protected:
  TxGroup& Group(std::int32_t id) { return Object<TxGroup>(kKindGroup, id); }
  bool ContainerVisible(std::int32_t shape) { return State(kKindShape, shape).ContainerVisible; }
  // Runs an action and lets the repaint it schedules happen.
  void Run(RxActionRef action) {
    event.RunAction(action);
    Advance(2);
  }
};

TEST_F(GroupTest, AGroupStandsForTheBoxOfItsMembers) {
  StructureRows rows;
  rows.layers = {
      GroupOf(60, {Block(61, 10, 10, 20, 20, kGroupRed), Block(62, 50, 5, 10, 40, kGroupRed),
                   Block(63, 100, 100, 0, 10, kGroupRed)}),  // no width: not in the box
      GroupOf(70, {}),
      GroupOf(80, {GroupOf(81, {Block(82, 200, 200, 10, 10, kGroupRed)}),
                   Block(83, 150, 150, 5, 5, kGroupRed)}),
  };
  rows.positions = {{{"ID", 90},
                     {"PageID", std::int32_t{11}},
                     {"Left", 5},
                     {"Top", 5},
                     {"ObjectType", std::int32_t{kKindGroup}},
                     {"ObjectID", 60},
                     {"UseCurrentValue", true}}};
  Open(rows);
  const struct {
    std::int32_t group;
    gfx::Rect box;
  } cases[] = {{60, {10, 5, 60, 45}},
               {70, {0, 0, 0, 0}},
               {81, {200, 200, 210, 210}},
               {80, {150, 150, 210, 210}}};  // a nested group counts with its box
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    Group(c.group).GetState();
    EXPECT_EQ(Group(c.group).GetRect(), c.box);
  }
  // A position relative to a group takes the group's box.
  EXPECT_EQ(Object<TxPosition>(kKindPosition, 90).Point(), (gfx::Point{15, 10}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(GroupTest, HidingAndShowingAGroupHidesAndShowsItsMembersAndNestedGroups) {
  StructureRows rows;
  rows.layers = {
      GroupOf(60, {Block(61, 10, 10, 20, 20, kGroupRed),
                   GroupOf(64, {Block(65, 40, 10, 20, 20, kGroupBlue)}),
                   Block(62, 70, 10, 20, 20, kGroupRed, {{"Visible", false}})}),
      GroupOf(80, {GroupOf(81, {Block(82, 200, 10, 10, 10, kGroupRed)})}, {{"Visible", false}})};
  Open(rows);
  // A group nested in a hidden group starts inactive, and so do its members.
  EXPECT_FALSE(Group(81).GetState().ContainerVisible);
  EXPECT_FALSE(ContainerVisible(82));
  EXPECT_EQ(Shows(205, 15), kGroupWhite);
  EXPECT_EQ(Shows(20, 20), kGroupRed);
  EXPECT_EQ(Shows(50, 20), kGroupBlue);
  Run(Act(12, 60, kKindGroup));
  EXPECT_FALSE(ContainerVisible(61));
  EXPECT_FALSE(Group(64).GetState().ContainerVisible);
  EXPECT_FALSE(ContainerVisible(65));
  EXPECT_TRUE(State(kKindShape, 61).Visible);  // the member's own visibility stays
  EXPECT_EQ(Shows(20, 20), kGroupWhite);
  EXPECT_EQ(Shows(50, 20), kGroupWhite);
  Run(Act(11, 60, kKindGroup));
  EXPECT_TRUE(ContainerVisible(61));
  EXPECT_TRUE(ContainerVisible(65));
  EXPECT_EQ(Shows(20, 20), kGroupRed);
  EXPECT_EQ(Shows(50, 20), kGroupBlue);
  EXPECT_EQ(Shows(80, 20), kGroupWhite);  // hidden on its own
  Run(Act(11, 80, kKindGroup));
  EXPECT_TRUE(ContainerVisible(82));
  EXPECT_EQ(Shows(205, 15), kGroupRed);
  EXPECT_TRUE(Errors().empty());
}

// A seek that undoes a recorded "Hide object" on a group puts the group's
// state back and passes it down at once, to nested groups too: the members
// show and take input again before any repaint.
TEST_F(GroupTest, ARestoredGroupStateIsPassedDownToItsMembers) {
  StructureRows rows;
  rows.layers = {GroupOf(60, {Block(61, 10, 10, 20, 20, kGroupRed),
                              GroupOf(64, {Block(65, 40, 10, 20, 20, kGroupBlue)})})};
  Open(rows);
  LxMultimediaStatus recorded;
  event.RunAction(Act(12, 60, kKindGroup), &recorded, 500);
  ASSERT_EQ(recorded.Count(), 1);
  ASSERT_FALSE(ContainerVisible(61));
  ASSERT_FALSE(ContainerVisible(65));
  event.RestoreObjectState(recorded.Get(0));
  EXPECT_TRUE(Group(60).GetState().Visible);
  for (const std::int32_t member : {61, 65}) {
    SCOPED_TRACE(member);
    EXPECT_TRUE(ContainerVisible(member));
    ui::Control* control = Object<TxVisibleObject>(kKindShape, member).Control();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->visible());
  }
  EXPECT_TRUE(Group(64).GetState().ContainerVisible);
}

TEST_F(GroupTest, AShowingWipeLetsTheMembersAppearTogetherWhenItEnds) {
  StructureRows rows;
  rows.layers = {
      GroupOf(60, {Block(61, 10, 10, 40, 20, kGroupRed), Block(62, 60, 10, 40, 20, kGroupBlue)},
              {{"Visible", false}, {"InType", 1}, {"InDuration", 100}})};
  Open(rows);
  Run(Act(11, 60, kKindGroup));
  ASSERT_EQ(window->Transitions().Count(), 1);
  Advance(50);
  EXPECT_FALSE(ContainerVisible(61));
  EXPECT_FALSE(ContainerVisible(62));
  EXPECT_EQ(Shows(20, 20), kGroupRed);  // the wipe has uncovered the left half
  EXPECT_EQ(Shows(90, 20), kGroupWhite);
  Advance(60);
  EXPECT_TRUE(ContainerVisible(61));
  EXPECT_TRUE(ContainerVisible(62));
  EXPECT_TRUE(Group(60).GetState().Visible);
  EXPECT_EQ(Shows(90, 20), kGroupBlue);
}

// Stored chains that do not end: the walks stop with a line and the page
// is built and painted all the same.
TEST_F(GroupTest, MemberChainsThatLoopOrNameWhatCannotBeHadEndTheirWalk) {
  StructureRows rows;
  rows.layers = {
      GroupOf(60, {Block(61, 10, 10, 20, 20, kGroupRed), Block(62, 40, 10, 20, 20, kGroupRed)}),
      GroupOf(70, {Block(71, 70, 10, 20, 20, kGroupRed)}),
      GroupOf(80, {Block(81, 100, 10, 20, 20, kGroupRed)}),
      GroupOf(90, {Block(91, 130, 10, 20, 20, kGroupRed)}), Block(99, 160, 10, 20, 20, kGroupBlue)};
  Open(rows, [](std::vector<LayerItem>& layers) {
    // 60: the bottom member's link below leads back to the top one.
    layers[0].members[0].row["NextLayerType"] = std::int32_t{kKindShape};
    layers[0].members[0].row["NextLayerID"] = 62;
    // 70 holds itself, 80 a member of a kind that is not layered, 90 one
    // that does not exist.
    layers[1].row["NextMemberID"] = 70;
    layers[1].row["NextMemberType"] = std::int32_t{kKindGroup};
    layers[2].row["NextMemberType"] = std::int32_t{kKindMove};
    layers[3].row["NextMemberID"] = 98;
  });
  for (const char* line : {"Members of group ID=60: the chain loops at (2, 62)",
                           "Members of group ID=70: the chain holds the group itself",
                           "Members of group ID=80: (13, 81) is not of a layered kind",
                           "Members of group ID=90: (2, 98) cannot be had"}) {
    EXPECT_TRUE(HasError(line)) << line << "\n" << testing::PrintToString(Errors());
  }
  const std::size_t lines = Errors().size();
  Run(Act(12, 60, kKindGroup));
  Run(Act(11, 60, kKindGroup));
  EXPECT_EQ(Errors().size(), lines);  // each said once
  EXPECT_EQ(Shows(170, 20), kGroupBlue);
}

TEST_F(GroupTest, GroupsThatHoldEachOtherStopAtTheFirstRepeat) {
  StructureRows rows;
  rows.layers = {GroupOf(60, {GroupOf(61, {Block(62, 10, 10, 20, 20, kGroupRed)})})};
  Open(rows, [](std::vector<LayerItem>& layers) {
    // Group 61's member chain leads back to group 60.
    NamedRow& inner = layers[0].members[0].row;
    inner["NextMemberID"] = 60;
    inner["NextMemberType"] = std::int32_t{kKindGroup};
    inner["LastMemberID"] = 60;
    inner["LastMemberType"] = std::int32_t{kKindGroup};
  });
  Run(Act(12, 60, kKindGroup));
  Group(60).GetState();
  EXPECT_TRUE(HasError("Members of group ID=60 lie inside the group itself"))
      << testing::PrintToString(Errors());
}

}  // namespace
}  // namespace kv::test
