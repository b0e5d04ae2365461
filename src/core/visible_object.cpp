/*
 * Implements visible objects: the stored columns (size, position, visibility, click) are read
 * through GetValue and written through SetValue, while the run-time state_ and the owned control
 * mirror what shows. ApplyToControl fills the state from the columns plus the array grid offset.
 * SetBounds, MoveTo, Show and Hide then change the state and the control together.
 * StoreFromControl writes a dragged or sized control back into the row, and status records take
 * snapshots of the state for undo.
 */
#include "core/visible_object.h"

#include <string>

#include "core/moving.h"
#include "core/row_query.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/control.h"
#include "store/utils.h"

namespace kv {

TxVisibleObject::TxVisibleObject(std::int32_t id) : TxObject(id) {}

// The control goes first: it is the one part that other objects (the form)
// can still see.
TxVisibleObject::~TxVisibleObject() { control_.reset(); }

// Rebuilds the cached record from the four click columns on every call, so the returned reference
// reflects the row at call time and is overwritten by the next call.
const RxActionRef& TxVisibleObject::GetClick() {
  click_.Action = GetValue(TxVisibleObjectHelper::kClickActionField).AsInt();
  click_.ID = GetValue(TxVisibleObjectHelper::kClickIDField).AsInt();
  click_.Detail = GetValue(TxVisibleObjectHelper::kClickDetailField).AsInt();
  click_.Modifier = GetValue(TxVisibleObjectHelper::kClickModifierField).AsInt();
  return click_;
}

// Puts the cached records back to zero defaults; the position_managed_ and visibility_set_ flags
// and the control are left as they are.
void TxVisibleObject::AllocBuffers() {
  size_ = RxSize{};
  position_ = RxPosition{};
  click_ = RxActionRef{};
  state_ = RxObjectState{};
}

gfx::Point TxVisibleObject::GridOffset() const {
  // Only array elements (element ID 1 and up) that have a host are offset; every other object gets
  // a zero point.
  if (GetArrayElementID() < 1 || Host() == nullptr) return {};
  return Host()->ElementGridOffset(GetArrayElementID());
}

void TxVisibleObject::ApplyToControl() {
  const gfx::Point d = GridOffset();
  // Stored bounds are outside input: they are clamped to the coordinate
  // limit here, so that no sum of them can overflow later.
  const std::int32_t width =
      gfx::clampCoordinate(GetValue(TxVisibleObjectHelper::kWidthField).AsInt());
  const std::int32_t height =
      gfx::clampCoordinate(GetValue(TxVisibleObjectHelper::kHeightField).AsInt());
  const bool stored_visible = GetValue(TxVisibleObjectHelper::kVisibleField).AsBool();
  // While a drop manages the position, the stored Top and Left are ignored, so the dragged place
  // survives a reapply.
  if (!position_managed_) {
    state_.Top = gfx::clampCoordinate(
        std::int64_t{GetValue(TxVisibleObjectHelper::kTopField).AsInt()} + d.y);
    state_.Left = gfx::clampCoordinate(
        std::int64_t{GetValue(TxVisibleObjectHelper::kLeftField).AsInt()} + d.x);
  }
  state_.Width = width;
  state_.Height = height;
  // Once Show or Hide has run, the stored Visible column no longer overrides the run-time
  // visibility.
  if (!visibility_set_) state_.Visible = stored_visible;
  // Enabled, Highlighted, DropSiteID and PositionID are reset on every apply, so any run-time
  // change to them is lost here.
  state_.Enabled = true;
  state_.Highlighted = false;
  state_.DropSiteID = 0;
  state_.PositionID = 0;
  if (control_ != nullptr) {
    control_->setBounds(ui::Rect{state_.Left, state_.Top, width, height});
    if (!visibility_set_) control_->setVisible(stored_visible);
  }
}

void TxVisibleObject::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                std::int32_t height) {
  state_.Left = gfx::clampCoordinate(left);
  state_.Top = gfx::clampCoordinate(top);
  state_.Width = gfx::clampCoordinate(width);
  state_.Height = gfx::clampCoordinate(height);
  if (control_ != nullptr)
    control_->setBounds(ui::Rect{state_.Left, state_.Top, state_.Width, state_.Height});
}

// Keeping a dragged or sized control's bounds writes the row: a packed
// project is never written, so there is nothing to keep.
// Table store only: the authoring side keeps the bounds the control was
// dragged or sized to (an object on a position moves the position instead).
void TxVisibleObject::StoreFromControl() {
  if (StoreIsPacked() || control_ == nullptr) return;
  const gfx::Point d = GridOffset();
  const RxSize size = GetSize();
  // A size that differs from the stored one stops inheriting, so the row keeps a size of its own;
  // the size is written either way.
  if (control_->width() != size.Width || control_->height() != size.Height) SetSizeInherited(false);
  SetSize(RxSize{control_->width(), control_->height()});
  if (state_.PositionID <= 0) {
    const RxPosition stored = GetPosition();
    // The grid offset is taken off, so the stored position stays relative to the element's cell;
    // the 64-bit subtraction is then saturated to int.
    const RxPosition placed{gfx::saturateToInt(std::int64_t{control_->left()} - d.x),
                            gfx::saturateToInt(std::int64_t{control_->top()} - d.y)};
    if (placed.Left != stored.Left || placed.Top != stored.Top) SetPositionInherited(false);
    SetPosition(placed);
  } else {
    BorrowedItem position;
    // An object on a position moves that position instead; Borrow runs only when the position row
    // exists, and a borrowed item that is not a point source is left alone.
    if (TxEntity::Exists(kKindPosition, state_.PositionID))
      position = Borrow(kKindPosition, state_.PositionID);
    if (auto* point = dynamic_cast<TxPointSource*>(position.get()))
      point->Place(control_->top(), control_->left());
  }
  Save();
}

