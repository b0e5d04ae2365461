#pragma once
// The application loop. Everything runs on one thread: input, timers,
// posted work and painting are dispatched from here, and nested modal runs
// (message boxes, dialogs, the player shell) pump the same loop. Worker
// threads only post work into it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/cursor.h"
#include "platform/ui/input.h"
#include "platform/ui/timer.h"
#include "platform/ui/trace.h"

namespace kv::ui {

class Control;
class Form;

class Application {
 public:
  // Becomes the current application (instance()) until destroyed.
  explicit Application(std::unique_ptr<Backend> backend);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  static Application* instance();

  Backend& backend() { return *backend_; }
  TimerQueue& timers() { return timers_; }
  CursorTable& cursors() { return cursors_; }
  Trace& trace() { return trace_; }

  // The application's clock, in milliseconds.
  int64_t now() const { return backend_->nowMs(); }

  // Runs until quit().
  void run();
  // Ends every run, modal ones included.
  void quit() { quitting_ = true; }
  bool quitting() const { return quitting_; }
  // Shows form modally and runs the loop until it closes (or the
  // application quits); returns its modal result. Other forms get no input
  // meanwhile, but their timers and painting go on.
  int runModal(Form& form);
  // Dispatches what is pending now (input, posted work, due timers,
  // paints) without waiting. Safe to call from inside any handler.
  void processPendingEvents();
  // How many rounds of the loop are on the stack now: 0 outside the loop,
  // 1 in a handler of the outermost run, more in a handler of a run nested
  // inside another handler (a message box, a dialog, a pump of the loop).
  int loopDepth() const { return loopDepth_; }
  // Runs the loop (nested when called from a handler) until done() answers
  // true or the application quits. Unlike a modal run, every form keeps
  // taking input.
  void runUntil(const std::function<bool()>& done);

  // Work outside the loop that the loop waits for (a download on a worker
  // thread, which posts its progress and its end). While any is pending, a
  // headless run lets its virtual clock stand still and waits in real time
  // for what the work posts. Thread-safe; OutsideWork holds one.
  void beginOutsideWork() { outsideWork_++; }
  void endOutsideWork();
  bool outsideWorkPending() const { return outsideWork_.load() > 0; }

  // Thread-safe: runs work on the loop's thread soon.
  void post(std::function<void()> work);
  // Loop thread only: runs work on the loop once the clock has reached
  // whenMs. It runs with the posted work of the round in which it falls
  // due, so before the timers due at the same time (a notice comes before
  // a tick). Answers an id for cancelTimedPost.
  int postAt(int64_t whenMs, std::function<void()> work);
  // Takes a timed post back before it runs (an unknown id is ignored).
  void cancelTimedPost(int id);
  // The earliest deadline of the timers and the timed posts; -1 for none.
  int64_t nextDeadline();
  // Frees an object at the next round of the loop, for objects whose own
  // handler may still be on the stack (a form closing from its timer).
  template <class T>
  void disposeLater(std::unique_ptr<T> object) {
    if (!object) return;
    post([held = std::shared_ptr<T>(std::move(object))]() mutable { held.reset(); });
  }

  // The application-wide key hook: sees every key-down before the
  // controls, but the Tab of a form with a Tab order of its own. Hooks
  // form a stack, newest first; a hook that answers true takes the key.
  // Hooks can be removed in any order.
  using KeyHook = std::function<bool(int key, ShiftState shift)>;
  int addKeyHook(KeyHook hook);
  void removeKeyHook(int id);

  void beep() { backend_->beep(); }
  // The desktop's clipboard, as text in the 8-bit code page.
  void setClipboardText(const std::string& text);
  std::string clipboardText();

  // The screen cursor overrides every control's cursor while it is not
  // the default (0).
  int screenCursor() const { return screenCursor_; }
  void setScreenCursor(int number);

  // Forms, in the order they were last activated (newest last).
  const std::vector<Form*>& forms() const { return forms_; }
  Form* activeForm() const { return active_; }
  Form* findForm(uint64_t serial) const;
  // The innermost modal form, or nullptr.
  Form* modalForm() const { return modal_.empty() ? nullptr : modal_.back(); }
  // The forms of the modal runs going on, outermost first.
  const std::vector<Form*>& modalForms() const { return modal_; }

  // Backends hand input over here; it is dispatched by the loop.
  void queueInput(InputEvent event);

