// Every function type through the evaluator: one function per case on page
// 11, whose operands are variables holding the case's values and whose
// error action writes "error" into the string buffer.
#include "kinds/logic/function_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "logic_test_base.h"
#include "store/fraction.h"
#include "store/number_text.h"

namespace kv::test {
namespace {

constexpr double kFault = kRealFaultResult;

std::int32_t F(std::int64_t n, std::int64_t d) { return PackFraction(n, d); }

struct Case {
  std::int32_t type;
  Variant s1;
  Variant s2;
  Variant result;
  bool error = false;
};

// The operand variables: S1 and S2 of each value type, and the marks.
constexpr std::int32_t kMarkVariable = 9;
std::int32_t OperandVariable(const Variant& v, bool second) {
  const std::int32_t base = v.IsBool() ? 7 : v.IsString() ? 3 : v.IsReal() ? 5 : 1;
  return base + (second ? 1 : 0);
}
RxSourceRef OperandOf(const Variant& v, bool second) {
  return v.IsNull() ? RxSourceRef{} : VarOperand(OperandVariable(v, second));
}

const Case kCases[] = {
    // Integer results.
    {0, 2, 3, 5},
    {0, INT32_MAX, 1, INT32_MIN},  // wraps at 32 bits
    {1, INT32_MIN, 1, INT32_MAX},
    {2, 6, 7, 42},
    {2, 65536, 65536, 0},  // the low 32 bits
    {3, -7, 2, -3},
    {3, 7, 0, 0, true},
    {3, INT32_MIN, -1, 0, true},
    {4, -7, 2, -1},
    {4, 7, 0, 0, true},
    {4, INT32_MIN, -1, 0, true},
    {5, 2, 10, 1024},
    {5, -2, 3, -8},
    {5, 10, 10, 1410065408},  // 10^10, its low 32 bits
    {5, 2, 32, 0},
    {5, -2, 63, 0},  // -2^63 fits in 64 bits
    {5, 2, -1, 0},   // 0.5 rounds to the even 0
    {5, -1, -1, -1},
    {5, 0, 0, 1},
    {5, 1, INT32_MIN, 1},
    {5, 0, -1, 0, true},
    {5, 2, 63, 0, true},  // 2^63 does not fit
    {5, 3, 100, 0, true},
    {18, Variant("  42"), {}, 42},
    {18, Variant("-$ff"), {}, -255},
    {18, Variant("0x10"), {}, 16},
    {18, Variant("12x"), {}, 0, true},
    {18, Variant(""), {}, 0, true},
    {18, Variant("99999999999"), {}, 0, true},
    {25, F(-3, 4), {}, -3},
    {26, F(-3, 4), {}, 4},
    {26, 0, {}, 1},
    {26, INT32_MIN, {}, 1},  // |S1| taken in 64 bits; a denominator of 0 reads as 1
    {25, INT32_MIN, {}, -32768},
    {35, 5, 5, 5},
    {35, 9, 3, 9},  // an empty range gives S1
    {39, Variant("hello"), {}, 5},
    {128 + 0, 2, 3, 5},  // bit 7 is ignored
    // Boolean results.
    {6, 3, 2, true},
    {6, 2, 3, false},
    {7, 2, 2, true},
    {8, 2, 3, true},
    {9, 4, 3, false},
    {10, 3, 3, true},
    {11, true, true, true},
    {11, true, false, false},
    {12, false, true, true},
    {12, false, false, false},
    {13, false, false, true},
    {13, true, false, false},
    {14, false, false, true},
    {15, true, false, true},
    {16, true, {}, false},
    {28, F(1, 2), F(1, 3), true},
    {29, F(2, 4), F(1, 2), true},
    {30, F(1, 3), F(1, 2), true},
    {31, F(1, 2), F(2, 4), true},
    {32, F(2, 4), F(1, 2), true},
    {32, 0, F(0, 1), true},               // a stored 0 is 0/1
    {128 + 32, F(1, 2), F(1, 2), false},  // the comparison sees bit 7
    // Whole: the denominator as stored, |S1| mod 65536, is 1; a stored 0
    // (denominator 0) is not whole, though the arithmetic reads it as 0/1.
    {33, F(3, 1), {}, true},
    {33, F(-3, 1), {}, true},
    {33, 1, {}, true},  // 0/1
    {33, -1, {}, true},
    {33, F(3, 4), {}, false},
    {33, 0, {}, false},
    {33, 65536, {}, false},  // numerator 1, denominator 0
    {33, -65536, {}, false},
    {33, INT32_MIN, {}, false},
    {33, 65535 + 65536, {}, false},
    {34, Variant(" \t "), {}, true},
    {34, Variant(" a "), {}, false},
    {37, Variant("b"), Variant("abc"), true},
    {37, Variant(""), Variant("abc"), false},
    {37, Variant("B"), Variant("abc"), false},
    {40, Variant("a"), Variant("a"), true},
    {40, Variant("a"), Variant("A"), false},
    {45, 2.5, 2.5, true},
    {55, Variant("a-b"), Variant("-b+a"), true},
    {56, Variant("(a+b)(c-d)"), Variant("(c-d)(b+a)"), true},
    {58, 3.0, 2.0, true},
    {59, 3.0, 2.0, false},
    // String results.
    {17, -42, {}, Variant("-42")},
    {23, F(-3, 4), {}, Variant("-3")},
    {24, F(3, 4), {}, Variant("4")},
    {24, 0, {}, Variant("1")},
    {24, INT32_MIN, {}, Variant("1")},
    {17, INT32_MIN, {}, Variant("-2147483648")},
    {41, INT32_MIN, {}, Variant("-2147483648")},
    {36, Variant(" a b "), {}, Variant("ab")},
    {38, Variant("ab"), Variant("cd"), Variant("abcd")},
    {41, 5, {}, Variant("+5")},
    {41, 0, {}, Variant("+0")},
    {41, -5, {}, Variant("-5")},
    {42, -1, {}, Variant("-")},
    {42, 1, {}, Variant("+")},
    {42, 0, {}, Variant("+0")},
    {42, 5, {}, Variant("+5")},
    {42, -5, {}, Variant("-5")},
    {43, Variant("a\xE4z"), {}, Variant("A\xC4Z")},
    {44, Variant("A\xC4Z"), {}, Variant("a\xE4z")},
    // Fraction results.
    {19, F(1, 2), F(1, 3), 327686},
    {19, 0, F(1, 2), F(1, 2)},
    {20, F(1, 2), F(1, 2), 1},
    {21, F(2, 3), F(3, 4), F(1, 2)},
    {22, F(1, 2), F(0, 1), 1, true},
    {19, F(20000, 1), F(20000, 1), 1, true},  // 40000 does not fit the numerator
    {27, -5, {}, F(-5, 1)},
    {27, 32767, {}, F(32767, 1)},
    {27, 32768, {}, 1, true},
    {27, 65536, {}, 1, true},
    {128 + 19, F(1, 2), F(1, 3), 0},  // none of the fraction operations
    // Real results.
    {46, 1.5, 2.25, 3.75},
    {46, 1e308, 1e308, kFault, true},
    {47, 1.5, 2.0, -0.5},
    {48, 1e200, 1e200, kFault, true},
    {49, 3.0, 2.0, 1.5},
    {49, 1.0, 0.0, kFault, true},
    {50, Variant(" 1e3 "), {}, 1000.0},
    {50, Variant("abc"), {}, 0.0, true},
    {51, 0.0, {}, 0.0},
    {51, 1e20, {}, 0.0},  // no error
    {52, 0.0, {}, 1.0},
    {52, 1e20, {}, 0.0},
    {53, 0.0, {}, 0.0},
    {53, 1e20, {}, kFault, true},
    {54, 0.0, {}, 1.0},
    {54, 1000.0, {}, kFault, true},
    {57, 2.0, 10.0, 1024.0},
    {57, 2.0, -2.0, 0.25},
    {57, -2.0, 3.0, -8.0},
    {57, 4.0, 0.5, 2.0},
    {57, 5.0, 0.0, 1.0},
    {57, 0.0, 2.0, 0.0},
    {57, 0.0, -1.0, kFault, true},
    {57, -8.0, 0.5, kFault, true},
    {57, 10.0, 400.0, kFault, true},
};

class FunctionTypesTest : public LogicPageTest {
 protected:
  static constexpr std::int32_t kFirstFunction = 100;

