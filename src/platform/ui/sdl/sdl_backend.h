#pragma once
// The SDL2 backend: one real window per form showing its presented
// picture, SDL input mapped to the loop's events, SDL cursors, and a wake-up
// event that lets worker threads' posts end a wait at once.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/input.h"

namespace kv::ui {

class SdlBackend : public Backend {
 public:
  // Starts SDL's video; throws std::runtime_error when there is no display.
  SdlBackend();
  ~SdlBackend() override;

  void attach(Application& app) override { app_ = &app; }
  int64_t nowMs() override;
  void poll() override;
  bool wait(int64_t deadlineMs) override;
  void wake() override;
  std::unique_ptr<NativeWindow> createWindow(Form& form) override;
  Size screenSize() override;
  void setCursor(int number, const CursorImage* image) override;
  void beep() override;
  bool takeMessageBox(const std::string&, const std::string&, BoxIcon) override { return false; }
  void setClipboardText(const std::string& text) override;
  std::string clipboardText() override;

  // For the smoke test: real SDL events put on SDL's queue, and the pixels
  // of a form's window as last presented.
  void injectClick(const Form& form, int x, int y);
  // The left button alone, pressed or released at (x, y) of the form's window.
  void injectPress(const Form& form, int x, int y);
  void injectRelease(const Form& form, int x, int y);
  // Moves the display's real pointer to (x, y) of the form's window; the
  // display reports the movement back through SDL's queue as a mouse motion.
  void movePointer(const Form& form, int x, int y);
  // A key pressed and released in the form's window with the modifiers of
  // shift held.
  void injectKey(const Form& form, int virtualKey, ShiftState shift = 0);
  // A key typed on the keyboard: it reaches the window the display gives the
  // keyboard, and none when it gives it no window of ours.
  void typeKey(int virtualKey, ShiftState shift = 0);
  // Whether the display gives the form's window the keyboard.
  bool hasKeyboard(const Form& form);
  // A window that is none of the forms' takes the keyboard and, once the
  // display has given it, goes, as another program's window that closes does.
  void takeKeyboardAway();
  // Characters typed into the form's window, as SDL's text input brings them.
  void injectText(const Form& form, const std::string& utf8);
  // The desktop asks the form's window to close (its close button).
  void injectCloseRequest(const Form& form);
  gfx::Bitmap readBack(const Form& form);
  // The pixels the display shows in the form's window, asked of the display
  // server (X11 only; empty elsewhere).
  gfx::Bitmap displayed(const Form& form);
  // The display resizes the form's window as a window manager or the user's
  // drag does, without the program asking (X11 only; false elsewhere).
  bool resizeFromOutside(const Form& form, int width, int height);
  // The title of the form's window as the desktop has it.
  std::string windowTitle(const Form& form);
  // Beeps so far.
  int beeps() const { return beeps_; }

  struct Impl;  // SDL state, known only to the backend's source

 private:
  std::unique_ptr<Impl> impl_;
  Application* app_ = nullptr;
  int beeps_ = 0;
};

}  // namespace kv::ui
