// The value evaluator's vocabulary: the value types and the operand types,
// the conversions between value types, and the seams through which the
// evaluator reads (and the assignments write) what the kinds above core/
// hold. TxEvent's evaluators (EvalBoolean ... RealOperand, the function
// evaluators) are declared in event.h and live in evaluator.cpp.
//
// Values travel as Variants: a Boolean, a 32-bit integer, a text, a packed
// fraction (held as an integer) or a 64-bit real. Each evaluator gives a
// value of its own type and the neutral value of that type (false, 0, the
// empty text, the packed 0, 0.0) for every operand it does not read.
#pragma once

#include <cstdint>
#include <string>

#include "store/variant.h"

namespace kv {

class TxEvent;

// Value types: the Type column of variables, functions and assignments.
// Codes above 4 name no type.
enum ValueType : std::int32_t {
  kValueBoolean = 0,
  kValueInteger = 1,
  kValueString = 2,
  kValueFraction = 3,
  kValueReal = 4
};
inline constexpr std::int32_t kLastValueType = kValueReal;

// Operand types: where a value comes from.
enum OperandType : std::int32_t {
  kOperandNone = 0,
  kOperandVariable = 1,
  kOperandFunction = 2,
  kOperandVisible = 3,
  kOperandEnabled = 4,
  kOperandHighlighted = 5,
  kOperandOnLastDrop = 6,
  kOperandCanGoForward = 7,
  kOperandCanGoBack = 8,
  kOperandInputText = 9,
  kOperandVisited = 10,
  kOperandHistoryFlag = 11,
  kOperandTextFile = 12,
  kOperandFamilyIndex = 13,
  kOperandStartingValue = 14,
  kOperandOnDropSite = 15,
  kOperandStringBuffer = 16,
};

// One operand. Type is the operand type (the low byte of its stored
// column); Modifier names the object's kind for the object-state types
// (only its low byte counts).
struct RxSourceRef {
  std::int32_t Type = 0;
  std::int32_t ID = 0;
  std::int32_t Modifier = 0;
};

// ---- Conversions of a held value for the evaluators ----
// A Boolean reads as -1 (true) or 0 as a number and as "True" or "False" as
// a text; an integer as itself, not 0 as true and its decimal digits as a
// text; a text as "True"/"False" in any letter case or a decimal number
// (not 0 is true) as a Boolean, as that number rounded as an integer, and
// as a real in the user's number format; a real as not 0.0, rounded to the
// nearest integer (a half to the even one), and in general format with up
// to 15 significant digits. A value that does not convert (a text that is
// no number, a real beyond 32 bits) and Null give the neutral value.
bool ValueAsBoolean(const Variant& value);
std::int32_t ValueAsInteger(const Variant& value);
std::string ValueAsString(const Variant& value);
double ValueAsReal(const Variant& value);
// The value converted to the value type (Type and 127): a Boolean, an
// integer (for Integer and Fraction), a text or a real; the integer 0 for
// a code that names no type.
Variant ValueOfType(std::int32_t value_type, const Variant& value);

// ---- Seams ----

// A value kept by the project: a variable. The kind also answers
// TxEntity::AsValueHolder with it.
class TxValueHolder {
 public:
  virtual ~TxValueHolder() = default;
  virtual Variant CurrentValue() const = 0;
  // The value type (Type and 127; above 4: no type).
  virtual std::int32_t HeldValueType() const = 0;
  // Only the value in memory changes, converted to the held type.
  virtual void SetCurrentValue(const Variant& value) = 0;
};

// A function: the evaluators of its result. Each computes the function's
// type for that result type (the neutral value for a type of another
// result), evaluating its operands and running its error action through
// the dispatcher it is given. An implementation must not touch itself
// after it has begun evaluating operands: an error action may free it.
// The kind also answers TxEntity::AsFunctionValue with it.
class TxFunctionValue {
 public:
  virtual ~TxFunctionValue() = default;
  virtual bool BooleanResult(TxEvent& event) = 0;
  virtual std::int32_t IntegerResult(TxEvent& event) = 0;
  virtual std::string StringResult(TxEvent& event) = 0;
  virtual std::int32_t RationalResult(TxEvent& event) = 0;
  virtual double RealResult(TxEvent& event) = 0;
};

// An input box: the text of its edit control as the user left it.
class TxInputText {
 public:
  virtual ~TxInputText() = default;
  virtual std::string InputText() const = 0;
};

// The text-box loader: whether the file of text box id lies in the
// saved-state folder and exists.
class TxTextBoxFiles {
 public:
  virtual ~TxTextBoxFiles() = default;
  virtual bool FileInProjectFolder(std::int32_t text_box_id) = 0;
};

}  // namespace kv
