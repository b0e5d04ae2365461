// The runtime window form: the form of one open window of the project. It
// owns the window's live page container, its dispatcher and its input, the
// back buffer every repaint draws into, and the lists of running timed
// effects.
// It shows a page, repaints it, puts page changes and closings off to its
// 1 ms event timer, and takes part in activation and closing.
//
// Life: made by TxWindow::Open through TStandardWindowFactory; closed by
// its event timer, by the project (Close) or by the user; after its close
// handler it waits in the project's deferred slot and is freed later by
// the loop, never inside one of its own handlers.
//
// Timed effects (standard_window_effects.cpp): the objects that start an
// effect own its timer and hand it over; the form keeps one record per
// effect, finds it again by the timer's tag, computes the step from the
// time elapsed since the start (20 ms steps, so a late tick catches up) and
// hands the drawing back to the object. Kinds reach the form of the window
// that shows them with TStandardWindow::OfForm(Host()->CurrentForm()).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/action_ref.h"
#include "core/event.h"
#include "core/live_page.h"
#include "core/object_host.h"
#include "core/window.h"
#include "core/window_input.h"
#include "platform/gfx/bitmap.h"
#include "platform/media/media_player.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "store/record_list.h"

namespace kv {

class TxPage;
class TxVisibleObject;

// What the form asks of the project's open clip, when the clip's object
// offers it (the multimedia kind implements it beside TxOpenMultimedia).
class TxMultimediaGlue {
 public:
  virtual ~TxMultimediaGlue() = default;
  // One play pulse: runs at most one due sync-point action; false on failure.
  virtual bool TimerPulse() = 0;
  virtual bool Playing() const = 0;
  virtual void Resume() = 0;
  virtual void Suspend() = 0;
  // The page the clip's item lies on: the clip belongs to the window
  // showing that page.
  virtual std::int32_t ClipPageID() const = 0;
  // Runs an action and records what it changes, so that a backward seek
  // can undo it (the end of a timed move while the clip is open).
  virtual bool RunActionRecorded(const RxActionRef& action) = 0;
  // A media player's notice; the clip ignores one from a player not its own.
  virtual void PlayerNotify(const media::Player& player, media::Notice notice) = 0;
  // The arrow keys (37 to 40) pressed without Ctrl.
  virtual void KeyControl(int /*key*/) {}
  // A slider handle bound to the clip is pressed, and released at a value
  // (0 to 1) of its track.
  virtual void SuspendForSlider() {}
  virtual void SeekToSlider(float /*value*/) {}
};

// The object side of a shape's highlight fade.
class TxFadeEffect {
 public:
  virtual ~TxFadeEffect() = default;
  virtual void FadeStep(std::int32_t steps, std::int32_t step, bool direction) = 0;
  virtual void EndFade(bool direction) = 0;
};

// The object side of an animation's frames.
class TxFrameEffect {
 public:
  virtual ~TxFrameEffect() = default;
  virtual double FramesPerSecond() const = 0;
  virtual void ShowFrame(std::int32_t frame) = 0;
  // The play has ended: the animation lets its timer go.
  virtual void ReleaseTimer() = 0;
};

// The object side of a panorama's move.
class TxPanoramaEffect {
 public:
  virtual ~TxPanoramaEffect() = default;
  virtual double StepsPerSecond() const = 0;
  virtual void ShowStep(std::int32_t step) = 0;
  virtual void FinishMove() = 0;
};

// The object side of a slider bound to a clip's position: an object of the
// page that implements it and names a clip is registered when it is built.
class TxSliderBinding {
 public:
  virtual ~TxSliderBinding() = default;
  // The multimedia object (its ID as stored) whose position it follows.
  virtual std::int32_t TargetMultimediaID() const = 0;
  // The clip's position as a fraction of its length (0 to 1).
  virtual void SetValue(float position) = 0;
  virtual gfx::Rect GetPaintRect() const = 0;
};

// A slider that follows the open clip (list Sliders): the multimedia ID
// resolved onto the shown page, and the slider (a live object).
struct RxSliderRecord {
  std::int32_t MultimediaID = 0;
  TxSliderBinding* Slider = nullptr;
};
using LxSliderRecord = TxCustomList<RxSliderRecord>;

// A running move or drag return (lists Moves and DragReturns).
struct RxMoveRecord {
  std::int32_t MoveID = 0;  // 0 for a drag return
  TxVisibleObject* Item = nullptr;
  std::int32_t FromX = 0;
  std::int32_t ToX = 0;
  std::int32_t FromY = 0;
  std::int32_t ToY = 0;
  std::int32_t Steps = 1;
  std::int32_t Step = 0;
  ui::Timer* Timer = nullptr;  // the move's timer (not owned), none once finished
  std::int64_t StartTime = 0;
  LayeredList Above;                    // moves only
  gfx::Bitmap Snapshot;                 // moves only
  RxActionRef Finish;                   // run after the last step (moves only)
  BorrowedItem Kept;                    // a temporary moved object, held until the end
  std::unique_ptr<ui::Timer> OwnTimer;  // drag returns: the form's own timer
};
using LxMoveRecord = TxCustomList<RxMoveRecord>;

// A running transition, shape fade, animation or panorama move (lists
// Transitions and QueuedTransitions). Exactly one of the object pointers
// is set, by the kind of effect.
struct RxTransitionRecord {
  std::int32_t ID = 0;
  TxLayeredObject* Item = nullptr;  // transitions
  TxFadeEffect* Fade = nullptr;     // shape fades
  TxFrameEffect* Frames = nullptr;  // animations
  TxPanoramaEffect* Panorama = nullptr;
  std::int32_t StartFrame = 0;
  std::int32_t Steps = 1;  // animations: the target frame
  std::int32_t Step = 0;   // animations: the frame shown
  bool Backward = false;
  ui::Timer* Timer = nullptr;  // not owned; none once the effect has ended
  std::int64_t StartTime = 0;
  LayeredList Above;
  gfx::Bitmap Snapshot;
  bool Showing = false;
};
using LxTransitionRecord = TxCustomList<RxTransitionRecord>;

// The page of one sequence of the window that the form showed last (its
// sequence cursor).
struct RxSequenceCursor {
  std::int32_t SequenceID = 0;
  std::int32_t CurrentPage = 0;
};
using LxPageSequenceCurrent = TxCustomList<RxSequenceCursor>;

class TStandardWindow : public TxWindowForm,
                        public TxActiveView,
                        public TxDispatchForm,
                        public TxInputHost {
 public:
  static constexpr int kClientWidth = 632;
  static constexpr int kClientHeight = 453;
  static constexpr const char* kDefaultCaption = "StandardWindow";
  static constexpr const char* kCorruptCaption = "Corrupt database";
  static constexpr const char* kCorruptText = "Can't find requested page in the database";
  static constexpr const char* kNoPackText = "Unable to open file";

  // Runs FormCreate. The window is read once here: the form outlives it.
  explicit TStandardWindow(TxWindow& window);
  ~TStandardWindow() override;
  TStandardWindow(const TStandardWindow&) = delete;
  TStandardWindow& operator=(const TStandardWindow&) = delete;

  // The runtime form whose platform form is form; none for other forms.
  static TStandardWindow* OfForm(const ui::Form* form);

  // ---- TxWindowForm ----
  ui::Form& PlatformForm() override { return form_; }
  bool ShowPage(std::int32_t page_id) override;
  TxPage* ShownPage() override { return page_.get(); }
  void Close() override;
  void RequestClose() override;
  void SetPlayTimerEnabled(bool on) override { play_timer_.setEnabled(on); }

  // ---- TxDispatchForm: what the dispatcher reads and sets ----
  bool Live() const override { return live_; }
  void SetLive(bool on) override { live_ = on; }
  std::int32_t PageID() const override { return page_id_; }
  // The live page container; none once the form has closed.
  TxActive* Active() const override { return active_.get(); }
  // The page to show at the next event tick (PendingPage), and the tick.
  void RequestPage(std::int32_t page_id) override;
  // Schedules the full repaint 1 ms later (the repaint timer).
  void RequestRepaint() override { paint_timer_.setEnabled(true); }
  std::int32_t LastDropID() const override { return last_drop_id_; }
  std::int32_t DragSetID() const override { return drag_set_id_; }
  void SetDragSetID(std::int32_t id) override { drag_set_id_ = id; }
  void ForgetHotObject(TxEntity& object) override;
  std::int32_t ShownPageSeqID() const override;
  std::int32_t SequencePage(std::int32_t sequence_id, int mode) const override;
  void SetSequenceCurrent(std::int32_t sequence_id, std::int32_t page_id) override;

  // ---- Page sequences ----
  // One cursor per sequence of the window, at the sequence's first page, in
  // table order; runs once, at the form's first page display.
  void LoadSequences();
  bool SequencesLoaded() const { return sequences_loaded_; }
  const LxPageSequenceCurrent& SequenceCursors() const { return sequence_cursors_; }

  // ---- TxInputHost (Live, PageID, Active and Form serve it too) ----
  TxPage* Page() const override { return page_.get(); }
  void RunAction(const RxActionRef& action) override { RunFormAction(action); }

  std::int32_t WindowID() const { return window_id_; }
  // This form's dispatcher; none once the form has closed.
  TxEvent* Event() const { return event_.get(); }
  std::int32_t PendingPage() const { return pending_page_; }
  bool PendingClose() const { return pending_close_; }
  void SetLastDropID(std::int32_t id) { last_drop_id_ = id; }
  // True while a page is being built (events are pumped meanwhile).
  bool Building() const { return building_; }
  // True while a handler may hold this window's page on the stack under a
  // run of the loop: a page being built, or a box or dialog up over a
  // handler of the project. Page changes and closes wait meanwhile.
  bool PageHeld() const;
  bool Closed() const { return closed_; }

  // ---- Timers ----
  ui::Timer& EventTimer() { return event_timer_; }
  ui::Timer& PaintTimer() { return paint_timer_; }
  ui::Timer& PlayTimer() { return play_timer_; }
  ui::Timer& DropTimer() { return drop_timer_; }

  // ---- Handlers ----
  void FormActivate();
  void FormDeactivate();
  void FormCloseQuery(bool& can_close);
  void FormClose();
  void FormPaint();
  void EventTimerTimer();
  void PaintTimerTimer();
  void PlayTimerTimer();
  void DropTimerTimer();

  // ---- Input: where the page's controls send their events ----
  // Routes a control's mouse and key events to the window's input (each
  // kind's control set-up calls it); none once the form has closed.
  void AttachInput(ui::Control& control);
  // The same for the mouse's moves, presses and releases only.
  void AttachMouseInput(ui::Control& control);
  WindowInput* Input() const { return input_.get(); }
  // The page's list boxes (by control name), measured and drawn again once
  // the window is live.
  void RegisterListBox(ui::Control& list);
  const std::vector<std::string>& ListBoxes() const { return list_boxes_; }

  // ---- Timed effects ----
  // A timed move of object to (to_x, to_y) on timer; finish runs after the
  // last step. The object takes the position ID and leaves its drop site;
  // keep (a temporary's loan) holds the object until the move ends.
  void StartMove(TxVisibleObject& object, std::int32_t duration_ms, std::int32_t to_x,
                 std::int32_t to_y, std::int32_t position_id, ui::Timer& timer,
                 const RxActionRef& finish = {}, BorrowedItem keep = {}) override;
  void MoveTimerTick(ui::Timer& timer);
  void TransitionTimerTick(ui::Timer& timer);
  void StartShapeTimer(TxFadeEffect& shape, std::int32_t duration_ms, ui::Timer& timer,
                       bool direction);
  void ShapeTimerTick(ui::Timer& timer);
  void StartAnimationTimer(TxFrameEffect& animation, std::int32_t target_frame, ui::Timer& timer,
                           std::int32_t start_frame, bool backward);
  void AnimationTimerTick(ui::Timer& timer);
  void StartPanoramaTimer(TxPanoramaEffect& panorama, std::int32_t steps, ui::Timer& timer);
  void PanoramaTimerTick(ui::Timer& timer);
  void FinishPanoramaTimer(ui::Timer& timer);
  void StartReturnMove(TxVisibleObject& object, std::int32_t duration_ms, std::int32_t from_x,
                       std::int32_t from_y, std::int32_t to_x, std::int32_t to_y);
  void ReturnMoveTick(ui::Timer& timer);
  // Sliders that follow the open clip: registered by the page build, moved
  // by the clip as it plays or seeks.
  void RegisterSlider(TxSliderBinding& slider);
  // position: the clip's position as a fraction of its length.
  void UpdateSliders(float position);
  const LxSliderRecord& Sliders() const { return sliders_; }
  // The handler of the media players' notices: passed to the open clip.
  void MediaPlayerNotify(const media::Player& player, media::Notice notice);
  // The action DropTimer runs 100 ms after the drop. A drop that comes
  // while an earlier one waits queues behind it, so no drop's action is
  // lost; each runs 100 ms after its own drop, in order.
  void SetPendingDrop(const RxActionRef& action) override;
  bool HasPendingDrop() const { return !pending_drops_.empty(); }

  // Teardown of every effect (page change, close): timers stopped first,
  // then the records freed, so no tick reaches a freed record.
  void StopMoves();
  void StopTransitions();
  void StopDragReturns();
  void StopAllEffects();

  const LxMoveRecord& Moves() const { return moves_; }
  const LxMoveRecord& DragReturns() const { return drag_returns_; }
  const LxTransitionRecord& Transitions() const { return transitions_; }
  const LxTransitionRecord& QueuedTransitions() const { return queued_transitions_; }

  // ---- TxActiveView ----
  gfx::Bitmap& BackBuffer() override { return back_buffer_; }
  int ClientWidth() override { return form_.clientWidth(); }
  int ClientHeight() override { return form_.clientHeight(); }
  // Copies rect of the back buffer to the same place on the form.
  void BlitRect(const gfx::Rect& rect) override;
  void PaintPage() override { FormPaint(); }
  ui::Form* Form() override { return &form_; }
  int WindowWidth() override { return window_width_; }
  int WindowHeight() override { return window_height_; }
  void SetBackgroundImage(const gfx::Picture* picture) override { background_image_ = picture; }
  // Each object of the page learns the window that shows it.
  void ObjectBuilt(KindCode kind, TxEntity& object) override;
  void PageClearing() override;
  void QueueTransition(TxLayeredObject& object, std::int32_t duration_ms, int type, bool showing,
                       ui::Timer& timer) override;

  const gfx::Picture* BackgroundImage() const { return background_image_; }

 private:
  // Starts an effect's record on its object's timer (shape fades, animations, panoramas).
  void RunEffectTimer(std::unique_ptr<RxTransitionRecord> record, ui::Timer& timer,
                      void (TStandardWindow::*tick)(ui::Timer&));
  void FormCreate();
  // A top-level action through this form's dispatcher.
  void RunFormAction(const RxActionRef& action);
  // A page that could not be shown leaves the shown one live.
  void KeepShownPage();
  void DrawListBoxes();
  // The hot object, the tab list and the drags forget the page's objects.
  void ForgetPageInput();
  // The hot object loses its highlight and is hot no more.
  void ClearHot();
  void StartQueuedTransitions();
  void StartTransition(std::unique_ptr<RxTransitionRecord> record);
  // Whether the project's open clip lies on this window's page.
  bool ClipIsOurs() const;
  std::int64_t Now() const;
  bool HoldsTimer(const ui::Timer* timer) const;
  // The record that timer's tag names in list, when it is that timer's.
  RxMoveRecord* MoveRecordOf(LxMoveRecord& list, const ui::Timer& timer);
  RxTransitionRecord* TransitionRecordOf(const ui::Timer& timer);

  std::int32_t window_id_ = 0;
  std::int32_t window_width_ = 0;
  std::int32_t window_height_ = 0;
  ui::Form form_;

  std::int32_t page_id_ = 0;
  std::unique_ptr<TxPage> page_;
  std::unique_ptr<TxActive> active_;
  std::unique_ptr<TxEvent> event_;
  std::int32_t pending_page_ = 0;
  bool pending_close_ = false;
  bool live_ = false;
  bool building_ = false;
  bool closed_ = false;
  gfx::Bitmap back_buffer_;
  gfx::Bitmap transition_bitmap_;
  const gfx::Picture* background_image_ = nullptr;

  // After the container: the input refers to its objects and goes first.
  std::unique_ptr<WindowInput> input_;

  // Effects.
  LxMoveRecord moves_;
  LxTransitionRecord transitions_;
  LxTransitionRecord queued_transitions_;
  LxMoveRecord drag_returns_;
  LxSliderRecord sliders_;
  struct PendingDropAction {
    RxActionRef Action;
    std::int64_t Due = 0;
  };
  std::deque<PendingDropAction> pending_drops_;
  std::int32_t last_drop_id_ = 0;
  std::int32_t drag_set_id_ = 0;
  std::vector<std::string> list_boxes_;

  LxPageSequenceCurrent sequence_cursors_;
  bool sequences_loaded_ = false;

  // Timers last: they go before the form that owns them.
  ui::Timer event_timer_;
  ui::Timer play_timer_;
  ui::Timer paint_timer_;
  ui::Timer drop_timer_;
};

// Makes the runtime forms of a project's windows (TxProject::SetWindowFormFactory).
class TStandardWindowFactory : public TxWindowFormFactory {
 public:
  std::unique_ptr<TxWindowForm> CreateForm(TxWindow& window) override;
};

}  // namespace kv
