/*
 * Carries out the headless backend: windows that only count their presents, a virtual clock moved
 * by wait, advance, waitFor and runClockTo, and scripted input that becomes InputEvents queued on
 * the attached Application. Every input helper builds an event addressed by the form's serial and
 * hands it to queue, so the loop dispatches events in the order the helpers were called. wait
 * decides what an idle loop does next: wait in real time for outside work, run the clock toward a
 * pending target or a self-driven modal form's deadline, or ask the driver. advance and the input
 * helpers reach app_ directly, so attach must come first.
 */
#include "platform/ui/headless/headless_backend.h"

#include <algorithm>
#include <chrono>

namespace kv::ui {

// Every setter is ignored; present only bumps this window's count in the backend's presentCounts_,
// which it reaches as a friend.
class HeadlessWindow : public NativeWindow {
 public:
  HeadlessWindow(HeadlessBackend& backend, uint64_t serial) : backend_(backend), serial_(serial) {}
  void setCaption(const std::string&) override {}
  void setGeometry(Point, Size) override {}
  void setVisible(bool) override {}
  void setFramed(bool) override {}
  void raise() override {}
  void present(const gfx::Bitmap&) override {
    // The list holds one (serial, count) pair per presented form; a serial's first present appends
    // its pair at 1.
    for (auto& [s, n] : backend_.presentCounts_)
      if (s == serial_) {
        n++;
        return;
      }
    backend_.presentCounts_.emplace_back(serial_, 1);
  }

 private:
  HeadlessBackend& backend_;
  uint64_t serial_;
};

// The window keeps a reference to this backend, so the backend must outlive every window it
// creates.
std::unique_ptr<NativeWindow> HeadlessBackend::createWindow(Form& form) {
  return std::make_unique<HeadlessWindow>(*this, form.serial());
}

int HeadlessBackend::presents(const Form& form) const {
  for (const auto& [s, n] : presentCounts_)
    if (s == form.serial()) return n;
  return 0;
}

// Only the cursor number is kept; the image is ignored.
void HeadlessBackend::setCursor(int number, const CursorImage*) { cursor_ = number; }

bool HeadlessBackend::takeMessageBox(const std::string& caption, const std::string& text,
                                     BoxIcon icon) {
  boxes_.push_back({caption, text, icon});
  return !holdBoxes_;
}

bool HeadlessBackend::runClockTo(int64_t to) {
  // With limit 500 and now 300, a run to 800 stops the clock at 500, marks the limit reached and
  // answers false; a run to 400 moves to 400 and answers true. The max keeps the clock from going
  // back when `to` is earlier than now.
  if (limit_ >= 0 && to > limit_) {
    now_ = std::max(now_, limit_);
    limitReached_ = true;
    return false;
  }
  now_ = std::max(now_, to);
  return true;
}

bool HeadlessBackend::wait(int64_t deadlineMs) {
  if (app_ != nullptr && app_->outsideWorkPending()) {
    // No time passes while the outside world works: what it posts decides
    // what comes next, so runs stay the same however long it takes.
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The 50 ms cap means the loop looks again even without a wake; either way the answer is true,
    // and woken_ is cleared for the next wait.
    wakeUp_.wait_for(lock, std::chrono::milliseconds(50), [this] { return woken_; });
    woken_ = false;
    return true;
  }
  // With target 1000 and now 400, a deadline of 700 runs to 700 and one of -1 runs to 1000, so a
  // script's wait is used up before the driver is asked again.
  if (target_ > now_) return runClockTo(deadlineMs >= 0 ? std::min(deadlineMs, target_) : target_);
  // A self-driven modal form runs on the clock alone; with no deadline there is no time to run to,
  // so the driver is asked instead.
  if (app_ != nullptr && deadlineMs >= 0) {
    if (Form* modal = app_->modalForm(); modal != nullptr && modal->selfDriven())
      return runClockTo(deadlineMs);
  }
  // No driver means no input will come, and false lets the application quit.
  if (!driver_) return false;
  return driver_(*this);
}

void HeadlessBackend::wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    // Setting the flag under the lock, before the notify, keeps a wake that comes between the
    // predicate check and the sleep from being lost.
    woken_ = true;
  }
  wakeUp_.notify_one();
}

void HeadlessBackend::waitFor(int64_t ms) {
  // Two waitFor(100) calls at the same time give a target of now+100, not now+200; zero or
  // negative ms change nothing.
  if (ms > 0) target_ = std::max(target_, now_ + ms);
}

void HeadlessBackend::advance(int64_t ms) {
  // Negative ms counts as 0. Raising target_ makes a modal run started inside processPendingEvents
  // run its clock to the same end through wait.
  const int64_t end = now_ + std::max<int64_t>(ms, 0);
  target_ = std::max(target_, end);
  app_->processPendingEvents();
  // With now 0, advance(250) and timers due at 100 and 200: the clock goes to 100, events run,
  // then 200, events run, then 250 and events run once more. A deadline past the end or a quitting
  // application ends the stepping.
  for (;;) {
    const int64_t next = app_->nextDeadline();
    if (next < 0 || next > end || app_->quitting()) break;
    now_ = std::max(now_, next);
    app_->processPendingEvents();
  }
  now_ = std::max(now_, end);
  app_->processPendingEvents();
}

