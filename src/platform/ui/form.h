#pragma once
// A form: one top-level window of the player with a client area, a caption,
// a border, a position and a picture of its client area that the system
// code paints into. Native controls are drawn over that picture whenever
// the form is presented.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/ui/backend.h"
#include "platform/ui/control.h"
#include "platform/ui/timer.h"

namespace kv::ui {

enum class BorderStyle : uint8_t { Single, None };

// The frame around the client area of a form with a single border: a
// border of kFrameBorder pixels on every side and a caption bar of
// kFrameCaption pixels above the client area. A form without a border has
// no frame.
inline constexpr int kFrameBorder = 3;
inline constexpr int kFrameCaption = 19;

class Form : public Container, public TimerOwner {
 public:
  // Needs a current Application.
  Form();
  ~Form() override;

  // Unique for the life of the program; input events name forms by it.
  uint64_t serial() const { return serial_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // Free for the owner's use (the runtime form keeps its window ID here).
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  BorderStyle border() const { return border_; }
  void setBorder(BorderStyle border);
  // A form off the desktop takes part in the loop (it can be shown, run
  // modally and own timers) but never appears as a window of the desktop.
  void setOnDesktop(bool on) { onDesktop_ = on; }
  bool onDesktop() const { return onDesktop_; }
  // With key preview the form's onKeyPress sees typed characters before
  // the focused control.
  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }
  // A dialog with a Tab order of its own: Tab and Shift+Tab move its focus
  // (focusNext) and the application's key hooks never see them.
  bool ownTabOrder() const { return ownTabOrder_; }
  void setOwnTabOrder(bool on) { ownTabOrder_ = on; }
  // A disabled form takes no input: no click, key or wheel reaches it or
  // its controls, and a close request from the desktop is refused.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // A form that needs no input while it is up (a progress dialog): while it
  // is the innermost modal form of a headless run, the clock runs on to the
  // next timer instead of asking the run's driver for input.
  bool selfDriven() const { return selfDriven_; }
  void setSelfDriven(bool on) { selfDriven_ = on; }
  // A close request from the desktop while modal runs keep the form from
  // taking input: ignored, unless the form closes over them; then the forms
  // of those runs close first (a message box that is up goes), innermost
  // first, and the form after them.
  bool closesOverModal() const { return closesOverModal_; }
  void setClosesOverModal(bool on) { closesOverModal_ = on; }
  // Brings the desktop window to the front (nothing for a form off the desktop).
  void raiseWindow();
  // Whether the desktop gives the form's window the keyboard now (a form off
  // the desktop: always).
  bool hasKeyboard() const;
  // A form that is part of the activation of the form it comes up over (a
  // message box): showing it deactivates no form and its going activates
  // none; the form behind takes the keyboard back when it goes.
  bool partOfActivationBehind() const { return partOfActivationBehind_; }
  void setPartOfActivationBehind(bool on) { partOfActivationBehind_ = on; }

