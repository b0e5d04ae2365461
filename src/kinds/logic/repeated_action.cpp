/*
 * Stores the settings of a loop action: the array family, the action run on each pass, the break
 * operand and whether the test comes first. It passes them to the loop runner through the
 * TxActionLoop overrides. ArrayID and CheckAtStart read their columns directly. Action and Break
 * refill heap records that SetUpKind allocates and return references to them, so SetUpKind must
 * have run before either is called. The helper defines the columns in the order the field-index
 * constants fix.
 */
#include "kinds/logic/repeated_action.h"

#include <utility>

#include "core/field_def.h"

namespace kv {

// ---- TxRepeatedAction ----

std::unique_ptr<TxEntity> TxRepeatedAction::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxRepeatedAction>(owner, id);
}

std::unique_ptr<TxEntity> TxRepeatedAction::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                      std::int32_t parent_id,
                                                      std::int32_t page_id) {
  // SetUpKind runs before the row is created so the kind and table are known; Reload then loads
  // the new row.
  std::unique_ptr<TxRepeatedAction> action(new TxRepeatedAction(0));
  action->SetUpKind();
  action->AttachOwner(owner);
  action->CreateRecordOnPage(name, page_id, action->LoaderFields(), parent_id);
  action->Reload();
  return action;
}

void TxRepeatedAction::SetUpKind() {
  SetKind(kKind, kTable);
  // Action and Break dereference these buffers without checking, so every construction path has to
  // pass through here.
  break_ = std::make_unique<RxSourceRef>();
  action_ = std::make_unique<RxActionRef>();
}

std::int32_t TxRepeatedAction::ArrayID() { return GetInt(TxRepeatedActionHelper::kArrayIDField); }

bool TxRepeatedAction::CheckAtStart() {
  return GetValue(TxRepeatedActionHelper::kCheckAtStartField).AsBool();
}

const RxActionRef& TxRepeatedAction::Action() {
  *action_ = RxActionRef{GetInt(TxRepeatedActionHelper::kActionTypeField),
                         GetInt(TxRepeatedActionHelper::kActionIDField),
                         GetInt(TxRepeatedActionHelper::kActionDetailField),
                         GetInt(TxRepeatedActionHelper::kActionModifierField)};
  return *action_;
}

const RxSourceRef& TxRepeatedAction::Break() {
  // The operand type is a byte: the low byte of the stored column counts.
  *break_ = RxSourceRef{GetInt(TxRepeatedActionHelper::kBreakValueField) & 0xFF,
                        GetInt(TxRepeatedActionHelper::kBreakIDField),
                        GetInt(TxRepeatedActionHelper::kBreakModifierField)};
  return *break_;
}

void TxRepeatedAction::SetActionInherited(bool flag) {
  // The group spans ActionType to ActionDetail, indexes 6 to 9, so it takes in ActionID and
  // ActionModifier too.
  SetGroupInherited(TxRepeatedActionHelper::kActionTypeField,
                    TxRepeatedActionHelper::kActionDetailField, flag);
}

void TxRepeatedAction::SetBreakInherited(bool flag) {
  // The break group spans indexes 10 to 12: value, ID and modifier.
  SetGroupInherited(TxRepeatedActionHelper::kBreakValueField,
                    TxRepeatedActionHelper::kBreakModifierField, flag);
}

void TxRepeatedAction::OwnAllValues() {
  // ArrayID and SpecifyCheckAtStart keep their flags.
  SetActionInherited(false);
  SetBreakInherited(false);
}

// ---- TxRepeatedActionHelper ----

TxRepeatedActionHelper::TxRepeatedActionHelper()
    : TxObjectHelper(TxRepeatedAction::kKind, TxRepeatedAction::kTable) {
  TxObjectHelper::AddFields();
  // This listing order sets the indexes 5 to 12 used by the constants, with ActionModifier at 8
  // before ActionDetail at 9.
  AddNumberFields({{"ArrayID", kFieldInteger},
                   {"ActionType", kFieldSmallInt},
                   {"ActionID", kFieldInteger},
                   {"ActionModifier", kFieldSmallInt},
                   {"ActionDetail", kFieldInteger},
                   {"BreakValue", kFieldSmallInt},
                   {"BreakID", kFieldInteger},
                   {"BreakModifier", kFieldSmallInt}});
  // SpecifyCheckAtStart lands at 13, kCheckAtStartField, and defaults to false, so the test then
  // runs after each pass.
  AddField(MakeFieldDef("SpecifyCheckAtStart", kFieldBoolean, 0, false, Variant(false), true));
}

void TxRepeatedActionHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Repeated actions", TxRepeatedAction::kTable);
}

void TxRepeatedActionHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "repeated actions");
}

std::unique_ptr<RepeatedActionKind> RegisterRepeatedActionKind() {
  return std::make_unique<RepeatedActionKind>();
}

}  // namespace kv
