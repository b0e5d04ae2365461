// Moves (kind 13, table "data41"): a page object that carries a visible
// object (the source) so that an anchor of it (its pegs) lands on a
// destination, a position or another object's stored top-left, at once or
// linearly over a duration, then runs its finish action. Code 22 "Move" is
// run by the dispatcher (through TxMoveData); a timed move is stepped by
// the runtime form on the move's own 20 ms timer "Mov" + ID, which the
// move makes when the page's controls are made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/action_ref.h"
#include "core/kind_registry.h"
#include "core/moving.h"
#include "core/page_object.h"

namespace kv {

namespace ui {
class Timer;
}

class TxMove : public TxObject, public TxMoveData {
 public:
  static constexpr KindCode kKind = kKindMove;
  static constexpr const char* kTable = "data41";
  static constexpr const char* kTimerPrefix = "Mov";

  explicit TxMove(std::int32_t id);
  ~TxMove() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxMove::CreateByID, &TxMove::CreateNew}; }

  // The groups of columns, refilled on every call (the finish group by
  // column name: the table keeps Modifier before Detail).
  const RxMoveEnd& Source();
  const RxMoveEnd& Target();
  std::int32_t Duration() const;
  const RxActionRef& FinishAction();

  void SetSourceInherited(bool flag);
  void SetTargetInherited(bool flag);
  void SetDurationInherited(bool flag);
  void SetEaseInherited(bool flag);
  void SetFinishInherited(bool flag);
  void OwnAllValues() override;

  // The step timer on the window's form: disabled, 20 ms, its ticks the
  // form's move steps.
  void CreateControl(TStandardWindow& window) override;
  void DestroyControl() override;
  ui::Timer* Timer() const { return timer_.get(); }

  RxMoveEnd MoveSource() override { return Source(); }
  RxMoveEnd MoveTarget() override { return Target(); }
  std::int32_t MoveDuration() override { return Duration(); }
  RxActionRef MoveFinish() override { return FinishAction(); }
  ui::Timer* MoveTimer() override { return timer_.get(); }

 protected:
  void SetUpKind() override;

 private:
  const RxMoveEnd& FillEnd(RxMoveEnd& end, int first);

  RxMoveEnd source_;
  RxMoveEnd target_;
  RxActionRef finish_;
  std::unique_ptr<ui::Timer> timer_;
};

class TxMoveHelper : public TxObjectHelper {
 public:
  // Each end is six columns: type, ID, X peg type and custom, Y peg type
  // and custom. The target's pegs and the ease columns are not read.
  static constexpr int kSourceTypeField = 5;
  static constexpr int kTargetTypeField = 11;
  static constexpr int kDurationField = 17;
  static constexpr int kEaseTypeField = 18;
  static constexpr int kEaseOutField = 20;
  static constexpr int kFinishActionField = 21;
  static constexpr int kFinishIDField = 22;
  static constexpr int kFinishModifierField = 23;
  static constexpr int kFinishDetailField = 24;

  TxMoveHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

// The kind's loader and data class, registered for as long as the object lives.
class MoveKind {
 public:
  MoveKind() : registration_(helper_, TxMove::Class()) {}
  TxMoveHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxMoveHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the move kind; the caller keeps it for the run.
std::unique_ptr<MoveKind> RegisterMoveKind();

}  // namespace kv
