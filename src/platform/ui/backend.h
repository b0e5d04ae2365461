#pragma once
// What a backend gives the loop: a clock, waiting for input, one native
// window per form, cursors, the beep and message boxes. The SDL2 backend
// and the headless backend implement it; the system code never sees which
// one runs.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/ui/geometry.h"

namespace kv::ui {

class Application;
class Form;
struct CursorImage;

enum class BoxIcon : uint8_t { None, Error };

// The backend's side of one form.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void setCaption(const std::string& caption) = 0;
  // Position of the client area on the screen and its size.
  virtual void setGeometry(Point outerPosition, Size clientSize) = 0;
  virtual void setVisible(bool visible) = 0;
  // Shows the window without giving it the keyboard: the active window
  // stays active.
  virtual void showWithoutActivation() { setVisible(true); }
  // With or without the frame (border and caption bar).
  virtual void setFramed(bool framed) = 0;
  // Brings the window to the front and gives it the keyboard.
  virtual void raise() = 0;
  // Whether the desktop gives the window the keyboard now, as far as the
  // backend has heard (a backend without a desktop: always).
  virtual bool hasKeyboard() const { return true; }
  // Shows the composed client picture.
  virtual void present(const gfx::Bitmap& client) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Called once when the application takes the backend.
  virtual void attach(Application& app) = 0;

  // The clock in milliseconds; never goes back.
  virtual int64_t nowMs() = 0;
  // Hands every input event that is ready to the application
  // (Application::queueInput) without waiting.
  virtual void poll() = 0;
  // Waits until input is ready, something is posted, or the clock reaches
  // deadlineMs (-1: no deadline), handing input over as poll does. Returns
  // false when no input will ever come again (a finished script).
  virtual bool wait(int64_t deadlineMs) = 0;
  // Thread-safe: makes a wait return soon (work was posted).
  virtual void wake() = 0;

  virtual std::unique_ptr<NativeWindow> createWindow(Form& form) = 0;
  virtual Size screenSize() = 0;
  // Shows the cursor by number; image is the table's picture or nullptr
  // for a standard cursor.
  virtual void setCursor(int number, const CursorImage* image) = 0;
  virtual void beep() = 0;
  // Gives the backend the chance to deal with a message box itself (the
  // headless backend records and acknowledges it). False: the loop shows
  // its own modal dialog.
  virtual bool takeMessageBox(const std::string& caption, const std::string& text,
                              BoxIcon icon) = 0;
  // The clipboard's text in the 8-bit code page; a backend without the
  // desktop's clipboard keeps it here.
  virtual void setClipboardText(const std::string& text) { clipboard_ = text; }
  virtual std::string clipboardText() { return clipboard_; }

 private:
  std::string clipboard_;
};

}  // namespace kv::ui
