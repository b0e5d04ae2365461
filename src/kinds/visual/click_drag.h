// Click-drag objects: the common base of captions (kind 1), shapes (kind 2)
// and images (kind 3). On top of a layered object it holds what pointing at
// the object does: its style (passive, clickable or draggable) and whether
// pointing highlights it, with which colour or picture. The enabled and
// highlighted marks live in the run-time state (RxObjectState) and mean
// something only while the object has its control (is on the shown page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/layered_object.h"
#include "core/visible_helper.h"

namespace kv {

namespace ui {
class Control;
}

// The highlight columns of a click-drag object, refilled on every read.
struct RxHighlightOptions {
  std::uint8_t Highlight = 0;        // 0 or 1
  std::int32_t HighlightColour = 0;  // a direct colour value
  std::int32_t HighlightFileID = 0;  // picture resource ID; 0 or less: none
};

class TxClickDragObject : public TxLayeredObject {
 public:
  // Values of Style (read as one byte). Any other value clicks like 1.
  static constexpr std::int32_t kStylePassive = 0;
  static constexpr std::int32_t kStyleClickable = 1;
  static constexpr std::int32_t kStyleDraggable = 2;

  explicit TxClickDragObject(std::int32_t id);
  ~TxClickDragObject() override;

  // Virtual operations that click-drag objects add, in order. With a
  // control: sets (or clears) Highlighted and repaints the object's
  // rectangle through its own host. Without one nothing changes, not even
  // the state. The immediate flag is for kinds that fade (shapes).
  void HighlightOn(bool immediate) override;
  void HighlightOff(bool immediate) override;

  void OwnAllValues() override;
  // A tab stop when Highlight is set.
  bool IsTabStop() const override;
  void AllocBuffers() override;

  // Highlight set and Style not 2: the window highlights it on hover.
  bool IsHoverHighlight() const override;
  // Enabled in the state and Style 2: a press may start a drag.
  bool IsDraggable();
  // With a control: sets Enabled. Disable also gives the control the
  // default cursor and clears Enabled.
  void Enable();
  void Disable();

  // Style as an integer (its low byte, as stored).
  std::int32_t GetStyle() const override;
  void SetStyleInherited(bool flag);
  const RxHighlightOptions& GetHighlightOptions();

 protected:
  // Repaints the object's rectangle on the window that owns the object.
  void RepaintOwnRect();
  // Routes the control's mouse events to the runtime window whose form is
  // the host's current form; nothing without one (a test, a temporary).
  void AttachWindowInput(ui::Control& control);

 private:
  RxHighlightOptions highlight_;
};

// No singleton of its own: the base of the loaders of kinds 1 to 3, whose
// tables all hold these columns right after the layered object's.
class TxClickDragObjectHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kStyleField = 23;
  static constexpr int kHighlightField = 24;
  static constexpr int kHighlightColourField = 25;
  static constexpr int kHighlightFileIDField = 26;

 protected:
  TxClickDragObjectHelper(KindCode kind, std::string table_tag)
      : TxLayeredObjectHelper(kind, std::move(table_tag)) {}
  void AddFields();
};

// The object actions on click-drag objects. Each acts only on a click-drag
// object; any other kind is skipped with an error-list line naming the
// action and the target (as the show and hide actions do).
//   "Enable object": removes a highlight first (immediate), then enables.
//   "Disable object": disables.
//   "Highlight object": only when neither highlighted nor enabled.
//   "Remove highlight from object": only when highlighted and not enabled.
// The immediate flag is the action's (true for nested actions caught up
// during a seek).
TxClickDragObject* ClickDragTarget(TxEntity* target, std::string_view action);
void EnableObjectAction(TxEntity* target);
void DisableObjectAction(TxEntity* target);
void HighlightObjectAction(TxEntity* target, bool immediate);
void RemoveHighlightAction(TxEntity* target, bool immediate);
// Hands the four actions above to the dispatcher (once, at start-up).
void InstallClickDragActions();

}  // namespace kv
