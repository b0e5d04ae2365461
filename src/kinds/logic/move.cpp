/*
 * Implements the move kind on top of its table row. The source end, target end, duration and
 * finish action are read from the row's columns again on every call into cached members. Each
 * column group can be marked as inherited or owned as a unit. When the page's controls are made, a
 * disabled step timer is created on the window's form and handed to the form's move stepping. The
 * helper adds the columns in a fixed order, and that order must stay in step with the column
 * constants in the header.
 */
#include "kinds/logic/move.h"

#include <string>

#include "core/standard_window.h"
#include "core/transition.h"
#include "platform/ui/timer.h"

namespace kv {

// ---- TxMove ----

TxMove::TxMove(std::int32_t id) : TxObject(id) {}

// The timer goes first: its ticks reach the form's record of this move.
TxMove::~TxMove() { timer_.reset(); }

std::unique_ptr<TxEntity> TxMove::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxMove>(owner, id);
}

std::unique_ptr<TxEntity> TxMove::CreateNew(TxEntityOwner* owner, const std::string& name,
                                            std::int32_t parent_id, std::int32_t page_id) {
  // SetUpKind comes before AttachOwner and CreateRecordOnPage, so the kind and table are set
  // before the row is written. Reload then reads the new row back.
  std::unique_ptr<TxMove> move(new TxMove(0));
  move->SetUpKind();
  move->AttachOwner(owner);
  move->CreateRecordOnPage(name, page_id, move->LoaderFields(), parent_id);
  move->Reload();
  return move;
}

// Drops any timer and clears the cached groups, so an object set up again starts with no control
// and no stale values.
void TxMove::SetUpKind() {
  SetKind(kKind, kTable);
  timer_.reset();
  source_ = RxMoveEnd{};
  target_ = RxMoveEnd{};
  finish_ = RxActionRef{};
}

// Reads six consecutive columns starting at first. For the target, first = 11 gives columns 11 to
// 16. The type and the two peg types keep only the low byte of their stored integer.
const RxMoveEnd& TxMove::FillEnd(RxMoveEnd& end, int first) {
  end.Type = LowByte(GetInt(first));
  end.ID = GetInt(first + 1);
  end.XPegType = LowByte(GetInt(first + 2));
  end.XPegCustom = GetInt(first + 3);
  end.YPegType = LowByte(GetInt(first + 4));
  end.YPegCustom = GetInt(first + 5);
  return end;
}

const RxMoveEnd& TxMove::Source() { return FillEnd(source_, TxMoveHelper::kSourceTypeField); }
const RxMoveEnd& TxMove::Target() { return FillEnd(target_, TxMoveHelper::kTargetTypeField); }
std::int32_t TxMove::Duration() const { return GetInt(TxMoveHelper::kDurationField); }

// The reference is built as action, ID, detail, modifier, so column 24 (detail) is passed before
// column 23 (modifier).
const RxActionRef& TxMove::FinishAction() {
  finish_ = RxActionRef{
      GetInt(TxMoveHelper::kFinishActionField), GetInt(TxMoveHelper::kFinishIDField),
      GetInt(TxMoveHelper::kFinishDetailField), GetInt(TxMoveHelper::kFinishModifierField)};
  return finish_;
}

// The source group runs from column 5 to 10, the one before the target's type column. The target
// group below runs from 11 to 16.
void TxMove::SetSourceInherited(bool flag) {
  SetGroupInherited(TxMoveHelper::kSourceTypeField, TxMoveHelper::kTargetTypeField - 1, flag);
}
void TxMove::SetTargetInherited(bool flag) {
  SetGroupInherited(TxMoveHelper::kTargetTypeField, TxMoveHelper::kDurationField - 1, flag);
}
void TxMove::SetDurationInherited(bool flag) { SetInherited(TxMoveHelper::kDurationField, flag); }
// The ease group is columns 18 to 20, EaseIn included. The finish group is 21 to 24, which covers
// both the modifier and the detail.
void TxMove::SetEaseInherited(bool flag) {
  SetGroupInherited(TxMoveHelper::kEaseTypeField, TxMoveHelper::kEaseOutField, flag);
}
void TxMove::SetFinishInherited(bool flag) {
  SetGroupInherited(TxMoveHelper::kFinishActionField, TxMoveHelper::kFinishDetailField, flag);
}

void TxMove::OwnAllValues() {
  SetSourceInherited(false);
  SetTargetInherited(false);
  SetDurationInherited(false);
  SetEaseInherited(false);
  SetFinishInherited(false);
}

// With ID 7 the timer is named "Mov7". It starts disabled, so nothing moves until the form enables
// it. The tick handler keeps a reference to the window, which is why DestroyControl and the
// destructor drop the timer.
void TxMove::CreateControl(TStandardWindow& window) {
  timer_ = std::make_unique<ui::Timer>(&window.PlatformForm(), kTimerPrefix + std::to_string(ID()),
                                       kEffectStepMs);
  timer_->setEnabled(false);
  timer_->setOnTick([&window](ui::Timer& t) { window.MoveTimerTick(t); });
}

void TxMove::DestroyControl() { timer_.reset(); }

// ---- TxMoveHelper ----

TxMoveHelper::TxMoveHelper() : TxObjectHelper(TxMove::kKind, TxMove::kTable) {
  // The base columns must come first: they take indices 0 to 4, so SourceType lands at 5,
  // TargetType at 11, Duration at 17 and FinishDetail at 24, matching the helper's constants.
  TxObjectHelper::AddFields();
  AddNumberFields({{"SourceType", kFieldSmallInt},
                   {"SourceID", kFieldInteger},
                   {"SourceXPegType", kFieldSmallInt},
                   {"SourceXPegCustom", kFieldInteger},
                   {"SourceYPegType", kFieldSmallInt},
                   {"SourceYPegCustom", kFieldInteger}});
  // Moves go to a position unless they say otherwise.
  AddField(MakeFieldDef("TargetType", kFieldSmallInt, 0, false, Variant(std::int32_t{11}), true));
  AddNumberFields({{"TargetID", kFieldInteger},
                   {"TargetXPegType", kFieldSmallInt},
                   {"TargetXPegCustom", kFieldInteger},
                   {"TargetYPegType", kFieldSmallInt},
                   {"TargetYPegCustom", kFieldInteger}});
  AddNumberFields({{"Duration", kFieldInteger},
                   {"EaseType", kFieldSmallInt},
                   {"EaseIn", kFieldInteger},
                   {"EaseOut", kFieldInteger},
                   {"FinishAction", kFieldSmallInt},
                   {"FinishID", kFieldInteger},
                   {"FinishModifier", kFieldSmallInt},
                   {"FinishDetail", kFieldInteger}});
}

void TxMoveHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Moves", TxMove::kTable);
}

void TxMoveHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "moves"); }

std::unique_ptr<MoveKind> RegisterMoveKind() { return std::make_unique<MoveKind>(); }

}  // namespace kv
