// Functions (kind 17, table "data83"): a computed value. The row holds a
// function type (function_types.h), two operands and an error action; the
// evaluator computes the function whenever an operand of type 2 names it.
// Functions are states, registered by scope like variables, and before the
// variables of the same scope. The Type column is the value type of the
// result (used by the array families); the evaluators go by FunctionType.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/evaluator.h"
#include "core/kind_registry.h"
#include "kinds/logic/function_types.h"
#include "kinds/logic/state.h"

namespace kv {

class TxFunction : public TxState, public TxFunctionValue {
 public:
  static constexpr KindCode kKind = kKindFunction;
  static constexpr const char* kTable = "data83";

  explicit TxFunction(std::int32_t id) : TxState(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxFunction::CreateByID, &TxState::CreateNew}; }
  // Table store only: appends a row of the value type in the scope, loads
  // it, gives it the function type that combines two operands of that type
  // (and, sum, decimal text, sum, sum) and saves it. None while packed.
  static std::unique_ptr<TxEntity> CreateNewScoped(TxEntityOwner* owner, std::int32_t value_type,
                                                   const std::string& name, std::int32_t parent_id,
                                                   const RxScopeOwner& scope);

  // The FunctionType column as stored (the evaluators mask it).
  std::int32_t FunctionType() const;
  void SetFunctionType(std::uint8_t type);
  // The operands and the error action from their columns; each getter
  // refills its own record.
  const RxSourceRef& Source1();
  const RxSourceRef& Source2();
  const RxActionRef& ErrorAction();
  // A copy of everything the evaluators read.
  RxFunctionRow Row() const;

  // TxFunctionValue: each evaluates a copy of the row, so an error action
  // that frees this object leaves the evaluation sound.
  bool BooleanResult(TxEvent& event) override;
  std::int32_t IntegerResult(TxEvent& event) override;
  std::string StringResult(TxEvent& event) override;
  std::int32_t RationalResult(TxEvent& event) override;
  double RealResult(TxEvent& event) override;
  TxFunctionValue* AsFunctionValue() override { return this; }

  // Clears the inherited flag of FunctionType, the six operand columns and
  // the four error columns.
  void OwnAllValues() override;

 protected:
  void SetUpKind() override;

 private:
  std::int32_t Column(int index) const { return GetInt(index); }

  std::unique_ptr<RxSourceRef> source1_;
  std::unique_ptr<RxSourceRef> source2_;
  std::unique_ptr<RxActionRef> error_;
};

class TxFunctionHelper : public TxStateHelper {
 public:
  // Column indexes after the item and state columns.
  static constexpr int kFunctionTypeField = 7;
  static constexpr int kSource1TypeField = 8;
  static constexpr int kSource1IDField = 9;
  static constexpr int kSource1ModifierField = 10;
  static constexpr int kSource2TypeField = 11;
  static constexpr int kSource2IDField = 12;
  static constexpr int kSource2ModifierField = 13;
  static constexpr int kErrorActionField = 14;
  static constexpr int kErrorIDField = 15;
  static constexpr int kErrorDetailField = 16;
  static constexpr int kErrorModifierField = 17;

  TxFunctionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // The Type column of row id; 1 (Integer) when the row is missing.
  static std::int32_t ValueTypeOf(std::int32_t id);
};

// The kind's loader and data class, registered for as long as the object lives.
class FunctionKind {
 public:
  FunctionKind() : registration_(helper_, TxFunction::Class()) {}
  TxFunctionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxFunctionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the function kind; the caller keeps it for the run.
std::unique_ptr<FunctionKind> RegisterFunctionKind();

}  // namespace kv
