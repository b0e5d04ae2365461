// Assignments with the real kinds: every target variable type with the
// evaluator of its type, captions, registration with their variables, and
// page variables that start afresh.
#include "kinds/logic/assignment.h"

#include <gtest/gtest.h>

#include "logic_test_base.h"
#include "store/fraction.h"

namespace kv::test {
namespace {

class AssignmentTest : public LogicPageTest {};

TEST_F(AssignmentTest, TheTargetsValueTypeChoosesTheEvaluator) {
  LogicRows rows;
  rows.variables = {Var(1, kValueBoolean),    Var(2, kValueInteger),    Var(3, kValueString),
                    Var(4, kValueFraction),   Var(5, kValueReal),       Var(6, 9),  // no type
                    Var(7, kValueReal, 7),    Var(8, kValueBoolean, 1), Var(9, kValueString, 9),
                    Var(10, kValueInteger, 5)};
  rows.texts = {Text(7, 7, "3.7"), Text(9, 9, "2.5")};
  rows.variables.push_back(Var(11, kValueFraction, PackFraction(1, 2)));
  rows.functions = {Fn(20, 19, VarOperand(11), VarOperand(11)),  // 1/2 + 1/2
                    Fn(21, 6, VarOperand(10), VarOperand(2))};
  const struct {
    std::int32_t assignment;
    RxSourceRef source;
    std::int32_t target;
    Variant value;
  } cases[] = {
      {30, FnOperand(21), 1, Variant(true)},
      {31, VarOperand(7), 2, Variant(4)},  // the real 3.7 rounded
      {32, VarOperand(8), 2, Variant(-1)},
      {33, VarOperand(7), 3, Variant("3.7")},
      {34, VarOperand(8), 3, Variant("True")},
      {35, FnOperand(20), 4, Variant(PackFraction(1, 1))},  // held as an integer
      {36, VarOperand(10), 5, Variant(5.0)},
      {37, VarOperand(9), 5, Variant(2.5)},
      {38, VarOperand(9), 2, Variant(2)},  // the text 2.5 rounded to the even neighbour
  };
  for (const auto& c : cases)
    rows.assignments.push_back(Assignment(c.assignment, c.source, kTargetVariable, c.target));
  rows.assignments.push_back(Assignment(39, VarOperand(10), kTargetVariable, 6));
  Open(rows);
  EXPECT_TRUE(HasError("Variable ID=6 has the unknown value type 9"));
  utils.ClearErrors();
  for (const auto& c : cases) {
    SCOPED_TRACE("assignment " + std::to_string(c.assignment));
    EXPECT_TRUE(event.RunAction(Act(29, c.assignment)));
    EXPECT_EQ(Value(c.target), c.value) << Value(c.target).AsString();
  }
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(event.RunAction(Act(29, 39)));
  EXPECT_EQ(Value(6), Variant(0));
  EXPECT_TRUE(HasError("Assignment ID=39: variable ID=6 has no value type (9), nothing is set"));
}

TEST_F(AssignmentTest, ACaptionShowsTheTextUntilItsPageIsBuiltAgain) {
  LogicRows rows;
  rows.variables = {Var(1, kValueReal, 1)};
  rows.texts = {Text(1, 1, "0.5")};
  rows.captions = {
      NamedRow{{"ID", 5}, {"PageID", 11}, {"Text", "stored"}, {"Width", 40}, {"Height", 20}}};
  rows.assignments = {Assignment(30, VarOperand(1), kTargetCaption, 5),
                      Assignment(31, VarOperand(1), kTargetCaption, 6)};
  Open(rows);
  auto* caption = Live<TxCaption>(kKindCaption, 5);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->DisplayText(), "stored");
  EXPECT_TRUE(event.RunAction(Act(31, 30)));
  EXPECT_EQ(caption->DisplayText(), "0.5");
  EXPECT_EQ(caption->GetText(), "stored");    // the row keeps its text
  EXPECT_TRUE(event.RunAction(Act(31, 31)));  // no caption 6: nothing
  EXPECT_TRUE(Errors().empty());
  event.RunAction(Act(34));  // the page is built again
  Advance(5);
  caption = Live<TxCaption>(kKindCaption, 5);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->DisplayText(), "stored");
}

TEST_F(AssignmentTest, AssignmentsRegisterWithTheirVariablesAndPageVariablesStartAfresh) {
  LogicRows rows;
  rows.variables = {Var(1, kValueInteger, 3), Var(2, kValueInteger, 0, kScopeProject, 0)};
  rows.assignments = {Assignment(30, RxSourceRef{kOperandStartingValue, 0, 0}, kTargetVariable, 1),
                      Assignment(31, RxSourceRef{kOperandStartingValue, 0, 0}, kTargetVariable, 2)};
  shell.starting_value = 40;
  Open(rows);
  // Each registered variable brings the assignments that target it.
  ASSERT_NE(project.FindAssignment(30), nullptr);
  ASSERT_NE(project.FindAssignment(31), nullptr);
  EXPECT_TRUE(event.RunAction(Act(29, 30)));
  EXPECT_TRUE(event.RunAction(Act(29, 31)));
  EXPECT_EQ(Value(1), Variant(40));
  EXPECT_EQ(Value(2), Variant(40));
  event.RunAction(Act(34));
  Advance(5);
  EXPECT_EQ(Value(1), Variant(3));              // the page variable is back at its default
  EXPECT_EQ(Value(2), Variant(40));             // the project variable keeps its value
  EXPECT_EQ(project.Assignments().Count(), 2);  // the page's are not registered twice
}

}  // namespace
}  // namespace kv::test
