/*
 * Implements the animation object kind: frames read from a resource file into frames_ are shown
 * one at a time through the object's control, and named positions map to frame numbers. Position
 * rows are read twice, once for the PositionOwnerID row (shared_positions_) and once for the
 * object's own id (own_positions_). FindPosition picks between the two lists by whether that field
 * is inherited. shown_frame_ is 1-based, with 0 for no frames; Play, Reset, Skip, Step and
 * GoToPosition pause before moving it, and timed play is handed to the runtime window.
 * TxAnimationHelper defines the fields and the position table and turns action codes into these
 * calls.
 */
#include "kinds/interactive/animation.h"

#include <algorithm>
#include <exception>

#include "core/action_codes.h"
#include "core/object_host.h"
#include "core/project.h"
#include "core/row_query.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/canvas.h"
#include "platform/os/native_path.h"
#include "platform/ui/control.h"
#include "platform/ui/timer.h"
#include "store/resource.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

const TxAnimationHelper* AnimationLoader() {
  // Null when no helper is registered for the kind or it is not a TxAnimationHelper; callers then
  // skip the position table.
  return dynamic_cast<const TxAnimationHelper*>(TxHelper::HelperOfKind(kKindAnimation));
}

}  // namespace

TxAnimation::TxAnimation(std::int32_t id) : TxLayeredObject(id) {}

// The timer goes before the frames its ticks show.
TxAnimation::~TxAnimation() { frame_timer_.reset(); }

std::unique_ptr<TxEntity> TxAnimation::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity = CreateEntityByID<TxAnimation>(owner, id);
  // Positions are read only once the created entity proves to be a TxAnimation.
  if (auto* animation = dynamic_cast<TxAnimation*>(entity.get())) animation->LoadPositions();
  return entity;
}

std::unique_ptr<TxEntity> TxAnimation::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                 std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxAnimation> animation(new TxAnimation(0));
  animation->SetUpKind();
  animation->AttachOwner(owner);
  animation->CreateRecordOnPage(name, page_id, animation->LoaderFields(), parent_id);
  animation->Reload();
  // A new top-level animation owns its positions: once its record has an id, PositionOwnerID is
  // set to that id and saved.
  if (parent_id == 0 && animation->GetID() > 0) {
    animation->SetValue(TxAnimationHelper::kPositionOwnerIDField, Variant(animation->GetID()));
    animation->Save();
  }
  return animation;
}

void TxAnimation::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxAnimation::AllocBuffers() {
  frames_.ClearAll();
  own_positions_.ClearAll();
  shared_positions_.ClearAll();
  position_rows_.ClearAll();
  playing_ = false;
  TxLayeredObject::AllocBuffers();
}

void TxAnimation::Save() {
  // A packed store is never written: Save and Delete do nothing there.
  if (StoreIsPacked()) return;
  if (const TxAnimationHelper* loader = AnimationLoader())
    SaveChildRows(loader->PositionFields(), position_rows_, nullptr, kPositionsTable);
  TxLayeredObject::Save();
  // Positions are read again so both lists match the rows just saved.
  LoadPositions();
}

void TxAnimation::Delete() {
  if (StoreIsPacked()) return;
  DeleteOwnedRows(kPositionsTable, ID());
  TxLayeredObject::Delete();
}

void TxAnimation::Reload() {
  TxLayeredObject::Reload();
  LoadPositions();
}

void TxAnimation::OwnAllValues() {
  TxLayeredObject::OwnAllValues();
  SetInherited(TxAnimationHelper::kFileIDField, false);
  SetInherited(TxAnimationHelper::kPositionOwnerIDField, false);
  // With the field no longer inherited and set to the object's own id, FindPosition uses
  // own_positions_ from here on.
  SetValue(TxAnimationHelper::kPositionOwnerIDField, Variant(GetID()));
}

std::int32_t TxAnimation::GetFileID() const {
  return GetValue(TxAnimationHelper::kFileIDField).AsInt();
}

bool TxAnimation::PositionsInherited() const {
  return IsInherited(TxAnimationHelper::kPositionOwnerIDField);
}

std::int32_t TxAnimation::GetPositionOwnerID() const {
  return GetUsedInt(TxAnimationHelper::kPositionOwnerIDField);
}

