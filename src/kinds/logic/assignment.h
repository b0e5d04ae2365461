// Assignments (kind 16, table "data84"): evaluate an operand and put the
// value into a target: a variable, a caption's text, an array family's
// current index or a TeX object's text (assignment_rule.h). The value-
// setting actions run them (TxEvent::Assign). Assignments are states; the
// project registers, with each variable, the assignments whose target is
// the root of that variable's parent chain, and the live page registers
// those of its captions, families and TeX objects. An assignment never
// inherits from a parent row.
#pragma once

#include <cstdint>
#include <memory>

#include "core/assignment_rule.h"
#include "core/kind_registry.h"
#include "kinds/logic/state.h"

namespace kv {

class TxAssignment : public TxState, public TxAssignmentRow {
 public:
  static constexpr KindCode kKind = kKindAssignment;
  static constexpr const char* kTable = "data84";

  explicit TxAssignment(std::int32_t id) : TxState(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxAssignment::CreateByID, &TxState::CreateNew}; }

  // {SourceType, SourceID, SourceModifier}; the type is its low byte.
  const RxSourceRef& Source();
  // {TargetType, TargetID}; the type is its low byte.
  const RxAssignTarget& Target();

  RxSourceRef AssignedSource() override { return Source(); }
  RxAssignTarget AssignedTarget() override { return Target(); }

  // The row alone, without the parent column.
  int ParentColumnIndex() const override { return -1; }

 protected:
  void SetUpKind() override;

 private:
  std::int32_t Column(int index) const { return GetInt(index); }

  std::unique_ptr<RxAssignTarget> target_;
  std::unique_ptr<RxSourceRef> source_;
};

class TxAssignmentHelper : public TxStateHelper {
 public:
  static constexpr int kSourceTypeField = 7;
  static constexpr int kSourceIDField = 8;
  static constexpr int kSourceModifierField = 9;
  static constexpr int kTargetTypeField = 10;
  static constexpr int kTargetIDField = 11;

  TxAssignmentHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // Appends the (Name, ID) of the assignments of that target.
  static void ListByTarget(LxList& list, const RxAssignTarget& target);
  // Drops the registered assignments of the target, then (table store only)
  // deletes their rows; a packed project keeps them.
  static void DeleteByTarget(const RxAssignTarget& target);
};

// The kind's loader and data class, registered for as long as the object lives.
class AssignmentKind {
 public:
  AssignmentKind() : registration_(helper_, TxAssignment::Class()) {}
  TxAssignmentHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxAssignmentHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the assignment kind; the caller keeps it for the run.
std::unique_ptr<AssignmentKind> RegisterAssignmentKind();

}  // namespace kv
