// Where the player's dialogs go: over the project's current window, or in
// the middle of the screen when no window is open.
#pragma once

namespace kv {
namespace ui {
class Form;
}

// The form of the current project's current window; null when none is open.
ui::Form* CurrentWindowForm();

// Places the dialog in the middle of the owner (outer sizes), or of the
// screen without one.
void CentreOn(ui::Form& dialog, const ui::Form* owner);

}  // namespace kv
