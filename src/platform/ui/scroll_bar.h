#pragma once
// The scroll bars of the list box, the scroll box and the rich edit: one
// bar's range and position, its picture, and what a press on it does.
#include "platform/gfx/bitmap.h"
#include "platform/ui/geometry.h"

namespace kv::ui {

inline constexpr int kScrollBarWidth = 16;

// A bar over `total` units of which `page` show from `position` on.
class ScrollBar {
 public:
  void setRange(int total, int page);
  int total() const { return total_; }
  int page() const { return page_; }
  int position() const { return position_; }
  // Kept between 0 and total - page; answers whether it moved.
  bool setPosition(int position);
  int maxPosition() const { return total_ > page_ ? total_ - page_ : 0; }
  // Whether the range needs a bar at all.
  bool needed() const { return total_ > page_; }

  // The bar in r (vertical when taller than wide): arrows at both ends, the
  // track, and the thumb in proportion to page / total.
  void paint(gfx::Bitmap& target, Rect r) const;
  // A press at p inside r: an arrow steps by `line`, the track by a page,
  // the thumb starts a drag. Answers whether the position moved.
  bool press(Rect r, Point p, int line);
  // While a thumb drag lasts, p moves the thumb; false when no drag or no
  // movement.
  bool drag(Rect r, Point p);
  void release() { dragging_ = false; }
  bool dragging() const { return dragging_; }

 private:
  // The thumb's rectangle inside r.
  Rect thumb(Rect r) const;
  int total_ = 0;
  int page_ = 0;
  int position_ = 0;
  bool dragging_ = false;
  int dragOffset_ = 0;  // from the thumb's start to the press
};

}  // namespace kv::ui
