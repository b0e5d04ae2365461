// The runtime window's timed effects: moves, show and hide transitions,
// shape fades, animation frames, panorama moves and drag returns. Every
// clock-driven effect computes its step from the time since its start, so
// a late tick catches up and every effect ends on its last step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/item.h"
#include "core/layered_object.h"
#include "core/moving.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/transition.h"
#include "core/visible_object.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "store/cursor_choice.h"

namespace kv {
namespace {

// The interval of each drag return's own timer. ReturnMoveTick adds one step per tick rather than
// reading the clock, so a return of 10 steps takes at least ten intervals, and late ticks make it
// slower instead of catching up.
constexpr int kReturnStepMs = 20;

// The object ID a timer's name carries after its prefix ("Mov12" is 12);
// anything but digits reads as 0.
std::int32_t IDOfTimerName(const std::string& name) {
  // Skips the prefix, which is the first run of non-digits. For "Mov12" the scan stops at index 3
  // and reads 1 and then 2, giving 12. A name with no digits at all, such as "Mov", ends at 442
  // with 0.
  std::size_t at = 0;
  while (at < name.size() && (name[at] < '0' || name[at] > '9')) ++at;
  if (at == name.size()) return 0;
  std::int64_t value = 0;
  for (; at < name.size(); ++at) {
    // A non-digit after the digits, as in "Mov1a", makes the whole name read as 0.
    if (name[at] < '0' || name[at] > '9') return 0;
    value = value * 10 + (name[at] - '0');
    // The value is checked after each digit, so a digit string too long for 32 bits returns 0
    // before the 64-bit sum could overflow.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(value);
}

// The point at step of steps between from and to, truncated toward zero.
std::int32_t Between(std::int32_t from, std::int32_t to, std::int32_t step, std::int32_t steps) {
  // Steps of 0 or below count as 1, which keeps the division defined.
  const std::int64_t n = std::max<std::int32_t>(1, steps);
  // Step 0 gives from exactly and step == steps gives to exactly. For example, from 10 to 30 at
  // step 1 of 4 gives (30 + 3·10)/4 = 15. From 0 to -3 at step 1 of 2 gives -3/2 = -1. The 64-bit
  // products keep large coordinates from overflowing.
  return static_cast<std::int32_t>((std::int64_t{step} * to + (n - step) * std::int64_t{from}) / n);
}

// A count per second over elapsed milliseconds, rounded half to even.
std::int64_t PerSecond(double rate, std::int64_t elapsed_ms) {
  // Written as !(rate > 0) so that a NaN rate also gives 0, as a zero, negative or absent rate
  // does.
  if (!(rate > 0) || elapsed_ms <= 0) return 0;
  // For example, 12.5 per second over 300 ms is 3.75, which becomes 4. At 10 per second, 250 ms is
  // 2.5, which becomes 2.
  const double v = std::nearbyint(rate * static_cast<double>(elapsed_ms) / 1000.0);
  // The cap keeps the conversion to int64 in range for huge or infinite products.
  return v >= 1e12 ? std::int64_t{1000000000000} : static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t TStandardWindow::Now() const {
  // With no application instance every reading is 0, so every elapsed time computed against it
  // stays 0.
  ui::Application* app = ui::Application::instance();
  return app != nullptr ? app->now() : 0;
}

bool TStandardWindow::HoldsTimer(const ui::Timer* timer) const {
  // Effect timers belong to the objects that started them, which may have
  // replaced them since: only a timer the form still lists is touched.
  if (timer == nullptr) return false;
  // A linear search of the timers the form lists. An effect's timer that is no longer listed is
  // never dereferenced.
  const std::vector<ui::Timer*>& timers = form_.timers();
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

RxMoveRecord* TStandardWindow::MoveRecordOf(LxMoveRecord& list, const ui::Timer& timer) {
  // The tag is the index that the list's Add returned when the effect started.
  const int index = timer.tag();
  if (index < 0 || index >= list.Count()) return nullptr;
  RxMoveRecord& record = list.Get(index);
  // Drag returns match against their own timer, moves against their borrowed one. A stale tag, or
  // a move finished at 550 (Timer is null), matches nothing.
  const ui::Timer* own = record.OwnTimer ? record.OwnTimer.get() : record.Timer;
  return own == &timer ? &record : nullptr;
}

RxTransitionRecord* TStandardWindow::TransitionRecordOf(const ui::Timer& timer) {
  const int index = timer.tag();
  if (index < 0 || index >= transitions_.Count()) return nullptr;
  RxTransitionRecord& record = transitions_.Get(index);
  return record.Timer == &timer ? &record : nullptr;
}

// ---- Moves ----

void TStandardWindow::StartMove(TxVisibleObject& object, std::int32_t duration_ms,
                                std::int32_t to_x, std::int32_t to_y, std::int32_t position_id,
                                ui::Timer& timer, const RxActionRef& finish, BorrowedItem keep) {
  // With no live page container (the form has closed) the call leaves the object untouched: no
  // position ID, no record, and the timer is not enabled.
  if (active_ == nullptr) return;
  RxObjectState& state = object.GetState();
  state.PositionID = position_id;
  auto record = std::make_unique<RxMoveRecord>();
  // The record's MoveID comes from the digits in the timer's name.
  record->MoveID = IDOfTimerName(timer.name());
  record->Item = &object;
  record->FromX = state.Left;
  record->FromY = state.Top;
  record->ToX = to_x;
  record->ToY = to_y;
  record->Steps = EffectSteps(duration_ms);
  record->Timer = &timer;
  record->StartTime = Now();
  record->Finish = finish;
  record->Kept = std::move(keep);

  // The path covers both the start and the end box, plus 1. For example, from (10,20) to (100,5)
  // with a 30×40 object, the path is left 10, top 5, right 131, bottom 61.
  const std::int64_t left = std::min(record->FromX, to_x);
  const std::int64_t top = std::min(record->FromY, to_y);
  const std::int64_t right = std::int64_t{std::max(record->FromX, to_x)} + state.Width + 1;
  const std::int64_t bottom = std::int64_t{std::max(record->FromY, to_y)} + state.Height + 1;
  // Each edge is clamped to half the int range, so a far target still gives a representable
  // rectangle.
  auto clamp = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  const gfx::Rect path{clamp(left), clamp(top), clamp(right), clamp(bottom)};
  // The background under the whole path is captured once. The objects above it are collected
  // against that snapshot, and each step is drawn between the two.
  active_->CopyBackground(record->Snapshot, path);
  active_->CollectOverlapping(record->Above, path, &object, record->Snapshot);

  // A move takes the object off the drop site it sat on.
  LeaveDropSite(active_.get(), state);

  // The handler and the tag are set before enabling, so the first tick already finds its record.
  timer.setOnTick([this](ui::Timer& t) { MoveTimerTick(t); });
  timer.setTag(moves_.Add(std::move(record)));
  timer.setEnabled(true);
}

void TStandardWindow::MoveTimerTick(ui::Timer& timer) {
  // Stopped on entry. It is re-enabled only while steps remain, so any early return leaves the
  // timer stopped.
  timer.setEnabled(false);
  RxMoveRecord* record = MoveRecordOf(moves_, timer);
  if (record == nullptr || record->Item == nullptr) return;
  record->Step = EffectStepAt(Now() - record->StartTime, record->Steps);
  const std::int32_t x = Between(record->FromX, record->ToX, record->Step, record->Steps);
  const std::int32_t y = Between(record->FromY, record->ToY, record->Step, record->Steps);
  gfx::Canvas snapshot(record->Snapshot);
  record->Item->MoveToOnCanvas(x, y, record->Above, snapshot);
  if (record->Step < record->Steps) {
    timer.setEnabled(true);
    return;
  }
  // The record lets go of its snapshot, overlap list, timer, item and loan before the finish
  // action runs. Its stale tag then matches nothing.
  record->Above.clear();
  record->Snapshot = gfx::Bitmap();
  record->Timer = nullptr;
  record->Item = nullptr;
  record->Kept = BorrowedItem();
  // Copied out, so the call below does not read the record.
  const RxActionRef finish = record->Finish;
  // With a clip open, recorded: a backward seek of the clip undoes it.
  TxProject* project = Project();
  // Only a project multimedia object that implements TxMultimediaGlue takes the recorded path.
  // Without one, the action goes through this form's dispatcher.
  if (auto* clip =
          project != nullptr ? dynamic_cast<TxMultimediaGlue*>(project->Multimedia()) : nullptr) {
    clip->RunActionRecorded(finish);
  } else {
    RunFormAction(finish);
  }
}

void TStandardWindow::StopMoves() {
  // Walks backward over the moves. A timer is stopped only if its move is unfinished, the form
  // still lists the timer and its tag still names this index. A timer now serving another record
  // keeps running.
  for (int i = moves_.Count() - 1; i >= 0; --i) {
    RxMoveRecord& record = moves_.Get(i);
    if (record.Step < record.Steps && HoldsTimer(record.Timer) && record.Timer->tag() == i)
      record.Timer->setEnabled(false);
  }
  // The records are freed only after every matching timer has been stopped.
  moves_.ClearAll();
}

// ---- Transitions ----

void TStandardWindow::QueueTransition(TxLayeredObject& object, std::int32_t duration_ms, int,
                                      bool showing, ui::Timer& timer) {
  // Queued, not started: no tag, snapshot or start time yet. The timer is held disabled until
  // StartTransition.
  auto record = std::make_unique<RxTransitionRecord>();
  record->ID = IDOfTimerName(timer.name());
  record->Item = &object;
  record->Steps = EffectSteps(duration_ms);
  record->Timer = &timer;
  record->Showing = showing;
  timer.setEnabled(false);
  timer.setOnTick([this](ui::Timer& t) { TransitionTimerTick(t); });
  queued_transitions_.Add(std::move(record));
}

void TStandardWindow::StartQueuedTransitions() {
  // Last queued first, as the records come off the end of the queue.
  while (!queued_transitions_.Empty()) {
    // Delete hands back ownership of the last record.
    StartTransition(queued_transitions_.Delete(queued_transitions_.Count() - 1));
  }
}

void TStandardWindow::StartTransition(std::unique_ptr<RxTransitionRecord> record) {
  // A record rejected here is freed on return, and its timer stays disabled.
  if (active_ == nullptr || record->Item == nullptr || record->Timer == nullptr) return;
  TxLayeredObject& object = *record->Item;
  record->Step = 0;
  record->StartTime = Now();
  const gfx::Rect rect = object.PaintRect();
  // Both the record's snapshot and the shared transition bitmap start from the background under
  // the object.
  active_->CopyBackground(record->Snapshot, rect);
  active_->CopyBackground(transition_bitmap_, rect);
  active_->CollectOverlapping(record->Above, rect, &object, record->Snapshot);
  {
    gfx::Canvas snapshot(record->Snapshot);
    // The object draws itself into the snapshot. The canvas is closed before the record moves into
    // the list.
    object.Snapshot(snapshot);
  }
  // The timer pointer is read before the record is moved away.
  ui::Timer* timer = record->Timer;
  timer->setTag(transitions_.Add(std::move(record)));
  timer->setEnabled(true);
}

void TStandardWindow::TransitionTimerTick(ui::Timer& timer) {
  timer.setEnabled(false);
  RxTransitionRecord* record = TransitionRecordOf(timer);
  if (record == nullptr || record->Item == nullptr) return;
  record->Step = EffectStepAt(Now() - record->StartTime, record->Steps);
  const gfx::Rect rect = record->Item->PaintRect();
  // The shared bitmap is resized to the running record's snapshot, since several transitions share
  // it.
  if (transition_bitmap_.width() != record->Snapshot.width() ||
      transition_bitmap_.height() != record->Snapshot.height()) {
    transition_bitmap_.resize(record->Snapshot.width(), record->Snapshot.height());
  }
  gfx::Canvas canvas(transition_bitmap_);
  // Each tick first restores the rect from the snapshot, so steps never accumulate on the bitmap.
  canvas.copyRect(rect, record->Snapshot, rect);
  record->Item->TransitionStep(record->Steps, record->Step, canvas, record->Above, record->Showing,
                               &record->Snapshot);
  if (record->Step < record->Steps) {
    timer.setEnabled(true);
    return;
  }
  record->Above.clear();
  record->Snapshot = gfx::Bitmap();
  // The object lets its timer go at the end.
  record->Timer = nullptr;
  record->Item->EndTransition(record->Showing);
}

void TStandardWindow::StopTransitions() {
  for (int i = transitions_.Count() - 1; i >= 0; --i) {
    RxTransitionRecord& record = transitions_.Get(i);
    // Transitions are stopped whether finished or not, under the same rule of a listed timer and a
    // matching tag.
    if (HoldsTimer(record.Timer) && record.Timer->tag() == i) record.Timer->setEnabled(false);
  }
  transitions_.ClearAll();
}

// ---- Effects on their object's timer ----

void TStandardWindow::RunEffectTimer(std::unique_ptr<RxTransitionRecord> record, ui::Timer& timer,
                                     void (TStandardWindow::*tick)(ui::Timer&)) {
  // The record is found again through the timer's tag; its progress counts
  // from now.
  record->ID = IDOfTimerName(timer.name());
  // Shape fades, animations and panoramas share the transitions list. The tick handler each one
  // needs is passed as a member pointer.
  record->Timer = &timer;
  record->StartTime = Now();
  timer.setOnTick([this, tick](ui::Timer& t) { (this->*tick)(t); });
  timer.setTag(transitions_.Add(std::move(record)));
  timer.setEnabled(true);
}

// ---- Shape fades ----

void TStandardWindow::StartShapeTimer(TxFadeEffect& shape, std::int32_t duration_ms,
                                      ui::Timer& timer, bool direction) {
  auto record = std::make_unique<RxTransitionRecord>();
  record->Fade = &shape;
  // Showing carries the fade's direction.
  record->Steps = EffectSteps(duration_ms);
  record->Showing = direction;
  RunEffectTimer(std::move(record), timer, &TStandardWindow::ShapeTimerTick);
}

void TStandardWindow::ShapeTimerTick(ui::Timer& timer) {
  timer.setEnabled(false);
  RxTransitionRecord* record = TransitionRecordOf(timer);
  if (record == nullptr || record->Fade == nullptr) return;
  record->Step = EffectStepAt(Now() - record->StartTime, record->Steps);
  record->Fade->FadeStep(record->Steps, record->Step, record->Showing);
  if (record->Step < record->Steps) {
    timer.setEnabled(true);
    return;
  }
  record->Timer = nullptr;
  record->Fade->EndFade(record->Showing);
}

// ---- Animations ----

void TStandardWindow::StartAnimationTimer(TxFrameEffect& animation, std::int32_t target_frame,
                                          ui::Timer& timer, std::int32_t start_frame,
                                          bool backward) {
  auto record = std::make_unique<RxTransitionRecord>();
  record->Frames = &animation;
  record->StartFrame = start_frame;
  // For animations, Steps holds the target frame and Step the current frame, which starts at
  // start_frame.
  record->Steps = target_frame;
  record->Step = start_frame;
  record->Backward = backward;
  RunEffectTimer(std::move(record), timer, &TStandardWindow::AnimationTimerTick);
}

void TStandardWindow::AnimationTimerTick(ui::Timer& timer) {
  timer.setEnabled(false);
  // Ticks that arrive after StopTransitions emptied the list end at once.
  if (transitions_.Empty()) return;
  RxTransitionRecord* record = TransitionRecordOf(timer);
  if (record == nullptr || record->Frames == nullptr) return;
  // The number of frames elapsed at the animation's rate, counted from StartTime.
  const std::int64_t frames =
      PerSecond(record->Frames->FramesPerSecond(), Now() - record->StartTime);
  const std::int64_t start = record->StartFrame;
  const std::int64_t target = record->Steps;
  std::int64_t frame;
  // Forward example: start 3, target 10, 10 fps, 450 ms gives 4.5, rounded to 4 frames, so frame
  // 7. Backward with target below start: start 8, target 3, 700 ms gives 7 frames, 8−7 = 1, raised
  // to 3.
  if (!record->Backward) {
    frame = std::min(start + frames, target);
  } else {
    // Going backward never drops below frame 1. When the target is not below start, the animation
    // runs down to frame 1.
    frame = std::max<std::int64_t>(start - frames, 1);
    if (target < start) frame = std::max(frame, target);
  }
  record->Step = static_cast<std::int32_t>(frame);
  record->Frames->ShowFrame(record->Step);
  // It ends at the target going forward, at frame 1 going backward, or at a target lower than the
  // start.
  const bool ended = (!record->Backward && frame >= target) || (record->Backward && frame <= 1) ||
                     (target < start && frame <= target);
  if (!ended) {
    timer.setEnabled(true);
    return;
  }
  record->Timer = nullptr;
  record->Frames->ReleaseTimer();
}

// ---- Panoramas ----

void TStandardWindow::StartPanoramaTimer(TxPanoramaEffect& panorama, std::int32_t steps,
                                         ui::Timer& timer) {
  auto record = std::make_unique<RxTransitionRecord>();
  record->Panorama = &panorama;
  // At least one step, so a move of 0 steps still shows step 1 and finishes.
  record->Steps = std::max<std::int32_t>(1, steps);
  RunEffectTimer(std::move(record), timer, &TStandardWindow::PanoramaTimerTick);
}

void TStandardWindow::PanoramaTimerTick(ui::Timer& timer) {
  timer.setEnabled(false);
  if (transitions_.Empty()) return;
  RxTransitionRecord* record = TransitionRecordOf(timer);
  if (record == nullptr || record->Panorama == nullptr) return;
  const std::int64_t reached =
      PerSecond(record->Panorama->StepsPerSecond(), Now() - record->StartTime);
  // Steps reached so far, capped at the last one.
  record->Step = static_cast<std::int32_t>(std::min<std::int64_t>(reached, record->Steps));
  record->Panorama->ShowStep(record->Step);
  if (record->Step < record->Steps) {
    timer.setEnabled(true);
    return;
  }
  record->Timer = nullptr;
  record->Panorama->FinishMove();
}

// Ends the move at once, from whatever step it reached, and stops its timer.
void TStandardWindow::FinishPanoramaTimer(ui::Timer& timer) {
  timer.setEnabled(false);
  RxTransitionRecord* record = TransitionRecordOf(timer);
  if (record == nullptr || record->Panorama == nullptr) return;
  record->Timer = nullptr;
  record->Panorama->FinishMove();
}

// ---- Drag returns ----

void TStandardWindow::StartReturnMove(TxVisibleObject& object, std::int32_t duration_ms,
                                      std::int32_t from_x, std::int32_t from_y, std::int32_t to_x,
                                      std::int32_t to_y) {
  RxMoveRecord* record = nullptr;
  // The first record whose own timer is idle is reused, so the drag_returns_ list grows only while
  // returns overlap.
  for (const std::unique_ptr<RxMoveRecord>& r : drag_returns_) {
    if (r->OwnTimer && !r->OwnTimer->enabled()) {
      record = r.get();
      break;
    }
  }
  if (record == nullptr) {
    auto made = std::make_unique<RxMoveRecord>();
    // A new record owns its timer: named "DMov" plus the list count, with a tick of kReturnStepMs.
    made->OwnTimer = std::make_unique<ui::Timer>(
        &form_, "DMov" + std::to_string(drag_returns_.Count()), kReturnStepMs);
    made->OwnTimer->setOnTick([this](ui::Timer& t) { ReturnMoveTick(t); });
    record = made.get();
    record->OwnTimer->setTag(drag_returns_.Add(std::move(made)));
  }
  record->MoveID = 0;
  record->Item = &object;
  record->FromX = from_x;
  record->FromY = from_y;
  record->ToX = to_x;
  record->ToY = to_y;
  record->Steps = EffectSteps(duration_ms);
  record->Step = 0;
  record->OwnTimer->setEnabled(true);
}

void TStandardWindow::ReturnMoveTick(ui::Timer& timer) {
  // A tick with no matching record, or no item, stops the timer itself.
  RxMoveRecord* record = MoveRecordOf(drag_returns_, timer);
  if (record == nullptr || record->Item == nullptr) {
    timer.setEnabled(false);
    return;
  }
  // Drag returns count ticks, one step each.
  if (record->Step < record->Steps) ++record->Step;
  record->Item->MoveTo(Between(record->FromX, record->ToX, record->Step, record->Steps),
                       Between(record->FromY, record->ToY, record->Step, record->Steps));
  if (record->Step >= record->Steps) timer.setEnabled(false);
  ResetScreenCursor();
}

// The timers are owned by the records, so freeing the records stops them with no separate pass.
void TStandardWindow::StopDragReturns() { drag_returns_.ClearAll(); }

// ---- Sliders bound to the open clip ----

void TStandardWindow::RegisterSlider(TxSliderBinding& slider) {
  const std::int32_t stored = slider.TargetMultimediaID();
  std::int32_t resolved = stored;
  // Where the multimedia kind's helper is a TxItemHelper, the stored ID is resolved onto the shown
  // page. Otherwise the stored ID is kept as it is.
  if (auto* loader = dynamic_cast<TxItemHelper*>(TxHelper::HelperOfKind(kKindMultimedia)))
    resolved = loader->ResolveOnPage(kKindMultimedia, stored, page_id_);
  sliders_.Add(RxSliderRecord{resolved, &slider});
}

void TStandardWindow::UpdateSliders(float position) {
  TxProject* project = Project();
  TxOpenMultimedia* clip = project != nullptr ? project->Multimedia() : nullptr;
  if (clip == nullptr || active_ == nullptr) return;
  for (const std::unique_ptr<RxSliderRecord>& r : sliders_) {
    // Only sliders bound to the open clip's item move.
    if (r->Slider == nullptr || r->MultimediaID != clip->ItemID()) continue;
    r->Slider->SetValue(position);
    active_->Invalidate(r->Slider->GetPaintRect());
  }
  // One repaint after all the sliders' rectangles are invalidated.
  FormPaint();
}

void TStandardWindow::MediaPlayerNotify(const media::Player& player, media::Notice notice) {
  TxProject* project = Project();
  if (auto* clip =
          project != nullptr ? dynamic_cast<TxMultimediaGlue*>(project->Multimedia()) : nullptr) {
    clip->PlayerNotify(player, notice);
  }
}

void TStandardWindow::StopAllEffects() {
  // Sliders go first, then moves, drag returns and running transitions. The queued transitions
  // come last: they were never tagged, so only their listed timers are stopped.
  sliders_.ClearAll();
  StopMoves();
  StopDragReturns();
  StopTransitions();
  // Queued transitions: their timers belong to objects that may be going.
  for (const std::unique_ptr<RxTransitionRecord>& r : queued_transitions_)
    if (HoldsTimer(r->Timer)) r->Timer->setEnabled(false);
  queued_transitions_.ClearAll();
}

}  // namespace kv
