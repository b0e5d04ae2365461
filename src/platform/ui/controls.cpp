/*
 * Implements the plain controls' setters, painting and one-line editing. Each setter stores its
 * value and calls changed() so the form is composed again, and each paint fills and bevels the
 * control's rectangle before drawing text through the shared caption helper. In an edit box, a key
 * goes first through editCommandOf for the clipboard commands and then through the caret and
 * erasing keys. Every change of the text passes through replaceSelection, which cuts insertions to
 * the length limit and calls edited to fire onChange. Caret and anchor are byte offsets, and paint
 * turns them into pixels by summing the font's per-byte advances.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/text/font_library.h"
#include "platform/text/text_draw.h"
#include "platform/text/text_layout.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/form.h"

namespace kv::ui {

namespace {
constexpr uint32_t kDark = 0x00000000;
constexpr uint32_t kHighlight = 0x00000080;
constexpr gfx::Colour kTextColour = 0x00000000;  // black, stored order
// The selection's background, stored order (a light blue).
constexpr gfx::Colour kSelectionColour = 0x00F0C8A0;

// Draws text into r (line breaks kept), vertically centred when asked.
void drawCaption(gfx::Bitmap& target, Rect r, const std::string& text, unsigned align,
                 bool centreVertically, gfx::Colour colour = kTextColour,
                 const text::FontSpec& font = dialogFont()) {
  // Empty text or an empty rectangle draws nothing, and no canvas is made.
  if (text.empty() || r.width <= 0 || r.height <= 0) return;
  int top = r.top;
  // The whole text's measured height is centred. For example, a height of 23 and text 13 high
  // start 5 below r.top; text taller than r starts above it, and the clip keeps it inside.
  if (centreVertically) top += (r.height - text::measureText(font, text).height) / 2;
  gfx::Canvas canvas(target);
  canvas.setClipRect(gfx::Rect::ofSize(r.left, r.top, r.width, r.height));
  // The layout box runs from the adjusted top down to r's bottom, so centred text keeps the space
  // under it.
  text::drawText(canvas, font, colour, gfx::Rect::ofSize(r.left, top, r.width, r.bottom() - top),
                 text, align | text::format::kNoPrefix);
}
// The text in the order it reads.
std::string shownText(const std::string& text, const Reading& reading) {
  // Right-to-left text goes through text::rightToLeftReading; otherwise it is returned unchanged.
  return reading.rightToLeft ? text::rightToLeftReading(text) : text;
}
}  // namespace

text::FontSpec dialogFont() { return text::FontSpec{"MS Sans Serif", 8}; }

// ---- Panel

void Panel::setColor(uint32_t rgb) {
  color_ = rgb;
  // Storing comes first, so the composition that changed() asks for paints the new value.
  changed();
}

void Panel::setBevel(bool on) {
  bevel_ = on;
  changed();
}

void Panel::setPicture(gfx::Bitmap picture) {
  picture_ = std::move(picture);
  changed();
}

void Panel::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, color_);
  // The picture is stretched over the fill colour and is skipped for an empty rectangle.
  if (!picture_.empty() && r.width > 0 && r.height > 0) {
    gfx::Canvas canvas(target);
    canvas.stretchDraw(gfx::Rect::ofSize(r.left, r.top, r.width, r.height), picture_);
  }
  // The bevel is drawn last so that the picture cannot cover it.
  if (bevel_) bevelRect(target, r, kLight, kShadow);
}

// ---- Label

void Label::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

void Label::setColor(uint32_t rgb) {
  color_ = rgb;
  changed();
}

void Label::setFont(text::FontSpec font) {
  font_ = std::move(font);
  changed();
}

void Label::setWordWrap(bool on) {
  wordWrap_ = on;
  changed();
}

void Label::setReading(Reading reading) {
  // An unchanged reading returns without asking for a new composition.
  if (reading == reading_) return;
  reading_ = reading;
  changed();
}

void Label::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, color_);
  // Only alignRight turns the alignment; rightToLeft alone keeps the text at the left in its
  // turned order.
  const unsigned align = reading_.alignRight ? text::format::kRight : text::format::kLeft;
  // Label text is not centred vertically and starts at the top of the rectangle.
  drawCaption(target, r, shownText(text_, reading_),
              align | (wordWrap_ ? text::format::kWordBreak : 0), false, kTextColour, font_);
}

// ---- Button

void Button::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

bool Button::handleKey(int k, ShiftState) {
  // Only Enter and Space click; any other key is reported as unused.
  if (k != key::kEnter && k != key::kSpace) return false;
  // The button's own part runs first, so the modal result is set before the handler, which may
  // free the button.
  clicked();
  fire(onClick, *this);  // last: the handler may free this button
  return true;
}

void Button::clicked() {
  // A zero result leaves the form alone, and so does a button whose form is gone.
  if (modalResult_ == 0) return;
  if (Form* f = form()) f->setModalResult(modalResult_);
}

void Button::setReading(Reading reading) {
  if (reading == reading_) return;
  reading_ = reading;
  changed();
}

void Button::setFont(text::FontSpec font) {
  font_ = std::move(font);
  changed();
}

void Button::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, kFace);
  bevelRect(target, r, kLight, kDark);
  const std::string caption = shownText(text_, reading_);
  if (enabled()) {
    drawCaption(target, r, caption, text::format::kCentre, true, kTextColour, font_);
  } else {
    // Greyed out, with a lit copy below and to the right: engraved.
    drawCaption(target, {r.left + 1, r.top + 1, r.width, r.height}, caption, text::format::kCentre,
                true, kLight, font_);
    drawCaption(target, r, caption, text::format::kCentre, true, kShadow, font_);
  }
  // The focus frame is inset 3 pixels from each edge.
  if (focused())
    bevelRect(target, {r.left + 3, r.top + 3, r.width - 6, r.height - 6}, kShadow, kShadow);
}

// ---- ProgressBar

void ProgressBar::setRange(int64_t minimum, int64_t maximum) {
  min_ = minimum;
  // A maximum below the minimum is raised to it. For example, setRange(10, 5) gives 10 to 10, and
  // the position is clamped to 10.
  max_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, min_, max_);
  changed();
}

void ProgressBar::setPosition(int64_t position) {
  position_ = std::clamp(position, min_, max_);
  changed();
}

void ProgressBar::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, kFace);
  bevelRect(target, r, kShadow, kLight);
  // The span and products are computed in doubles, so 64-bit ranges do not overflow.
  const double span = static_cast<double>(max_) - static_cast<double>(min_);
  const int inner = std::max(r.width - 2, 0);
  // For example, with a range of 0 to 200, position 50 and width 102, inner is 100 and filled is
  // 25. A zero span fills nothing.
  const int64_t filled =
      span > 0 ? static_cast<int64_t>((static_cast<double>(position_) - min_) * inner / span) : 0;
  // The fill starts one pixel inside the bevel.
  fillRect(target, {r.left + 1, r.top + 1, static_cast<int>(filled), r.height - 2}, kHighlight);
}

// ---- editing helpers

EditCommand editCommandOf(int k, ShiftState shift) {
  const bool ctrl = (shift & kCtrl) != 0;
  if (ctrl && k == 'A') return EditCommand::SelectAll;
  // Ctrl+Insert is tested before Paste, so Ctrl+Shift+Insert copies. Shift+Delete cuts whether or
  // not Ctrl is held.
  if ((ctrl && k == 'C') || (ctrl && k == key::kInsert)) return EditCommand::Copy;
  if ((ctrl && k == 'X') || ((shift & kShift) && k == key::kDelete)) return EditCommand::Cut;
  if ((ctrl && k == 'V') || ((shift & kShift) && !ctrl && k == key::kInsert))
    return EditCommand::Paste;
  return EditCommand::None;
}

size_t erasingAnchor(int k, size_t anchor, size_t caret, size_t size) {
  // An existing selection is erased as it is.
  if (anchor != caret) return anchor;
  // At offset 0, Backspace returns the caret, leaving an empty selection, so nothing is erased.
  if (k == key::kBackspace) return caret > 0 ? caret - 1 : caret;
  // For example, Delete with the caret at 3 in five characters gives anchor 4, which erases the
  // character at offset 3.
  return caret < size ? caret + 1 : caret;
}

std::string printableText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (keepLineBreaks && (c == '\r' || c == '\n')) {
      // CR LF becomes one LF because the LF is skipped.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else if (keepLineBreaks && c == '\t') {
      out += '\t';
    } else if (c >= 32 && c != 127) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// ---- EditBox

void EditBox::setText(std::string text) {
  // Line breaks and control bytes are dropped, and no length limit applies. Equal text returns
  // before onChange; otherwise the caret and anchor go to the end with nothing selected.
  text = printableText(text, false);
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = anchor_ = text_.size();
  edited();
}

void EditBox::setMaxLength(size_t length) { maxLength_ = length; }

void EditBox::select(size_t start, size_t length) {
  anchor_ = std::min(start, text_.size());
  // Taking min(length, size) before adding keeps a huge length from overflowing. For example,
  // "hello" with select(2, 10) gives anchor 2 and caret 5.
  caret_ = std::min(text_.size(), anchor_ + std::min(length, text_.size()));
  changed();
}

void EditBox::setFont(const text::FontSpec& font, uint32_t colour) {
  font_ = font;
  colour_ = colour;
  changed();
}

void EditBox::setBackground(uint32_t rgb) {
  background_ = rgb;
  changed();
}

void EditBox::setBorder(bool on) {
  border_ = on;
  changed();
}

int EditBox::fittingHeight() const {
  const text::Font& f = text::FontLibrary::shared().font(font_);
  // The border adds 6 pixels, and no border adds 2.
  return f.metrics().height() + (border_ ? 6 : 2);
}

int EditBox::textLeft() const { return border_ ? 3 : 1; }

void EditBox::edited() {
  // changed() comes before onChange, so the handler sees the stored text; firing comes last
  // because the handler may free the box.
  changed();
  fire(onChange, *this);
}

void EditBox::replaceSelection(std::string_view add) {
  const size_t start = selectionStart();
  const size_t length = selectionLength();
  std::string kept(add);
  if (maxLength_ > 0) {
    // rest is what remains once the selection is gone, and room is the limit minus rest, or 0. For
    // example, with a limit of 10, eight characters and a selection of 2, rest is 6 and a
    // seven-character paste keeps 4. A longer text the program set gets room 0 but can still be
    // erased.
    const size_t rest = text_.size() - length;
    kept.resize(std::min(kept.size(), maxLength_ > rest ? maxLength_ - rest : 0));
  }
  // Nothing to insert and nothing selected means no change and no onChange.
  if (kept.empty() && length == 0) return;
  text_.replace(start, length, kept);
  // The caret lands after the inserted text, with the selection collapsed.
  caret_ = anchor_ = start + kept.size();
  edited();
}

void EditBox::moveCaret(size_t to, bool extend) {
  // Clamping makes Right at the end, or a press beyond the text, stop at the end.
  caret_ = std::min(to, text_.size());
  if (!extend) anchor_ = caret_;
  changed();
}

bool EditBox::handleKey(int k, ShiftState shift) {
  const bool extend = (shift & kShift) != 0;
  switch (editCommandOf(k, shift)) {
    case EditCommand::SelectAll:
      select(0, text_.size());
      return true;
    case EditCommand::Copy:
      // Copy with an empty selection, or with no application, still reports the key as used.
      if (Application* app = Application::instance(); app && selectionLength() > 0)
        app->setClipboardText(selectedText());
      return true;
    case EditCommand::Cut:
      if (Application* app = Application::instance(); app && selectionLength() > 0) {
        app->setClipboardText(selectedText());
        replaceSelection({});
      }
      return true;
    case EditCommand::Paste:
      if (Application* app = Application::instance())
        replaceSelection(printableText(app->clipboardText(), false));
      return true;
    case EditCommand::None:
      break;
  }
  switch (k) {
    case key::kBackspace:
    case key::kDelete:
      // The anchor is widened by one character when nothing is selected, and replaceSelection then
      // erases the selection.
      anchor_ = erasingAnchor(k, anchor_, caret_, text_.size());
      replaceSelection({});
      return true;
    case key::kLeft:
      // Without Shift, a selection collapses to its start instead of the caret moving.
      moveCaret(!extend && selectionLength() > 0 ? selectionStart()
                : caret_ > 0                     ? caret_ - 1
                                                 : 0,
                extend);
      return true;
    case key::kRight:
      moveCaret(
          !extend && selectionLength() > 0 ? selectionStart() + selectionLength() : caret_ + 1,
          extend);
      return true;
    case key::kHome:
      moveCaret(0, extend);
      return true;
    case key::kEnd:
      moveCaret(text_.size(), extend);
      return true;
    default:
      return false;
  }
}

void EditBox::handleText(const std::string& text) {
  const std::string add = printableText(text, false);
  // Text left empty by filtering changes nothing.
  if (!add.empty()) replaceSelection(add);
}

size_t EditBox::offsetAt(int x) const {
  text::Font& f = text::FontLibrary::shared().font(font_);
  // An x before the middle of a character's advance lands before that character. For example, with
  // advances of 6, textLeft 3 and scroll 0, x = 5 gives 0 and x = 7 gives 1.
  int pen = textLeft() - scroll_;
  for (size_t i = 0; i < text_.size(); ++i) {
    const int w = f.advance(static_cast<uint8_t>(text_[i]));
    if (x < pen + w / 2) return i;
    pen += w;
  }
  return text_.size();
}

// Shift+press extends the selection from the existing anchor.
void EditBox::mousePressed(Point p, ShiftState shift) { moveCaret(offsetAt(p.x), shift & kShift); }

void EditBox::mouseDragged(Point p) { moveCaret(offsetAt(p.x), true); }

void EditBox::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, background_);
  if (border_) bevelRect(target, r, kShadow, kLight);
  text::Font& f = text::FontLibrary::shared().font(font_);
  // The text area is at least 1 pixel wide.
  const int inner = std::max(r.width - 2 * textLeft(), 1);
  // Keeps the caret in view.
  int caretX = 0;
  for (size_t i = 0; i < caret_; ++i) caretX += f.advance(static_cast<uint8_t>(text_[i]));
  // paint updates scroll_. For example, with inner 100 and caretX 130, scroll becomes 30; a caret
  // left of the view scrolls back to the left edge.
  if (caretX - scroll_ > inner) scroll_ = caretX - inner;
  if (caretX < scroll_) scroll_ = caretX;
  gfx::Canvas canvas(target);
  const int insetY = border_ ? 2 : 0;
  // The clip reaches one pixel beyond the text area on each side, so a caret at either edge still
  // shows.
  canvas.setClipRect(gfx::Rect::ofSize(r.left + textLeft() - 1, r.top + insetY, inner + 2,
                                       std::max(r.height - 2 * insetY, 0)));
  const int top = r.top + (r.height - f.metrics().height()) / 2;
  const int left = r.left + textLeft() - scroll_;
  const bool hasFocus = focused();
  // The selection is highlighted only while the box has the focus.
  if (hasFocus && selectionLength() > 0) {
    int from = 0;
    for (size_t i = 0; i < selectionStart(); ++i) from += f.advance(static_cast<uint8_t>(text_[i]));
    int to = from;
    for (size_t i = selectionStart(); i < selectionStart() + selectionLength(); ++i)
      to += f.advance(static_cast<uint8_t>(text_[i]));
    canvas.brush().colour = kSelectionColour;
    // This Rect takes edges, not a size as Rect::ofSize does.
    canvas.fillRect(gfx::Rect{left + from, top, left + to, top + f.metrics().height()});
  }
  text::drawTextLine(canvas, f, font_.underline, font_.strikeout, colour_, left, top, text_);
  if (hasFocus) {
    canvas.brush().colour = colour_;
    // The caret is one pixel wide, in the text colour, and shows only with the focus.
    canvas.fillRect(gfx::Rect{left + caretX, top, left + caretX + 1, top + f.metrics().height()});
  }
}

}  // namespace kv::ui
