// Conditional actions (kind 9, table "data81"): a page object with no
// presence on screen that holds a condition operand and two actions. Code
// 21 "Conditional action" evaluates the condition as a Boolean and runs the
// True action when it holds, the False action otherwise, answering the
// answer of the action it ran (the dispatcher's runner, through
// TxActionBranch). The kind only stores the three references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/event.h"
#include "core/kind_registry.h"
#include "core/page_object.h"

namespace kv {

class TxConditionalAction : public TxObject, public TxActionBranch {
 public:
  static constexpr KindCode kKind = kKindConditionalAction;
  static constexpr const char* kTable = "data81";

  explicit TxConditionalAction(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxConditionalAction::CreateByID, &TxConditionalAction::CreateNew};
  }

  // The getters refill one record each from the columns (read by name into
  // its field, although the table stores Modifier before Detail) and
  // return it; a caller copies what it keeps.
  const RxSourceRef& Condition();
  const RxActionRef& TrueAction();
  const RxActionRef& FalseAction();

  // Authoring: each column of the group inherited (restoring the parent's
  // value) or own.
  void SetConditionInherited(bool flag);
  void SetTrueInherited(bool flag);
  void SetFalseInherited(bool flag);
  void OwnAllValues() override;

  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  RxSourceRef BranchCondition() override { return Condition(); }
  RxActionRef BranchOnTrue() override { return TrueAction(); }
  RxActionRef BranchOnFalse() override { return FalseAction(); }

 protected:
  void SetUpKind() override;

 private:
  std::int32_t Column(int index) const { return GetInt(index); }
  const RxActionRef& Fill(RxActionRef& buffer, int action, int id, int modifier, int detail);

  std::unique_ptr<RxSourceRef> condition_;
  std::unique_ptr<RxActionRef> true_;
  std::unique_ptr<RxActionRef> false_;
};

class TxConditionalActionHelper : public TxObjectHelper {
 public:
  // Column indexes after the page-object columns.
  static constexpr int kConditionValueField = 5;
  static constexpr int kConditionIDField = 6;
  static constexpr int kConditionModifierField = 7;
  static constexpr int kTrueActionField = 8;
  static constexpr int kTrueIDField = 9;
  static constexpr int kTrueModifierField = 10;
  static constexpr int kTrueDetailField = 11;
  static constexpr int kFalseActionField = 12;
  static constexpr int kFalseIDField = 13;
  static constexpr int kFalseModifierField = 14;
  static constexpr int kFalseDetailField = 15;

  TxConditionalActionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

// The kind's loader and data class, registered for as long as the object lives.
class ConditionalActionKind {
 public:
  ConditionalActionKind() : registration_(helper_, TxConditionalAction::Class()) {}
  TxConditionalActionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxConditionalActionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the conditional-action kind; the caller keeps it for the run.
std::unique_ptr<ConditionalActionKind> RegisterConditionalActionKind();

}  // namespace kv
