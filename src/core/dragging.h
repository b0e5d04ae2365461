// What the window's input asks of drag sets and sliders, which live above
// core/. A press on a source of the window's active drag set starts an
// object drag, a press on a slider with a handle a handle drag; the input
// feeds the drag every mouse movement and ends it at the release. The
// points passed in are relative to the control that took the press, where
// that control is now.
#pragma once

#include <cstdint>
#include <memory>

#include "core/action_ref.h"
#include "core/kind_registry.h"

namespace kv {

class TxVisibleObject;

// An object carried by the mouse or the keyboard (a drag in progress).
class TxObjectDrag {
 public:
  virtual ~TxObjectDrag() = default;
  virtual void DragTo(int x, int y) = 0;
  // The release: the object lands (on a site, or back where it came from)
  // and the answer is the action to run 100 ms later.
  virtual RxActionRef Drop() = 0;
};

// A drag set (kind 19) as the input sees it.
class TxDragRule {
 public:
  virtual ~TxDragRule() = default;
  // Whether (kind, id) is one of the set's sources.
  virtual bool IsSource(KindCode kind, std::int32_t id) const = 0;
  // Starts a drag of the object at the press point.
  virtual std::unique_ptr<TxObjectDrag> StartDrag(TxVisibleObject& object, int x, int y) = 0;
};

// A slider's handle being dragged.
class TxHandleDrag {
 public:
  virtual ~TxHandleDrag() = default;
  virtual void DragTo(int x, int y) = 0;
  // The release: the slider repaints; the answer is its value (0 to 1).
  virtual float Release() = 0;
};

// A slider (kind 7) as the input sees it.
class TxSliderControl {
 public:
  virtual ~TxSliderControl() = default;
  virtual bool HasHandle() = 0;
  // The multimedia object (ID as stored) the slider drives; 0 for a slider
  // of a page sequence.
  virtual std::int32_t DrivenClipID() = 0;
  virtual std::unique_ptr<TxHandleDrag> StartHandleDrag(int x, int y) = 0;
};

// A slider of a page sequence: the window tells it which square is the
// current page's when the page is built.
class TxSequenceSlider {
 public:
  virtual ~TxSequenceSlider() = default;
  // The page sequence it shows; 0 for none.
  virtual std::int32_t SliderSequenceID() = 0;
  virtual void SetCurrentSegment(std::int32_t segment) = 0;
};

}  // namespace kv
