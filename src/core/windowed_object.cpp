/*
 * Gives windowed objects their background colour pair, read afresh from the object's field values
 * on each request, and keeps the native control's bounds in step with the object's state when it
 * moves. A canvas move is the same move, since the control paints itself.
 */
#include "core/windowed_object.h"

#include "platform/ui/control.h"

namespace kv {

// colours_ only gives the returned reference somewhere to live: each call overwrites it, so a
// reference kept from an earlier call shows the latest read.
const RxBackColours& TxWindowedObject::GetBackColours() {
  colours_.BackgroundColour = GetValue(TxWindowedObjectHelper::kBackgroundColourField).AsInt();
  colours_.BackColourID = GetValue(TxWindowedObjectHelper::kBackColourIDField).AsInt();
  return colours_;
}

void TxWindowedObject::SetBackColoursInherited(bool flag) {
  SetInherited(TxWindowedObjectHelper::kBackgroundColourField, flag);
  SetInherited(TxWindowedObjectHelper::kBackColourIDField, flag);
}

void TxWindowedObject::AllocBuffers() {
  colours_ = RxBackColours{};
  TxVisibleObject::AllocBuffers();
}

void TxWindowedObject::MoveTo(std::int32_t x, std::int32_t y) {
  if (Control() == nullptr) return;
  RxObjectState& state = GetState();
  state.Left = x;
  state.Top = y;
  Control()->setBounds(ui::Rect{x, y, state.Width, state.Height});
}

void TxWindowedObject::MoveToOnCanvas(std::int32_t x, std::int32_t y, const LayeredList&,
                                      gfx::Canvas&) {
  MoveTo(x, y);
}

}  // namespace kv
