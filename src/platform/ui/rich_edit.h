#pragma once
// A rich edit: multi-line rich text with word wrap and a vertical scroll
// bar, a caret and a selection (mouse and Shift with the movement keys),
// the clipboard keys, read-only or editable, and default character
// attributes for text that sets none. It loads rich-text (RTF) or plain
// text; typing and pasting keep the text within RichText::kMaxLength.
// onChange follows every change the user makes (not loading).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/rich_text.h"
#include "platform/ui/control.h"
#include "platform/ui/scroll_bar.h"

namespace kv::text {
class Font;
}

namespace kv::ui {

class RichEdit : public Control {
 public:
  using Control::Control;

  // Attributes of text that sets none (and of plain text).
  void setDefaultStyle(const text::CharStyle& style);
  const text::CharStyle& defaultStyle() const { return defaults_; }
  void setBackground(uint32_t rgb);
  void setReadOnly(bool on) { readOnly_ = on; }
  bool readOnly() const { return readOnly_; }

  // Rich text when the bytes begin with "{\rtf", plain text otherwise.
  void load(std::string_view bytes);
  void clear();
  bool loadedRtf() const { return loadedRtf_; }
  const text::RichText& richText() const { return text_; }
  // The text without attributes, paragraphs ended by line feeds.
  const std::string& plainText() const { return text_.chars(); }
  // The text as lines: rich text when it was loaded as rich text, else plain.
  std::vector<std::string> lines() const;

  size_t caret() const { return caret_; }
  size_t selectionStart() const { return std::min(anchor_, caret_); }
  size_t selectionLength() const { return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_; }
  void select(size_t start, size_t length);
  // Types text at the caret as the keyboard does (nothing when read-only).
  void insertText(std::string_view text);

  int lineCount();
  int scrollPosition() const { return bar_.position(); }
  // The laid-out height of the whole text.
  int contentHeight();

  std::function<void(RichEdit&)> onChange;

  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void handleText(const std::string& text) override;
  void mousePressed(Point p, ShiftState shift) override;
  void mouseDragged(Point p) override;
  void mouseReleased(Point p) override;
  bool wheelTurned(int lines) override;
  void paint(gfx::Bitmap& target, Rect r) override;
  std::optional<std::string> heldText() const override { return text_.chars(); }

 private:
  struct Line {
    size_t start = 0;  // first character
    size_t end = 0;    // past the last shown character (a line end excluded)
    int top = 0;
    int height = 0;
    int ascent = 0;
  };
  text::Font& fontOf(uint16_t style);
  int advanceAt(size_t i);
  // Lays the text out again when it or the width changed.
  void layout();
  void invalidateLayout();
  int lineOf(size_t index);
  int xOf(size_t index);
  size_t indexAt(Point p);
  void moveCaret(size_t to, bool extend);
  void scrollToCaret();
  void replaceSelection(std::string_view text);
  void edited();
  int textWidth() const;
  Rect barRect() const { return {width() - kScrollBarWidth, 0, kScrollBarWidth, height()}; }

  text::RichText text_;
  text::CharStyle defaults_;
  uint32_t background_ = 0x00FFFFFF;
  bool readOnly_ = false;
  bool loadedRtf_ = false;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  std::vector<Line> lines_;
  bool laidOut_ = false;
  int laidWidth_ = -1;
  int contentHeight_ = 0;
  // Fonts by style index, looked up once per layout.
  std::vector<text::Font*> fonts_;
  ScrollBar bar_;
  bool barPressed_ = false;
};

}  // namespace kv::ui
