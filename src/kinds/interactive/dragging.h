// A drag in progress. TxDragObject carries an object of the window's
// active drag set with the mouse (or Ctrl and the arrow keys): it keeps
// the object within the set's limits, finds the free drop site the object
// is over, and at the release lands it on that site or sends it back to
// where the drag began, and answers the hit action the window runs 100 ms
// later. The sites' areas are taken once, when the drag starts (their
// targets are borrowed for that moment only), so a move costs one repaint
// and one pass over rectangles.
//
// Points are in the coordinates of the control that took the press, where
// that control is now: only their difference from the press point counts.
// The window's input owns the drag from the press to the release, and
// frees it when the page goes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dragging.h"
#include "core/item.h"
#include "platform/gfx/geometry.h"

namespace kv {

class TxDrag;
class TxDrop;
class TxSlider;
class TxVisibleObject;

class TxDragObject : public TxObjectDrag {
 public:
  // Starts the drag: the object leaves the site it sat on, and the set's
  // bounds and its sites' areas are taken.
  TxDragObject(TxDrag& set, TxVisibleObject& object, int grab_x, int grab_y);

  void DragTo(int x, int y) override;
  RxActionRef Drop() override;

  // The free site the object is over after the latest movement, or none.
  TxDrop* HitSite() const;

 private:
  struct Site {
    BorrowedItem Loan;  // the site, held for the drag
    TxDrop* Drop = nullptr;
    bool HasArea = false;
    gfx::Rect Area;
    gfx::Point Anchor;
    std::int32_t TargetElement = 0;  // the target object's array element
    int AlignLR = 0;
    int AlignTB = 0;
  };
  void TakeBounds();
  void TakeSites();
  // The first free site whose area the object's test rectangle meets; -1 for none.
  int FindHit() const;

  TxDrag& set_;
  TxVisibleObject& dragged_;
  int grab_x_ = 0;
  int grab_y_ = 0;
  std::int32_t start_left_ = 0;
  std::int32_t start_top_ = 0;
  bool left_right_ = true;
  bool up_down_ = true;
  bool bounded_ = false;
  std::int32_t min_left_ = 0;
  std::int32_t min_top_ = 0;
  std::int32_t max_left_ = 0;
  std::int32_t max_top_ = 0;
  std::vector<Site> sites_;
  int hit_ = -1;
};

// A slider's handle being dragged: the mouse's movement from the press,
// added to the handle's point on the track, gives the slider's value.
class TxSliderHandle : public TxHandleDrag {
 public:
  TxSliderHandle(TxSlider& slider, gfx::Point start, int grab_x, int grab_y)
      : slider_(slider), start_(start), grab_x_(grab_x), grab_y_(grab_y) {}

  void DragTo(int x, int y) override;
  float Release() override;

 private:
  TxSlider& slider_;
  gfx::Point start_;
  int grab_x_ = 0;
  int grab_y_ = 0;
};

}  // namespace kv
