/*
 * Handles variables whose default sits in the integer Default column: booleans and integers
 * directly, strings and reals as the ID of a row in the text table. Each object caches that text,
 * its row ID, the text rows waiting for deletion and a current run value kept apart from the
 * stored default. GetValue reads the default and refreshes the text cache. SetValue writes the
 * default in memory and resets the current value. Save posts the text row before the variable row,
 * so that a new row's ID can go into Default. Creation, saving and deletion do nothing while the
 * store is packed.
 */
#include "kinds/logic/variable.h"

#include "core/row_query.h"
#include "kinds/logic/assignment.h"
#include "store/number_text.h"
#include "store/table_store.h"
#include "store/utils.h"

namespace kv {

// ---- TxVariable ----

std::unique_ptr<TxEntity> TxVariable::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity = CreateEntityByID<TxVariable>(owner, id);
  auto& variable = static_cast<TxVariable&>(*entity);
  // The current value starts as the stored default, converted to the variable's type.
  variable.SetCurrentValue(variable.GetValue());
  return entity;
}

std::unique_ptr<TxEntity> TxVariable::CreateNewScoped(TxEntityOwner* owner, std::int32_t value_type,
                                                      const std::string& name,
                                                      std::int32_t parent_id,
                                                      const RxScopeOwner& scope) {
  if (StoreIsPacked()) return nullptr;
  std::unique_ptr<TxVariable> variable(new TxVariable(0));
  variable->SetUpKind();
  variable->AttachOwner(owner);
  // With no text row of its own, the first Save appends one instead of editing another variable's
  // row.
  variable->default_text_id_ = 0;
  variable->InitRecord(name, parent_id, scope, value_type);
  variable->Reload();
  variable->LoadStringValue();
  variable->SetCurrentValue(variable->GetValue());
  return variable;
}

void TxVariable::Save() {
  if (StoreIsPacked()) return;
  TxDb* db = Db();
  const std::int32_t type = TypeCode();
  // Only String and Real keep text rows. A row ID of 0 appends a row and stamps OwnerID; any other
  // ID edits that row in place.
  if (type == kValueString || type == kValueReal) {
    std::unique_ptr<TxTable> row = default_text_id_ == 0
                                       ? db->AppendRecord(kTextTable)
                                       : db->EditRecord(kTextTable, default_text_id_);
    if (row != nullptr) {
      if (default_text_id_ == 0) db->SetField(*row, "OwnerID", Variant(ID()));
      db->SetField(*row, "Value", Variant(default_text_));
      const std::int32_t posted = db->PostRecord(row);
      // A positive posted ID becomes the row ID. For example, a fresh row posted as 57 then goes
      // into Default through SetValue, which also resets the current value to the default.
      if (posted > 0) default_text_id_ = posted;
      SetValue(Variant(default_text_));
    }
  }
  // These are rows queued by MarkValueModified when Default became inherited. Clearing the list
  // afterwards keeps a later Save from deleting them again.
  for (const std::unique_ptr<RxRecord>& dropped : dropped_texts_)
    db->DeleteRecord(kTextTable, dropped->ID);
  dropped_texts_.ClearAll();
  TxState::Save();
}

void TxVariable::Delete() {
  if (StoreIsPacked()) return;
  // Assignments that target this variable go first, so none is left naming a deleted variable.
  TxAssignmentHelper::DeleteByTarget(RxAssignTarget{kTargetVariable, ID()});
  const std::int32_t type = TypeCode();
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  const int index = helper != nullptr ? helper->DefaultIndex() : -1;
  // Default is read here, before TxState::Delete removes the row that holds it.
  const std::int32_t text_id = DefaultColumn();
  // A derived variable's Default may name its prototype's text row; only a
  // row that this variable owns goes with it.
  if ((type == kValueString || type == kValueReal) && text_id > 0 && !IsInherited(index) &&
      ReadStoredInt(kTextTable, text_id, "OwnerID", 0) == ID())
    Db()->DeleteRecord(kTextTable, text_id);
  TxState::Delete();
}

void TxVariable::SetUpKind() {
  SetKind(kKind, kTable);
  // All per-row caches are reset before the records are allocated.
  default_text_.clear();
  default_text_id_ = 0;
  dropped_texts_.ClearAll();
  AllocRecords();
}

std::int32_t TxVariable::DefaultColumn() const {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  // Without a registered helper this yields 0, which for String and Real means no text row.
  return helper != nullptr ? GetValue(helper->DefaultIndex()).AsInt() : 0;
}

void TxVariable::SetDefaultColumn(std::int32_t value) {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  if (helper != nullptr) TxEntity::SetValue(helper->DefaultIndex(), Variant(value));
}

