/*
 * Carries out one drag. TxDragObject is built at the press from a drag set and the pressed object,
 * receives DragTo on each pointer move, and receives Drop once at release. At construction it
 * frees the object's former site and reads the movement directions and bounds. It also borrows
 * every target drop site with its area, so later moves test hits against that snapshot. DragTo
 * moves, clamps and highlights; Drop either snaps back or settles the object on the hit site and
 * returns the action to run. TxSliderHandle drags a slider's handle by the same pointer offset.
 */
#include "kinds/interactive/dragging.h"

#include <algorithm>
#include <string>

#include "core/layered_object.h"
#include "core/live_page.h"
#include "core/moving.h"
#include "core/standard_window.h"
#include "core/visible_object.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/interactive/slider.h"
#include "store/utils.h"

namespace kv {
namespace {

TStandardWindow* FormOf(const TxObject& object) {
  // Null when the object has no host or its current form is not a standard window; callers then
  // skip window work.
  ObjectHost* host = object.Host();
  return host != nullptr ? TStandardWindow::OfForm(host->CurrentForm()) : nullptr;
}

// The element an object of an array family stands in: its ArrayElementID,
// or minus a negative PageID; 0 for none.
std::int32_t ElementOf(const TxVisibleObject& object) {
  const std::int32_t element = object.GetArrayElementID();
  if (element > 0) return element;
  const std::int32_t page = object.GetPageID();
  // Example: a PageID of -7 gives element 7. INT32_MIN is excluded because negating it overflows.
  return page < 0 && page != INT32_MIN ? -page : 0;
}

void SelectElement(const TxObject& object, std::int32_t element) {
  if (element <= 0) return;
  if (TStandardWindow* form = FormOf(object)) {
    if (TxActive* active = form->Active()) active->SelectArrayElement(element);
  }
}

}  // namespace

TxDragObject::TxDragObject(TxDrag& set, TxVisibleObject& object, int grab_x, int grab_y)
    : set_(set), dragged_(object), grab_x_(grab_x), grab_y_(grab_y) {
  RxObjectState& state = dragged_.GetState();
  start_left_ = state.Left;
  start_top_ = state.Top;
  // The object has left its site: the site is free again at the press.
  LeaveDropSite(dragged_.Host(), state);
  // Position management is switched off during the drag; Drop turns it back on only on a hit.
  dragged_.SetPositionManaged(false);
  const RxDragMovement movement = set_.GetMovement();
  left_right_ = movement.LeftRight;
  up_down_ = movement.UpDown;
  TakeBounds();
  TakeSites();
}

void TxDragObject::TakeBounds() {
  const RxDragMovement movement = set_.GetMovement();
  bounded_ = false;
  // Both bound positions must be set; otherwise the drag stays unbounded.
  if (movement.Bound1 <= 0 || movement.Bound2 <= 0) return;
  gfx::Point corners[2];
  const std::int32_t ids[2] = {movement.Bound1, movement.Bound2};
  for (int i = 0; i < 2; ++i) {
    BorrowedItem position = TxEntity::Exists(kKindPosition, ids[i])
                                ? set_.Borrow(kKindPosition, ids[i])
                                : BorrowedItem();
    auto* point = dynamic_cast<TxPointSource*>(position.get());
    if (point == nullptr) {
      LogError("Drag set ID=" + std::to_string(set_.ID()) +
               ": its bound position ID=" + std::to_string(ids[i]) + " cannot be had");
      // One missing bound logs an error and leaves the drag unbounded, since bounded_ is still
      // false.
      return;
    }
    point->PositionPoint(corners[i]);
  }
  // The two points may be given in any order; the bounds are the box they span, which the top-left
  // may not leave.
  min_left_ = std::min(corners[0].x, corners[1].x);
  max_left_ = std::max(corners[0].x, corners[1].x);
  min_top_ = std::min(corners[0].y, corners[1].y);
  max_top_ = std::max(corners[0].y, corners[1].y);
  bounded_ = true;
}

void TxDragObject::TakeSites() {
  for (const RxDragEntry& target : set_.GetTargets()) {
    Site site;
    // A target with ObjectID 0 still gets a Site without a drop, so sites_ follows the order of
    // the set's targets.
    if (target.ObjectID > 0) site.Loan = set_.Borrow(kKindDropSite, target.ObjectID);
    site.Drop = dynamic_cast<TxDrop*>(site.Loan.get());
    if (site.Drop != nullptr) {
      site.HasArea = site.Drop->TargetArea(site.Area, site.Anchor, site.TargetElement);
      const RxDropOptions& options = site.Drop->GetOptions();
      site.AlignLR = options.AlignLR;
      site.AlignTB = options.AlignTB;
    }
    sites_.push_back(std::move(site));
  }
}

int TxDragObject::FindHit() const {
  const gfx::Rect rect = dragged_.GetRect();
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    const Site& site = sites_[i];
    // The first free site in target order whose area meets the object's hot-spot rectangle wins;
    // occupied sites are passed over.
    if (!site.HasArea || site.Drop->Occupied()) continue;
    const gfx::Rect test = HotSpotRect(rect, site.AlignLR, site.AlignTB);
    if (!test.empty() && test.intersects(site.Area)) return static_cast<int>(i);
  }
  return -1;
}

