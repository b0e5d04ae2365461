#pragma once
// The plain controls: transparent mouse catchers, panels, labels, buttons,
// progress bars, one-line edit boxes and lists of texts.
#include <functional>
#include <string>
#include <vector>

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

// A text on the form (line breaks kept), on its own background colour, in
// the dialog font unless given another; with word wrap, lines break between
// words to fit the width.
class Label : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  uint32_t color() const { return color_; }
  void setColor(uint32_t rgb);
  void setFont(text::FontSpec font);
  void setWordWrap(bool on);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  std::string text_;
  uint32_t color_ = 0x00C0C0C0;
  text::FontSpec font_ = dialogFont();
  bool wordWrap_ = false;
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

// A bar filled in proportion to position between minimum and maximum (64-bit,
// so that a count of bytes serves as they are).
class ProgressBar : public Control {
 public:
  using Control::Control;
  int64_t minimum() const { return min_; }
  int64_t maximum() const { return max_; }
  int64_t position() const { return position_; }
  void setRange(int64_t minimum, int64_t maximum);
  void setPosition(int64_t position);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  int64_t min_ = 0;
  int64_t max_ = 100;
  int64_t position_ = 0;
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

// A list of texts, one line each, with at most one selected. A press on a
// line selects it; Up, Down, PageUp, PageDown, Home and End move the
// selection while the list has the focus. The list scrolls so that the
// selection shows. onChange follows every change of the selection made by
// the user (setItemIndex does not call it).
class ListBox : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& items() const { return items_; }
  // Replaces the lines: nothing selected, scrolled to the top.
  void setItems(std::vector<std::string> items);
  // The selected line, -1 when none.
  int itemIndex() const { return index_; }
  void setItemIndex(int index);
  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int height);
  // The first line shown.
  int topIndex() const { return top_; }
  // The number of whole lines the list shows.
  int visibleLines() const;
  std::function<void(ListBox&)> onChange;

  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void pressed(MouseButton button, int x, int y) override;
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  // Selects by the user's doing: scrolls, repaints and tells onChange.
  void choose(int index);
  void scrollToSelection();

  std::vector<std::string> items_;
  int index_ = -1;
  int top_ = 0;
  int itemHeight_ = 16;
};

}  // namespace kv::ui
