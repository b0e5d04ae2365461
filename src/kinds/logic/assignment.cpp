/*
 * Implements the assignment kind's row access and its loader. A TxAssignment reads its source
 * operand and its target from five integer columns of its state row into two records it owns. The
 * helper defines those columns, lists and compiles the table, and finds or drops assignments by
 * target. SetUpKind must run before the getters, because it allocates the records they overwrite.
 */
#include "kinds/logic/assignment.h"

#include <utility>

#include "core/project.h"
#include "store/packed_file.h"

namespace kv {

// ---- TxAssignment ----

std::unique_ptr<TxEntity> TxAssignment::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxAssignment>(owner, id);
}

void TxAssignment::SetUpKind() {
  SetKind(kKind, kTable);
  // Both records are made once and overwritten by every getter call, so a reference a caller keeps
  // changes on the next call.
  target_ = std::make_unique<RxAssignTarget>();
  source_ = std::make_unique<RxSourceRef>();
  AllocRecords();
}

// A stored SourceType of 0x0103 yields type 3 here; the ID and modifier columns are taken whole.
const RxSourceRef& TxAssignment::Source() {
  *source_ = RxSourceRef{Column(TxAssignmentHelper::kSourceTypeField) & 0xFF,
                         Column(TxAssignmentHelper::kSourceIDField),
                         Column(TxAssignmentHelper::kSourceModifierField)};
  return *source_;
}

const RxAssignTarget& TxAssignment::Target() {
  *target_ = RxAssignTarget{Column(TxAssignmentHelper::kTargetTypeField) & 0xFF,
                            Column(TxAssignmentHelper::kTargetIDField)};
  return *target_;
}

// ---- TxAssignmentHelper ----

TxAssignmentHelper::TxAssignmentHelper()
    : TxStateHelper(TxAssignment::kKind, TxAssignment::kTable) {
  DefineColumns();
  // These five follow the state columns that DefineColumns adds, as columns 7 to 11, the order of
  // the helper's constants.
  AddNumberFields({{"SourceType", kFieldSmallInt},
                   {"SourceID", kFieldInteger},
                   {"SourceModifier", kFieldSmallInt},
                   {"TargetType", kFieldSmallInt},
                   {"TargetID", kFieldInteger}});
}

void TxAssignmentHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Assignments", TxAssignment::kTable);
}

void TxAssignmentHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "assignments");
}

void TxAssignmentHelper::ListByTarget(LxList& list, const RxAssignTarget& target) {
  // Without a database the list is left as it was.
  if (TxDb* db = Db())
    db->ListWhere2(TxAssignment::kTable, "TargetType", target.TargetType, "TargetID",
                   target.TargetID, list);
}

void TxAssignmentHelper::DeleteByTarget(const RxAssignTarget& target) {
  DeleteAssignmentsOf(target);
}

// Constructing the kind registers it, and it stays registered while the caller holds the pointer.
std::unique_ptr<AssignmentKind> RegisterAssignmentKind() {
  return std::make_unique<AssignmentKind>();
}

}  // namespace kv