void TxAnimation::LoadPositions() {
  own_positions_.ClearAll();
  shared_positions_.ClearAll();
  const TxAnimationHelper* loader = AnimationLoader();
  if (loader == nullptr) return;
  const LxFieldRecord& fields = loader->PositionFields();
  // fill reuses position_rows_ for both loads, so after LoadPositions it holds the object's own
  // rows, which are the ones Save writes back.
  auto fill = [&](LxAnimPosition& list, std::int32_t owner) {
    LoadChildRows(fields, position_rows_, owner, kPositionsTable);
    for (const auto& row : position_rows_) {
      auto position = std::make_unique<RxAnimPosition>();
      position->ID = GetRowValue(row->Values, 0).AsInt();
      position->Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, 2).AsString()));
      position->Frame = GetRowValue(row->Values, 3).AsInt();
      list.Add(std::move(position));
    }
  };
  fill(shared_positions_, GetPositionOwnerID());
  fill(own_positions_, GetID());
}

const RxAnimPosition* TxAnimation::FindPosition(std::int32_t id) const {
  // Null when the id is not in the chosen list, even if it is in the other one.
  const LxAnimPosition& list = PositionsInherited() ? shared_positions_ : own_positions_;
  for (const auto& position : list)
    if (position->ID == id) return position.get();
  return nullptr;
}

// ---- Control and painting ----

void TxAnimation::CreateControl(TStandardWindow& /*window*/) { SetupControl(); }

void TxAnimation::SetupControl() {
  // Without a mouse catcher nothing else is set up, not even ContainerVisible.
  if (!AttachMouseCatcher(*this, std::string())) return;
  ApplyToControl();
  TxProject* project = Project();
  TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  const std::int32_t file_id = GetFileID();
  // A file id of 0 or less, or no resource table, gives an empty path: no frames load and no error
  // box is shown.
  const std::string path = resources != nullptr && file_id > 0
                               ? std::string(TrimBlanks(resources->ResolvePath(file_id, false)))
                               : std::string();
  if (!path.empty()) {
    LoadFrames(path);
    Control()->setName(kControlPrefix + std::to_string(ID()));
    if (TStandardWindow* window = TStandardWindow::OfForm(Host()->CurrentForm()))
      window->AttachInput(*Control());
    // The state takes the catcher's size once, here: a later frame of
    // another size, or none, leaves the object's rectangle as it is.
    CurrentFrame();
    RxObjectState& state = GetState();
    state.Width = Control()->width();
    state.Height = Control()->height();
  }
  // Set whether or not a file loaded, so the container counts as visible even with no frames.
  GetState().ContainerVisible = true;
}

void TxAnimation::DestroyControl() {
  // Pausing first drops the timer, so no tick reaches the frames FreeFrames clears.
  Pause();
  FreeFrames();
  TxLayeredObject::DestroyControl();
}

const RxPicture* TxAnimation::CurrentFrame() {
  // shown_frame_ is 1-based; 0 or any number past the count yields no frame. Example: with 5
  // frames, shown_frame_ 6 gives null and a 0 by 0 control at the state's Left and Top.
  const RxPicture* frame = shown_frame_ >= 1 && shown_frame_ <= frames_.Count()
                               ? &frames_.Get(shown_frame_ - 1)
                               : nullptr;
  const int width = frame != nullptr ? frame->Picture.width() : 0;
  const int height = frame != nullptr ? frame->Picture.height() : 0;
  const RxObjectState& state = GetState();
  // Each call, painting included, resizes the control to the current frame's size at the state's
  // corner.
  if (Control() != nullptr) Control()->setBounds({state.Left, state.Top, width, height});
  return frame;
}

void TxAnimation::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  gfx::Rect clip = rect;
  if (!ClipToRect(clip)) return;
  Paint(canvas);
}

void TxAnimation::Paint(gfx::Canvas& canvas) {
  const RxObjectState& state = GetState();
  // A hidden object neither paints nor resizes its control, because CurrentFrame is not reached.
  if (!state.Shown()) return;
  if (const RxPicture* frame = CurrentFrame()) frame->Picture.draw(canvas, state.Left, state.Top);
}

void TxAnimation::Repaint(const gfx::Rect& rect) {
  if (Host() != nullptr) Host()->Invalidate(rect);
}

// ---- Frames ----

