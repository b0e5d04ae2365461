/*
 * Finds the form of the current project's current window, treating a released project as having
 * none. It then centres a dialog on that form by outer sizes, or on the screen when there is no
 * owner.
 */
#include "host/dialog_place.h"

#include "core/project.h"
#include "core/window.h"
#include "platform/ui/form.h"

namespace kv {

ui::Form* CurrentWindowForm() {
  TxProject* project = Project();
  if (project == nullptr || project->Released()) return nullptr;
  TxWindow* window = project->CurrentWindow();
  TxWindowForm* form = window != nullptr ? window->Form() : nullptr;
  return form != nullptr ? &form->PlatformForm() : nullptr;
}

void CentreOn(ui::Form& dialog, const ui::Form* owner) {
  if (owner == nullptr) {
    dialog.centreOnScreen();
    return;
  }
  const ui::Size outer = dialog.outerSize();
  const ui::Size size = owner->outerSize();
  // Owner at x 100 and 400 wide, dialog 200 wide: x = 100 + (400 - 200) / 2 = 200. A larger dialog
  // gets a negative offset and overhangs the owner.
  dialog.setPosition(owner->position().x + (size.width - outer.width) / 2,
                     owner->position().y + (size.height - outer.height) / 2);
}

}  // namespace kv
