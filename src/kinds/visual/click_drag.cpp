/*
 * Implements the click-drag base. Style and highlight settings are read from the object's column
 * values, while the enabled and highlighted marks are kept in its run-time state. Highlight and
 * enable changes do nothing without a control, and highlight changes repaint the object's
 * rectangle through its host. The four object actions find their target through ClickDragTarget
 * and act on these marks. InstallClickDragActions hands those actions to the event dispatcher.
 */
#include "kinds/visual/click_drag.h"

#include "core/action_codes.h"
#include "core/event.h"
#include "core/standard_window.h"
#include "platform/ui/control.h"

namespace kv {
namespace {

// The action's name from the action table, for the skipped-action line.
std::string NameOf(ActionCode code) {
  std::string name;
  TxActUtils::ActionName(static_cast<int>(code), name);
  return name;
}

}  // namespace

TxClickDragObject::TxClickDragObject(std::int32_t id) : TxLayeredObject(id) {}

TxClickDragObject::~TxClickDragObject() = default;

void TxClickDragObject::RepaintOwnRect() {
  if (Host() != nullptr) Host()->Invalidate(GetRect());
}

void TxClickDragObject::AttachWindowInput(ui::Control& control) {
  if (Host() == nullptr) return;
  if (TStandardWindow* window = TStandardWindow::OfForm(Host()->CurrentForm()))
    window->AttachInput(control);
}

void TxClickDragObject::HighlightOn(bool /*immediate*/) {
  if (Control() == nullptr) return;
  // The mark is set before the repaint is requested, so whatever paints the rectangle reads the
  // new value.
  GetState().Highlighted = true;
  RepaintOwnRect();
}

void TxClickDragObject::HighlightOff(bool /*immediate*/) {
  if (Control() == nullptr) return;
  GetState().Highlighted = false;
  RepaintOwnRect();
}

void TxClickDragObject::OwnAllValues() {
  // The base makes its own columns owned first. The loop then clears inheritance on the four
  // click-drag columns, fields 23 through 26 inclusive, which lie next to each other.
  TxLayeredObject::OwnAllValues();
  for (int f = TxClickDragObjectHelper::kStyleField;
       f <= TxClickDragObjectHelper::kHighlightFileIDField; ++f)
    SetInherited(f, false);
}

bool TxClickDragObject::IsTabStop() const {
  // Tab stop and hover highlight both read the Highlight column, so a draggable object with
  // Highlight set is a tab stop but is not highlighted on hover.
  return GetValue(TxClickDragObjectHelper::kHighlightField).AsBool();
}

void TxClickDragObject::AllocBuffers() {
  // Zeroes the cached highlight options before the base allocates its own buffers.
  highlight_ = RxHighlightOptions{};
  TxLayeredObject::AllocBuffers();
}

bool TxClickDragObject::IsHoverHighlight() const {
  return GetValue(TxClickDragObjectHelper::kHighlightField).AsBool() &&
         GetStyle() != kStyleDraggable;
}

bool TxClickDragObject::IsDraggable() {
  // Both conditions are needed: a disabled draggable object and an enabled clickable one (style 1)
  // both answer false.
  return GetState().Enabled && GetStyle() == kStyleDraggable;
}

void TxClickDragObject::Enable() {
  if (Control() == nullptr) return;
  GetState().Enabled = true;
}

void TxClickDragObject::Disable() {
  if (Control() == nullptr) return;
  Control()->setCursor(0);
  GetState().Enabled = false;
}

std::int32_t TxClickDragObject::GetStyle() const {
  // Only the low byte survives the cast. A stored 258 reads as 2 (draggable), and a stored -1
  // reads as 255, which then clicks like style 1.
  return static_cast<std::uint8_t>(GetValue(TxClickDragObjectHelper::kStyleField).AsInt());
}

void TxClickDragObject::SetStyleInherited(bool flag) {
  SetInherited(TxClickDragObjectHelper::kStyleField, flag);
}

const RxHighlightOptions& TxClickDragObject::GetHighlightOptions() {
  // Each read copies the current column values into the member and returns a reference to it, so a
  // later call overwrites what an earlier caller still holds.
  highlight_.Highlight = GetValue(TxClickDragObjectHelper::kHighlightField).AsBool() ? 1 : 0;
  highlight_.HighlightColour = GetValue(TxClickDragObjectHelper::kHighlightColourField).AsInt();
  highlight_.HighlightFileID = GetValue(TxClickDragObjectHelper::kHighlightFileIDField).AsInt();
  return highlight_;
}

void TxClickDragObjectHelper::AddFields() {
  // These four are appended right after the layered object's columns, in the order that makes them
  // fields 23 to 26. The kField constants depend on this call order.
  TxLayeredObjectHelper::AddFields();
  AddField(MakeFieldDef("Style", kFieldSmallInt, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("Highlight", kFieldBoolean, 0, false, Variant(false), true));
  AddField(
      MakeFieldDef("HighlightColour", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(
      MakeFieldDef("HighlightFileID", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
}

TxClickDragObject* ClickDragTarget(TxEntity* target, std::string_view action) {
  return ActionTarget<TxClickDragObject>(target, action);
}

void EnableObjectAction(TxEntity* target) {
  // A null result covers any target that is not a click-drag object, and nothing else happens
  // then.
  TxClickDragObject* object = ClickDragTarget(target, NameOf(ActionCode::kEnableObject));
  if (object == nullptr) return;
  // The highlight is removed immediately, and only while it is set, before enabling, so an enabled
  // object does not keep an earlier highlight.
  if (object->GetState().Highlighted) object->HighlightOff(true);
  object->Enable();
}

void DisableObjectAction(TxEntity* target) {
  TxClickDragObject* object = ClickDragTarget(target, NameOf(ActionCode::kDisableObject));
  if (object != nullptr) object->Disable();
}

void HighlightObjectAction(TxEntity* target, bool immediate) {
  TxClickDragObject* object = ClickDragTarget(target, NameOf(ActionCode::kHighlightObject));
  if (object == nullptr) return;
  const RxObjectState& state = object->GetState();
  // This action and RemoveHighlightAction both skip enabled objects. Each also skips an object
  // already in the wanted state, so repeating the action changes nothing.
  if (!state.Highlighted && !state.Enabled) object->HighlightOn(immediate);
}

void RemoveHighlightAction(TxEntity* target, bool immediate) {
  TxClickDragObject* object = ClickDragTarget(target, NameOf(ActionCode::kRemoveHighlight));
  if (object == nullptr) return;
  const RxObjectState& state = object->GetState();
  if (state.Highlighted && !state.Enabled) object->HighlightOff(immediate);
}

void InstallClickDragActions() {
  // All four handlers are gathered in one struct and handed over in a single call.
  ClickDragActions actions;
  actions.enable = &EnableObjectAction;
  actions.disable = &DisableObjectAction;
  actions.highlight = &HighlightObjectAction;
  actions.remove_highlight = &RemoveHighlightAction;
  TxEvent::SetClickDragActions(actions);
}

}  // namespace kv