// This is not const: for String and Real it takes the row ID from Default and rereads the stored
// text. Calling it after SetValue but before Save therefore replaces the unsaved text in
// default_text_.
Variant TxVariable::GetValue() {
  const std::int32_t stored = DefaultColumn();
  switch (TypeCode()) {
    case kValueBoolean:
      // Only exactly 1 reads as true; a stored 2 reads as false.
      return Variant(stored == 1);
    case kValueInteger:
    case kValueFraction:
      return Variant(stored);
    case kValueString:
      default_text_id_ = stored;
      LoadStringValue();
      return Variant(default_text_);
    case kValueReal: {
      default_text_id_ = stored;
      LoadStringValue();
      // A text that does not read as a real gives 0.0 rather than an error.
      return Variant(ReadRealText(default_text_).value_or(0.0));
    }
    default:
      // A type outside the table holds 0.
      LogError("[Variables] Variable ID=" + std::to_string(ID()) + " has the unknown value type " +
               std::to_string(ValueType()));
      return Variant(std::int32_t{0});
  }
}

void TxVariable::SetValue(const Variant& v) {
  switch (TypeCode()) {
    case kValueBoolean:
      SetDefaultColumn(ValueAsBoolean(v) ? 1 : 0);
      break;
    case kValueInteger:
    case kValueFraction:
      SetDefaultColumn(ValueAsInteger(v));
      break;
    case kValueString:
      // Default keeps the current text row's ID. The new text lives only in default_text_ until
      // Save writes it to that row.
      SetDefaultColumn(default_text_id_);
      default_text_ = ValueAsString(v);
      break;
    case kValueReal:
      SetDefaultColumn(default_text_id_);
      // Reals are stored as text, which GetValue later reads back with ReadRealText.
      default_text_ = RealToText(ValueAsReal(v));
      break;
    default:
      break;  // no type: nothing stored
  }
  SetCurrentValue(v);
}

void TxVariable::SetCurrentValue(const Variant& value) { value_ = ValueOfType(TypeCode(), value); }

void TxVariable::LoadStringValue() {
  const std::int32_t type = TypeCode();
  if (type != kValueString && type != kValueReal) {
    default_text_.clear();
    return;
  }
  // The packed file leaves out empty texts; only the table store reports.
  if (!ReadDefaultText() && !StoreIsPacked())
    LogError("Missing default value for string/real variable ID=" + std::to_string(ID()));
}

bool TxVariable::ReadDefaultText() {
  const Variant text = ReadStoredField(kTextTable, default_text_id_, "Value");
  default_text_ = text.IsNull() ? std::string() : text.AsString();
  return !text.IsNull();
}

void TxVariable::TakeUpOwnRows() {
  const std::int32_t type = TypeCode();
  if (type != kValueString && type != kValueReal) return;
  // This reads the row ID straight from Default, without GetValue's logging.
  default_text_id_ = DefaultColumn();
  // Quietly: a missing text is said once, when the value is taken.
  ReadDefaultText();
}

void TxVariable::MarkValueModified(bool inherit) {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  if (helper == nullptr) return;
  const int index = helper->DefaultIndex();
  // The old row ID and inherited flag are taken before the flag changes, because the branches
  // below compare old with new.
  const std::int32_t old_default = GetValue(index).AsInt();
  const bool was_inherited = IsInherited(index);
  SetInherited(index, inherit);
  const std::int32_t type = TypeCode();
  if (type != kValueString && type != kValueReal) return;
  // For example, an own default with text row 40 that becomes inherited queues row 40 for deletion
  // at the next Save. One that becomes own again gets ID 0, so the next Save appends a row owned
  // by this variable.
  if (inherit && !was_inherited && old_default > 0) {
    dropped_texts_.Add(RxRecord{"", old_default});
  } else if (!inherit && was_inherited) {
    // The next save appends a text row of the variable's own instead of
    // changing the parent's.
    default_text_id_ = 0;
  }
}

// ---- TxVariableHelper ----

TxVariableHelper::TxVariableHelper() : TxStateHelper(TxVariable::kKind, TxVariable::kTable) {
  DefineColumns();
  const Variant zero(std::int32_t{0});
  // The index returned here is what DefaultIndex hands to DefaultColumn, SetDefaultColumn, Delete
  // and MarkValueModified. It stays -1 until this line runs.
  default_index_ = AddField(MakeFieldDef("Default", kFieldInteger, 0, false, zero, true));
  // These field definitions describe the text table; EnsureTable creates it and Compile compiles
  // it.
  text_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  text_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, false));
  text_fields_.Add(MakeFieldDef("Name", kFieldString, 50, false, Variant("Default string"), false));
  text_fields_.Add(MakeFieldDef("Value", kFieldMemo, 0, false, Variant(std::string()), true));
}

void TxVariableHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Variables", TxVariable::kTable);
  AddTableEntry(control, pairs, "Variables: string values", TxVariable::kTextTable);
}

void TxVariableHelper::EnsureTable() {
  TxHelper::EnsureTable();
  EnsureTableNamed(TxVariable::kTextTable, TextFields());
  // Assignments set variables: their table comes with the variables'.
  TxAssignmentHelper().EnsureTable();
}

void TxVariableHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "variables");
  CompileSubTable(progress, TxVariable::kTextTable, TextFields());
}

std::int32_t TxVariableHelper::ValueTypeOf(std::int32_t id) {
  return TxStateHelper::ValueTypeOf(TxVariable::kKind, id);
}

std::unique_ptr<VariableKind> RegisterVariableKind() { return std::make_unique<VariableKind>(); }

}  // namespace kv
