#pragma once
// The headless backend: a virtual clock that the test or the script
// advances, windows that exist only as pictures, scripted input addressed
// to a form by point or by control name, message boxes recorded and
// acknowledged, and a count of beeps.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"

namespace kv::ui {

class HeadlessBackend : public Backend {
 public:
  struct RecordedBox {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
  };

  // ---- Backend
  void attach(Application& app) override { app_ = &app; }
  int64_t nowMs() override { return now_; }
  void poll() override {}
  // While outside work is pending (Application::outsideWorkPending) the
  // clock stands still and the wait is for what the work posts, in real
  // time; while a self-driven form is the innermost modal one the clock
  // runs on to the next timer; otherwise the driver is asked.
  bool wait(int64_t deadlineMs) override;
  void wake() override;
  std::unique_ptr<NativeWindow> createWindow(Form& form) override;
  Size screenSize() override { return screen_; }
  void setCursor(int number, const CursorImage* image) override;
  void beep() override { beeps_++; }
  bool takeMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) override;

  // ---- the virtual clock
  // Advances the clock by ms from outside any run of the loop, stepping
  // through every timer deadline on the way so ticks fire at their times
  // and in order; pending input is dispatched first. Modal runs started
  // meanwhile run on the same clock up to the same end.
  void advance(int64_t ms);
  // Inside a run: lets the clock run ms further before the driver is asked
  // again (what a script's wait does).
  void waitFor(int64_t ms);
  // Moves the clock on at once, as a handler that takes ms would.
  void stall(int64_t ms) { now_ += ms > 0 ? ms : 0; }
  // Inside a run the clock never passes limitMs (-1: no limit): a wait
  // that would go further stops the clock there and ends the run.
  void setTimeLimit(int64_t limitMs) { limit_ = limitMs; }
  int64_t timeLimit() const { return limit_; }
  bool timeLimitReached() const { return limitReached_; }

  // Called when a run of the loop has nothing left to do; it queues input
  // or calls waitFor, and answers false when no input will come again (the
  // application then quits).
  using Driver = std::function<bool(HeadlessBackend&)>;
  void setDriver(Driver driver) { driver_ = std::move(driver); }

  // ---- scripted input, dispatched by the loop in order
  void press(Form& form, int x, int y, MouseButton button = MouseButton::Left,
             ShiftState shift = 0);
  void move(Form& form, int x, int y, ShiftState shift = 0);
  void release(Form& form, int x, int y, MouseButton button = MouseButton::Left,
               ShiftState shift = 0);
  void click(Form& form, int x, int y, ShiftState shift = 0);
  // The wheel turned by lines at (x, y) (positive: away from the user).
  void wheel(Form& form, int x, int y, int lines);
  // A press and release in the middle of the named control, delivered to
  // that control; false when no showing control has that name.
  bool clickControl(Form& form, const std::string& name);
  void keyDown(Form& form, int key, ShiftState shift = 0);
  void keyUp(Form& form, int key, ShiftState shift = 0);
  // The modifier keys go down, the key goes down and up, the modifiers go
  // up again.
  void pressKey(Form& form, int key, ShiftState shift = 0);
  // Each character as a key press with its text (letters and digits carry
  // their key codes, other characters key code 0).
  void typeText(Form& form, const std::string& text);
  void activateWindow(Form& form);
  void requestClose(Form& form);
  // The desktop gives the form's window a client area of width by height
  // (a window manager that sizes its windows, the user dragging the frame).
  void resizeWindow(Form& form, int width, int height);

  // ---- what the windows and the loop showed
  const std::vector<RecordedBox>& boxes() const { return boxes_; }
  // With held boxes the loop shows its own dialog (named "MessageBox",
  // button "OK") and waits for scripted input; otherwise a box is recorded
  // and acknowledged at once.
  void setHoldBoxes(bool hold) { holdBoxes_ = hold; }
  int shownCursor() const { return cursor_; }
  int beeps() const { return beeps_; }
  void setScreenSize(Size size) { screen_ = size; }
  // Presents of a form so far.
  int presents(const Form& form) const;

 private:
  friend class HeadlessWindow;
  void queue(InputEvent e);
  void queueMouse(InputEvent::Type type, Form& form, int x, int y, MouseButton button,
                  ShiftState shift);

  // Moves the clock to `to`, or to the time limit when that comes first
  // (then false: the run ends).
  bool runClockTo(int64_t to);

  Application* app_ = nullptr;
  std::mutex wakeMutex_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
  int64_t now_ = 0;
  int64_t target_ = 0;
  int64_t limit_ = -1;
  bool limitReached_ = false;
  Driver driver_;
  std::vector<RecordedBox> boxes_;
  bool holdBoxes_ = false;
  int cursor_ = 0;
  int beeps_ = 0;
  Size screen_{1024, 768};
  std::vector<std::pair<uint64_t, int>> presentCounts_;
};

}  // namespace kv::ui
