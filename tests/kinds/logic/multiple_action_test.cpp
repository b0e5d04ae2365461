#include "kinds/logic/multiple_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_test_base.h"
#include "support/structure_rows.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

class MultipleActionTest : public StructurePageTest {
 protected:
  // Multiple action 200 runs items 1 (mark 1), 2 ("Undo drag", False) and
  // 3 (mark 3); item 10 names a next item that does not exist; the others
  // share or look for rows through their ParentID.
  void SetUp() override {
    StructureRows rows;
    rows.multiples = {MultipleActionRow(200, 11, 1),        MultipleActionRow(201, 11, 0),
                      MultipleActionRow(202, 11, 10),       MultipleActionRow(203, 11, 1, 200),
                      MultipleActionRow(204, 11, 0, 200),   MultipleActionRow(205, 11, 0, 206),
                      MultipleActionRow(206, 11, 0, 205),   MultipleActionRow(207, 11, 999),
                      MultipleActionRow(208, 11, 999, 200), MultipleActionRow(209, 11, 999, 210),
                      MultipleActionRow(210, 11, 999, 209), MultipleActionRow(211, 11, 20)};
    rows.items = {
        MultipleItemRow(1, 200, 2, Act(38, 1, 3, 7)), MultipleItemRow(2, 200, 3, Act(25)),
        MultipleItemRow(3, 200, 0, Act(38, 3)),       MultipleItemRow(10, 202, 99, Act(38, 10)),
        MultipleItemRow(20, 211, 21, Act(38, 20)),    MultipleItemRow(21, 211, 20, Act(38, 21))};
    Open(rows);
    Actions();
    utils.ClearErrors();  // the loops of 205 and 209 were met at the build
  }
  TxMultipleAction& Action(std::int32_t id) {
    return Object<TxMultipleAction>(kKindMultipleAction, id);
  }
};

TEST_F(MultipleActionTest, ItemsAreReadByColumnNameInTheOrderOfTheirRows) {
  const LxMultipleAction& items = Action(200).Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].ID, 1);
  EXPECT_EQ(items[0].NextID, 2);
  EXPECT_EQ(items[0].Action.Action, 38);
  EXPECT_EQ(items[0].Action.ID, 1);
  EXPECT_EQ(items[0].Action.Modifier, 3);
  EXPECT_EQ(items[0].Action.Detail, 7);
  EXPECT_EQ(Action(200).FindItem(3), &items[2]);
  EXPECT_EQ(Action(200).FindItem(4), nullptr);
}

TEST_F(MultipleActionTest, TheChainRunsInOrderAndStopsAtTheFirstFalse) {
  EXPECT_FALSE(event.RunAction(Act(20, 200)));
  EXPECT_EQ(Actions(),
            (Lines{Traced(20, "Multiple action", 200), Mark(1), Traced(25, "Undo drag", 0)}));
  // Nothing to run answers False; a next item that is not loaded ends the
  // chain with the answer of the item that names it.
  EXPECT_FALSE(event.RunAction(Act(20, 201)));
  EXPECT_TRUE(event.RunAction(Act(20, 202)));
  EXPECT_EQ(Actions(), (Lines{Traced(20, "Multiple action", 201),
                              Traced(20, "Multiple action", 202), Mark(10)}));
  // A chain that leads back to an item ends there with a line.
  EXPECT_TRUE(event.RunAction(Act(20, 211)));
  EXPECT_EQ(Actions(), (Lines{Traced(20, "Multiple action", 211), Mark(20), Mark(21)}));
  EXPECT_TRUE(HasError("Multiple action ID=211: its items lead back to item ID=20"));
}

TEST_F(MultipleActionTest, ADerivedActionFindsTheRowsItsChainStartsIn) {
  const struct {
    std::int32_t action, owner;
    std::size_t items;
  } cases[] = {
      {200, 200, 3},  // its own rows
      {203, 200, 3},  // its FirstItemID names a row of its prototype
      {204, 200, 3},  // no chain of its own: the topmost prototype's rows
      {207, 0, 0},    // the row is missing and there is no prototype
      {208, 200, 3},  // the row is missing: the prototype's chain
      {201, 201, 0},  // no chain and no prototype: its own ID, and no rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(Action(c.action).ItemsOwnerID(), c.owner);
    EXPECT_EQ(Action(c.action).Items().size(), c.items);
  }
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
  // The derived action runs the shared chain.
  EXPECT_FALSE(event.RunAction(Act(20, 203)));
  EXPECT_EQ(Actions(),
            (Lines{Traced(20, "Multiple action", 203), Mark(1), Traced(25, "Undo drag", 0)}));
}

TEST_F(MultipleActionTest, APrototypeLoopEndsTheWalkWithALine) {
  EXPECT_EQ(Action(205).ItemsOwnerID(), 206);
  EXPECT_TRUE(HasError("Multiple action ID=205: its prototypes lead back to ID=205"));
  EXPECT_EQ(Action(209).ItemsOwnerID(), 0);
  EXPECT_TRUE(HasError("Multiple action ID=209: its prototypes lead back to ID=209"));
  EXPECT_FALSE(event.RunAction(Act(20, 209)));
}

}  // namespace
}  // namespace kv::test
