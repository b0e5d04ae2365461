#pragma once
// Points and rectangles of the drawing layer, in pixels. A rectangle is held
// by its edges as the system stores them: left and top inclusive, right and
// bottom exclusive.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace kv::gfx {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  // Saturates instead of overflowing for extreme values.
  static Rect ofSize(int left, int top, int width, int height) {
    auto add = [](int a, int b) {
      const int64_t v = int64_t{a} + b;
      return static_cast<int>(
          std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return Rect{left, top, add(left, width), add(top, height)};
  }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
  Rect offset(int dx, int dy) const { return Rect{left + dx, top + dy, right + dx, bottom + dy}; }
  // The common part; empty rectangles come out as all zero.
  Rect intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.empty() ? Rect{} : r;
  }
  bool intersects(const Rect& o) const { return !intersect(o).empty(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kv::gfx
