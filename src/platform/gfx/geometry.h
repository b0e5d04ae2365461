#pragma once
// Points and rectangles of the drawing layer, in pixels. A rectangle is held
// by its edges as the system stores them: left and top inclusive, right and
// bottom exclusive.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace kv::gfx {

// The reach of coordinates and sizes that come from stored data or are
// computed from them: a sum or difference of two such values stays far
// inside int, and drawing pulls anything beyond it in.
inline constexpr int kCoordinateLimit = 1 << 29;

// v within the range of int (saturating).
constexpr int saturateToInt(int64_t v) {
  return static_cast<int>(
      std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// v within plus or minus kCoordinateLimit.
constexpr int clampCoordinate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Every operation saturates instead of overflowing for extreme values.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect ofSize(int left, int top, int width, int height) {
    return Rect{left, top, saturateToInt(int64_t{left} + width),
                saturateToInt(int64_t{top} + height)};
  }
  int width() const { return saturateToInt(int64_t{right} - left); }
  int height() const { return saturateToInt(int64_t{bottom} - top); }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
  Rect offset(int dx, int dy) const {
    return Rect{saturateToInt(int64_t{left} + dx), saturateToInt(int64_t{top} + dy),
                saturateToInt(int64_t{right} + dx), saturateToInt(int64_t{bottom} + dy)};
  }
  // Right and bottom moved out by dx and dy.
  Rect grown(int dx, int dy) const {
    return Rect{left, top, saturateToInt(int64_t{right} + dx), saturateToInt(int64_t{bottom} + dy)};
  }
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
