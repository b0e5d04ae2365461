// The function types: what a function (kind 17) computes from its operands
// Source1 (S1) and Source2 (S2), for each of the five result types. The
// Boolean, Integer, String and Real evaluators read FunctionType with bit 7
// cleared; the Fraction evaluator and the fraction comparisons 28 to 32 read
// its low byte as it stands, so a type with bit 7 set is none of theirs.
// Operands are evaluated S1 first, except where a type says S2 first, and
// the short-circuit types 11 to 13 evaluate S2 only when it counts.
//
// Errors and faults never leave a function: the result is the type's fixed
// error value (0 for integers, the packed 0/1 for fractions, 1e36 for most
// reals) and then the function's error action runs: nested and at once for
// the integer types, as a top-level action (with a repaint) for fractions
// and reals. Integer arithmetic is done in 64 bits and wrapped explicitly;
// real results that are not finite are faults.
//
// The evaluators work on a copy of the function's row: an error action may
// free the function object itself.
#pragma once

#include <cstdint>
#include <string>

#include "core/action_ref.h"
#include "core/evaluator.h"

namespace kv {

class TxEvent;

struct RxFunctionRow {
  std::int32_t ID = 0;
  std::int32_t FunctionType = 0;  // the stored column
  RxSourceRef Source1;
  RxSourceRef Source2;
  RxActionRef ErrorAction;
};

// The fixed results of errors.
inline constexpr std::int32_t kFractionErrorResult = 1;  // 0/1
inline constexpr double kRealFaultResult = 1e36;

// The highest function type code in use.
inline constexpr std::int32_t kLastFunctionType = 59;

// The result type of a function type (FunctionType and 127); -1 for a code
// that no result type uses.
std::int32_t FunctionResultType(std::int32_t function_type);

bool BooleanFunctionResult(TxEvent& event, const RxFunctionRow& function);
std::int32_t IntegerFunctionResult(TxEvent& event, const RxFunctionRow& function);
std::string StringFunctionResult(TxEvent& event, const RxFunctionRow& function);
std::int32_t RationalFunctionResult(TxEvent& event, const RxFunctionRow& function);
double RealFunctionResult(TxEvent& event, const RxFunctionRow& function);

}  // namespace kv
