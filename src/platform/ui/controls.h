#pragma once
// The plain controls: transparent mouse catchers, panels, labels, buttons,
// progress bars and one-line edit boxes.
#include <functional>
#include <string>

#include "platform/text/font.h"
#include "platform/ui/control.h"

namespace kv::ui {

// The font of labels, buttons, edit boxes and message boxes.
text::FontSpec dialogFont();

// A transparent rectangle over painted objects: it catches the mouse and
// never paints.
class MouseCatcher : public Control {
 public:
  using Control::Control;
  bool isMouseCatcher() const override { return true; }
  void paint(gfx::Bitmap&, Rect) override {}
};

// A filled rectangle that can hold other controls. It can show a picture
// over its colour, stretched to its rectangle (the frames of a video).
class Panel : public Control {
 public:
  using Control::Control;
  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb);
  bool bevel() const { return bevel_; }
  void setBevel(bool on);
  // An empty picture shows the colour alone.
  const gfx::Bitmap& picture() const { return picture_; }
  void setPicture(gfx::Bitmap picture);
  void clearPicture() { setPicture(gfx::Bitmap()); }
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  uint32_t color_ = 0x00C0C0C0;
  bool bevel_ = false;
  gfx::Bitmap picture_;
};

// A text on the form (line breaks kept), on its own background colour.
class Label : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  std::string text_;
  uint32_t color_ = 0x00C0C0C0;
};

// A push button: a click (mouse, or Enter / Space while focused) sets a
// non-zero modal result on its form, ending its modal run, and runs onClick.
class Button : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  int modalResult() const { return modalResult_; }
  void setModalResult(int result) { modalResult_ = result; }
  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void clicked() override;
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  std::string text_;
  int modalResult_ = 0;
};

// A bar filled in proportion to position between minimum and maximum.
class ProgressBar : public Control {
 public:
  using Control::Control;
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int position() const { return position_; }
  void setRange(int minimum, int maximum);
  void setPosition(int position);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

// A one-line edit box: typed characters go in at the caret; Backspace,
// Delete, Left, Right, Home and End edit and move. onChange follows every
// change of the text.
class EditBox : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // 0: no limit.
  size_t maxLength() const { return maxLength_; }
  void setMaxLength(size_t length) { maxLength_ = length; }
  size_t caret() const { return caret_; }
  std::function<void(EditBox&)> onChange;

  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void handleText(const std::string& text) override;
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  void edited();
  std::string text_;
  size_t maxLength_ = 0;
  size_t caret_ = 0;
};

}  // namespace kv::ui
