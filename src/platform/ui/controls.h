#pragma once
// The plain controls: transparent mouse catchers, panels, labels, buttons,
// progress bars and one-line edit boxes.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/font.h"
#include "platform/ui/control.h"

namespace kv::ui {

// The font of labels, buttons, edit boxes and message boxes.
text::FontSpec dialogFont();

// How a control's text reads. Right to left, the blanks and punctuation at
// the ends of its lines go to the other side (text::rightToLeftReading);
// with the alignment turned, a label's text also stands at the right.
struct Reading {
  bool rightToLeft = false;
  bool alignRight = false;
  bool operator==(const Reading&) const = default;
};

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
  const text::FontSpec& font() const { return font_; }
  void setFont(text::FontSpec font);
  void setWordWrap(bool on);
  const Reading& reading() const { return reading_; }
  void setReading(Reading reading);
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  std::string text_;
  uint32_t color_ = 0x00C0C0C0;
  text::FontSpec font_ = dialogFont();
  bool wordWrap_ = false;
  Reading reading_;
};

// A push button: a click (mouse, or Enter / Space while focused) sets a
// non-zero modal result on its form, ending its modal run, and runs onClick.
class Button : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The caption's font (the dialog font unless given another).
  const text::FontSpec& font() const { return font_; }
  void setFont(text::FontSpec font);
  int modalResult() const { return modalResult_; }
  void setModalResult(int result) { modalResult_ = result; }
  // The caption stays centred; only its reading order follows.
  const Reading& reading() const { return reading_; }
  void setReading(Reading reading);
  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void clicked() override;
  void paint(gfx::Bitmap& target, Rect r) override;

 private:
  std::string text_;
  text::FontSpec font_ = dialogFont();
  int modalResult_ = 0;
  Reading reading_;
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

// Selection and clipboard keys shared by the edit controls: Ctrl+A, C, X,
// V (and Shift+Delete, Ctrl+Insert, Shift+Insert).
enum class EditCommand : uint8_t { None, SelectAll, Copy, Cut, Paste };
EditCommand editCommandOf(int key, ShiftState shift);
// Backspace and Delete remove the selection, or without one the character
// before (Backspace) or after (Delete) the caret: the anchor that makes
// that the selection, given the text's size.
size_t erasingAnchor(int key, size_t anchor, size_t caret, size_t size);
// Keeps the printable characters of typed or pasted text (the 8-bit code
// page: bytes from 32 up except 127); with keepLineBreaks, CR LF, CR and LF
// become one LF and tabs stay.
std::string printableText(std::string_view text, bool keepLineBreaks);

// A one-line edit box: typed characters go in at the caret, replacing the
// selection; Backspace, Delete, Left, Right, Home and End edit and move
// (with Shift they select); the mouse places the caret and drags a
// selection; the clipboard keys copy, cut and paste. The maximum length
// bounds what the user types and pastes: a text the program sets is kept
// whole, however long, and typing adds nothing to it until it is shorter
// than the limit. onChange follows every change of the text.
class EditBox : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The most characters the user can type; 0: no limit.
  size_t maxLength() const { return maxLength_; }
  void setMaxLength(size_t length);
  size_t caret() const { return caret_; }
  // The selection runs from the anchor to the caret.
  size_t selectionStart() const { return std::min(anchor_, caret_); }
  size_t selectionLength() const { return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_; }
  std::string selectedText() const { return text_.substr(selectionStart(), selectionLength()); }
  void select(size_t start, size_t length);

  // Looks: the font with its colour (stored colour 0x00BBGGRR), the
  // background (an RGB pixel), a sunken border or none.
  void setFont(const text::FontSpec& font, uint32_t colour);
  const text::FontSpec& font() const { return font_; }
  void setBackground(uint32_t rgb);
  void setBorder(bool on);
  bool border() const { return border_; }
  // The height the font needs: its line and the border's pixels.
  int fittingHeight() const;

  std::function<void(EditBox&)> onChange;

  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void handleText(const std::string& text) override;
  void mousePressed(Point p, ShiftState shift) override;
  void mouseDragged(Point p) override;
  void paint(gfx::Bitmap& target, Rect r) override;
  std::optional<std::string> heldText() const override { return text_; }

 private:
  void edited();
  // Replaces the selection with text (cut to the room the limit leaves).
  void replaceSelection(std::string_view text);
  void moveCaret(size_t to, bool extend);
  size_t offsetAt(int x) const;
  int textLeft() const;
  std::string text_;
  size_t maxLength_ = 0;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  int scroll_ = 0;  // pixels of the text scrolled off to the left
  text::FontSpec font_{"MS Sans Serif", 8};
  uint32_t colour_ = 0;
  uint32_t background_ = 0x00FFFFFF;
  bool border_ = true;
};

}  // namespace kv::ui
