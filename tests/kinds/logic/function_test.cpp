// Functions as rows and as computations: columns read by name, the order
// of operand evaluation, short-circuits, how the error action runs, and the
// depth limit that ends functions and error actions that reach themselves
// while the event that computed them runs on.
#include "kinds/logic/function.h"

#include <gtest/gtest.h>

#include <string>

#include "core/nesting.h"
#include "logic_test_base.h"
#include "platform/ui/timer.h"
#include "support/structure_rows.h"

namespace kv::test {
namespace {

class FunctionTest : public LogicPageTest {
 protected:
  // Variables 1 and 2 (Integer 7 and 0), the marks 3 ("first") and 4
  // ("second") for the error actions, 5 a String variable and 6 an Integer
  // one the assignments set.
  LogicRows Rows() {
    LogicRows rows;
    rows.variables = {Var(1, kValueInteger, 7), Var(2, kValueInteger, 0), Var(3, kValueString, 3),
                      Var(4, kValueString, 4),  Var(5, kValueString, 0),  Var(6, kValueInteger, 0)};
    rows.texts = {Text(3, 3, "first"), Text(4, 4, "second")};
    return rows;
  }
  static RxActionRef Mark(std::int32_t variable) {
    return Act(60, variable, kOperandVariable);  // the buffer takes the mark's text
  }
  bool PaintTimerOn() {
    ui::Timer* timer = window->Form()->findTimer("PaintTimer");
    return timer != nullptr && timer->enabled();
  }
};

TEST_F(FunctionTest, ColumnsAreReadByNameAndTheTypeIsTheResultsValueType) {
  LogicRows rows = Rows();
  NamedRow f = Fn(10, 19 + 128, RxSourceRef{0x102, 4, 7}, RxSourceRef{1, -5, 3},
                  RxActionRef{0x11C, 8, 30000, -2});
  f["Type"] = kValueFraction;
  rows.functions = {f};
  Open(rows);
  auto* function = dynamic_cast<TxFunction*>(project.FindFunction(10));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->FunctionType(), 147);
  const RxSourceRef s1 = function->Source1();
  EXPECT_EQ(s1.Type, 2);  // the low byte
  EXPECT_EQ(s1.ID, 4);
  EXPECT_EQ(s1.Modifier, 7);
  EXPECT_EQ(function->Source2().ID, -5);
  const RxActionRef error = function->ErrorAction();
  EXPECT_EQ(error.Action, 0x11C);
  EXPECT_EQ(error.ID, 8);
  EXPECT_EQ(error.Detail, 30000);
  EXPECT_EQ(error.Modifier, -2);
  EXPECT_EQ(TxFunctionHelper::ValueTypeOf(10), kValueFraction);
  EXPECT_EQ(TxFunctionHelper::ValueTypeOf(11), kValueInteger);  // no such row
  EXPECT_EQ(TxStateHelper::ValueTypeOf(kKindFunction, 10), kValueFraction);
  EXPECT_EQ(functions->Helper().FieldIndex("ErrorModifier"), TxFunctionHelper::kErrorModifierField);
}

TEST_F(FunctionTest, OperandsAreEvaluatedInTheOrderOfTheirType) {
  // Functions 20 and 21 divide by zero: their error actions leave "first"
  // and "second" in the buffer. Whichever is evaluated last is left there.
  LogicRows rows = Rows();
  const RxSourceRef first{kOperandFunction, 20, 0}, second{kOperandFunction, 21, 0};
  rows.functions = {
      Fn(20, 3, VarOperand(1), VarOperand(2), Mark(3)),
      Fn(21, 3, VarOperand(1), VarOperand(2), Mark(4)),
      Fn(22, 17, first),  // S1 as text: "0" after the error
      Fn(23, 17, second),
      Fn(24, 22, VarOperand(1), VarOperand(2), Mark(3)),  // fractions divided by 0/1
      Fn(25, 22, VarOperand(1), VarOperand(2), Mark(4)),
      Fn(30, 0, first, second),                                          // S1 first
      Fn(31, 38, {kOperandFunction, 22, 0}, {kOperandFunction, 23, 0}),  // S2 first
      Fn(32, 19, {kOperandFunction, 24, 0}, {kOperandFunction, 25, 0}),  // fraction: S2 first
      Fn(33, 11, {kOperandVariable, 2, 0}, {kOperandFunction, 34, 0}),   // and: S1 false
      Fn(34, 6, first, VarOperand(2)),
      Fn(35, 13, {kOperandVariable, 2, 0}, {kOperandFunction, 34, 0}),  // implies: S1 false
      Fn(36, 12, {kOperandVariable, 1, 0}, {kOperandFunction, 34, 0}),  // or: S1 true
  };
  Open(rows);
  const struct {
    std::int32_t function;
    const char* last;
  } cases[] = {{30, "second"}, {31, "first"}, {32, "first"}, {33, ""}, {35, ""}, {36, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("function " + std::to_string(c.function));
    project.SetStringBuffer("");
    const RxSourceRef f = FnOperand(c.function);
    if (c.function == 31) {
      EXPECT_EQ(event.EvalString(f), "00");
    } else if (c.function == 32) {
      EXPECT_EQ(event.EvalRational(f), 1);  // two error results 0/1 added
    } else if (c.function == 30) {
      EXPECT_EQ(event.EvalInteger(f), 0);
    } else {
      EXPECT_EQ(event.EvalBoolean(f), c.function != 33);
    }
    EXPECT_EQ(project.StringBuffer(), c.last);
  }
}

TEST_F(FunctionTest, IntegerErrorsRunNestedAndFractionAndRealErrorsAtTopLevel) {
  LogicRows rows = Rows();
  rows.functions = {Fn(20, 3, VarOperand(1), VarOperand(2), Mark(3)),
                    Fn(21, 22, VarOperand(1), VarOperand(2), Mark(3)),
                    Fn(22, 49, VarOperand(1), VarOperand(2), Mark(3))};
  Open(rows);
  Advance(50);  // the first page's repaint is done
  ASSERT_FALSE(PaintTimerOn());
  EXPECT_EQ(event.EvalInteger(FnOperand(20)), 0);
  EXPECT_EQ(project.StringBuffer(), "first");
  EXPECT_FALSE(PaintTimerOn());  // nested: no repaint
  EXPECT_EQ(event.EvalRational(FnOperand(21)), 1);
  EXPECT_TRUE(PaintTimerOn());
  Advance(50);
  EXPECT_DOUBLE_EQ(event.EvalReal(FnOperand(22)), 1e36);
  EXPECT_TRUE(PaintTimerOn());
}

// A chain of functions each built on the next: function first + i is the
// next one's result plus v1 (7), the last one v1 + v1, so a chain of n
// functions gives 7 (n + 1).
void AddChain(LogicRows& rows, std::int32_t first, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const RxSourceRef s1 = i + 1 < n ? FnOperand(first + i + 1) : VarOperand(1);
    rows.functions.push_back(Fn(first + i, 0, s1, VarOperand(1)));
  }
}

// Multiple action 60 assigns function 1000's result to v6, then v1 to v2;
// multiple action 61 the same with function 3000.
void AddAssignThenCopy(LogicRows& rows) {
  rows.assignments = {Assignment(50, FnOperand(1000), kTargetVariable, 6),
                      Assignment(51, FnOperand(3000), kTargetVariable, 6),
                      Assignment(52, VarOperand(1), kTargetVariable, 2)};
  rows.multiples = {MultipleActionRow(60, 11, 1), MultipleActionRow(61, 11, 3)};
  rows.items = {MultipleItemRow(1, 60, 2, Act(29, 50)), MultipleItemRow(2, 60, 0, Act(29, 52)),
                MultipleItemRow(3, 61, 4, Act(29, 51)), MultipleItemRow(4, 61, 0, Act(29, 52))};
}

TEST_F(FunctionTest, AChainOfNestedFunctionsGivesItsValueUpToTheDepthLimit) {
  constexpr std::int32_t kLimit = NestingGuard::kMaxFunctions;
  LogicRows rows = Rows();
  AddChain(rows, 1000, kLimit);      // as deep as functions nest
  AddChain(rows, 3000, kLimit + 1);  // one deeper
  AddAssignThenCopy(rows);
  Open(rows);
  utils.ClearErrors();
  EXPECT_EQ(event.EvalInteger(FnOperand(1000)), 7 * (kLimit + 1));
  EXPECT_EQ(event.EvalInteger(FnOperand(kLimit)), 7 * 1001);  // its last 1,000
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_TRUE(event.RunAction(Act(20, 60)));
  EXPECT_EQ(Value(6), Variant(7 * (kLimit + 1)));
  EXPECT_EQ(Value(2), Variant(7));

  // One level more: the line, the neutral value, and the event goes on.
  SetVariable(2, Variant(0));
  SetVariable(6, Variant(-1));
  EXPECT_TRUE(event.RunAction(Act(20, 61)));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(HasError("Functions nested deeper than " + std::to_string(kLimit) +
                       " levels: function ID=" + std::to_string(3000 + kLimit)));
  EXPECT_EQ(Value(6), Variant(0));
  EXPECT_EQ(Value(2), Variant(7));
  EXPECT_FALSE(NestingGuard::Stopped());
}

TEST_F(FunctionTest, FunctionsThatReachThemselvesStopAtTheDepthLimit) {
  LogicRows rows = Rows();
  rows.functions = {
      Fn(40, 0, FnOperand(40), VarOperand(1)),  // its own operand
      Fn(41, 0, FnOperand(42)),                 // through another function
      Fn(42, 0, FnOperand(41)),
      Fn(43, 0, FnOperand(43), FnOperand(43)),  // branching: would take 2^1024 steps
      // A division by zero whose error action assigns the same function again.
      Fn(44, 3, VarOperand(1), VarOperand(2), Act(29, 50)),
      // 7 divided by itself: the innermost gives 0, so every level divides
      // by zero, but no error action runs while the evaluation is stopped.
      Fn(45, 3, VarOperand(1), FnOperand(45), Mark(3)),
  };
  rows.assignments = {Assignment(50, FnOperand(44), kTargetVariable, 6),
                      Assignment(51, FnOperand(45), kTargetVariable, 6),
                      Assignment(52, VarOperand(1), kTargetVariable, 2)};
  rows.multiples = {MultipleActionRow(60, 11, 1)};
  rows.items = {MultipleItemRow(1, 60, 2, Act(29, 51)), MultipleItemRow(2, 60, 0, Act(29, 52))};
  Open(rows);
  const std::string line =
      "Functions nested deeper than " + std::to_string(NestingGuard::kMaxFunctions) + " levels";
  for (const std::int32_t id : {40, 41, 43, 45}) {
    SCOPED_TRACE(id);
    utils.ClearErrors();
    project.SetStringBuffer("");
    EXPECT_EQ(event.EvalInteger(FnOperand(id)), 0);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(HasError(line));
    EXPECT_EQ(project.StringBuffer(), "");
    EXPECT_FALSE(NestingGuard::Stopped());
  }
  // An error action that computes its function again ends at the actions'
  // limit or the functions', whichever comes first, with one line.
  utils.ClearErrors();
  EXPECT_TRUE(event.RunAction(Act(29, 50)));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(HasError("nested deeper than"));
  EXPECT_EQ(Value(6), Variant(0));
  // The limit is given back: an ordinary function computes again.
  SetVariable(2, Variant(7));
  EXPECT_EQ(event.EvalInteger(FnOperand(44)), 1);

  // A cycle within an event: the assignment gets the neutral value, the
  // event's later actions run.
  utils.ClearErrors();
  SetVariable(2, Variant(0));
  SetVariable(6, Variant(-1));
  EXPECT_TRUE(event.RunAction(Act(20, 60)));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(HasError(line + ": function ID=45"));
  EXPECT_EQ(Value(6), Variant(0));
  EXPECT_EQ(Value(2), Variant(7));
  EXPECT_EQ(project.StringBuffer(), "");
}

}  // namespace
}  // namespace kv::test
