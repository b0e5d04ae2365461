#pragma once
// Input vocabulary shared by the loop, the controls and the backends: the
// shift state, mouse buttons, the classic virtual-key codes and the events a
// backend hands to the loop.
#include <cstdint>
#include <string>

namespace kv::ui {

// Shift state: modifier keys and mouse buttons held during an event.
using ShiftState = uint8_t;
inline constexpr ShiftState kShift = 1;
inline constexpr ShiftState kAlt = 2;
inline constexpr ShiftState kCtrl = 4;
inline constexpr ShiftState kLeftButton = 8;
inline constexpr ShiftState kRightButton = 16;
inline constexpr ShiftState kMiddleButton = 32;

enum class MouseButton : uint8_t { Left, Right, Middle };

// Virtual-key codes. Letters are their upper-case ASCII code, digits their
// ASCII digit.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShiftKey = 16;
inline constexpr int kCtrlKey = 17;
inline constexpr int kAltKey = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;
}  // namespace key

// One event from a backend, addressed to a form by its serial number (so an
// event queued for a form that has gone away is dropped, never dereferenced).
struct InputEvent {
  enum class Type : uint8_t {
    MouseDown,
    MouseUp,
    MouseMove,
    Wheel,  // the wheel turned by `key` lines (positive: away from the user)
    KeyDown,
    KeyUp,
    Text,          // characters typed, in the 8-bit code page
    CloseRequest,  // the user asked the window to close
    Activate,      // the window got the focus
    Deactivate,    // the window lost the focus to something not ours
    Expose,        // the window needs presenting again
    Resize,        // the desktop gave the window a client area of x by y pixels
  };
  Type type = Type::MouseMove;
  uint64_t form = 0;  // Form::serial()
  int x = 0;          // client coordinates of the form
  int y = 0;
  MouseButton button = MouseButton::Left;
  ShiftState shift = 0;
  int key = 0;
  std::string text;
  // Scripted input may name the control it is meant for; then hit testing
  // is skipped for the press (and the click) and the control takes it.
  std::string control;
};

}  // namespace kv::ui
