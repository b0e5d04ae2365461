#pragma once
// Controls: rectangles on a form (or inside another control) with a name, a
// tag, bounds relative to their parent, visibility, an enabled flag, a
// cursor and mouse and key events. Whoever creates a control owns it; a
// parent only lists its children, and a control leaves its parent (and the
// loop forgets it) when it is destroyed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input.h"

namespace kv::ui {

class Control;
class Form;

// Runs an event handler from a copy, so that the handler may destroy the
// control (and with it the handler) while it runs.
template <class Handler, class... Args>
void fire(const Handler& handler, Args&&... args) {
  if (!handler) return;
  Handler copy(handler);
  copy(std::forward<Args>(args)...);
}

// Something that holds controls: a form or a control.
class Container {
 public:
  Container() = default;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  virtual ~Container();

  // Children in creation order.
  const std::vector<Control*>& children() const { return children_; }
  // The form this container is on (itself for a form); nullptr for a
  // control whose parent has gone.
  virtual Form* form() = 0;
  // Position of this container's client origin in its form's client area.
  virtual Point originInForm() const = 0;

  // The deepest visible, enabled control at p (client coordinates of this
  // container; a form's are those of its picture): native controls first,
  // topmost (last created) first, then transparent mouse catchers from the
  // last created to the first; nullptr when p only hits this container.
  Control* controlAt(Point p) const;
  // The first control with this name, searched depth-first.
  Control* findControl(const std::string& name) const;
  // The right and bottom edges of the furthest visible child (client
  // coordinates), each within the coordinate limit; 0 by 0 without one.
  Size childExtent() const;
  // How far the children are scrolled: a child's bounds are taken from the
  // client origin moved back by this much (a scroll box's view).
  virtual Point scrollOffset() const { return {}; }
  // Where the children's origin lies in the coordinates that controlAt
  // takes: a form's edge; nothing for a control.
  virtual Point childInset() const { return {}; }
  // The part of the form's client area in which the children show (form
  // coordinates); children are clipped to it.
  virtual Rect childClip() const {
    return {-gfx::kCoordinateLimit, -gfx::kCoordinateLimit, 2 * gfx::kCoordinateLimit,
            2 * gfx::kCoordinateLimit};
  }

  // Keeps a control alive as long as this container (for dialogs built of
  // plain controls). Returns it.
  template <class T>
  T& own(std::unique_ptr<T> control) {
    T& ref = *control;
    owned_.push_back(std::move(control));
    return ref;
  }

 protected:
  // Destroys the owned controls and lets go of the others; the derived
  // class calls it while it is still whole.
  void releaseChildren();

 private:
  friend class Control;
  // Takes child out of the children. Searched from the newest: controls go
  // mostly in the reverse order they came, so that taking a page's
  // thousands of controls away costs what they are, not their square.
  void forgetChild(const Control* child);

  std::vector<Control*> children_;
  std::vector<std::unique_ptr<Control>> owned_;
};

class Control : public Container {
 public:
  explicit Control(Container& parent);
  ~Control() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  Container* parent() const { return parent_; }
  // Moves the control (with its children) to another parent, on top of
  // that parent's children. Refused (false) for itself or one of its own
  // children. Ownership does not move.
  bool setParent(Container& parent);

  Rect bounds() const { return bounds_; }
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void setBounds(Rect r);
  void setPosition(int left, int top) { setBounds({left, top, bounds_.width, bounds_.height}); }
  void setSize(int width, int height) { setBounds({bounds_.left, bounds_.top, width, height}); }

  bool visible() const { return visible_; }
  void setVisible(bool visible);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  // Visible itself and every parent up to the form.
  bool showing() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Cursor number shown while the mouse is over the control (0: arrow).
  int cursor() const { return cursor_; }
  void setCursor(int number);

  // Native controls receive focus and paint; transparent mouse catchers
  // only catch the mouse.
  virtual bool isMouseCatcher() const { return false; }
  virtual bool canFocus() const { return false; }
  bool focused() const;
  // Gives the keyboard focus to this control (when it can take it).
  void setFocus();

  Form* form() override;
  Point originInForm() const override;
  // This control's rectangle in its form's client coordinates.
  Rect rectInForm() const;
  Rect childClip() const override;
  // rectInForm clipped to every parent's childClip: what can show of it.
  Rect visibleRectInForm() const;

  // Events. The control is passed so that one handler can serve many.
  std::function<void(Control&)> onClick;
  std::function<void(Control&, MouseButton, ShiftState, int x, int y)> onMouseDown;
  std::function<void(Control&, ShiftState, int x, int y)> onMouseMove;
  std::function<void(Control&, MouseButton, ShiftState, int x, int y)> onMouseUp;
  // Setting key to 0 takes the key: the control's own handling is skipped.
  std::function<void(Control&, int& key, ShiftState)> onKeyDown;
  std::function<void(Control&, int& key, ShiftState)> onKeyUp;

  // Draws the control (and nothing else) into the form's picture; r is
  // the control's rectangle in it.
  virtual void paint(gfx::Bitmap& target, Rect r);
  // Behaviour of the control itself, after its handler: keys it uses and
  // characters typed while it has the focus. Return true when used.
  virtual bool handleKey(int key, ShiftState shift);
  virtual void handleText(const std::string& text);
  // The control's own part of a click, run just before onClick.
  virtual void clicked() {}
  // The control's own part of the mouse, run before its handlers: a left
  // press at p (client coordinates), moves while it is held, the release.
  virtual void mousePressed(Point /*p*/, ShiftState /*shift*/) {}
  virtual void mouseDragged(Point /*p*/) {}
  virtual void mouseReleased(Point /*p*/) {}
  // Whether a release over the control after the last left press makes a
  // click: not after a press on a part of it that only scrolls (a scroll
  // bar).
  virtual bool pressMakesClick() const { return true; }
  // The wheel turned by lines (positive: away from the user, scrolling up);
  // true when the control scrolled. An unused turn goes to the parent.
  virtual bool wheelTurned(int /*lines*/) { return false; }
  // What the control holds for the trace (an edit's text, a list's
  // selected entry); none for controls that hold no text.
  virtual std::optional<std::string> heldText() const { return std::nullopt; }

 protected:
  // Asks the form to be composed and presented again.
  void changed();

 private:
  friend class Container;
  Container* parent_ = nullptr;
  std::string name_;
  int tag_ = 0;
  Rect bounds_{};
  bool visible_ = true;
  bool enabled_ = true;
  int cursor_ = 0;
};

}  // namespace kv::ui