  void SetUp() override {
    LogicRows rows;
    for (std::int32_t id = 1; id <= 8; ++id) {
      const std::int32_t type = id <= 2   ? kValueInteger
                                : id <= 4 ? kValueString
                                : id <= 6 ? kValueReal
                                          : kValueBoolean;
      rows.variables.push_back(Var(id, type));
    }
    rows.variables.push_back(Var(kMarkVariable, kValueString, 1));
    rows.texts.push_back(Text(1, kMarkVariable, "error"));
    const RxActionRef mark = Act(60, kMarkVariable, kOperandVariable);
    std::int32_t id = kFirstFunction;
    for (const Case& c : kCases)
      rows.functions.push_back(
          Fn(id++, c.type, OperandOf(c.s1, false), OperandOf(c.s2, true), mark));
    Open(rows);
  }
};

TEST_F(FunctionTypesTest, EveryTypeComputesItsResultOrItsErrorValue) {
  std::int32_t id = kFirstFunction;
  for (const Case& c : kCases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " (" + c.s1.AsString() + ", " +
                 c.s2.AsString() + ")");
    const std::int32_t function_id = id++;
    if (!c.s1.IsNull()) SetVariable(OperandVariable(c.s1, false), c.s1);
    if (!c.s2.IsNull()) SetVariable(OperandVariable(c.s2, true), c.s2);
    project.SetStringBuffer("");
    // Through the evaluator of the type's result type (the Integer one for
    // a type that has none).
    const std::int32_t result_type = FunctionResultType(c.type);
    const Variant result =
        event.EvalValue(result_type >= 0 ? result_type : kValueInteger, FnOperand(function_id));
    if (result.IsReal() && c.result.IsReal()) {
      EXPECT_DOUBLE_EQ(result.AsReal(), c.result.AsReal());
    } else {
      EXPECT_EQ(result, c.result) << result.AsString();
    }
    EXPECT_EQ(project.StringBuffer(), c.error ? "error" : "");
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FunctionTypesTest, AFunctionGivesTheNeutralValueToTheEvaluatorsOfOtherTypes) {
  // Function 100 adds (an Integer type): the other evaluators give their
  // neutral values and run nothing.
  SetVariable(1, Variant(2));
  SetVariable(2, Variant(3));
  project.SetStringBuffer("");
  const RxSourceRef sum = FnOperand(kFirstFunction);
  EXPECT_EQ(event.EvalInteger(sum), 5);
  EXPECT_FALSE(event.EvalBoolean(sum));
  EXPECT_EQ(event.EvalString(sum), "");
  EXPECT_EQ(event.EvalRational(sum), 0);
  EXPECT_DOUBLE_EQ(event.EvalReal(sum), 0.0);
  EXPECT_DOUBLE_EQ(event.RealOperand(kKindFunction, kFirstFunction), 0.0);
  // A function that no registry holds.
  EXPECT_EQ(event.EvalInteger(FnOperand(99)), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(FunctionTypesTest, RandomIntegersStayWithinTheirRange) {
  // The project's generator serves type 35.
  project.SeedRandom(7);
  std::int32_t random = kFirstFunction;
  while (kCases[random - kFirstFunction].type != 35) ++random;
  SetVariable(1, Variant(INT32_MIN));
  SetVariable(2, Variant(INT32_MAX));
  bool negative = false, positive = false;
  for (int i = 0; i < 64; ++i) {
    const std::int32_t r = event.EvalInteger(FnOperand(random));
    negative = negative || r < 0;
    positive = positive || r > 0;
  }
  EXPECT_TRUE(negative && positive);  // the whole 32-bit range is reachable
  SetVariable(1, Variant(-3));
  SetVariable(2, Variant(3));
  for (int i = 0; i < 64; ++i) {
    const std::int32_t r = event.EvalInteger(FnOperand(random));
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
  }
}

}  // namespace
}  // namespace kv::test
