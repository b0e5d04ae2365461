#pragma once
// A clip region: a union of rectangles, kept as rectangles that do not
// overlap, so that every pixel of the region is visited once.
#include <vector>

#include "platform/gfx/geometry.h"

namespace kv::gfx {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { add(r); }

  // Adds a rectangle to the union (empty rectangles change nothing).
  void add(const Rect& r);
  // Keeps only the part inside r.
  void intersect(const Rect& r);
  void clear() { rects_.clear(); }

  bool empty() const { return rects_.empty(); }
  bool contains(int x, int y) const;
  // The smallest rectangle holding the region (all zero when empty).
  Rect bounds() const;
  // The disjoint rectangles of the region.
  const std::vector<Rect>& rects() const { return rects_; }

 private:
  std::vector<Rect> rects_;
};

}  // namespace kv::gfx
