/*
 * Evaluates a function row for each of the five result types. Each evaluator switches on the
 * stored function type and evaluates the operands it needs through the event. It then either
 * returns the value or, when the operation has no result, runs the row's error action and returns
 * a fixed error value. FunctionResultType maps a code to its result type, and CheckKnownType uses
 * it to tell bad data from a code that belongs to another evaluator. Helpers in the anonymous
 * namespace hold the arithmetic that needs edge handling: wrapping to 32 bits, powers, trimming
 * and random ranges.
 */
#include "kinds/logic/function_types.h"

#include <cmath>
#include <optional>
#include <random>

#include "core/event.h"
#include "core/project.h"
#include "kinds/logic/answer_checker.h"
#include "store/fraction.h"
#include "store/number_text.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// A value of 64 bits kept to its low 32 bits.
std::int32_t Low32(std::int64_t value) {
  // Going through unsigned keeps the low 32 bits as two's complement. For example, 4294967301
  // becomes 5 and 2147483648 becomes -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Reals of magnitude 2^63 or more (and non-finite ones) have no sine,
// cosine or tangent here.
bool OutOfTrigRange(double value) {
  return !std::isfinite(value) || std::fabs(value) >= 9223372036854775808.0;
}

std::optional<double> Finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Type 5: S1 to the power S2 by repeated squaring in extended precision (a
// negative exponent gives the reciprocal), rounded half to even; the low 32
// bits. None when S1 is 0 and S2 negative or the rounded value does not
// fit in 64 bits.
std::optional<std::int32_t> IntegerPower(std::int32_t base, std::int32_t exponent) {
  // 0 to a negative power would divide by zero in the reciprocal below.
  if (base == 0 && exponent < 0) return std::nullopt;
  long double result = 1;
  long double factor = base;
  // The negation is done in 64 bits, so an exponent of -2147483648 gives n = 2147483648 without
  // overflow.
  std::uint64_t n = exponent < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(exponent))
                                 : static_cast<std::uint64_t>(exponent);
  // Repeated squaring, traced for 3^5: n=5 gives result 3 and factor 9, n=2 gives factor 81, and
  // n=1 gives result 243. The factor is squared only while bits remain, so no unused square is
  // taken.
  while (n != 0) {
    if ((n & 1) != 0) result *= factor;
    n >>= 1;
    if (n != 0) factor *= factor;
  }
  // After rounding, a negative exponent gives nonzero only for bases 1 and -1. For example, 2^-1 =
  // 0.5 rounds to 0.
  if (exponent < 0) result = 1 / result;
  const std::optional<std::int64_t> rounded = RoundToInt64(result);
  if (!rounded) return std::nullopt;
  return Low32(*rounded);
}

// Type 57: S1 to the power S2 as a real.
std::optional<double> RealPower(double base, double exponent) {
  // Exponent 0 gives 1 for every base, 0 included, before the zero-base checks run.
  if (exponent == 0) return 1.0;
  if (base == 0 && exponent > 0) return 0.0;
  if (base == 0) return std::nullopt;  // 0 to a negative power
  double result = 0;
  // Whole exponents within int range go by repeated squaring, so a negative base works: (-2)^3 =
  // -8. Other exponents go through exp(log), which has no negative base, so (-8)^0.5 is no result.
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0) {
    double factor = base;
    result = 1;
    auto n = static_cast<std::uint64_t>(std::fabs(exponent));
    while (n != 0) {
      if ((n & 1) != 0) result *= factor;
      n >>= 1;
      if (n != 0) factor *= factor;
    }
    if (exponent < 0) result = 1 / result;
  } else {
    if (base < 0) return std::nullopt;  // no logarithm of a negative base
    result = std::exp(exponent * std::log(base));
  }
  // Overflow to infinity or NaN becomes no result, which the caller turns into the error action.
  return Finite(result);
}

// Type 42: S1 as a coefficient.
std::string Coefficient(std::int32_t value) {
  // For example, 1 gives "+", -1 gives "-", -3 gives "-3", 0 gives "+0" and 5 gives "+5".
  if (value == -1) return "-";
  if (value == 1) return "+";
  if (value < -1) return std::to_string(value);
  return "+" + std::to_string(value);
}

// All control characters and the space count as blank here.
bool IsTrimmed(unsigned char c) { return c <= 32; }

