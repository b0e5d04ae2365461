// Visible objects: page objects with a size, a position, a visibility and a
// click action, shown through a control on the window's form. The stored
// columns are what the project says; the run-time state (RxObjectState) is
// what shows, hides, moves, highlights, enabling and drops change while the
// page is shown. Array-element objects are placed on their family's grid.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/action_ref.h"
#include "core/object_host.h"
#include "core/page_object.h"
#include "core/visible_helper.h"
#include "platform/gfx/geometry.h"
#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

namespace ui {
class Control;
}

// The run-time state of a visible object. It is shown and painted only when
// Visible and ContainerVisible are both true.
struct RxObjectState {
  bool Visible = false;
  std::int32_t Top = 0;
  std::int32_t Left = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Enabled = false;
  bool Highlighted = false;
  std::int32_t DropSiteID = 0;
  std::int32_t PositionID = 0;
  bool ContainerVisible = false;

  bool Shown() const { return Visible && ContainerVisible; }
};

struct RxSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

struct RxPosition {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
};

// Extra state a kind keeps in a status record (a panorama's view).
struct RxKindStatus {
  virtual ~RxKindStatus() = default;
};

// One recorded state of an object, kept so that a backward seek of the open
// clip can undo what an action changed.
struct RxMultimediaStatus {
  std::int32_t Time = 0;
  KindCode Kind = 0;
  std::int32_t ID = 0;
  RxObjectState ObjectState;
  std::unique_ptr<RxKindStatus> PanoramaView;
  Variant Frame;  // an animation's frame; Null for every other kind
};
using LxMultimediaStatus = TxCustomList<RxMultimediaStatus>;

class TxVisibleObject : public TxObject {
 public:
  explicit TxVisibleObject(std::int32_t id);
  ~TxVisibleObject() override;

  // Virtual operations that visible objects add, in order.
  virtual const RxActionRef& GetClick();
  // The state itself: callers change it in place.
  virtual RxObjectState& GetState() { return state_; }
  // Resets the object's records; each kind's set-up calls it (through its
  // own override, which sets up its records first).
  virtual void AllocBuffers();
  // Places the control (when there is one) and sets the state from the
  // stored columns plus the grid offset: see the .cpp.
  virtual void ApplyToControl();
  virtual void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height);
  // Table store only: keeps the bounds the control was dragged or sized to.
  virtual void StoreFromControl();
  virtual void ResetBounds();
  // The immediate flag matters only to layered objects (no transition).
  virtual void Show(bool immediate = false);
  virtual void Hide(bool immediate = false);
  virtual void MoveTo(std::int32_t x, std::int32_t y);
  virtual void MoveToOnCanvas(std::int32_t x, std::int32_t y, const LayeredList& objects,
                              gfx::Canvas& canvas) = 0;
  // Each kind creates its control on the current form, hands it over with
  // SetControl, names and sets it up, calls ApplyToControl and sets the
  // state's ContainerVisible.
  virtual void SetupControl() = 0;

  void OwnAllValues() override;
  void DestroyControl() override;

  // Stored columns.
  const RxSize& GetSize();
  void SetSize(const RxSize& size);
  const RxPosition& GetPosition();
  void SetPosition(const RxPosition& position);
  bool GetVisible() const;
  void SetSizeInherited(bool flag);
  void SetPositionInherited(bool flag);
  void SetVisibleInherited(bool flag);
  void SetClickInherited(bool flag);

  // The state's rectangle (Left, Top, Left + Width, Top + Height).
  gfx::Rect GetRect() const;
  // Intersects rect with GetRect in place: true when the common part is not
  // empty; otherwise false and rect unchanged.
  bool ClipToRect(gfx::Rect& rect) const;

  // Set while a drop holds the object's position (dragging), cleared by
  // moves and when a drag starts.
  bool PositionManaged() const { return position_managed_; }
  void SetPositionManaged(bool flag) { position_managed_ = flag; }
  // Set once the object has been shown or hidden at run time.
  bool VisibilitySet() const { return visibility_set_; }

  // The control that shows the object, or none. The object owns it.
  ui::Control* Control() const { return control_.get(); }
  void SetControl(std::unique_ptr<ui::Control> control);

  // What a kind adds to a status record (a panorama its view, an animation
  // its frame); nothing for the others.
  virtual void RecordKindStatus(RxMultimediaStatus& /*status*/) const {}
  // What a kind puts back from a status record after its state is restored
  // (a panorama its view, an animation its frame, a group or an array
  // family its members' states); nothing for the others.
  virtual void RestoreKindStatus(const RxMultimediaStatus& /*status*/) {}

 protected:
  // The offset of the object's array-element cell on its family's grid.
  gfx::Point GridOffset() const;
  void SetVisibilitySet(bool flag) { visibility_set_ = flag; }

 private:
  RxSize size_;
  RxPosition position_;
  RxActionRef click_;
  bool position_managed_ = false;
  bool visibility_set_ = false;
  RxObjectState state_;
  std::unique_ptr<ui::Control> control_;
};

// Object actions act only on kinds that have them (show and hide on visible
// objects, enable, disable and highlight on click-drag objects): the target
// as T, or none with an error-list line naming the action and the target.
void LogActionSkipped(const TxEntity& target, std::string_view action);

template <class T>
T* ActionTarget(TxEntity* target, std::string_view action) {
  if (target == nullptr) return nullptr;
  T* as = dynamic_cast<T*>(target);
  if (as == nullptr) LogActionSkipped(*target, action);
  return as;
}

inline TxVisibleObject* VisibleTarget(TxEntity* target, std::string_view action) {
  return ActionTarget<TxVisibleObject>(target, action);
}

}  // namespace kv
