/*
 * Keeps the control tree. A container lists all its children and owns some of them outright. A
 * control joins its parent's list when it is built and leaves it when it is destroyed. Positions
 * are found by walking up the parents, adding each control's bounds and taking away each parent's
 * scroll offset. A change to the bounds, visibility, enabled state or parent of a control that is
 * not a mouse catcher asks the form to recompose. Hiding, disabling, moving or destroying a
 * control tells the form, so it can drop the control.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace kv::ui {

// ---- Container

Container::~Container() { releaseChildren(); }

// Owned children are freed newest first, and each one's destructor takes itself out of children_
// through forgetChild. Only children that are not owned are left after the loop; clearing their
// parent_ keeps their later destruction from reaching back into this container.
void Container::releaseChildren() {
  while (!owned_.empty()) {
    // The entry is moved out and popped before the reset, so the destructor never meets a
    // half-destroyed element in owned_.
    std::unique_ptr<Control> last = std::move(owned_.back());
    owned_.pop_back();
    last.reset();
  }
  std::vector<Control*> rest;
  rest.swap(children_);
  for (Control* c : rest) c->parent_ = nullptr;
}

// at is in this container's coordinates. The clip test turns it into form coordinates, and p adds
// the scroll offset for the children: with inset (2,2), scroll (0,10) and at (5,5), p is (3,13).
Control* Container::controlAt(Point at) const {
  // Children show only inside the child clip (not under a scroll bar).
  const Point origin = originInForm();
  const Point inset = childInset();
  const Rect clip = childClip();
  if (!clip.contains({gfx::saturateToInt(int64_t{origin.x} - inset.x + at.x),
                      gfx::saturateToInt(int64_t{origin.y} - inset.y + at.y)}))
    return nullptr;
  const Point scroll = scrollOffset();
  const Point p{gfx::saturateToInt(int64_t{at.x} - inset.x + scroll.x),
                gfx::saturateToInt(int64_t{at.y} - inset.y + scroll.y)};
  // Later children lie on top, so the list is read in reverse. The first pass skips mouse
  // catchers, and the recursion returns the deepest control hit.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* c = *it;
    if (c->isMouseCatcher() || !c->visible_ || !c->enabled_ || !c->bounds_.contains(p)) continue;
    Control* inner = c->controlAt({p.x - c->bounds_.left, p.y - c->bounds_.top});
    return inner ? inner : c;
  }
  // A mouse catcher is hit only when no ordinary child covers the point.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* c = *it;
    if (c->isMouseCatcher() && c->visible_ && c->enabled_ && c->bounds_.contains(p)) return c;
  }
  return nullptr;
}

void Container::forgetChild(const Control* child) {
  const auto it = std::find(children_.rbegin(), children_.rend(), child);
  // std::next(it).base() is the forward iterator at the element it points to, so only the last
  // matching entry is erased.
  if (it != children_.rend()) children_.erase(std::next(it).base());
}

// Searches depth first in child order and returns the first name that matches.
Control* Container::findControl(const std::string& name) const {
  for (Control* c : children_) {
    if (c->name() == name) return c;
    if (Control* inner = c->findControl(name)) return inner;
  }
  return nullptr;
}

// Invisible children are left out. The sums are made in int64_t and then clamped, and with no
// visible children the result is {0,0}.
Size Container::childExtent() const {
  int64_t right = 0;
  int64_t bottom = 0;
  for (const Control* c : children_) {
    if (!c->visible()) continue;
    right = std::max<int64_t>(right, int64_t{c->left()} + c->width());
    bottom = std::max<int64_t>(bottom, int64_t{c->top()} + c->height());
  }
  return {gfx::clampCoordinate(right), gfx::clampCoordinate(bottom)};
}

// ---- Control

Control::Control(Container& parent) : parent_(&parent) { parent.children_.push_back(this); }

Control::~Control() {
  // Children go first, while this control's parent chain still leads them to the form.
  releaseChildren();
  if (Form* f = form()) f->controlGone(*this);
  if (Application* app = Application::instance()) app->controlGone(*this);
  if (parent_) {
    parent_->forgetChild(this);
    if (!isMouseCatcher()) changed();
  }
}

bool Control::setParent(Container& parent) {
  if (&parent == parent_) return true;
  // Walks up from the new parent and refuses the move (false) if this control is among its
  // ancestors, since that would make a cycle.
  for (Container* c = &parent; c;) {
    if (c == this) return false;
    Control* up = dynamic_cast<Control*>(c);
    c = up ? up->parent_ : nullptr;
  }
  if (parent_) {
    // The old form is told and recomposes before the control is unlinked; the changed() after the
    // move reaches the new form.
    if (Form* f = form()) f->controlGone(*this);
    if (!isMouseCatcher()) changed();
    parent_->forgetChild(this);
  }
  parent_ = &parent;
  parent.children_.push_back(this);
  if (!isMouseCatcher()) changed();
  return true;
}

void Control::setBounds(Rect r) {
  // Bounds stay within the coordinate limit, so that every sum made of
  // them (origins, right and bottom edges, centres) stays inside int.
  r = {gfx::clampCoordinate(r.left), gfx::clampCoordinate(r.top), gfx::clampCoordinate(r.width),
       gfx::clampCoordinate(r.height)};
  if (r == bounds_) return;
  bounds_ = r;
  if (!isMouseCatcher()) changed();
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) {
    if (Form* f = form()) f->controlGone(*this);
  }
  if (!isMouseCatcher()) changed();
}

bool Control::showing() const {
  const Control* c = this;
  for (;;) {
    // A control counts as showing only if every control up to the form is visible and attached.
    if (!c->visible_ || !c->parent_) return false;
    const Control* up = dynamic_cast<const Control*>(c->parent_);
    if (!up) return true;  // reached the form
    c = up;
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    if (Form* f = form()) f->controlGone(*this);
  }
  if (!isMouseCatcher()) changed();
}

void Control::setCursor(int number) {
  if (number == cursor_) return;
  cursor_ = number;
  if (Application* app = Application::instance()) app->updateCursor();
}

bool Control::focused() const {
  Form* f = const_cast<Control*>(this)->form();
  return f && f->focusedControl() == this;
}

void Control::setFocus() {
  Form* f = form();
  // When any of these conditions fails, the request is ignored.
  if (f && canFocus() && enabled_ && showing()) f->setFocusedControl(this);
}

Form* Control::form() { return parent_ ? parent_->form() : nullptr; }

Point Control::originInForm() const {
  Point o = parent_ ? parent_->originInForm() : Point{};
  const Point scroll = parent_ ? parent_->scrollOffset() : Point{};
  return {gfx::saturateToInt(int64_t{o.x} + bounds_.left - scroll.x),
          gfx::saturateToInt(int64_t{o.y} + bounds_.top - scroll.y)};
}

Rect Control::rectInForm() const {
  Point o = originInForm();
  return {o.x, o.y, bounds_.width, bounds_.height};
}

Rect Control::childClip() const { return rectInForm(); }

Rect Control::visibleRectInForm() const {
  // The rectangle is cut down by the child clip of each ancestor, up to the form.
  gfx::Rect r =
      gfx::Rect::ofSize(rectInForm().left, rectInForm().top, bounds_.width, bounds_.height);
  for (const Container* c = parent_; c != nullptr;) {
    const Rect clip = c->childClip();
    r = r.intersect(gfx::Rect::ofSize(clip.left, clip.top, clip.width, clip.height));
    const Control* up = dynamic_cast<const Control*>(c);
    c = up ? up->parent_ : nullptr;
  }
  return {r.left, r.top, r.width(), r.height()};
}

void Control::paint(gfx::Bitmap&, Rect) {}
bool Control::handleKey(int, ShiftState) { return false; }
void Control::handleText(const std::string&) {}

void Control::changed() {
  if (Form* f = form()) f->recompose();
}

}  // namespace kv::ui