// Type 34: empty after removing the characters up to 32 at both ends.
bool EmptyAfterTrim(const std::string& text) {
  // The text is not trimmed; the check passes only when every character is blank, so an empty
  // string gives true.
  for (const char c : text)
    if (!IsTrimmed(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != ' ') out += c;
  return out;
}

// Type 35: S1 + r with r uniform in 0 .. S2 - S1; S1 when that range is empty.
std::int32_t RandomBetween(std::int32_t low, std::int32_t high) {
  // The count is taken in 64 bits to avoid overflow. For example, low -2147483648 and high
  // 2147483647 give 4294967296. High below low, as in 5 and 3, returns 5.
  const std::int64_t count = static_cast<std::int64_t>(high) - low + 1;
  if (count <= 0) return low;
  std::uint64_t r = 0;
  // The project's generator is used when there is one. The fallback generator is default-seeded,
  // so its sequence is the same on every run.
  if (TxProject* project = Project()) {
    r = project->RandomBelow(static_cast<std::uint64_t>(count));
  } else {
    static std::mt19937 generator;
    r = std::uniform_int_distribution<std::uint64_t>(
        0, static_cast<std::uint64_t>(count) - 1)(generator);
  }
  // r is below count, so low + r is at most high and the cast fits.
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(r));
}

// Unknown function types are bad data: the neutral value, with a line.
// Types of another result type are no error.
void CheckKnownType(const RxFunctionRow& f) {
  // A code such as 11 reaching the integer evaluator maps to Boolean and is not logged; only codes
  // mapping to -1 are.
  if (FunctionResultType(f.FunctionType) >= 0) return;
  LogError("[Event] Function ID=" + std::to_string(f.ID) + " has the unknown function type " +
           std::to_string(f.FunctionType));
}

// The integer types' error action: nested, at once, no repaint.
void RunNestedError(TxEvent& event, const RxFunctionRow& f) {
  event.DispatchAction(f.ErrorAction, true, nullptr, 0);
}

// The fraction and real types' error action: a top-level action.
void RunError(TxEvent& event, const RxFunctionRow& f) { event.RunAction(f.ErrorAction); }

}  // namespace

std::int32_t FunctionResultType(std::int32_t function_type) {
  // Masking with 127 drops bit 7, so 139 maps as 11 does, to Boolean.
  const std::int32_t t = function_type & 127;
  if ((t >= 0 && t <= 5) || t == 18 || t == 25 || t == 26 || t == 35 || t == 39)
    return kValueInteger;
  if ((t >= 6 && t <= 16) || (t >= 28 && t <= 34) || t == 37 || t == 40 || t == 45 || t == 55 ||
      t == 56 || t == 58 || t == 59)
    return kValueBoolean;
  if (t == 17 || t == 23 || t == 24 || t == 36 || t == 38 || (t >= 41 && t <= 44))
    return kValueString;
  if ((t >= 19 && t <= 22) || t == 27) return kValueFraction;
  if ((t >= 46 && t <= 54) || t == 57) return kValueReal;
  return -1;
}

