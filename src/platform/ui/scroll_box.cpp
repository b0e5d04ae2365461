/*
 * Sizes both bars from the children's extent and the box's own size each time a view, offset or
 * scroll is asked for, so the bars are mutable and layout is const. The view is the client area
 * less the bar strips; scrollOffset and childClip tell the container where children lie and where
 * they are cut off. A press is given to the bar that contains it and remembered in pressed_, so
 * drags and the release reach the same bar. ImageView copies its picture pixel by pixel from the
 * top-left corner, cut to the smaller of rectangle and picture.
 */
#include "platform/ui/scroll_box.h"

#include <algorithm>

#include "platform/ui/drawing.h"

namespace kv::ui {
namespace {
constexpr int kLine = 16;
}  // namespace

void ScrollBox::setBackground(uint32_t rgb) {
  background_ = rgb;
  changed();
}

Size ScrollBox::contentSize() const { return childExtent(); }

void ScrollBox::layout() const {
  const Size content = contentSize();
  // A bar takes room from the other direction; two rounds settle it.
  bool wide = false, tall = false;
  // For example, content 190x300 in a 200x200 box: round one finds only tall; round two, with 184
  // left, finds wide too.
  for (int round = 0; round < 2; ++round) {
    wide = content.width > width() - (tall ? kScrollBarWidth : 0);
    tall = content.height > height() - (wide ? kScrollBarWidth : 0);
  }
  // A page never goes below 0 in a box narrower than a bar.
  horizontal_.setRange(content.width, std::max(width() - (tall ? kScrollBarWidth : 0), 0));
  vertical_.setRange(content.height, std::max(height() - (wide ? kScrollBarWidth : 0), 0));
}

Rect ScrollBox::viewRect() const {
  layout();
  return {0, 0, horizontal_.page(), vertical_.page()};
}

Rect ScrollBox::verticalBar() const {
  const Rect v = viewRect();
  return {v.width, 0, kScrollBarWidth, v.height};
}

Rect ScrollBox::horizontalBar() const {
  const Rect v = viewRect();
  return {0, v.height, v.width, kScrollBarWidth};
}

Point ScrollBox::scrollOffset() const {
  layout();
  return {horizontal_.position(), vertical_.position()};
}

Rect ScrollBox::childClip() const {
  const Rect v = viewRect();
  const Rect r = rectInForm();
  return {r.left, r.top, v.width, v.height};
}

void ScrollBox::scrollTo(int x, int y) {
  layout();
  const bool moved = horizontal_.setPosition(x);
  if (vertical_.setPosition(y) || moved) changed();
}

void ScrollBox::scrollIntoView(const Control& child) {
  // The child's place on the surface.
  int64_t left = 0, top = 0;
  const Control* c = &child;
  // Adds each control's place in its parent and takes off every container's scroll offset between
  // the child and this box.
  while (c != nullptr && c != this) {
    left += c->left();
    top += c->top();
    const Container* up = c->parent();
    if (up == this) break;
    left -= up != nullptr ? up->scrollOffset().x : 0;
    top -= up != nullptr ? up->scrollOffset().y : 0;
    c = dynamic_cast<const Control*>(up);
  }
  // Reached when the walk left this box's children: nothing scrolls.
  if (c == nullptr) return;
  const Rect v = viewRect();
  const Point at = scrollOffset();
  // The end is brought in first, then the start, so a child larger than the page shows its start.
  // For example, start 500, size 100, position 0 and page 300 give 300.
  const auto fit = [](int64_t start, int size, int position, int page) {
    if (start + size > position + page) position = gfx::saturateToInt(start + size - page);
    if (start < position) position = gfx::saturateToInt(start);
    return position;
  };
  scrollTo(fit(left, child.width(), at.x, v.width), fit(top, child.height(), at.y, v.height));
}

bool ScrollBox::wheelTurned(int lines) {
  layout();
  if (!vertical_.needed()) return false;
  // One wheel line scrolls three steps of 16, positive turns going up.
  scrollTo(horizontal_.position(), vertical_.position() - lines * 3 * kLine);
  return true;
}

void ScrollBox::mousePressed(Point p, ShiftState) {
  layout();
  pressed_ = nullptr;
  // The vertical bar is asked first; the corner square lies in neither bar's rectangle.
  if (vertical_.needed() && verticalBar().contains(p)) {
    pressed_ = &vertical_;
    if (vertical_.press(verticalBar(), p, kLine)) changed();
  } else if (horizontal_.needed() && horizontalBar().contains(p)) {
    pressed_ = &horizontal_;
    if (horizontal_.press(horizontalBar(), p, kLine)) changed();
  }
}

void ScrollBox::mouseDragged(Point p) {
  if (pressed_ == nullptr) return;
  // The rectangle is worked out again, as press had it.
  if (pressed_->drag(pressed_ == &vertical_ ? verticalBar() : horizontalBar(), p)) changed();
}

void ScrollBox::mouseReleased(Point) {
  if (pressed_ != nullptr) pressed_->release();
  pressed_ = nullptr;
}

void ScrollBox::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, background_);
  const Rect v = viewRect();
  if (vertical_.needed())
    vertical_.paint(target, {r.left + v.width, r.top, kScrollBarWidth, v.height});
  if (horizontal_.needed())
    horizontal_.paint(target, {r.left, r.top + v.height, v.width, kScrollBarWidth});
  if (vertical_.needed() && horizontal_.needed())
    fillRect(target, {r.left + v.width, r.top + v.height, kScrollBarWidth, kScrollBarWidth},
             0x00C0C0C0);
}

// ---- ImageView

void ImageView::setPicture(gfx::Bitmap picture) {
  picture_ = std::move(picture);
  if (autoSize_) setSize(picture_.width(), picture_.height());
  changed();
}

void ImageView::setAutoSize(bool on) {
  autoSize_ = on;
  if (on) setSize(picture_.width(), picture_.height());
}

void ImageView::paint(gfx::Bitmap& target, Rect r) {
  for (int y = 0; y < std::min(r.height, picture_.height()); ++y) {
    const int ty = r.top + y;
    // Rows above or below the target are skipped.
    if (ty < 0 || ty >= target.height()) continue;
    for (int x = 0; x < std::min(r.width, picture_.width()); ++x)
      target.setPixel(r.left + x, ty, picture_.pixel(x, y));
  }
}

}  // namespace kv::ui