void TxVisibleObject::ResetBounds() {
  const gfx::Point d = GridOffset();
  // Width and height are passed unclamped because SetBounds clamps all four values.
  SetBounds(
      gfx::clampCoordinate(std::int64_t{GetValue(TxVisibleObjectHelper::kLeftField).AsInt()} + d.x),
      gfx::clampCoordinate(std::int64_t{GetValue(TxVisibleObjectHelper::kTopField).AsInt()} + d.y),
      GetValue(TxVisibleObjectHelper::kWidthField).AsInt(),
      GetValue(TxVisibleObjectHelper::kHeightField).AsInt());
}

// The immediate flag is ignored here; setting visibility_set_ makes later ApplyToControl calls
// keep this choice.
void TxVisibleObject::Show(bool) {
  state_.Visible = true;
  if (control_ != nullptr) control_->setVisible(true);
  visibility_set_ = true;
}

void TxVisibleObject::Hide(bool) {
  state_.Visible = false;
  if (control_ != nullptr) control_->setVisible(false);
  visibility_set_ = true;
}

void TxVisibleObject::MoveTo(std::int32_t x, std::int32_t y) {
  state_.Left = gfx::clampCoordinate(x);
  state_.Top = gfx::clampCoordinate(y);
  if (control_ != nullptr) control_->setPosition(state_.Left, state_.Top);
}

void TxVisibleObject::OwnAllValues() {
  TxObject::OwnAllValues();
  // Clears inheritance for every field from Width (5) through ClickModifier (13), after the base
  // class has handled its own fields.
  for (int f = TxVisibleObjectHelper::kWidthField; f <= TxVisibleObjectHelper::kClickModifierField;
       ++f)
    SetInherited(f, false);
}

void TxVisibleObject::DestroyControl() {
  // The control is released before the base class tears down its part.
  control_.reset();
  TxObject::DestroyControl();
}

void TxVisibleObject::SetControl(std::unique_ptr<ui::Control> control) {
  control_ = std::move(control);
}

const RxSize& TxVisibleObject::GetSize() {
  size_.Width = GetValue(TxVisibleObjectHelper::kWidthField).AsInt();
  size_.Height = GetValue(TxVisibleObjectHelper::kHeightField).AsInt();
  return size_;
}

void TxVisibleObject::SetSize(const RxSize& size) {
  SetValue(TxVisibleObjectHelper::kWidthField, Variant(size.Width));
  SetValue(TxVisibleObjectHelper::kHeightField, Variant(size.Height));
  size_ = size;
}

const RxPosition& TxVisibleObject::GetPosition() {
  position_.Left = GetValue(TxVisibleObjectHelper::kLeftField).AsInt();
  position_.Top = GetValue(TxVisibleObjectHelper::kTopField).AsInt();
  return position_;
}

void TxVisibleObject::SetPosition(const RxPosition& position) {
  SetValue(TxVisibleObjectHelper::kLeftField, Variant(position.Left));
  SetValue(TxVisibleObjectHelper::kTopField, Variant(position.Top));
  position_ = position;
}

bool TxVisibleObject::GetVisible() const {
  return GetValue(TxVisibleObjectHelper::kVisibleField).AsBool();
}

void TxVisibleObject::SetSizeInherited(bool flag) {
  SetInherited(TxVisibleObjectHelper::kWidthField, flag);
  SetInherited(TxVisibleObjectHelper::kHeightField, flag);
}

void TxVisibleObject::SetPositionInherited(bool flag) {
  SetInherited(TxVisibleObjectHelper::kTopField, flag);
  SetInherited(TxVisibleObjectHelper::kLeftField, flag);
}

void TxVisibleObject::SetVisibleInherited(bool flag) {
  SetInherited(TxVisibleObjectHelper::kVisibleField, flag);
}

void TxVisibleObject::SetClickInherited(bool flag) {
  for (int f = TxVisibleObjectHelper::kClickActionField;
       f <= TxVisibleObjectHelper::kClickModifierField; ++f)
    SetInherited(f, flag);
}

gfx::Rect TxVisibleObject::GetRect() const {
  return gfx::Rect::ofSize(state_.Left, state_.Top, state_.Width, state_.Height);
}

bool TxVisibleObject::ClipToRect(gfx::Rect& rect) const {
  const gfx::Rect common = rect.intersect(GetRect());
  if (common.empty()) return false;
  rect = common;
  return true;
}

void LogActionSkipped(const TxEntity& target, std::string_view action) {
  LogError(std::string(action) + " skipped for type " + std::to_string(target.Kind()) +
           ", ID = " + std::to_string(target.ID()) + ": not of a kind that has it");
}

TxVisibleObject* TxVisibleObjectHelper::AddStatusRecord(TxEntity* object, LxMultimediaStatus* list,
                                                        std::int32_t time) const {
  auto* visible = dynamic_cast<TxVisibleObject*>(object);
  // Without a visible object or a list nothing is recorded; the cast result, which may be null, is
  // still returned so the caller can act on the object.
  if (visible == nullptr || list == nullptr) return visible;
  auto status = std::make_unique<RxMultimediaStatus>();
  status->Time = time;
  status->Kind = visible->Kind();
  status->ID = visible->GetID();
  // The state is copied into the record, so later run-time changes leave it as it is; the kind
  // then adds its own extra part.
  status->ObjectState = visible->GetState();
  visible->RecordKindStatus(*status);
  // The list takes ownership of the record.
  list->Add(std::move(status));
  return visible;
}

}  // namespace kv
