/*
 * Keeps a clip region as a list of non-overlapping rectangles. add cuts each new rectangle against
 * every rectangle held and stores only the uncovered pieces. intersect clips each held rectangle
 * in place, and the queries scan the list.
 */
#include "platform/gfx/region.h"

namespace kv::gfx {
namespace {

// Appends the parts of r outside cut (up to four rectangles).
void subtract(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
  // For example, r {0,0,10,10} minus cut {5,5,20,20}: c is {5,5,10,10}, which leaves the top band
  // {0,0,10,5} and the left piece {0,5,5,10}. The bands span r's full width and the side pieces
  // only c's rows, so the pieces never overlap.
  const Rect c = r.intersect(cut);
  if (c.empty()) {
    out.push_back(r);
    return;
  }
  if (r.top < c.top) out.push_back(Rect{r.left, r.top, r.right, c.top});
  if (c.bottom < r.bottom) out.push_back(Rect{r.left, c.bottom, r.right, r.bottom});
  if (r.left < c.left) out.push_back(Rect{r.left, c.top, c.left, c.bottom});
  if (c.right < r.right) out.push_back(Rect{c.right, c.top, r.right, c.bottom});
}

}  // namespace

void Region::add(const Rect& r) {
  if (r.empty()) return;
  // Keep only the parts of r not already covered, so rectangles stay disjoint.
  std::vector<Rect> pieces{r};
  for (const Rect& have : rects_) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) subtract(p, have, next);
    pieces.swap(next);
    // The new rectangle lies wholly inside what is already held, so there is nothing to add.
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::intersect(const Rect& r) {
  std::vector<Rect> kept;
  for (const Rect& have : rects_) {
    // Clipped parts of disjoint rectangles stay disjoint, so the invariant holds without any
    // merging.
    const Rect c = have.intersect(r);
    if (!c.empty()) kept.push_back(c);
  }
  rects_.swap(kept);
}

bool Region::contains(int x, int y) const {
  for (const Rect& r : rects_)
    if (r.contains(x, y)) return true;
  return false;
}

Rect Region::bounds() const {
  // An empty region gives a default Rect, not a rectangle at the origin built from the list.
  if (rects_.empty()) return Rect{};
  Rect b = rects_.front();
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

}  // namespace kv::gfx
