// TxEvent::Assign: the value-setting actions by the assignment rule.
#include "core/assignment_rule.h"

#include <memory>
#include <string>

#include "core/entity.h"
#include "core/event.h"
#include "core/project.h"
#include "core/row_query.h"
#include "store/utils.h"

namespace kv {
namespace {

std::string Id(std::int32_t id) { return std::to_string(id); }

// A kind counts as available when a class is registered for it, whether or not any object of it
// exists.
bool KindAvailable(KindCode kind) { return TxEntity::ClassOfKind(kind) != nullptr; }

TxValueHolder* HolderOf(TxEntity* variable) {
  return variable != nullptr ? variable->AsValueHolder() : nullptr;
}

}  // namespace

// Prefers the assignment the project has registered. Otherwise it loads a temporary row owned by
// `loaded`, copies its source and target, and the row is destroyed on return.
bool TxEvent::ReadAssignment(std::int32_t assignment_id, RxSourceRef& source,
                             RxAssignTarget& target) {
  TxProject* project = CurrentProject();
  // Because of this check, a Detail or ID of 0 or below never names an assignment, so those
  // fallbacks fail.
  if (project == nullptr || assignment_id <= 0) return false;
  TxEntity* registered = project->FindAssignment(assignment_id);
  std::unique_ptr<TxEntity> loaded;
  if (registered == nullptr) {
    // An assignment without a row would set its target from column defaults.
    if (!TxEntity::Exists(kKindAssignment, assignment_id)) return false;
    loaded = TxEntity::CreateByKind(project, kKindAssignment, assignment_id);
  }
  // A row of another type that does not implement TxAssignmentRow counts as unreadable.
  auto* row = dynamic_cast<TxAssignmentRow*>(registered != nullptr ? registered : loaded.get());
  if (row == nullptr) return false;
  source = row->AssignedSource();
  target = row->AssignedTarget();
  return true;
}

// Always answers true, even when nothing is set. Example: Detail=5 makes 5 the assignment and ID
// the target. Detail=0 with a readable ID=7 makes 7 the assignment and its own TargetID the
// target. Detail=40000 is tried only after ID fails to read.
bool TxEvent::Assign(const RxActionRef& action) {
  RxSourceRef source;
  RxAssignTarget target;
  std::int32_t assignment = 0;
  std::int32_t target_id = 0;
  if (action.Detail >= 1 && action.Detail <= kLastAssignmentDetail) {
    // Once Detail lies in the assignment range, a failed read ends the action; ID is not tried as
    // the assignment.
    if (!ReadAssignment(action.Detail, source, target)) return true;
    assignment = action.Detail;
    target_id = action.ID;
  } else if (ReadAssignment(action.ID, source, target)) {
    assignment = action.ID;
    target_id = target.TargetID;
  } else if (ReadAssignment(action.Detail, source, target)) {
    assignment = action.Detail;
    target_id = action.ID;
  } else {
    return true;
  }

  // The value is evaluated before the target is looked up to receive it:
  // an error action of a function the operand computes may change the page.
  switch (target.TargetType) {
    case kTargetVariable: {
      TxValueHolder* variable = HolderOf(FindProjectItem(kKindVariable, target_id));
      if (variable == nullptr) return true;
      const std::int32_t type = variable->HeldValueType();
      const Variant value = EvalValue(type, source);
      // The error line carries the type the variable reported, to explain why no value resulted.
      if (value.IsNull()) {
        LogError("[Event] Assignment ID=" + Id(assignment) + ": variable ID=" + Id(target_id) +
                 " has no value type (" + Id(type) + "), nothing is set");
        return true;
      }
      // The holder found before evaluation may no longer exist, so the variable is looked up again
      // and skipped silently if it has gone.
      variable = HolderOf(FindProjectItem(kKindVariable, target_id));
      if (variable != nullptr) variable->SetCurrentValue(value);
      return true;
    }
    case kTargetCaption:
      // Captions and TeX objects take the operand as a string; an array family takes it as an
      // integer.
      SetObjectText(kKindCaption, target_id, EvalString(source), assignment);
      return true;
    case kTargetFamily:
      SetFamilyIndex(target_id, EvalInteger(source), assignment);
      return true;
    case kTargetTex:
      SetObjectText(kKindTex, target_id, EvalString(source), assignment);
      return true;
    default:
      LogError("[Event] Assignment ID=" + Id(assignment) + " has the unknown target type " +
               Id(target.TargetType) + ", nothing is set");
      return true;
  }
}

void TxEvent::SetObjectText(KindCode kind, std::int32_t id, const std::string& text,
                            std::int32_t assignment_id) {
  BorrowedItem object = FindPageObject(kind, id);
  if (auto* target = dynamic_cast<TxTextTarget*>(object.get())) {
    target->SetAssignedText(text);
    return;
  }
  // A target that is not on the page is not set; one whose kind cannot
  // take a text says so.
  if (!object && KindAvailable(kind)) return;
  LogError("[Event] Assignment ID=" + Id(assignment_id) + ": the text of " +
           std::string(kind::Name(kind)) + " ID=" + Id(id) + " cannot be set");
}

void TxEvent::SetFamilyIndex(std::int32_t family_id, std::int32_t value,
                             std::int32_t assignment_id) {
  BorrowedItem object = FindPageObject(kKindArrayFamily, family_id);
  if (auto* family = dynamic_cast<TxIndexedFamily*>(object.get())) {
    family->SetIndexValue(value);
    return;
  }
  // Same three outcomes as SetObjectText, applied to the family's index.
  if (!object && KindAvailable(kKindArrayFamily)) return;
  LogError("[Event] Assignment ID=" + Id(assignment_id) +
           ": the index of array family ID=" + Id(family_id) + " cannot be set");
}

void DeleteAssignmentsOf(const RxAssignTarget& target) {
  // The registered assignments are dropped first, so the current project stops using them even
  // when the store is packed.
  if (TxProject* project = Project())
    project->RemoveAssignments(target.TargetType, target.TargetID);
  if (StoreIsPacked()) return;
  // Deletes every assignment row whose TargetType and TargetID both match the target.
  Db()->SqlDelete2(kind::EntityTableTag(kKindAssignment), "TargetType", target.TargetType,
                   "TargetID", target.TargetID);
}

}  // namespace kv