void TxAnimation::LoadFrames(const std::string& path) {
  FreeFrames();
  const std::string trimmed(TrimBlanks(path));
  bool whole = false;
  try {
    TxProject* project = Project();
    const TxResource* resources = project != nullptr ? project->Resources() : nullptr;
    MemoryStream stream;
    // Short-circuit: without resources, or when the stream fails to load, ReadFrames is not
    // called. Any false result, or a thrown std::exception, counts as not whole.
    whole = resources != nullptr && resources->LoadStream(trimmed, stream) &&
            ReadFrames(stream, frames_, kMaxFramePixels, FrameBudget{resources, trimmed});
  } catch (const std::exception&) {
    whole = false;
  }
  // The error box shows whenever the load was not whole; shown_frame_ then starts at 1 if any
  // frame is in the list, else at 0.
  if (!whole) ShowErrorBox(kFileErrorCaption, os::NativePath(trimmed));
  shown_frame_ = frames_.Empty() ? 0 : 1;
}

void TxAnimation::FreeFrames() {
  frames_.ClearAll();
  shown_frame_ = 0;
}

double TxAnimation::FramesPerSecond() const { return TxAnimationHelper::FramesPerSecond(); }

void TxAnimation::ShowFrame(std::int32_t frame) {
  shown_frame_ = frame;
  CurrentFrame();
  Repaint(PaintRect());
}

void TxAnimation::ReleaseTimer() {
  frame_timer_.reset();
  playing_ = false;
}

void TxAnimation::Pause() {
  if (frame_timer_ == nullptr) return;
  frame_timer_->setEnabled(false);
  ReleaseTimer();
}

void TxAnimation::Play(bool nested, bool backward) {
  // A nested action does not animate: forward jumps to the last frame, backward to the first.
  if (nested) {
    if (backward)
      Reset();
    else
      Skip();
    return;
  }
  Pause();
  // With no frames (shown_frame_ 0), play does not start.
  if (shown_frame_ > 0) StartPlay(backward);
}

void TxAnimation::StartPlay(bool backward) { RunTimer(frames_.Count(), backward); }

void TxAnimation::StartPlayTo(std::int32_t frame) {
  if (frame == shown_frame_) return;
  // The target is capped at the frame count, and the direction comes from comparing the requested
  // frame with the current one. From frame 8 to frame 3 plays backward; with 10 frames, a request
  // for 20 plays forward to 10.
  RunTimer(std::min(frame, frames_.Count()), frame < shown_frame_);
}

void TxAnimation::RunTimer(std::int32_t target, bool backward) {
  ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
  TStandardWindow* window = TStandardWindow::OfForm(form);
  // Backward without a window lands on the target when it lies below the current frame (but no
  // lower than 1), otherwise on frame 1. From 6, a target of 3 shows 3 and a target of 0 shows 1.
  if (window == nullptr) {
    // No runtime window to run the frames: the play ends where it would.
    if (!backward)
      ShowFrame(target);
    else
      ShowFrame(target < shown_frame_ ? std::max(target, 1) : 1);
    return;
  }
  // A fresh timer replaces any earlier one; the window is given it together with the current
  // frame, the target and the direction.
  frame_timer_ =
      std::make_unique<ui::Timer>(form, kTimerPrefix + std::to_string(ID()), kTimerIntervalMs);
  playing_ = true;
  window->StartAnimationTimer(*this, target, *frame_timer_, shown_frame_, backward);
}

void TxAnimation::GoToPosition(std::int32_t position_id, bool at_once) {
  Pause();
  const RxAnimPosition* position = FindPosition(position_id);
  // The pause happens even when there are no frames or the position is unknown and nothing else
  // follows.
  if (shown_frame_ == 0 || position == nullptr) return;
  // The position's frame as stored: one outside the file shows none, and one
  // of 0 or below leaves the animation at rest until the page is built again.
  if (at_once)
    shown_frame_ = position->Frame;
  else
    StartPlayTo(position->Frame);
}

void TxAnimation::Reset() {
  Pause();
  // Reset and Skip only set shown_frame_; they neither resize the control nor repaint.
  if (shown_frame_ > 0) shown_frame_ = 1;
}

void TxAnimation::Skip() {
  Pause();
  if (shown_frame_ > 0) shown_frame_ = frames_.Count();
}

void TxAnimation::Step(std::int32_t n) {
  Pause();
  if (shown_frame_ <= 0) return;
  // The sum is taken in 64 bits so a large n cannot overflow, and the result is kept within 1 to
  // the count. From 4 with 10 frames, n 9 gives 10 and n -7 gives 1.
  const std::int64_t frame =
      std::min<std::int64_t>(frames_.Count(), std::int64_t{shown_frame_} + n);
  shown_frame_ = static_cast<std::int32_t>(std::max<std::int64_t>(1, frame));
}

// ---- Status records ----

void TxAnimation::RecordKindStatus(RxMultimediaStatus& status) const {
  // RestoreKindStatus puts this number back without checking it against the frame count.
  status.Frame = Variant(shown_frame_);
}

