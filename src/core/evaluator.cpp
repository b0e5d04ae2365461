// TxEvent's value evaluator: the five evaluators of operands, the state
// operands, the function evaluators (the function kind computes the types
// through TxFunctionValue) and the conversions of held values.
#include <optional>
#include <string>

#include "core/entity.h"
#include "core/event.h"
#include "core/helper.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/visible_object.h"
#include "core/window.h"
#include "store/number_text.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// The text of input box id as the user left it; none without such a box.
std::optional<std::string> InputTextOf(TxEvent& event, std::int32_t id) {
  BorrowedItem box = event.FindPageObject(kKindInputBox, id);
  // The cast answers null both when no page object of that ID was found and when the object found
  // is not a text input, so either case gives none.
  const auto* input = dynamic_cast<const TxInputText*>(box.get());
  if (input == nullptr) return std::nullopt;
  return input->InputText();
}

// A text read as a decimal number, rounded to the nearest integer.
std::optional<std::int32_t> DecimalNumber(const std::string& text) {
  const std::optional<double> real = ReadRealText(text);
  // Text that ReadRealText cannot read gives none, and so does a real that RoundToInt32 answers
  // none for; "2.6", for example, reads as 2.6 and gives 3.
  return real ? RoundToInt32(*real) : std::nullopt;
}

}  // namespace

// ---- Conversions ----

bool ValueAsBoolean(const Variant& value) {
  if (value.IsBool()) return value.AsBool();
  if (value.IsInt()) return value.AsInt() != 0;
  if (value.IsReal()) return value.AsReal() != 0.0;
  // A string is trimmed first, then "true" or "false" in any case, then any number: " TRUE " is
  // true, "0.0" is false, "2" is true, and "abc" is false because it reads as no number.
  if (value.IsString()) {
    const std::string held = value.AsString();
    const std::string_view text = TrimSpace(held);
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    const std::optional<double> number = ReadRealText(text);
    return number.has_value() && *number != 0.0;
  }
  // Null and any other type read as false.
  return false;
}

std::int32_t ValueAsInteger(const Variant& value) {
  // True converts to -1, not 1, matching the -1.0 of ValueAsReal; ValueAsBoolean reads either back
  // as true.
  if (value.IsBool()) return value.AsBool() ? -1 : 0;
  if (value.IsInt()) return value.AsInt();
  // A real that RoundToInt32 answers none for gives 0, and so does a string that is not a number;
  // "3.7" gives 4.
  if (value.IsReal()) return RoundToInt32(value.AsReal()).value_or(0);
  if (value.IsString()) return DecimalNumber(value.AsString()).value_or(0);
  return 0;
}

std::string ValueAsString(const Variant& value) {
  // Null becomes the empty string before AsString is asked.
  if (value.IsNull()) return {};
  return value.AsString();  // "True"/"False", decimal digits, the real's text, the text
}

double ValueAsReal(const Variant& value) {
  if (value.IsBool()) return value.AsBool() ? -1.0 : 0.0;
  if (value.IsInt()) return static_cast<double>(value.AsInt());
  if (value.IsReal()) return value.AsReal();
  if (value.IsString()) return ReadRealText(value.AsString()).value_or(0.0);
  return 0.0;
}

Variant ValueOfType(std::int32_t value_type, const Variant& value) {
  // Only the low seven bits of value_type choose the conversion. A fraction converts as an integer
  // because it is held packed in one. An unknown type gives integer 0, where EvalValue gives Null.
  switch (value_type & 127) {
    case kValueBoolean:
      return Variant(ValueAsBoolean(value));
    case kValueInteger:
    case kValueFraction:
      return Variant(ValueAsInteger(value));
    case kValueString:
      return Variant(ValueAsString(value));
    case kValueReal:
      return Variant(ValueAsReal(value));
    default:
      return Variant(std::int32_t{0});
  }
}

// ---- Operands ----

Variant TxEvent::VariableValue(std::int32_t variable_id) {
  TxEntity* variable = FindProjectItem(kKindVariable, variable_id);
  // A missing variable, or a kind that holds no value, gives Null, which each conversion turns
  // into its neutral value (false, 0, empty, 0.0).
  TxValueHolder* holder = variable != nullptr ? variable->AsValueHolder() : nullptr;
  return holder != nullptr ? holder->CurrentValue() : Variant();
}