bool BooleanFunctionResult(TxEvent& e, const RxFunctionRow& f) {
  const RxSourceRef& s1 = f.Source1;
  const RxSourceRef& s2 = f.Source2;
  // Each two-operand case reads S1 into a local before evaluating S2. That fixes the order, which
  // a single expression such as a > b would leave unspecified in C++.
  switch (f.FunctionType & 127) {
    case 6: {
      const std::int32_t a = e.EvalInteger(s1);
      return a > e.EvalInteger(s2);
    }
    case 7: {
      const std::int32_t a = e.EvalInteger(s1);
      return a >= e.EvalInteger(s2);
    }
    case 8: {
      const std::int32_t a = e.EvalInteger(s1);
      return a < e.EvalInteger(s2);
    }
    case 9: {
      const std::int32_t a = e.EvalInteger(s1);
      return a <= e.EvalInteger(s2);
    }
    case 10: {
      const std::int32_t a = e.EvalInteger(s1);
      return a == e.EvalInteger(s2);
    }
    // && and || skip S2 when S1 decides. Type 13 is implication: S1 false gives true without
    // evaluating S2.
    case 11:
      return e.EvalBoolean(s1) && e.EvalBoolean(s2);
    case 12:
      return e.EvalBoolean(s1) || e.EvalBoolean(s2);
    case 13:
      return !e.EvalBoolean(s1) || e.EvalBoolean(s2);
    case 14: {
      const bool a = e.EvalBoolean(s1);
      return a == e.EvalBoolean(s2);
    }
    case 15: {
      const bool a = e.EvalBoolean(s1);
      return a != e.EvalBoolean(s2);
    }
    case 16:
      return !e.EvalBoolean(s1);
    case 28:
    case 29:
    case 30:
    case 31:
    case 32: {
      // S2 is evaluated before S1 here.
      const std::int32_t b = e.EvalRational(s2);
      const std::int32_t a = e.EvalRational(s1);
      // The comparison reads the low byte as stored: with bit 7 set it is none.
      return TUtils::CompareFractions(a, b, f.FunctionType & 0xFF);
    }
    case 33:
      // The denominator as stored: a stored 0 has none and is not whole.
      return PackedDenominator(e.EvalInteger(s1)) == 1;
    case 34:
      return EmptyAfterTrim(e.EvalString(s1));
    case 37: {
      const std::string in = e.EvalString(s2);
      const std::string part = e.EvalString(s1);
      // An empty part gives false, although find would report position 0 for it.
      return !part.empty() && in.find(part) != std::string::npos;
    }
    case 40: {
      const std::string a = e.EvalString(s1);
      return a == e.EvalString(s2);
    }
    case 45: {
      const double a = e.EvalReal(s1);
      // Doubles are compared exactly, so 0.1 + 0.2 against 0.3 gives false.
      return a == e.EvalReal(s2);
    }
    case 55: {
      // S2 is evaluated before S1 here, and in case 56.
      const std::string b = e.EvalString(s2);
      const std::string a = e.EvalString(s1);
      return TxMaths::SumsEquivalent(a, b);
    }
    case 56: {
      const std::string b = e.EvalString(s2);
      const std::string a = e.EvalString(s1);
      return TxMaths::ProductsEquivalent(a, b);
    }
    case 58: {
      const double a = e.EvalReal(s1);
      return a > e.EvalReal(s2);
    }
    case 59: {
      const double a = e.EvalReal(s1);
      return a < e.EvalReal(s2);
    }
    default:
      CheckKnownType(f);
      return false;
  }
}

std::int32_t IntegerFunctionResult(TxEvent& e, const RxFunctionRow& f) {
  const RxSourceRef& s1 = f.Source1;
  const RxSourceRef& s2 = f.Source2;
  std::optional<std::int32_t> result;
  switch (f.FunctionType & 127) {
    case 0: {
      // The sum, difference and product are taken in 64 bits, where any product of two 32-bit
      // values fits, and then wrapped. For example, 2147483647 + 1 gives -2147483648.
      const std::int64_t a = e.EvalInteger(s1);
      return Low32(a + e.EvalInteger(s2));
    }
    case 1: {
      const std::int64_t a = e.EvalInteger(s1);
      return Low32(a - e.EvalInteger(s2));
    }
    case 2: {
      const std::int64_t a = e.EvalInteger(s1);
      return Low32(a * e.EvalInteger(s2));
    }
    case 3:
    case 4: {
      const std::int32_t a = e.EvalInteger(s1);
      const std::int32_t b = e.EvalInteger(s2);
      // Division by zero, and -2147483648 by -1 (whose quotient does not fit).
      if (b != 0 && !(a == INT32_MIN && b == -1))
        result = (f.FunctionType & 127) == 3 ? a / b : a % b;
      break;
    }
    case 5: {
      const std::int32_t a = e.EvalInteger(s1);
      result = IntegerPower(a, e.EvalInteger(s2));
      break;
    }
    case 18:
      result = ReadIntegerText(e.EvalString(s1));
      break;
    case 25:
      // Truncates toward zero, so 196608 gives 3 and -65537 gives -1.
      return e.EvalInteger(s1) / 65536;
    case 26:
      return static_cast<std::int32_t>(DecodeFraction(e.EvalInteger(s1)).denominator);
    case 35: {
      const std::int32_t low = e.EvalInteger(s1);
      return RandomBetween(low, e.EvalInteger(s2));
    }
    case 39:
      // The length is counted in bytes, not characters.
      return static_cast<std::int32_t>(e.EvalString(s1).size());
    default:
      CheckKnownType(f);
      return 0;
  }
  // Only the cases that break out of the switch reach this point; the cases that return directly
  // never run the error action.
  if (result) return *result;
  RunNestedError(e, f);
  return 0;
}

