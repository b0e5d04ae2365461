#pragma once
// Points, sizes and rectangles of the user-interface layer, in pixels.
// Points are the drawing layer's; control bounds are kept by corner and size.
#include "platform/gfx/geometry.h"

namespace kv::ui {

using Point = gfx::Point;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle by its left-top corner and its size; right and bottom are
// exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  // Saturating: bounds near the ends of int never overflow.
  int right() const { return gfx::saturateToInt(int64_t{left} + width); }
  int bottom() const { return gfx::saturateToInt(int64_t{top} + height); }
  bool contains(Point p) const {
    return p.x >= left && p.y >= top && p.x < right() && p.y < bottom();
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kv::ui