void HeadlessBackend::queue(InputEvent e) { app_->queueInput(std::move(e)); }

void HeadlessBackend::queueMouse(InputEvent::Type type, Form& form, int x, int y,
                                 MouseButton button, ShiftState shift) {
  InputEvent e;
  e.type = type;
  e.form = form.serial();
  e.x = x;
  e.y = y;
  e.button = button;
  e.shift = shift;
  queue(std::move(e));
}

void HeadlessBackend::press(Form& form, int x, int y, MouseButton button, ShiftState shift) {
  queueMouse(InputEvent::Type::MouseDown, form, x, y, button, shift);
}

void HeadlessBackend::move(Form& form, int x, int y, ShiftState shift) {
  // A move carries MouseButton::Left as its button.
  queueMouse(InputEvent::Type::MouseMove, form, x, y, MouseButton::Left, shift);
}

void HeadlessBackend::release(Form& form, int x, int y, MouseButton button, ShiftState shift) {
  queueMouse(InputEvent::Type::MouseUp, form, x, y, button, shift);
}

void HeadlessBackend::click(Form& form, int x, int y, ShiftState shift) {
  press(form, x, y, MouseButton::Left, shift);
  release(form, x, y, MouseButton::Left, shift);
}

void HeadlessBackend::wheel(Form& form, int x, int y, int lines) {
  InputEvent e;
  e.type = InputEvent::Type::Wheel;
  e.form = form.serial();
  e.x = x;
  e.y = y;
  // The number of lines travels in the event's key field.
  e.key = lines;
  queue(std::move(e));
}

bool HeadlessBackend::clickControl(Form& form, const std::string& name) {
  Control* c = form.findControl(name);
  if (!c || !c->showing()) return false;
  const Rect r = c->rectInForm();
  for (auto type : {InputEvent::Type::MouseDown, InputEvent::Type::MouseUp}) {
    InputEvent e;
    e.type = type;
    e.form = form.serial();
    // The middle of the control: left 10 and width 81 give x 50. Naming the control in the event
    // sends it to that control.
    e.x = gfx::saturateToInt(int64_t{r.left} + r.width / 2);
    e.y = gfx::saturateToInt(int64_t{r.top} + r.height / 2);
    e.control = name;
    queue(std::move(e));
  }
  return true;
}

void HeadlessBackend::keyDown(Form& form, int key, ShiftState shift) {
  InputEvent e;
  e.type = InputEvent::Type::KeyDown;
  e.form = form.serial();
  e.key = key;
  e.shift = shift;
  queue(std::move(e));
}

void HeadlessBackend::keyUp(Form& form, int key, ShiftState shift) {
  InputEvent e;
  e.type = InputEvent::Type::KeyUp;
  e.form = form.serial();
  e.key = key;
  e.shift = shift;
  queue(std::move(e));
}

// For shift = kShift|kCtrl: Shift goes down holding Shift, Ctrl goes down holding both, the key
// goes down and up with both, then Ctrl goes up holding Shift and Shift goes up holding nothing.
void HeadlessBackend::pressKey(Form& form, int key, ShiftState shift) {
  static constexpr std::pair<ShiftState, int> mods[] = {
      {kShift, key::kShiftKey}, {kCtrl, key::kCtrlKey}, {kAlt, key::kAltKey}};
  ShiftState held = 0;
  for (auto [bit, code] : mods)
    if (shift & bit) {
      held |= bit;
      keyDown(form, code, held);
    }
  keyDown(form, key, shift);
  keyUp(form, key, shift);
  for (auto it = std::rbegin(mods); it != std::rend(mods); ++it)
    if (shift & it->first) {
      held &= static_cast<ShiftState>(~it->first);
      keyUp(form, it->second, held);
    }
}

void HeadlessBackend::typeText(Form& form, const std::string& text) {
  // Each byte of text becomes its own KeyDown, Text and KeyUp; 'a' gives key 'A' with no shift,
  // 'A' gives key 'A' with kShift, digits and space keep their own code, anything else gives 0.
  for (char c : text) {
    int code = 0;
    ShiftState shift = 0;
    const int ch = static_cast<unsigned char>(c);
    if (ch >= 'a' && ch <= 'z') code = ch - 'a' + 'A';
    if (ch >= 'A' && ch <= 'Z') {
      code = ch;
      shift = kShift;
    }
    if ((ch >= '0' && ch <= '9') || ch == ' ') code = ch;
    keyDown(form, code, shift);
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.form = form.serial();
    e.text = std::string(1, c);
    queue(std::move(e));
    keyUp(form, code, shift);
  }
}

void HeadlessBackend::activateWindow(Form& form) {
  InputEvent e;
  e.type = InputEvent::Type::Activate;
  e.form = form.serial();
  queue(std::move(e));
}

void HeadlessBackend::requestClose(Form& form) {
  InputEvent e;
  e.type = InputEvent::Type::CloseRequest;
  e.form = form.serial();
  queue(std::move(e));
}

void HeadlessBackend::resizeWindow(Form& form, int width, int height) {
  InputEvent e;
  e.type = InputEvent::Type::Resize;
  e.form = form.serial();
  // The client width and height travel in x and y.
  e.x = width;
  e.y = height;
  queue(std::move(e));
}

}  // namespace kv::ui
