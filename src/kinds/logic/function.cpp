/*
 * Binds the function kind to its table row. A TxFunction reads its function type, two operands and
 * error action from row columns, and each typed result call copies those columns into an
 * RxFunctionRow for the evaluators in function_types. A new row made in a scope gets a default
 * function type chosen by its value type and is saved at once. TxFunctionHelper adds the eleven
 * number columns after DefineColumns, in the order of the field constants 7 to 17, and lists and
 * compiles the table.
 */
#include "kinds/logic/function.h"

#include <utility>

#include "core/row_query.h"

namespace kv {
namespace {

// Operand types are bytes: the low byte of the stored column counts.
RxSourceRef Operand(std::int32_t type, std::int32_t id, std::int32_t modifier) {
  // Only the type is cut to a byte. A stored type of 258 reads as 2, while the id and modifier
  // pass through unchanged.
  return RxSourceRef{type & 0xFF, id, modifier};
}

}  // namespace

// ---- TxFunction ----

std::unique_ptr<TxEntity> TxFunction::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxFunction>(owner, id);
}

std::unique_ptr<TxEntity> TxFunction::CreateNewScoped(TxEntityOwner* owner, std::int32_t value_type,
                                                      const std::string& name,
                                                      std::int32_t parent_id,
                                                      const RxScopeOwner& scope) {
  // A packed store takes no new rows, so the caller gets null and nothing is written.
  if (StoreIsPacked()) return nullptr;
  // The id is 0 until InitRecord makes the row. The kind and owner are set before the record is
  // made and loaded, the function type below is written into the loaded record, and Save stores it
  // last.
  std::unique_ptr<TxFunction> function(new TxFunction(0));
  function->SetUpKind();
  function->AttachOwner(owner);
  function->InitRecord(name, parent_id, scope, value_type);
  function->Reload();
  // The first function type of each value type that takes both operands.
  switch (value_type) {
    case kValueBoolean:
      function->SetFunctionType(11);
      break;
    case kValueInteger:
      function->SetFunctionType(0);
      break;
    case kValueString:
      function->SetFunctionType(17);
      break;
    case kValueFraction:
      function->SetFunctionType(19);
      break;
    case kValueReal:
      function->SetFunctionType(46);
      break;
    default:
      break;  // left at its default
  }
  function->Save();
  return function;
}

void TxFunction::SetUpKind() {
  SetKind(kKind, kTable);
  // Each getter reuses one of these records, so the reference it returns stays valid for the
  // object's life but changes on the next call of the same getter.
  source1_ = std::make_unique<RxSourceRef>();
  source2_ = std::make_unique<RxSourceRef>();
  error_ = std::make_unique<RxActionRef>();
  AllocRecords();
}

std::int32_t TxFunction::FunctionType() const {
  return Column(TxFunctionHelper::kFunctionTypeField);
}

void TxFunction::SetFunctionType(std::uint8_t type) {
  // The uint8_t parameter limits what this setter can store to 0..255.
  SetValue(TxFunctionHelper::kFunctionTypeField, Variant(std::int32_t{type}));
}

const RxSourceRef& TxFunction::Source1() {
  *source1_ = Operand(Column(TxFunctionHelper::kSource1TypeField),
                      Column(TxFunctionHelper::kSource1IDField),
                      Column(TxFunctionHelper::kSource1ModifierField));
  return *source1_;
}

const RxSourceRef& TxFunction::Source2() {
  *source2_ = Operand(Column(TxFunctionHelper::kSource2TypeField),
                      Column(TxFunctionHelper::kSource2IDField),
                      Column(TxFunctionHelper::kSource2ModifierField));
  return *source2_;
}

const RxActionRef& TxFunction::ErrorAction() {
  *error_ = RxActionRef{
      Column(TxFunctionHelper::kErrorActionField), Column(TxFunctionHelper::kErrorIDField),
      Column(TxFunctionHelper::kErrorDetailField), Column(TxFunctionHelper::kErrorModifierField)};
  return *error_;
}

// Reads the columns directly instead of going through Source1 and Source2, so it stays const and
// leaves the cached records untouched; operand types are masked in the same way.
RxFunctionRow TxFunction::Row() const {
  return RxFunctionRow{ID(), FunctionType(),
                       Operand(Column(TxFunctionHelper::kSource1TypeField),
                               Column(TxFunctionHelper::kSource1IDField),
                               Column(TxFunctionHelper::kSource1ModifierField)),
                       Operand(Column(TxFunctionHelper::kSource2TypeField),
                               Column(TxFunctionHelper::kSource2IDField),
                               Column(TxFunctionHelper::kSource2ModifierField)),
                       RxActionRef{Column(TxFunctionHelper::kErrorActionField),
                                   Column(TxFunctionHelper::kErrorIDField),
                                   Column(TxFunctionHelper::kErrorDetailField),
                                   Column(TxFunctionHelper::kErrorModifierField)}};
}

// Each result call builds a fresh Row and hands the evaluator only that copy, so the evaluation
// never reads through this object.
bool TxFunction::BooleanResult(TxEvent& event) { return BooleanFunctionResult(event, Row()); }
std::int32_t TxFunction::IntegerResult(TxEvent& event) {
  return IntegerFunctionResult(event, Row());
}
std::string TxFunction::StringResult(TxEvent& event) { return StringFunctionResult(event, Row()); }
std::int32_t TxFunction::RationalResult(TxEvent& event) {
  return RationalFunctionResult(event, Row());
}
double TxFunction::RealResult(TxEvent& event) { return RealFunctionResult(event, Row()); }

// Walks indexes 7 to 17 inclusive, so it depends on the field constants being contiguous.
void TxFunction::OwnAllValues() {
  for (int index = TxFunctionHelper::kFunctionTypeField;
       index <= TxFunctionHelper::kErrorModifierField; ++index)
    SetInherited(index, false);
}

// ---- TxFunctionHelper ----

TxFunctionHelper::TxFunctionHelper() : TxStateHelper(TxFunction::kKind, TxFunction::kTable) {
  // The number fields are added after DefineColumns, in the same order as the field constants.
  DefineColumns();
  AddNumberFields({{"FunctionType", kFieldSmallInt},
                   {"Source1Type", kFieldSmallInt},
                   {"Source1ID", kFieldInteger},
                   {"Source1Modifier", kFieldSmallInt},
                   {"Source2Type", kFieldSmallInt},
                   {"Source2ID", kFieldInteger},
                   {"Source2Modifier", kFieldSmallInt},
                   {"ErrorAction", kFieldSmallInt},
                   {"ErrorID", kFieldInteger},
                   {"ErrorDetail", kFieldInteger},
                   {"ErrorModifier", kFieldSmallInt}});
}

void TxFunctionHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Functions", TxFunction::kTable);
}

void TxFunctionHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "functions");
}

std::int32_t TxFunctionHelper::ValueTypeOf(std::int32_t id) {
  // Delegates with this kind's code, so the Type column is read from the functions table.
  return TxStateHelper::ValueTypeOf(TxFunction::kKind, id);
}

std::unique_ptr<FunctionKind> RegisterFunctionKind() { return std::make_unique<FunctionKind>(); }

}  // namespace kv
