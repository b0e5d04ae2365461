#include "kinds/logic/answer_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(AnswerChecker, SumsAreTheSameSignedTermsInAnyOrder) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a+b", "b+a", true},        {"a-b", "-b+a", true}, {"a-b", "b-a", false},
      {"a", "+a", true},           {"", "", true},        {"a + b", "a+b", false},  // blanks count
      {"a+a", "a", false},         {"a", "a+a", false},   {"A+b", "a+b", false},    // case counts
      {"-x+2y-3", "2y-3-x", true}, {"a", "", false},      {"", "+", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TxMaths::SumsEquivalent(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(TxMaths::SumsEquivalent(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(AnswerChecker, ProductsMatchFactorsAndCountSignChanges) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"(a+b)(c-d)", "(c-d)(b+a)", true},
      {"(a-b)(c)", "(b-a)(c)", false},  // one sign change
      {"(a-b)^2", "(b-a)^2", true},     // an even exponent keeps the sign
      {"(a-b)^3", "(b-a)^3", false},
      {"(a-b)(c-d)", "(b-a)(d-c)", true},  // two sign changes
      {"(a+b)^2", "(a+b)^3", false},       // the exponents differ
      {"[a+b](c)", "(c)[b+a]", true},
      {"(a+b)(a+b)", "(a+b)", false},
      // A factor that is not bracketed compares as exact text: a letter
      // before the bracket, or no closing bracket, is no bracketed factor.
      {"x(a+b)", "x(a+b)", true},
      {"x(a+b)", "x(b+a)", false},
      {"xa+by", "(a+b)", false},
      {"x^2", "x^3", false},
      {"(a+b", "(b+a", false},
      {"(a+b", "(a+b", true},
      {"(a+b)^x", "(b+a)^x", true},  // "^" without digits ends the factor; "x" is one of its own
      {"(a+b)^x", "(b+a)^y", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TxMaths::ProductsEquivalent(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

TEST(AnswerChecker, PiecesSplitAtSignsBracketsAndExponents) {
  EXPECT_EQ(TxMaths::SplitTerm("a-b+c", 1), "a");
  EXPECT_EQ(TxMaths::SplitTerm("a-b+c", 2), "-b");
  EXPECT_EQ(TxMaths::SplitTerm("a-b", 9), "");
  EXPECT_EQ(TxMaths::SplitFactor("(a+b)^12(c)", 1), "(a+b)^12");
  EXPECT_EQ(TxMaths::SplitFactor("(a+b)^12(c)", 9), "(c)");
  EXPECT_EQ(TxMaths::SplitFactor("[a)b]c", 1), "[a)b]");  // only its own bracket closes it
  EXPECT_EQ(TxMaths::SplitFactor("(ab", 1), "(ab");       // never closed: to the end
  EXPECT_EQ(TxMaths::SplitFactor("x(a)", 1), "x(a)");
  EXPECT_EQ(TxMaths::NegateFactor("(a-b)"), "(-a+b)");
  EXPECT_EQ(TxMaths::NegateFactor("(-a+b)^2"), "(+a-b)^2");
  EXPECT_EQ(TxMaths::NegateFactor("-a"), "+a");
  std::string factor = "(a+b)^24", exponent;
  TxMaths::SplitExponent(factor, exponent);
  EXPECT_EQ(factor, "(a+b)");
  EXPECT_EQ(exponent, "24");
  factor = "(a+b";
  exponent.clear();
  TxMaths::SplitExponent(factor, exponent);
  EXPECT_EQ(factor, "(a+b");
  EXPECT_EQ(exponent, "");
  EXPECT_TRUE(TxMaths::ExponentKeepsSign("(a)^10", true));
  EXPECT_FALSE(TxMaths::ExponentKeepsSign("(a)^3", true));
  EXPECT_TRUE(TxMaths::ExponentKeepsSign("(a)", false));  // no exponent: odd
}

}  // namespace
}  // namespace kv
