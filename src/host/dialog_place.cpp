#include "host/dialog_place.h"

#include <algorithm>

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
  const ui::Size outer = dialog.outerSize();
  if (owner != nullptr) {
    const ui::Size size = owner->outerSize();
    dialog.setPosition(owner->position().x + (size.width - outer.width) / 2,
                       owner->position().y + (size.height - outer.height) / 2);
    return;
  }
  const ui::Size screen = dialog.screenSize();
  dialog.setPosition(std::max(0, (screen.width - outer.width) / 2),
                     std::max(0, (screen.height - outer.height) / 2));
}

}  // namespace kv
