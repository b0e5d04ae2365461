/*
 * Turns a project's (type, ID) cursor choices into screen cursor numbers and applies them to one
 * control or to the whole screen. Each setter goes through CursorNumberOf, so a type-3 choice
 * needs cursor_files in the same table order that numbers the project's cursors.
 */
#include "store/cursor_choice.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "store/utils.h"

namespace kv {

int CursorNumberOf(const RxCursorSpec& spec, const LxList& cursor_files) {
  if (spec.Type == 3) {
    const int index = TUtils::IndexOfID(cursor_files, spec.ID);
    // An ID missing from cursor_files gives the default cursor, not a number past the project's
    // cursors.
    return index < 0 ? ui::kCursorDefault : ui::kFirstProjectCursor + index;
  }
  // The low 16 bits are read as a signed value, so an ID of 0xFFFE gives -2 and 0x10005 gives 5.
  return static_cast<std::int16_t>(spec.ID & 0xFFFF);
}

void LoadBuiltInCursors(ui::CursorTable& table) { table.installHandCursors(); }

void SetControlCursor(ui::Control& control, const RxCursorSpec& spec, const LxList& cursor_files) {
  control.setCursor(CursorNumberOf(spec, cursor_files));
}

void SetScreenCursor(const RxCursorSpec& spec, const LxList& cursor_files) {
  if (ui::Application* app = ui::Application::instance())
    app->setScreenCursor(CursorNumberOf(spec, cursor_files));
}

void ResetControlCursor(ui::Control& control) { control.setCursor(ui::kCursorDefault); }

void ResetScreenCursor() {
  if (ui::Application* app = ui::Application::instance()) app->setScreenCursor(ui::kCursorDefault);
}

}  // namespace kv
