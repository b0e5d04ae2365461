// Cursor choices of a project: {type, ID} pairs. Type 3 names a
// cursor file of the project (a "data09" row of FileType 8) by resource ID:
// its screen cursor number is 4 + its position among those rows, or 0 when
// the ID is not among them. Any other type names a cursor number directly,
// taken as a 16-bit value (0 default, the standard cursors negative).
// These are cursor operations of the utilities object, kept as free
// functions beside the resources that number the project's cursors.
#pragma once

#include <cstdint>

#include "store/record_list.h"

namespace kv {
namespace ui {
class Control;
class CursorTable;
}  // namespace ui

struct RxCursorSpec {
  std::int32_t Type = 0;
  std::int32_t ID = 0;
};

// The screen cursor number that a (type, ID) cursor choice names; cursor_files lists the
// FileType-8 rows in table order (TxResource::CursorList).
int CursorNumberOf(const RxCursorSpec& spec, const LxList& cursor_files);

// Registers the built-in hand cursors at 1 (open hand), 2 (closed hand)
// and 3 (pointing finger).
void LoadBuiltInCursors(ui::CursorTable& table);

void SetControlCursor(ui::Control& control, const RxCursorSpec& spec, const LxList& cursor_files);
// The screen cursor overrides every control's; without an application
// these do nothing.
void SetScreenCursor(const RxCursorSpec& spec, const LxList& cursor_files);
void ResetControlCursor(ui::Control& control);
void ResetScreenCursor();

}  // namespace kv