void TxAnimation::RestoreKindStatus(const RxMultimediaStatus& status) {
  // A null frame leaves playback as it is; otherwise playback stops before the frame is set.
  if (status.Frame.IsNull()) return;
  Pause();
  shown_frame_ = status.Frame.AsInt();
}

// ---- TxAnimationHelper ----

TxAnimationHelper::TxAnimationHelper()
    : TxLayeredObjectHelper(TxAnimation::kKind, TxAnimation::kTable) {
  AddFields();
  const Variant zero(std::int32_t{0});
  // This column order fixes the indexes LoadPositions reads: 0 ID, 1 OwnerID, 2 Name, 3 Frame.
  position_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  position_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  position_fields_.Add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default position"), false));
  position_fields_.Add(MakeFieldDef("Frame", kFieldInteger, 0, false, zero, true));
}

void TxAnimationHelper::AddFields() {
  TxLayeredObjectHelper::AddFields();
  const Variant zero(std::int32_t{0});
  AddField(MakeFieldDef("FileID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("PositionOwnerID", kFieldInteger, 0, false, zero, true));
}

void TxAnimationHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Animations", TxAnimation::kTable);
  AddTableEntry(control, pairs, "Animations: positions", TxAnimation::kPositionsTable);
}

void TxAnimationHelper::EnsureTable() {
  TxHelper::EnsureTable();
  EnsureTableNamed(TxAnimation::kPositionsTable, PositionFields());
}

void TxAnimationHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "animations");
  CompileSubTable(progress, TxAnimation::kPositionsTable, PositionFields());
}

std::int32_t TxAnimationHelper::AnimationOfPosition(std::int32_t animation_id,
                                                    std::int32_t position_id,
                                                    std::int32_t page_id) const {
  // Answers 0 when IsOwnedByAncestor rejects the pair for the positions table and its
  // PositionOwnerID field; otherwise answers the animation ResolveOnPage finds for the page.
  if (!IsOwnedByAncestor(animation_id, position_id, TxAnimation::kPositionsTable, "PositionOwnerID",
                         TxAnimation::kTable))
    return 0;
  return ResolveOnPage(kKindAnimation, animation_id, page_id);
}

ActionOutcome TxAnimationHelper::RunKindAction(const RxActionRef& action,
                                               const RxActionContext& context) {
  // Only the low byte of the action selects what is done.
  const auto code = static_cast<ActionCode>(action.Action & 0xFF);
  if (code == ActionCode::kPositionAnimation || code == ActionCode::kPlayAnimationTo) {
    const std::int32_t c = AnimationOfPosition(action.ID, action.Detail, context.page_id);
    // A position no animation owns, or an item not found on the page, still answers kTrue, and no
    // status record is added.
    if (c <= 0) return ActionOutcome::kTrue;
    BorrowedItem borrowed = GetItemOnCurrentPage(kKindAnimation, c);
    auto* animation = dynamic_cast<TxAnimation*>(borrowed.get());
    if (animation == nullptr) return ActionOutcome::kTrue;
    AddStatusRecord(animation, context.list, context.time);
    // A position action always jumps at once; play-to jumps only when nested and otherwise plays
    // through the frames.
    animation->GoToPosition(action.Detail,
                            code == ActionCode::kPositionAnimation ? true : context.nested);
    return ActionOutcome::kTrue;
  }
  BorrowedItem borrowed = GetItemOnCurrentPage(kKindAnimation, action.ID);
  auto* animation = dynamic_cast<TxAnimation*>(borrowed.get());
  AddStatusRecord(animation, context.list, context.time);
  if (animation == nullptr) return ActionOutcome::kTrue;
  switch (code) {
    case ActionCode::kPlayAnimation:
      animation->Play(context.nested, false);
      break;
    case ActionCode::kResetAnimation:
      animation->Reset();
      break;
    case ActionCode::kPauseAnimation:
      animation->Pause();
      break;
    case ActionCode::kSkipAnimation:
      animation->Skip();
      break;
    case ActionCode::kReverseAnimation:
      animation->Play(context.nested, true);
      break;
    case ActionCode::kStepAnimation:
      // Modifier is the number of frames to move; a negative value steps back.
      animation->Step(action.Modifier);
      break;
    default:
      break;
  }
  return ActionOutcome::kTrue;
}

std::unique_ptr<AnimationKind> RegisterAnimationKind() { return std::make_unique<AnimationKind>(); }

}  // namespace kv
