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

}  // namespace
}  // namespace kv::test