  // Two clicks on a form's own area at most this far apart in time (ms) and
  // space (pixels) make a double click.
  static constexpr int64_t kDoubleClickMs = 500;
  static constexpr int kDoubleClickDistance = 4;

  // Counts dispatched events (benchmarks and tests).
  uint64_t dispatchedEvents() const { return dispatched_; }

  // Used by forms and controls.
  void registerForm(Form& form);
  void unregisterForm(Form& form);
  // Makes form the active form (nullptr: none) and asks the desktop to
  // bring its window to the front with the keyboard, unless it has the
  // keyboard already.
  void activate(Form* form);
  void formHidden(Form& form);
  void controlGone(Control& control);
  void updateCursor();

 private:
  // One round of the loop; waits when block is set and nothing was done.
  void iterate(bool block);
  bool dispatchPosted();
  bool dispatchInput();
  void dispatch(const InputEvent& e);
  void dispatchMouse(Form& form, const InputEvent& e);
  void dispatchKey(Form& form, const InputEvent& e);
  void dispatchWheel(Form& form, const InputEvent& e);
  bool paintForms();
  bool acceptsInput(const Form& form) const;
  // The activation the loop's own activate asks for (askDesktop) and the
  // one the desktop reports it has made, which asks the desktop for
  // nothing: an answer to its own report would start a new round of focus
  // changes.
  void changeActivation(Form* form, bool askDesktop);
  // The form whose activation form's is: the form it came up over, for a
  // form that is part of the activation behind it (nullptr when that has
  // gone); form itself otherwise.
  Form* activationOf(Form* form) const;
  void closeOverModal(Form& form);

  std::unique_ptr<Backend> backend_;
  TimerQueue timers_;
  CursorTable cursors_;
  Trace trace_;
  bool quitting_ = false;
  int loopDepth_ = 0;
  std::atomic<int> outsideWork_{0};

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  struct TimedPost {
    int64_t when;
    int id;
    std::function<void()> work;
  };
  std::vector<TimedPost> timedPosts_;  // in the order posted
  int nextTimedPostId_ = 1;
  std::deque<InputEvent> input_;

  struct HookEntry {
    int id;
    KeyHook hook;
  };
  std::vector<HookEntry> hooks_;
  int nextHookId_ = 1;

  std::vector<Form*> forms_;
  std::vector<Form*> modal_;
  Form* active_ = nullptr;
  int screenCursor_ = 0;
  int shownCursor_ = 1 << 30;
  uint64_t shownCursorRevision_ = ~0ull;
  // The control under the mouse (for cursors) and the one the mouse was
  // pressed on (capture), with its form.
  Control* hover_ = nullptr;
  Form* hoverForm_ = nullptr;
  Control* capture_ = nullptr;
  Form* captureForm_ = nullptr;
  bool captureIsForm_ = false;
  ShiftState buttons_ = 0;
  // The form whose activation the desktop reported and the loop did not
  // keep (a modal window took the focus back, with a beep): the press that
  // follows on it, of the same click, asks for nothing again.
  uint64_t refusedReport_ = 0;
  uint64_t dispatched_ = 0;
  // The last click on a form's own area, for double clicks.
  struct FormClick {
    uint64_t form = 0;
    int64_t at = 0;
    Point point{};
  } lastFormClick_;

  // A control pointer that becomes nullptr when its control is destroyed
  // (handlers may free controls while the loop still holds them).
  struct Watched {
    Watched(Application& app, Control* control);
    ~Watched();
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    Application& app;
    Control* ptr;
  };
  std::vector<Control**> watches_;
};

// One piece of outside work pending on the current application, from
// construction to destruction.
class OutsideWork {
 public:
  OutsideWork();
  ~OutsideWork();
  OutsideWork(const OutsideWork&) = delete;
  OutsideWork& operator=(const OutsideWork&) = delete;

 private:
  Application* app_;
};

// Saves the screen cursor, sets another one, and restores the saved one on
// the way out.
class ScreenCursorOverride {
 public:
  explicit ScreenCursorOverride(int number);
  ~ScreenCursorOverride();
  ScreenCursorOverride(const ScreenCursorOverride&) = delete;
  ScreenCursorOverride& operator=(const ScreenCursorOverride&) = delete;

 private:
  int saved_ = 0;
};

}  // namespace kv::ui
