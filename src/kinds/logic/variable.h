// Variables (kind 15, table "data82"): one value of one of the five value
// types for the run of the project. The row gives the scope, the value type
// and the default; a newly registered variable starts at its default, so
// page variables start afresh at every entry of their page. String and real
// defaults are texts in "data82a" (OwnerID the variable, Value the text),
// named by the Default column. The player never writes a value back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/evaluator.h"
#include "core/kind_registry.h"
#include "kinds/logic/state.h"
#include "store/variant.h"

namespace kv {

class TxVariable : public TxState, public TxValueHolder {
 public:
  static constexpr KindCode kKind = kKindVariable;
  static constexpr const char* kTable = "data82";
  static constexpr const char* kTextTable = "data82a";

  explicit TxVariable(std::int32_t id) : TxState(id) {}

  // Loads row id, then Value := its default.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxVariable::CreateByID, &TxState::CreateNew}; }
  // Table store only: appends a row of the value type in the scope, loads
  // it and takes its default as the value. None while packed.
  static std::unique_ptr<TxEntity> CreateNewScoped(TxEntityOwner* owner, std::int32_t value_type,
                                                   const std::string& name, std::int32_t parent_id,
                                                   const RxScopeOwner& scope);

  // Table store only: a String or Real default's text row (appended when
  // the variable has none of its own), the dropped text rows, then the row.
  void Save() override;
  // Table store only: the assignments to the variable, its own default
  // text row, then the row. A text row that the variable inherits from its
  // prototype stays.
  void Delete() override;

  using TxEntity::GetValue;
  using TxEntity::SetValue;
  // The default value by Type: Boolean (Default 1 is true), Integer and
  // Fraction (the number), String (the text row's Value) and Real (that
  // text read as a real in the user's number format, 0.0 when it does not
  // read); other types the integer 0.
  Variant GetValue();
  // Stores v as the default by Type, then Value := v.
  void SetValue(const Variant& v);
  // DefaultText := the text row DefaultTextID for String and Real, the
  // empty text for every other type.
  void LoadStringValue();
  // Sets the Default column inherited or own; a String or Real default's
  // text row is dropped when it becomes inherited and a fresh one is made
  // at the next save when it becomes own again.
  void MarkValueModified(bool inherit);

  // The current value, of the variable's value type (a real as a real).
  Variant CurrentValue() const override { return value_; }
  std::int32_t HeldValueType() const override { return TypeCode(); }
  // Value := value converted to the variable's value type; the row and its
  // default stay as they are.
  void SetCurrentValue(const Variant& value) override;
  TxValueHolder* AsValueHolder() override { return this; }
  const std::string& DefaultText() const { return default_text_; }
  std::int32_t DefaultTextID() const { return default_text_id_; }
  const LxList& DroppedTexts() const { return dropped_texts_; }

  void OwnAllValues() override { MarkValueModified(false); }

 protected:
  void SetUpKind() override;
  // A String or Real default's text row, taken up while the row loads so
  // that the element rule's save keeps it instead of making an empty one.
  void TakeUpOwnRows() override;

 private:
  std::int32_t TypeCode() const { return ValueType() & 127; }
  // DefaultText := the Value of text row DefaultTextID; false (and the
  // empty text) when that Value is Null or the row is missing.
  bool ReadDefaultText();
  std::int32_t DefaultColumn() const;
  void SetDefaultColumn(std::int32_t value);

  std::string default_text_;
  std::int32_t default_text_id_ = 0;
  LxList dropped_texts_;
  Variant value_;
};

class TxVariableHelper : public TxStateHelper {
 public:
  TxVariableHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  const LxFieldRecord& TextFields() const { return text_fields_; }
  int DefaultIndex() const { return default_index_; }

  // The Type column of row id; 1 (Integer) when the row is missing.
  static std::int32_t ValueTypeOf(std::int32_t id);

 private:
  LxFieldRecord text_fields_;
  int default_index_ = -1;
};

// The kind's loader and data class, registered for as long as the object lives.
class VariableKind {
 public:
  VariableKind() : registration_(helper_, TxVariable::Class()) {}
  TxVariableHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxVariableHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the variable kind; the caller keeps it for the run.
std::unique_ptr<VariableKind> RegisterVariableKind();

}  // namespace kv
