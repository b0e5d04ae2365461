/*
 * Draws clipped filled rectangles and one-pixel bevels built from four fills. sunkenEdge and
 * raisedEdge each draw a bevel on r and a second bevel one pixel inside it, swapping which tones
 * go on which sides.
 */
#include "platform/ui/drawing.h"

#include <algorithm>

namespace kv::ui {

void fillRect(gfx::Bitmap& target, Rect r, uint32_t rgb) {
  const int x0 = std::max(r.left, 0);
  const int y0 = std::max(r.top, 0);
  const int x1 = std::min(r.right(), target.width());
  const int y1 = std::min(r.bottom(), target.height());
  for (int y = y0; y < y1; ++y)
    std::fill(target.row(y) + x0, target.row(y) + std::max(x0, x1), rgb);
}

void bevelRect(gfx::Bitmap& target, Rect r, uint32_t light, uint32_t dark) {
  // The dark fills come last, so the bottom-left and top-right corner pixels end up dark.
  if (r.width <= 0 || r.height <= 0) return;
  fillRect(target, {r.left, r.top, r.width, 1}, light);
  fillRect(target, {r.left, r.top, 1, r.height}, light);
  fillRect(target, {r.left, r.bottom() - 1, r.width, 1}, dark);
  fillRect(target, {r.right() - 1, r.top, 1, r.height}, dark);
}

namespace {

// A rectangle narrower than 3 pixels gives a zero or negative size here, which bevelRect then
// skips.
Rect insetByOne(Rect r) { return {r.left + 1, r.top + 1, r.width - 2, r.height - 2}; }

}  // namespace

void sunkenEdge(gfx::Bitmap& target, Rect r) {
  bevelRect(target, r, kShadow, kLight);
  bevelRect(target, insetByOne(r), kDarkShadow, kFace);
}

void raisedEdge(gfx::Bitmap& target, Rect r) {
  bevelRect(target, r, kFace, kDarkShadow);
  bevelRect(target, insetByOne(r), kLight, kShadow);
}

}  // namespace kv::ui