std::string StringFunctionResult(TxEvent& e, const RxFunctionRow& f) {
  const RxSourceRef& s1 = f.Source1;
  const RxSourceRef& s2 = f.Source2;
  switch (f.FunctionType & 127) {
    case 17:
      return std::to_string(e.EvalInteger(s1));
    case 23:
      // Integer division truncating toward zero, as in integer type 25.
      return std::to_string(e.EvalRational(s1) / 65536);
    case 24:
      return std::to_string(DecodeFraction(e.EvalRational(s1)).denominator);
    case 36:
      return WithoutBlanks(e.EvalString(s1));
    case 38: {
      const std::string b = e.EvalString(s2);
      // S2 is evaluated first but placed second, so "ab" and "cd" give "abcd".
      return e.EvalString(s1) + b;
    }
    case 41: {
      const std::int32_t value = e.EvalInteger(s1);
      // Zero gets a plus sign: 0 gives "+0" and -4 gives "-4".
      return value >= 0 ? "+" + std::to_string(value) : std::to_string(value);
    }
    case 42:
      return Coefficient(e.EvalInteger(s1));
    case 43:
      return ToUpperCodePage(e.EvalString(s1));
    case 44:
      return ToLowerCodePage(e.EvalString(s1));
    default:
      CheckKnownType(f);
      return {};
  }
}

std::int32_t RationalFunctionResult(TxEvent& e, const RxFunctionRow& f) {
  const RxSourceRef& s1 = f.Source1;
  const RxSourceRef& s2 = f.Source2;
  // The low byte as stored: a type with bit 7 set is none of these.
  const std::int32_t type = f.FunctionType & 0xFF;
  bool error = false;
  std::int32_t result = kFractionErrorResult;
  switch (type) {
    case 19:
    case 20:
    case 21:
    case 22: {
      const std::int32_t b = e.EvalRational(s2);
      const std::int32_t a = e.EvalRational(s1);
      // FractionOp gets the type code to choose the operation and reports a failure through error.
      result = TUtils::FractionOp(a, b, type, error);
      break;
    }
    case 27: {
      // The packed form holds numerators up to 32767 in magnitude.
      const std::int64_t n = e.EvalInteger(s1);
      // For example, 40000 runs the error action and returns the packed 0/1.
      if (n < -32767 || n > 32767) {
        error = true;
      } else {
        result = PackFraction(n, 1);
      }
      break;
    }
    default:
      // Only codes that no evaluator knows are logged. A code of another result type, or one with
      // bit 7 set whose low seven bits are known (such as 147), returns 0 silently.
      if (FunctionResultType(type) < 0) CheckKnownType(f);
      return 0;
  }
  if (!error) return result;
  RunError(e, f);
  return kFractionErrorResult;
}

double RealFunctionResult(TxEvent& e, const RxFunctionRow& f) {
  const RxSourceRef& s1 = f.Source1;
  const RxSourceRef& s2 = f.Source2;
  std::optional<double> result;
  // The default error value is the fault value. Only text reading (type 50) falls back to 0
  // instead.
  double error_result = kRealFaultResult;
  switch (f.FunctionType & 127) {
    case 46: {
      const double a = e.EvalReal(s1);
      result = Finite(a + e.EvalReal(s2));
      break;
    }
    case 47: {
      const double a = e.EvalReal(s1);
      result = Finite(a - e.EvalReal(s2));
      break;
    }
    case 48: {
      const double a = e.EvalReal(s1);
      result = Finite(a * e.EvalReal(s2));
      break;
    }
    case 49: {
      const double a = e.EvalReal(s1);
      const double b = e.EvalReal(s2);
      // Division by zero is an error here, not infinity.
      if (b != 0.0) result = Finite(a / b);
      break;
    }
    case 50:
      result = ReadRealText(e.EvalString(s1));
      error_result = 0.0;
      break;
    case 51: {
      const double a = e.EvalReal(s1);
      // Sine and cosine of out-of-range input give 0 without running the error action. Tangent
      // runs it instead, both for out-of-range input and for a non-finite result.
      return OutOfTrigRange(a) ? 0.0 : std::sin(a);
    }
    case 52: {
      const double a = e.EvalReal(s1);
      return OutOfTrigRange(a) ? 0.0 : std::cos(a);
    }
    case 53: {
      const double a = e.EvalReal(s1);
      if (!OutOfTrigRange(a)) result = Finite(std::tan(a));
      break;
    }
    case 54:
      result = Finite(std::exp(e.EvalReal(s1)));
      break;
    case 57: {
      const double a = e.EvalReal(s1);
      result = RealPower(a, e.EvalReal(s2));
      break;
    }
    default:
      CheckKnownType(f);
      return 0.0;
  }
  if (result) return *result;
  RunError(e, f);
  return error_result;
}

}  // namespace kv
