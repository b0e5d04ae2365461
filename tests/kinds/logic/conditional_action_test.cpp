#include "kinds/logic/conditional_action.h"

#include <gtest/gtest.h>

#include "logic_test_base.h"

namespace kv::test {
namespace {

class ConditionalActionTest : public LogicPageTest {};

NamedRow Conditional(std::int32_t id, RxSourceRef condition, RxActionRef on_true,
                     RxActionRef on_false) {
  return {{"ID", id},
          {"PageID", std::int32_t{11}},
          {"ConditionValue", condition.Type},
          {"ConditionID", condition.ID},
          {"ConditionModifier", condition.Modifier},
          {"TrueAction", on_true.Action},
          {"TrueID", on_true.ID},
          {"TrueModifier", on_true.Modifier},
          {"TrueDetail", on_true.Detail},
          {"FalseAction", on_false.Action},
          {"FalseID", on_false.ID},
          {"FalseModifier", on_false.Modifier},
          {"FalseDetail", on_false.Detail}};
}

TEST_F(ConditionalActionTest, GroupsAreReadByColumnName) {
  LogicRows rows;
  rows.conditionals = {
      Conditional(40, RxSourceRef{0x103, 5, 1}, Act(11, 6, 3, 7), Act(12, 8, 2, 9)),
      NamedRow{{"ID", 41}, {"PageID", std::int32_t{11}}}};
  Open(rows);
  auto* c = Live<TxConditionalAction>(kKindConditionalAction, 40);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Condition().Type, 3);  // the low byte
  EXPECT_EQ(c->Condition().ID, 5);
  EXPECT_EQ(c->Condition().Modifier, 1);
  const RxActionRef on_true = c->TrueAction();
  EXPECT_EQ(on_true.Action, 11);
  EXPECT_EQ(on_true.Modifier, 3);
  EXPECT_EQ(on_true.Detail, 7);
  EXPECT_EQ(c->FalseAction().ID, 8);
  EXPECT_EQ(c->FalseAction().Detail, 9);
  EXPECT_EQ(conditionals->Helper().FieldIndex("FalseDetail"),
            TxConditionalActionHelper::kFalseDetailField);
}

TEST_F(ConditionalActionTest, TheConditionChoosesTheBranchWhoseAnswerIsTheAnswer) {
  LogicRows rows;
  rows.variables = {Var(1, kValueInteger, 2), Var(2, kValueInteger, 3)};
  rows.functions = {Fn(20, 8, VarOperand(1), VarOperand(2))};  // 2 < 3
  rows.conditionals = {
      Conditional(40, FnOperand(20), Act(60, 1, kOperandVariable), Act(34)),
      Conditional(41, FnOperand(20), Act(34), Act(0)),
      NamedRow{{"ID", 42}, {"PageID", std::int32_t{11}}},  // every column at its default
  };
  Open(rows);
  EXPECT_TRUE(event.RunAction(Act(21, 40)));
  EXPECT_EQ(project.StringBuffer(), "2");
  EXPECT_FALSE(event.RunAction(Act(21, 41)));  // "Reset current page" answers False
  EXPECT_TRUE(event.RunAction(Act(21, 42)));   // False branch, "(do nothing)"
  SetVariable(1, Variant(5));
  project.SetStringBuffer("");
  EXPECT_FALSE(event.RunAction(Act(21, 40)));
  EXPECT_EQ(project.StringBuffer(), "");
  EXPECT_TRUE(event.RunAction(Act(21, 43)));  // no such conditional action
}

// A count by recursion: conditional 40 asks v1 < v3 and, while it holds,
// runs multiple 41, which adds 1 to v1 and runs 40 again; every pass nests
// two actions deeper. A count to 1,000 ends with its value; a recursion
// without end (42 through 43, its condition always true) ends with its line
// and the run goes on.
TEST_F(ConditionalActionTest, ARecursionOfTwoThousandNestedActionsEndsAndOneWithoutEndStops) {
  LogicRows rows;
  rows.variables = {Var(1, kValueInteger, 0), Var(2, kValueInteger, 1),
                    Var(3, kValueInteger, 1000)};
  rows.functions = {Fn(20, 0, VarOperand(1), VarOperand(2)),   // v1 + 1
                    Fn(21, 8, VarOperand(1), VarOperand(3)),   // v1 < 1000
                    Fn(22, 8, VarOperand(2), VarOperand(3))};  // 1 < 1000
  rows.assignments = {Assignment(50, FnOperand(20), kTargetVariable, 1)};
  rows.conditionals = {Conditional(40, FnOperand(21), Act(20, 41), Act(0)),
                       Conditional(42, FnOperand(22), Act(20, 43), Act(0))};
  rows.multiples = {MultipleActionRow(41, 11, 1), MultipleActionRow(43, 11, 3)};
  rows.items = {MultipleItemRow(1, 41, 2, Act(29, 50)), MultipleItemRow(2, 41, 0, Act(21, 40)),
                MultipleItemRow(3, 43, 0, Act(21, 42))};
  Open(rows);
  utils.ClearErrors();
  EXPECT_TRUE(event.RunAction(Act(21, 40)));
  EXPECT_EQ(Value(1), Variant(1000));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_FALSE(event.RunAction(Act(21, 42)));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(HasError("Actions nested deeper than"));
  EXPECT_FALSE(NestingGuard::Stopped());
  // The run goes on: the count runs again from where it stands.
  SetVariable(1, Variant(990));
  EXPECT_TRUE(event.RunAction(Act(21, 40)));
  EXPECT_EQ(Value(1), Variant(1000));
}

}  // namespace
}  // namespace kv::test
