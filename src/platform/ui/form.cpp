/*
 * Implements Form, which owns two pictures: the client picture that system code paints, and a
 * composed copy with the native controls drawn over it. The constructor takes a serial, sizes the
 * client picture to 320 x 240, creates the native window through the application's backend and
 * registers the form. Size, border and position changes pass through resizeClient and
 * syncGeometry, which gives the backend the client rectangle inside the frame. Painting is
 * deferred: invalid_ asks for onPaint plus a present, presentWanted_ asks for a present only, and
 * paintNow acts on whichever is set.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/application.h"

namespace kv::ui {

namespace {
// Serials start at 1, so 0 never names a form.
std::atomic<uint64_t> g_nextSerial{1};

// This dereferences the current application and so requires one to exist.
Application& app() { return *Application::instance(); }

// Native controls that are showing, depth-first in creation order.
void collectNative(const Container& c, std::vector<Control*>& out) {
  for (Control* child : c.children()) {
    // Skipping a mouse catcher or a hidden control also skips everything inside it.
    if (child->isMouseCatcher() || !child->visible()) continue;
    out.push_back(child);
    collectNative(*child, out);
  }
}
}  // namespace

Form::Form() : serial_(g_nextSerial++) {
  client_.resize(320, 240, color_);
  native_ = app().backend().createWindow(*this);
  app().registerForm(*this);
}

Form::~Form() {
  releaseChildren();
  // The application may already be gone at destruction, so it is looked up again here rather than
  // through app().
  if (Application* a = Application::instance()) a->unregisterForm(*this);
  native_.reset();
}

void Form::setCaption(std::string caption) {
  caption_ = std::move(caption);
  if (native_) native_->setCaption(caption_);
}

void Form::setBorder(BorderStyle border) {
  border_ = border;
  // Only a Single border is framed. The client position on the desktop changes with it, hence the
  // geometry sync.
  if (native_) native_->setFramed(border == BorderStyle::Single);
  syncGeometry();
}

void Form::setClientSize(int width, int height) {
  // The desktop is told only when the clamped size actually changed.
  if (resizeClient(width, height)) syncGeometry();
}

// There is no syncGeometry here, so the desktop is not asked for a size in return.
void Form::clientSizeGiven(int width, int height) { resizeClient(width, height); }

bool Form::resizeClient(int width, int height) {
  // Sizes are clamped: -5 becomes 0 and 20000 becomes 16384.
  width = std::clamp(width, 0, 16384);
  height = std::clamp(height, 0, 16384);
  if (width == client_.width() && height == client_.height()) return false;
  client_.resize(width, height, color_);
  invalid_ = true;
  return true;
}

Size Form::outerSize() const {
  if (border_ == BorderStyle::None) return {client_.width(), client_.height()};
  // A 320 x 240 client with a frame gives an outer size of 326 x 265.
  return {client_.width() + 2 * kFrameBorder, client_.height() + kFrameCaption + 2 * kFrameBorder};
}

void Form::setOuterSize(int width, int height) {
  if (border_ == BorderStyle::None)
    setClientSize(width, height);
  else
    setClientSize(gfx::saturateToInt(int64_t{width} - 2 * kFrameBorder),
                  gfx::saturateToInt(int64_t{height} - kFrameCaption - 2 * kFrameBorder));
}

void Form::setCursor(int number) {
  if (number == cursor_) return;
  cursor_ = number;
  // The application redoes the cursor only when the number changes.
  app().updateCursor();
}

void Form::setAutoSize(bool on) {
  autoSize_ = on;
  fitToControls();
}

void Form::fitToControls() {
  if (!autoSize_) return;
  const Size extent = childExtent();
  // An extent of 200 x 100 with edge 2 gives a 204 x 104 client.
  setClientSize(gfx::saturateToInt(int64_t{extent.width} + 2 * int64_t{edge_}),
                gfx::saturateToInt(int64_t{extent.height} + 2 * int64_t{edge_}));
}

void Form::setEdge(int pixels) {
  pixels = std::clamp(pixels, 0, 64);
  if (pixels == edge_) return;
  edge_ = pixels;
  invalid_ = true;
  fitToControls();
}

Rect Form::childClip() const {
  // A 320 x 240 client with edge 2 gives {2, 2, 316, 236}, and the size never goes negative.
  return {edge_, edge_, std::max(0, clientWidth() - 2 * edge_),
          std::max(0, clientHeight() - 2 * edge_)};
}

void Form::setPosition(int left, int top) {
  position_ = {gfx::clampCoordinate(left), gfx::clampCoordinate(top)};
  syncGeometry();
}

Size Form::screenSize() const { return app().backend().screenSize(); }

void Form::centreOnScreen() {
  const Size outer = outerSize();
  const Size screen = screenSize();
  // A form larger than the screen is placed at 0 rather than at a negative position.
  setPosition(std::max(0, (screen.width - outer.width) / 2),
              std::max(0, (screen.height - outer.height) / 2));
}

void Form::syncGeometry() {
  if (!native_) return;
  // Backends place the client area; the frame sits around it.
  const Point client =
      border_ == BorderStyle::None
          ? position_
          : Point{position_.x + kFrameBorder, position_.y + kFrameCaption + kFrameBorder};
  native_->setGeometry(client, {client_.width(), client_.height()});
}

void Form::show() {
  if (visible_) {
    activate();
    return;
  }
  appear(false);
  app().activate(this);
}

void Form::showWithoutActivation() {
  if (!visible_) appear(true);
}

void Form::appear(bool inactive) {
  visible_ = true;
  syncGeometry();
  native_->setCaption(caption_);
  // A form off the desktop becomes visible_ with no native show.
  if (onDesktop_) {
    if (inactive)
      native_->showWithoutActivation();
    else
      native_->setVisible(true);
  }
  // The form is marked invalid so that it is painted at the next round of the loop.
  invalid_ = true;
}

void Form::hide() {
  if (!visible_) return;
  visible_ = false;
  native_->setVisible(false);
  app().formHidden(*this);
}

bool Form::close() {
  // closing_ refuses a close called again from onClose, and a hidden form cannot close.
  if (closing_ || !visible_) return false;
  bool canClose = true;
  if (onCloseQuery) onCloseQuery(*this, canClose);
  if (!canClose) return false;
  closing_ = true;
  if (onClose) onClose(*this);
  closing_ = false;
  hide();
  return true;
}

int Form::showModal() { return app().runModal(*this); }

void Form::raiseWindow() {
  if (onDesktop_) native_->raise();
}

bool Form::hasKeyboard() const { return !onDesktop_ || native_->hasKeyboard(); }

void Form::setModalResult(int result) {
  modalResult_ = result;
  // A result of 0 is only recorded. Any other result closes the form when it is modal.
  if (result != 0 && modal()) close();
}

bool Form::active() const { return activeFlag_; }

void Form::activate() {
  if (visible_) app().activate(this);
}

void Form::setFocusedControl(Control* control) {
  if (control == focused_) return;
  focused_ = control;
  recompose();
}

void Form::focusNext(bool backward) {
  std::vector<Control*> all;
  collectNative(*this, all);
  std::vector<Control*> stops;
  for (Control* c : all)
    if (c->canFocus() && c->enabled() && c->showing()) stops.push_back(c);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), focused_);
  size_t i;
  // With no current stop, forward starts at the first stop and backward at the last. With three
  // stops and the focus on the first, backward gives (0 + 3 - 1) % 3 = 2.
  if (it == stops.end())
    i = backward ? stops.size() - 1 : 0;
  else {
    size_t at = static_cast<size_t>(it - stops.begin());
    i = backward ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  setFocusedControl(stops[i]);
}

void Form::controlGone(Control& control) {
  // The focused control may be inside the one that went away.
  for (Control* c = focused_; c;) {
    if (c == &control) {
      focused_ = nullptr;
      break;
    }
    // The cast gives null for a parent that is not a Control, which ends the walk.
    c = dynamic_cast<Control*>(c->parent());
  }
}

void Form::forEachShowingControl(const std::function<void(const Control&)>& f) const {
  // Unlike collectNative, this walk includes mouse catchers. A control that is not showing is
  // skipped along with its subtree.
  const std::function<void(const Container&)> walk = [&](const Container& c) {
    for (const Control* child : c.children()) {
      if (!child->showing()) continue;
      f(*child);
      walk(*child);
    }
  };
  walk(*this);
}

void Form::invalidate() { invalid_ = true; }

void Form::recompose() { presentWanted_ = true; }

void Form::repaint() {
  // Clearing the flag before onPaint means an invalidate made inside onPaint survives to the next
  // round.
  invalid_ = false;
  if (onPaint) onPaint(*this);
  present();
}

void Form::paintNow() {
  if (invalid_)
    repaint();
  else if (presentWanted_)
    present();
}

void Form::present() {
  presentWanted_ = false;
  // Controls draw on a fresh copy each time, so the surface never holds control pixels.
  composed_ = client_;
  std::vector<Control*> natives;
  collectNative(*this, natives);
  for (Control* c : natives) {
    if (!c->showing()) continue;
    const Rect whole = c->rectInForm();
    const Rect shown = c->visibleRectInForm();
    if (shown.width <= 0 || shown.height <= 0) continue;
    if (shown == whole) {
      c->paint(composed_, whole);
      continue;
    }
    // Partly outside a parent (a scroll box's view): painted on a piece of
    // its own, of which only the part that shows is copied.
    gfx::Bitmap piece(whole.width, whole.height, 0);
    const int dx = shown.left - whole.left;
    const int dy = shown.top - whole.top;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x)
        piece.setPixel(dx + x, dy + y, composed_.pixel(shown.left + x, shown.top + y));
    c->paint(piece, {0, 0, whole.width, whole.height});
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x)
        composed_.setPixel(shown.left + x, shown.top + y, piece.pixel(dx + x, dy + y));
  }
  // composed_ is updated even for a hidden form or one off the desktop, but only a visible form on
  // the desktop is handed to the backend.
  if (visible_ && onDesktop_) native_->present(composed_);
}

}  // namespace kv::ui
