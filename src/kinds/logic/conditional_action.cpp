/*
 * Implements the conditional-action kind, a page object whose row holds a condition operand and a
 * True and a False action. The object reads them into three records it owns and hands them to the
 * branch interface. CreateNew builds an object with ID 0, gives it its kind, table and records,
 * attaches the owner, writes a new row on the page and reloads from that row. The helper appends
 * eleven number columns after the page-object fields and lists and compiles the table. Inheritance
 * is switched per group of columns, each group named by its first and last column.
 */
#include "kinds/logic/conditional_action.h"

#include <utility>

namespace kv {

// ---- TxConditionalAction ----

std::unique_ptr<TxEntity> TxConditionalAction::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxConditionalAction>(owner, id);
}

std::unique_ptr<TxEntity> TxConditionalAction::CreateNew(TxEntityOwner* owner,
                                                         const std::string& name,
                                                         std::int32_t parent_id,
                                                         std::int32_t page_id) {
  std::unique_ptr<TxConditionalAction> action(new TxConditionalAction(0));
  // SetUpKind runs first so that the kind, the table and the record buffers exist before the row
  // is made and Reload reads it.
  action->SetUpKind();
  action->AttachOwner(owner);
  action->CreateRecordOnPage(name, page_id, action->LoaderFields(), parent_id);
  // Reload loads the object from the row just created.
  action->Reload();
  return action;
}

void TxConditionalAction::SetUpKind() {
  SetKind(kKind, kTable);
  condition_ = std::make_unique<RxSourceRef>();
  true_ = std::make_unique<RxActionRef>();
  false_ = std::make_unique<RxActionRef>();
}

const RxSourceRef& TxConditionalAction::Condition() {
  // The operand type is a byte: the low byte of the stored column counts.
  *condition_ = RxSourceRef{Column(TxConditionalActionHelper::kConditionValueField) & 0xFF,
                            Column(TxConditionalActionHelper::kConditionIDField),
                            Column(TxConditionalActionHelper::kConditionModifierField)};
  return *condition_;
}

const RxActionRef& TxConditionalAction::Fill(RxActionRef& buffer, int action, int id, int modifier,
                                             int detail) {
  // The braces follow the record's field order, detail before modifier, while the columns put
  // modifier before detail (10 and 11 for True, 14 and 15 for False).
  buffer = RxActionRef{Column(action), Column(id), Column(detail), Column(modifier)};
  return buffer;
}

const RxActionRef& TxConditionalAction::TrueAction() {
  return Fill(
      *true_, TxConditionalActionHelper::kTrueActionField, TxConditionalActionHelper::kTrueIDField,
      TxConditionalActionHelper::kTrueModifierField, TxConditionalActionHelper::kTrueDetailField);
}

const RxActionRef& TxConditionalAction::FalseAction() {
  return Fill(*false_, TxConditionalActionHelper::kFalseActionField,
              TxConditionalActionHelper::kFalseIDField,
              TxConditionalActionHelper::kFalseModifierField,
              TxConditionalActionHelper::kFalseDetailField);
}

void TxConditionalAction::SetConditionInherited(bool flag) {
  // The condition group runs from ConditionValue (5) through ConditionModifier (7).
  SetGroupInherited(TxConditionalActionHelper::kConditionValueField,
                    TxConditionalActionHelper::kConditionModifierField, flag);
}

void TxConditionalAction::SetTrueInherited(bool flag) {
  // The True group runs from TrueAction (8) through TrueDetail (11).
  SetGroupInherited(TxConditionalActionHelper::kTrueActionField,
                    TxConditionalActionHelper::kTrueDetailField, flag);
}

void TxConditionalAction::SetFalseInherited(bool flag) {
  // The False group runs from FalseAction (12) through FalseDetail (15).
  SetGroupInherited(TxConditionalActionHelper::kFalseActionField,
                    TxConditionalActionHelper::kFalseDetailField, flag);
}

// Clearing all three groups makes every column from 5 to 15 hold the object's own value.
void TxConditionalAction::OwnAllValues() {
  SetConditionInherited(false);
  SetTrueInherited(false);
  SetFalseInherited(false);
}

// ---- TxConditionalActionHelper ----

TxConditionalActionHelper::TxConditionalActionHelper()
    : TxObjectHelper(TxConditionalAction::kKind, TxConditionalAction::kTable) {
  TxObjectHelper::AddFields();
  // The order fixes the column indexes: ConditionValue becomes column 5 and FalseDetail column 15,
  // matching the helper's constants. Reordering the list would shift every getter.
  AddNumberFields({{"ConditionValue", kFieldSmallInt},
                   {"ConditionID", kFieldInteger},
                   {"ConditionModifier", kFieldSmallInt},
                   {"TrueAction", kFieldSmallInt},
                   {"TrueID", kFieldInteger},
                   {"TrueModifier", kFieldSmallInt},
                   {"TrueDetail", kFieldInteger},
                   {"FalseAction", kFieldSmallInt},
                   {"FalseID", kFieldInteger},
                   {"FalseModifier", kFieldSmallInt},
                   {"FalseDetail", kFieldInteger}});
}

void TxConditionalActionHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Conditional actions", TxConditionalAction::kTable);
}

void TxConditionalActionHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "conditional actions");
}

std::unique_ptr<ConditionalActionKind> RegisterConditionalActionKind() {
  // Constructing the kind registers it, and it stays registered while the caller holds the
  // pointer.
  return std::make_unique<ConditionalActionKind>();
}

}  // namespace kv
