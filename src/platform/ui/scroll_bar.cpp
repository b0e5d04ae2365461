/*
 * Keeps one bar's range and position and derives its picture and press behaviour from whatever
 * rectangle the caller passes. Orientation comes from that rectangle (vertical when at least as
 * tall as wide), so press, drag and paint must get the same one. The two ends are arrow boxes
 * kScrollBarWidth long, the track lies between them, and the thumb is sized by page / total.
 * setRange and setPosition clamp the position to 0..maxPosition. A press on the thumb starts a
 * drag that moves the position until release.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/drawing.h"

namespace kv::ui {
namespace {
constexpr uint32_t kTrack = 0x00E0E0E0;
constexpr int kMinThumb = 8;

bool vertical(Rect r) { return r.height >= r.width; }
int length(Rect r) { return vertical(r) ? r.height : r.width; }
int along(Rect r, Point p) { return vertical(r) ? p.y - r.top : p.x - r.left; }

// A solid triangle of four rows in the middle of box, its tip towards the
// end of the bar that the arrow steps to (back: up or left).
void paintArrow(gfx::Bitmap& target, Rect box, bool verticalBar, bool back, uint32_t rgb) {
  const int cx = box.left + box.width / 2;
  const int cy = box.top + box.height / 2;
  for (int i = 0; i < 4; ++i) {
    // Back runs rows -2..1, so the one-pixel tip sits two rows above the centre and the
    // seven-pixel base one row below; forward mirrors it.
    const int row = back ? -2 + i : 1 - i;  // from the tip, one pixel wider each
    if (verticalBar)
      fillRect(target, {cx - i, cy + row, 2 * i + 1, 1}, rgb);
    else
      fillRect(target, {cx + row, cy - i, 1, 2 * i + 1}, rgb);
  }
}
}  // namespace

void ScrollBar::setRange(int total, int page) {
  total_ = std::max(total, 0);
  page_ = std::max(page, 0);
  // A smaller total or larger page can leave the old position past the new maximum.
  position_ = std::clamp(position_, 0, maxPosition());
}

bool ScrollBar::setPosition(int position) {
  const int kept = std::clamp(position, 0, maxPosition());
  if (kept == position_) return false;
  position_ = kept;
  return true;
}

Rect ScrollBar::thumb(Rect r) const {
  const int track = std::max(length(r) - 2 * kScrollBarWidth, 0);
  // An empty rectangle when nothing is scrolled or the bar has no room beside its arrows.
  if (total_ <= 0 || track <= 0) return {};
  // For example, a bar 232 long has a track of 200; total 1000 and page 100 give a thumb of 20,
  // room 180 and maximum 900, so position 450 puts it at 16 + 90 = 106. The 64-bit products keep
  // track * page from overflowing.
  const int size =
      std::min(track, std::max(kMinThumb, static_cast<int>(int64_t{track} * page_ / total_)));
  const int room = track - size;
  const int max = maxPosition();
  const int at =
      kScrollBarWidth + (max > 0 ? static_cast<int>(int64_t{room} * position_ / max) : 0);
  return vertical(r) ? Rect{r.left, r.top + at, r.width, size}
                     : Rect{r.left + at, r.top, size, r.height};
}

void ScrollBar::paint(gfx::Bitmap& target, Rect r) const {
  fillRect(target, r, kTrack);
  const bool v = vertical(r);
  const Rect first = v ? Rect{r.left, r.top, r.width, kScrollBarWidth}
                       : Rect{r.left, r.top, kScrollBarWidth, r.height};
  const Rect last = v ? Rect{r.left, r.bottom() - kScrollBarWidth, r.width, kScrollBarWidth}
                      : Rect{r.right() - kScrollBarWidth, r.top, kScrollBarWidth, r.height};
  // Arrows of a bar with nothing to scroll are greyed.
  const uint32_t ink = needed() ? kDarkShadow : kShadow;
  for (const bool back : {true, false}) {
    const Rect arrow = back ? first : last;
    fillRect(target, arrow, kFace);
    bevelRect(target, arrow, kLight, kShadow);
    paintArrow(target, arrow, v, back, ink);
  }
  if (!needed()) return;
  const Rect t = thumb(r);
  fillRect(target, t, kFace);
  bevelRect(target, t, kLight, kShadow);
}

bool ScrollBar::press(Rect r, Point p, int line) {
  const int at = along(r, p);
  if (at < kScrollBarWidth) return setPosition(position_ - line);
  if (at >= length(r) - kScrollBarWidth) return setPosition(position_ + line);
  const Rect t = thumb(r);
  const int start = along(r, {t.left, t.top});
  const int end = start + (vertical(r) ? t.height : t.width);
  // At least one step, so a zero page still moves the bar.
  if (at < start) return setPosition(position_ - std::max(page_, 1));
  if (at >= end) return setPosition(position_ + std::max(page_, 1));
  dragging_ = true;
  // Keeps the grabbed point under the pointer while dragging.
  dragOffset_ = at - start;
  return false;
}

bool ScrollBar::drag(Rect r, Point p) {
  if (!dragging_) return false;
  const Rect t = thumb(r);
  const int size = vertical(r) ? t.height : t.width;
  // Room is at least 1 so the division holds; a start before the track gives a negative position,
  // which setPosition clamps to 0.
  const int room = std::max(length(r) - 2 * kScrollBarWidth - size, 1);
  const int start = along(r, p) - dragOffset_ - kScrollBarWidth;
  return setPosition(static_cast<int>(int64_t{start} * maxPosition() / room));
}

}  // namespace kv::ui