// Each evaluator reads its own operand types; any other type, one outside
// the table included, gives the evaluator's neutral value, and nothing is
// reported.
bool TxEvent::EvalBoolean(const RxSourceRef& operand) {
  // Every state operand goes to EvalState, which tells the ten types apart again.
  switch (operand.Type) {
    case kOperandVariable:
      return ValueAsBoolean(VariableValue(operand.ID));
    case kOperandFunction:
      return BooleanFunction(operand.ID);
    case kOperandVisible:
    case kOperandEnabled:
    case kOperandHighlighted:
    case kOperandOnLastDrop:
    case kOperandCanGoForward:
    case kOperandCanGoBack:
    case kOperandVisited:
    case kOperandHistoryFlag:
    case kOperandTextFile:
    case kOperandOnDropSite:
      return EvalState(operand);
    default:
      return false;
  }
}

std::int32_t TxEvent::EvalInteger(const RxSourceRef& operand) {
  switch (operand.Type) {
    case kOperandVariable:
      return ValueAsInteger(VariableValue(operand.ID));
    case kOperandFunction:
      return IntegerFunction(operand.ID);
    // Unlike a string variable, which is read as a decimal and rounded, an input box's text goes
    // through ReadIntegerText; a missing box or text it cannot read gives 0.
    case kOperandInputText: {
      const std::optional<std::string> text = InputTextOf(*this, operand.ID);
      return text ? ReadIntegerText(*text).value_or(0) : 0;
    }
    case kOperandFamilyIndex: {
      BorrowedItem object = FindPageObject(kKindArrayFamily, operand.ID);
      // An ID whose page object is missing or is not an indexed family reads as 0.
      auto* family = dynamic_cast<TxIndexedFamily*>(object.get());
      return family != nullptr ? family->IndexValue() : 0;
    }
    case kOperandStartingValue: {
      const TxProject* project = CurrentProject();
      return project != nullptr ? project->GetStartingValue() : 0;
    }
    default:
      return 0;
  }
}

std::string TxEvent::EvalString(const RxSourceRef& operand) {
  switch (operand.Type) {
    case kOperandVariable:
      return ValueAsString(VariableValue(operand.ID));
    case kOperandFunction:
      return StringFunction(operand.ID);
    case kOperandInputText:
      return InputTextOf(*this, operand.ID).value_or(std::string());
    case kOperandStringBuffer: {
      const TxProject* project = CurrentProject();
      return project != nullptr ? project->StringBuffer() : std::string();
    }
    default:
      return {};
  }
}

std::int32_t TxEvent::EvalRational(const RxSourceRef& operand) {
  switch (operand.Type) {
    case kOperandVariable:
      // A real variable is rounded here, so it never reaches the fraction as its raw value.
      return ValueAsInteger(VariableValue(operand.ID));  // the packed fraction
    case kOperandFunction:
      return RationalFunction(operand.ID);
    default:
      return 0;
  }
}

double TxEvent::EvalReal(const RxSourceRef& operand) {
  switch (operand.Type) {
    case kOperandVariable:
      return ValueAsReal(VariableValue(operand.ID));
    case kOperandFunction:
      return RealFunction(operand.ID);
    default:
      return 0.0;
  }
}

Variant TxEvent::EvalValue(std::int32_t value_type, const RxSourceRef& operand) {
  // Chooses by the same low seven bits as ValueOfType, but a fraction goes to EvalRational and an
  // unknown type gives Null.
  switch (value_type & 127) {
    case kValueBoolean:
      return Variant(EvalBoolean(operand));
    case kValueInteger:
      return Variant(EvalInteger(operand));
    case kValueString:
      return Variant(EvalString(operand));
    case kValueFraction:
      return Variant(EvalRational(operand));
    case kValueReal:
      return Variant(EvalReal(operand));
    default:
      return Variant();
  }
}

double TxEvent::RealOperand(KindCode kind, std::int32_t id) {
  // Only variables and functions give a real; any other kind gives 0.0.
  if (kind == kKindVariable) return ValueAsReal(VariableValue(id));
  if (kind == kKindFunction) return RealFunction(id);
  return 0.0;
}

