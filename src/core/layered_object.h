// Layered objects: visible objects that the window paints onto one back
// buffer in layer order (their controls only catch the mouse). Each is a
// link in the doubly linked chain of its container (the page, a group or an
// array family), stored in its own row; a NextLayerID of -1 means the object
// takes its place from its prototype on the parent page. Shows and hides can
// run as timed wipes from one of four edges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/transition.h"
#include "core/visible_object.h"
#include "platform/gfx/bitmap.h"

namespace kv {

namespace gfx {
class Canvas;
}
namespace ui {
class Timer;
}

// The layer links of one object, or the head of a container's member chain.
// Seen from the object: (0, any) nothing there (bottom or top of its page);
// (25, 0) and (12, 0) the bottom or top of its group or array family;
// (25, -1) no neighbour to update; (k, n) with n above 0 the object (k, n).
struct RxLayerLinks {
  std::uint8_t NextLayerType = 0;  // the object below
  std::int32_t NextLayerID = 0;
  std::uint8_t LastLayerType = 0;  // the object above
  std::int32_t LastLayerID = 0;
  friend bool operator==(const RxLayerLinks&, const RxLayerLinks&) = default;
};

// How the object appears and disappears (TransitionType, milliseconds).
struct RxTransitions {
  std::uint8_t InType = 0;
  std::int32_t InDuration = 0;
  std::uint8_t OutType = 0;
  std::int32_t OutDuration = 0;
};

class TxLayeredObject : public TxVisibleObject {
 public:
  // NextLayerID of a row that takes its place from its prototype.
  static constexpr std::int32_t kLinksFromPrototype = -1;

  explicit TxLayeredObject(std::int32_t id);
  ~TxLayeredObject() override;

  // Virtual operations that layered objects add, in order.
  // The links from the columns; with NextLayerID -1 the prototype's links
  // with its neighbours replaced by their instances on this object's page.
  virtual const RxLayerLinks& GetLayers();
  virtual void SetLayers(const RxLayerLinks& links);
  // Takes the object's rectangle of canvas (the background and the objects
  // below) into the transition picture and paints the object over it.
  virtual void Snapshot(gfx::Canvas& canvas);
  // Draws step `step` of `steps` onto canvas: the uncovered part of the
  // transition picture, then the object's rectangle again from objects (the
  // object and those above it) so that what lies above stays on top.
  virtual void TransitionStep(std::int32_t steps, std::int32_t step, gfx::Canvas& canvas,
                              const LayeredList& objects, bool in, const gfx::Bitmap* background);
  // After the last step: a show leaves the object visible; the timer goes.
  virtual void EndTransition(bool in);
  // The group or family holding the object was shown or hidden.
  virtual void SetContainerVisible(const RxObjectState& container);
  // Paints the part of the object inside rect; nothing when not shown.
  virtual void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) = 0;
  // Paints the whole object at its state's bounds.
  virtual void Paint(gfx::Canvas& canvas) = 0;
  // What pointing at the object does, for the window's hover and tab
  // highlight: the click-drag kinds (captions, shapes, images) answer, and
  // a TeX object puts out its hovered link's highlight; other layered kinds
  // have no highlight and a passive style.
  virtual void HighlightOn(bool /*immediate*/) {}
  virtual void HighlightOff(bool /*immediate*/) {}
  virtual bool IsHoverHighlight() const { return false; }
  virtual std::int32_t GetStyle() const { return 0; }

  void OwnAllValues() override;
  void DestroyControl() override;
  void AllocBuffers() override;
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height) override;
  void Show(bool immediate = false) override;
  void Hide(bool immediate = false) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void MoveToOnCanvas(std::int32_t x, std::int32_t y, const LayeredList& objects,
                      gfx::Canvas& canvas) override;

  std::int32_t GetGroupID() const;
  // Sets the object's group (the caller saves the object). In the table
  // store the object's instances on derived pages follow: out of the copies
  // of the old group, each to just below its copy, and into the copies of
  // the new group (an instance made where there is none), taking their
  // place from the object; each touched row is saved. The group's own
  // member chain is the caller's. Nothing more while packed.
  void SetGroupID(std::int32_t group_id);
  const RxTransitions& GetTransitions();
  void SetTransitionsInherited(bool flag);

  void StartTransition(bool in);
  bool InTransition() const { return in_transition_; }
  ui::Timer* TransitionTimer() const { return transition_timer_.get(); }
  const gfx::Bitmap& TransitionPicture() const { return transition_picture_; }
  // The rectangle the object's repaints cover: its bounds and one pixel
  // beyond the right and bottom edges.
  gfx::Rect PaintRect() const;

 protected:
  // The picture the object's transition copies from (a group takes its own
  // snapshot into it).
  gfx::Bitmap& MutableTransitionPicture() { return transition_picture_; }

 private:
  const RxLayerLinks& LayersAtDepth(int depth);
  // SetGroupID with the groups whose copies are being walked, outermost
  // first: a group met again, or a walk too deep, ends with an error line.
  void SetGroupWalk(std::int32_t group_id, std::vector<std::int32_t>& walking);
  void LeaveGroupCopies(std::int32_t group_id, std::vector<std::int32_t>& walking);
  void JoinGroupCopies(std::int32_t group_id, std::vector<std::int32_t>& walking);
  // New bounds for the state and the control; the new rectangle, then the
  // old one, repainted.
  void Relocate(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  void ReadLinkColumns();

  bool in_transition_ = false;
  RxLayerLinks links_;
  RxLayerLinks inherited_links_;  // valid while its NextLayerID is not -1
  RxTransitions transitions_;
  gfx::Bitmap transition_picture_;
  std::unique_ptr<ui::Timer> transition_timer_;
};

}  // namespace kv