  int clientWidth() const { return client_.width(); }
  int clientHeight() const { return client_.height(); }
  void setClientSize(int width, int height);
  // The desktop gave the window a client area of this size (a window manager
  // that sizes its windows, the user dragging the frame). The picture takes
  // that size, filled with the form's colour, and is painted again; unlike
  // setClientSize the desktop is not asked for a size in return, which it
  // may refuse.
  void clientSizeGiven(int width, int height);
  // The outer size: the client size plus the frame.
  Size outerSize() const;
  void setOuterSize(int width, int height);
  // Outer position on the screen.
  Point position() const { return position_; }
  void setPosition(int left, int top);
  // Places the form (its outer size) in the middle of the screen, within it.
  void centreOnScreen();
  Size screenSize() const;
  // Client background colour (0x00RRGGBB) used when the picture is resized.
  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb) { color_ = rgb; }
  // The cursor shown over the form's own area and over its controls whose
  // cursor is the default (0: the arrow).
  int cursor() const { return cursor_; }
  void setCursor(int number);
  // With auto size the client area takes the extent of the showing
  // controls (the right and bottom edges of the furthest): when it is
  // turned on, and at every fitToControls while it is on.
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  void fitToControls();
  // An edge that the form's owner paints along the inside of the picture
  // (a sunken or raised frame, pixels deep on every side). The controls sit
  // inside it: their bounds count from its inner corner, they are clipped
  // to what it leaves, and auto size leaves room for it on every side, so
  // no control ever covers it. 0 (the default): no edge.
  int edge() const { return edge_; }
  void setEdge(int pixels);
  // Whether controls beyond the client area are to be scrolled into view.
  // The form keeps the choice for its owner; it draws no scroll bars of its
  // own.
  bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on) { autoScroll_ = on; }

  bool visible() const { return visible_; }
  void show();
  // Shows the form without making it the active form (a window that only
  // shows something, such as a video's own window); the active form stays.
  void showWithoutActivation();
  void hide();
  // Asks the close query; when it allows, runs the close handler, hides
  // the form and ends its modal run. Returns whether it closed. The form
  // is not destroyed: its owner frees it later.
  bool close();
  // Shows the form modally (Application::runModal).
  int showModal();
  bool modal() const { return modalDepth_ > 0; }
  int modalResult() const { return modalResult_; }
  // Sets the result of a modal run and closes the form.
  void setModalResult(int result);

  bool active() const;
  // Brings the form to the front and makes it the active form.
  void activate();

  // Calls f for every showing control of the form (mouse catchers
  // included), depth-first in creation order.
  void forEachShowingControl(const std::function<void(const Control&)>& f) const;

  // The focused native control, or nullptr.
  Control* focusedControl() const { return focused_; }
  void setFocusedControl(Control* control);
  // Moves the focus to the next (or previous) native control that can
  // take it, in creation order, wrapping around.
  void focusNext(bool backward = false);

  // The picture of the client area. The system code paints into it (in
  // onPaint or at any time) and presents it.
  gfx::Bitmap& surface() { return client_; }
  const gfx::Bitmap& surface() const { return client_; }
  // Asks for onPaint and a present at the next round of the loop.
  void invalidate();
  // Asks for a present (controls changed) at the next round of the loop.
  void recompose();
  bool invalid() const { return invalid_; }
  // Runs onPaint now and presents.
  void repaint();
  // Draws the native controls over the surface and shows the result.
  void present();
  // The last presented picture (the surface with the native controls).
  const gfx::Bitmap& presented() const { return composed_; }

  Form* form() override { return this; }
  Point originInForm() const override { return {edge_, edge_}; }
  Rect childClip() const override;
  Point childInset() const override { return {edge_, edge_}; }

  // Events.
  std::function<void(Form&)> onActivate;
  std::function<void(Form&)> onDeactivate;
  std::function<void(Form&)> onClick;
  // A second click on the form's own area soon after the first, near it
  // (after that click's onClick).
  std::function<void(Form&)> onDoubleClick;
  std::function<void(Form&, MouseButton, ShiftState, int x, int y)> onMouseDown;
  std::function<void(Form&, ShiftState, int x, int y)> onMouseMove;
  std::function<void(Form&, MouseButton, ShiftState, int x, int y)> onMouseUp;
  std::function<void(Form&, int& key, ShiftState)> onKeyDown;
  std::function<void(Form&, int& key, ShiftState)> onKeyUp;
  // Each typed character, when no native control has the focus or the form
  // previews keys; setting it to 0 takes it, another value replaces it for
  // the focused control.
  std::function<void(Form&, char& key)> onKeyPress;
  std::function<void(Form&)> onPaint;
  // Sets canClose to false to refuse.
  std::function<void(Form&, bool& canClose)> onCloseQuery;
  std::function<void(Form&)> onClose;

  // Used by the loop.
  NativeWindow& native() { return *native_; }
  void setActiveFlag(bool on) { activeFlag_ = on; }
  void enterModal() {
    modalDepth_++;
    modalResult_ = 0;
  }
  void leaveModal() { modalDepth_--; }
  // Forms that a modal run disabled take no input until it ends.
  bool disabledByModal() const { return modalDisabled_ > 0; }
  void disableForModal(bool on) { modalDisabled_ += on ? 1 : -1; }
  void paintNow();
  void controlGone(Control& control);

 private:
  friend class Application;
  void syncGeometry();
  // The picture at a new size, filled with the form's colour and to be
  // painted again; false when the size is the one it has.
  bool resizeClient(int width, int height);
  // Makes the form visible on the desktop, with or without the keyboard.
  void appear(bool inactive);

  uint64_t serial_;
  std::string name_;
  int tag_ = 0;
  std::string caption_;
  BorderStyle border_ = BorderStyle::Single;
  bool enabled_ = true;
  Point position_{};
  uint32_t color_ = 0x00C0C0C0;
  int cursor_ = 0;
  bool autoSize_ = false;
  int edge_ = 0;
  bool autoScroll_ = false;
  gfx::Bitmap client_;
  gfx::Bitmap composed_;
  bool visible_ = false;
  bool onDesktop_ = true;
  bool keyPreview_ = false;
  bool ownTabOrder_ = false;
  bool selfDriven_ = false;
  bool closesOverModal_ = false;
  bool partOfActivationBehind_ = false;
  // The form that was active when this one came up (for a form that is
  // part of the activation behind it); 0 for none.
  uint64_t behind_ = 0;
  bool invalid_ = false;
  bool presentWanted_ = false;
  bool activeFlag_ = false;
  bool closing_ = false;
  int modalDepth_ = 0;
  int modalDisabled_ = 0;
  int modalResult_ = 0;
  Control* focused_ = nullptr;
  std::unique_ptr<NativeWindow> native_;
};

}  // namespace kv::ui