bool TxEvent::EvalState(const RxSourceRef& operand) {
  const TxProject* project = CurrentProject();
  const TxWindow* window = CurrentWindow();
  // The first switch answers the operands that need no page object. The five object-state types
  // break out to be looked up below, and any other type is false.
  switch (operand.Type) {
    case kOperandCanGoForward:
      return window != nullptr && window->CanGoForward();
    case kOperandCanGoBack:
      return window != nullptr && window->CanGoBack();
    case kOperandVisited:
      return project != nullptr && project->IsVisited(operand.ID);
    case kOperandHistoryFlag:
      return project != nullptr && project->HistoryOn();
    case kOperandTextFile: {
      // The answer is false unless the text box kind's helper implements TxTextBoxFiles.
      auto* files = dynamic_cast<TxTextBoxFiles*>(TxHelper::HelperOfKind(kKindTextBox));
      return files != nullptr && files->FileInProjectFolder(operand.ID);
    }
    case kOperandVisible:
    case kOperandEnabled:
    case kOperandHighlighted:
    case kOperandOnLastDrop:
    case kOperandOnDropSite:
      break;
    default:
      return false;
  }
  // The modifier names the kind of the page object, so one ID can refer to objects of different
  // kinds.
  BorrowedItem object = FindPageObject(KindOfModifier(operand.Modifier), operand.ID);
  auto* visible = dynamic_cast<TxVisibleObject*>(object.get());
  if (visible == nullptr) return false;
  const RxObjectState& state = visible->GetState();
  switch (operand.Type) {
    case kOperandVisible:
      return state.Visible;
    case kOperandEnabled:
      return state.Enabled;
    case kOperandHighlighted:
      return state.Highlighted;
    case kOperandOnLastDrop: {
      const TxDispatchForm* form = CurrentForm();
      // The object counts as on the last drop only when its drop site is the one the form recorded
      // last; without a form the answer is false.
      return form != nullptr && state.DropSiteID == form->LastDropID();
    }
    default:  // kOperandOnDropSite
      // Any positive drop site ID means the object sits on a drop site.
      return state.DropSiteID > 0;
  }
}

// ---- Functions ----

template <class Result>
Result TxEvent::ComputeFunction(std::int32_t function_id, Result neutral,
                                Result (TxFunctionValue::*result)(TxEvent&)) {
  TxEntity* entity = FindProjectItem(kKindFunction, function_id);
  TxFunctionValue* function = entity != nullptr ? entity->AsFunctionValue() : nullptr;
  // A missing function, or a kind that computes no results, gives the caller's neutral value, as
  // an unknown operand type does.
  if (function == nullptr) return neutral;
  // Operands that reach their own function, and error actions that compute
  // it again, would never end.
  const NestingGuard depth(NestingLevel::kFunction);
  // When the guard refuses entry, the neutral value is returned. Only a tripped guard writes the
  // error line, so a refusal without a trip stays silent.
  if (!depth.Entered()) {
    if (depth.Tripped())
      LogError("[Event] Functions nested deeper than " +
               std::to_string(NestingGuard::kMaxFunctions) +
               " levels: function ID=" + std::to_string(function_id) + " not computed");
    return neutral;
  }
  // Calls the chosen result method through the member pointer, handing it this event so that its
  // operands are evaluated here again.
  Result value = (function->*result)(*this);
  // A run stopped inside the function leaves no partial result.
  return NestingGuard::Stopped() ? neutral : value;
}

// The neutral values passed below (false, 0, empty, 0, 0.0) are the same as each evaluator's
// default, so a function that cannot be computed reads like an unknown operand.
bool TxEvent::BooleanFunction(std::int32_t function_id) {
  return ComputeFunction(function_id, false, &TxFunctionValue::BooleanResult);
}

std::int32_t TxEvent::IntegerFunction(std::int32_t function_id) {
  return ComputeFunction(function_id, std::int32_t{0}, &TxFunctionValue::IntegerResult);
}

std::string TxEvent::StringFunction(std::int32_t function_id) {
  return ComputeFunction(function_id, std::string(), &TxFunctionValue::StringResult);
}

std::int32_t TxEvent::RationalFunction(std::int32_t function_id) {
  return ComputeFunction(function_id, std::int32_t{0}, &TxFunctionValue::RationalResult);
}

double TxEvent::RealFunction(std::int32_t function_id) {
  return ComputeFunction(function_id, 0.0, &TxFunctionValue::RealResult);
}

}  // namespace kv
