// Repeated actions (kind 28, table "data85"): a page object with no
// presence on screen that runs one action once for each index of an array
// family, in ascending order of the index values, with a break operand
// tested before or after each run. Code 59 "Repeated action" runs it (the
// dispatcher's runner, through TxActionLoop); while the loop runs, the
// family's current index is the index of the pass. The kind only stores
// the family, the action, the break operand and the place of the test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/event.h"
#include "core/kind_registry.h"
#include "core/page_object.h"

namespace kv {

class TxRepeatedAction : public TxObject, public TxActionLoop {
 public:
  static constexpr KindCode kKind = kKindRepeatedAction;
  static constexpr const char* kTable = "data85";

  explicit TxRepeatedAction(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxRepeatedAction::CreateByID, &TxRepeatedAction::CreateNew};
  }

  // The getters refill one record each from the columns (read by name) and
  // return it; a caller copies what it keeps.
  const RxActionRef& Action();
  const RxSourceRef& Break();
  // Authoring: each column of the group inherited or own.
  void SetActionInherited(bool flag);
  void SetBreakInherited(bool flag);
  void OwnAllValues() override;
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  std::int32_t ArrayID() override;
  bool CheckAtStart() override;
  RxSourceRef BreakCondition() override { return Break(); }
  RxActionRef LoopAction() override { return Action(); }

 protected:
  void SetUpKind() override;

 private:
  std::unique_ptr<RxSourceRef> break_;
  std::unique_ptr<RxActionRef> action_;
};

class TxRepeatedActionHelper : public TxObjectHelper {
 public:
  // Column indexes after the page-object columns.
  static constexpr int kArrayIDField = 5;
  static constexpr int kActionTypeField = 6;
  static constexpr int kActionIDField = 7;
  static constexpr int kActionModifierField = 8;
  static constexpr int kActionDetailField = 9;
  static constexpr int kBreakValueField = 10;
  static constexpr int kBreakIDField = 11;
  static constexpr int kBreakModifierField = 12;
  static constexpr int kCheckAtStartField = 13;

  TxRepeatedActionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

// The kind's loader and data class, registered for as long as the object lives.
class RepeatedActionKind {
 public:
  RepeatedActionKind() : registration_(helper_, TxRepeatedAction::Class()) {}
  TxRepeatedActionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxRepeatedActionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the repeated-action kind; the caller keeps it for the run.
std::unique_ptr<RepeatedActionKind> RegisterRepeatedActionKind();

}  // namespace kv