TxDrop* TxDragObject::HitSite() const { return hit_ >= 0 ? sites_[hit_].Drop : nullptr; }

void TxDragObject::DragTo(int x, int y) {
  const RxObjectState& state = dragged_.GetState();
  const std::int64_t left = state.Left;
  const std::int64_t top = state.Top;
  // The 64-bit arithmetic keeps the sums from overflowing before clampCoordinate. Example: left
  // 100, grab_x 10, x 50 gives dx 40. With bounds 0 to 120 the clamp turns left + dx = 140 into
  // 120, so dx becomes 20.
  std::int64_t dx = std::int64_t{x} - grab_x_;
  std::int64_t dy = std::int64_t{y} - grab_y_;
  if (bounded_) {
    dx = std::clamp<std::int64_t>(left + dx, min_left_,
                                  std::max<std::int64_t>(min_left_, max_left_)) -
         left;
    dy = std::clamp<std::int64_t>(top + dy, min_top_, std::max<std::int64_t>(min_top_, max_top_)) -
         top;
  }
  // A disabled direction is zeroed after clamping, so the object does not move on that axis at
  // all.
  if (!left_right_) dx = 0;
  if (!up_down_) dy = 0;
  if (dx != 0 || dy != 0)
    dragged_.MoveTo(gfx::clampCoordinate(left + dx), gfx::clampCoordinate(top + dy));

  hit_ = FindHit();
  // The object shows whether it would land on a site.
  if (auto* layered = dynamic_cast<TxLayeredObject*>(&dragged_)) {
    const bool lit = dragged_.GetState().Highlighted;
    if (hit_ >= 0 && !lit)
      layered->HighlightOn(true);
    else if (hit_ < 0 && lit)
      layered->HighlightOff(true);
  }
}

RxActionRef TxDragObject::Drop() {
  RxObjectState& state = dragged_.GetState();
  TStandardWindow* form = FormOf(set_);
  // A miss clears the site link. The object snaps back only if it moved, and at once when there is
  // no duration or no window.
  if (hit_ < 0) {
    state.DropSiteID = 0;
    const RxSnapBackChoice back = set_.GetSnapBack();
    if (back.SnapBack && (state.Left != start_left_ || state.Top != start_top_)) {
      if (back.Duration <= 0 || form == nullptr)
        dragged_.MoveTo(start_left_, start_top_);
      else
        form->StartReturnMove(dragged_, back.Duration, state.Left, state.Top, start_left_,
                              start_top_);
    }
    return RxActionRef{};
  }
  Site& site = sites_[hit_];
  const RxSnapChoice snap_choice = set_.GetSnapTo();
  const RxDropOptions options = site.Drop->GetOptions();
  // The set's own choice, when in use, overrides the site's SnapTo; the same rule applies to
  // Multiple and to the hit action below.
  const bool snap = snap_choice.UseSnapTo ? snap_choice.SnapTo : options.SnapTo;
  if (snap) dragged_.MoveTo(site.Anchor.x, site.Anchor.y);
  SelectElement(set_, site.TargetElement);
  state.DropSiteID = site.Drop->ID();
  // The object now belongs to the site, not to a position, and position management resumes.
  state.PositionID = 0;
  dragged_.SetPositionManaged(true);
  if (form != nullptr) form->SetLastDropID(site.Drop->ID());
  SelectElement(set_, ElementOf(dragged_));
  const RxMultipleChoice multiple_choice = set_.GetMultiple();
  const bool multiple = multiple_choice.UseMultiple ? multiple_choice.Multiple : options.Multiple;
  // A single-occupancy site is marked occupied, so FindHit skips it in later drags until the
  // object leaves it.
  if (!multiple) site.Drop->SetOccupied(true);
  const RxHitChoice hit = set_.GetHitAction();
  return hit.UseHit ? hit.Action : RxActionRef(site.Drop->GetHitAction());
}

// ---- TxSliderHandle ----

void TxSliderHandle::DragTo(int x, int y) {
  // The handle follows the pointer's travel from the grab point. Example: start (40,10), grab
  // (45,12), pointer (60,12) gives (55,10).
  slider_.SetValueFromPoint(gfx::clampCoordinate(std::int64_t{x} + start_.x - grab_x_),
                            gfx::clampCoordinate(std::int64_t{y} + start_.y - grab_y_));
  if (ObjectHost* host = slider_.Host()) host->Invalidate(slider_.GetPaintRect());
}

float TxSliderHandle::Release() {
  // The handle drag ends before the value is read, and the value is returned as a float.
  slider_.EndHandleDrag();
  return static_cast<float>(slider_.Value());
}

}  // namespace kv
