#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/text/text_draw.h"
#include "platform/ui/drawing.h"
#include "platform/ui/form.h"

namespace kv::ui {

namespace {
constexpr uint32_t kFace = 0x00C0C0C0;
constexpr uint32_t kLight = 0x00FFFFFF;
constexpr uint32_t kShadow = 0x00808080;
constexpr uint32_t kDark = 0x00000000;
constexpr uint32_t kWindow = 0x00FFFFFF;
constexpr uint32_t kHighlight = 0x00000080;
constexpr gfx::Colour kTextColour = 0x00000000;  // black, stored order

// Draws text into r (line breaks kept), vertically centred when asked.
void drawCaption(gfx::Bitmap& target, Rect r, const std::string& text, unsigned align,
                 bool centreVertically, gfx::Colour colour = kTextColour,
                 const text::FontSpec& font = dialogFont()) {
  if (text.empty() || r.width <= 0 || r.height <= 0) return;
  int top = r.top;
  if (centreVertically) top += (r.height - text::measureText(font, text).height) / 2;
  gfx::Canvas canvas(target);
  canvas.setClipRect(gfx::Rect::ofSize(r.left, r.top, r.width, r.height));
  text::drawText(canvas, font, colour, gfx::Rect::ofSize(r.left, top, r.width, r.bottom() - top),
                 text, align | text::format::kNoPrefix);
}
}  // namespace

text::FontSpec dialogFont() { return text::FontSpec{"MS Sans Serif", 8}; }

// ---- Panel

void Panel::setColor(uint32_t rgb) {
  color_ = rgb;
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
  if (!picture_.empty() && r.width > 0 && r.height > 0) {
    gfx::Canvas canvas(target);
    canvas.stretchDraw(gfx::Rect::ofSize(r.left, r.top, r.width, r.height), picture_);
  }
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

void Label::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, color_);
  drawCaption(target, r, text_, text::format::kLeft | (wordWrap_ ? text::format::kWordBreak : 0),
              false, kTextColour, font_);
}

// ---- Button

void Button::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

bool Button::handleKey(int k, ShiftState) {
  if (k != key::kEnter && k != key::kSpace) return false;
  clicked();
  fire(onClick, *this);  // last: the handler may free this button
  return true;
}

void Button::clicked() {
  if (modalResult_ == 0) return;
  if (Form* f = form()) f->setModalResult(modalResult_);
}

void Button::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, kFace);
  bevelRect(target, r, kLight, kDark);
  drawCaption(target, r, text_, text::format::kCentre, true);
  if (focused())
    bevelRect(target, {r.left + 3, r.top + 3, r.width - 6, r.height - 6}, kShadow, kShadow);
}

// ---- ProgressBar

void ProgressBar::setRange(int64_t minimum, int64_t maximum) {
  min_ = minimum;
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
  const double span = static_cast<double>(max_) - static_cast<double>(min_);
  const int inner = std::max(r.width - 2, 0);
  const int64_t filled =
      span > 0 ? static_cast<int64_t>((static_cast<double>(position_) - min_) * inner / span) : 0;
  fillRect(target, {r.left + 1, r.top + 1, static_cast<int>(filled), r.height - 2}, kHighlight);
}

// ---- EditBox

void EditBox::setText(std::string text) {
  if (maxLength_ > 0 && text.size() > maxLength_) text.resize(maxLength_);
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = text_.size();
  edited();
}

void EditBox::edited() {
  changed();
  fire(onChange, *this);
}

bool EditBox::handleKey(int k, ShiftState) {
  switch (k) {
    case key::kBackspace:
      if (caret_ > 0) {
        text_.erase(caret_ - 1, 1);
        caret_--;
        edited();
      }
      return true;
    case key::kDelete:
      if (caret_ < text_.size()) {
        text_.erase(caret_, 1);
        edited();
      }
      return true;
    case key::kLeft:
      if (caret_ > 0) caret_--;
      return true;
    case key::kRight:
      if (caret_ < text_.size()) caret_++;
      return true;
    case key::kHome:
      caret_ = 0;
      return true;
    case key::kEnd:
      caret_ = text_.size();
      return true;
    default:
      return false;
  }
}

void EditBox::handleText(const std::string& text) {
  std::string add;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) add += c;
  if (maxLength_ > 0)
    add.resize(std::min(add.size(), maxLength_ - std::min(maxLength_, text_.size())));
  if (add.empty()) return;
  text_.insert(caret_, add);
  caret_ += add.size();
  edited();
}

void EditBox::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, kWindow);
  bevelRect(target, r, kShadow, kLight);
  drawCaption(target, {r.left + 3, r.top + 1, r.width - 6, r.height - 2}, text_,
              text::format::kLeft, true);
}

// ---- ListBox

void ListBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  index_ = -1;
  top_ = 0;
  changed();
}

void ListBox::setItemIndex(int index) {
  index_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  scrollToSelection();
  changed();
}

void ListBox::setItemHeight(int height) {
  itemHeight_ = std::max(height, 1);
  scrollToSelection();
  changed();
}

int ListBox::visibleLines() const { return std::max((height() - 4) / itemHeight_, 1); }

void ListBox::scrollToSelection() {
  if (index_ < 0) return;
  if (index_ < top_) top_ = index_;
  if (index_ >= top_ + visibleLines()) top_ = index_ - visibleLines() + 1;
}

void ListBox::choose(int index) {
  if (items_.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
  const bool moved = index != index_;
  index_ = index;
  scrollToSelection();
  changed();
  if (moved) fire(onChange, *this);  // last: the handler may free this list
}

bool ListBox::handleKey(int k, ShiftState) {
  const int page = visibleLines();
  switch (k) {
    case key::kUp:
      choose(index_ < 0 ? 0 : index_ - 1);
      return true;
    case key::kDown:
      choose(index_ + 1);
      return true;
    case key::kPageUp:
      choose(index_ - page);
      return true;
    case key::kPageDown:
      choose(index_ < 0 ? page - 1 : index_ + page);
      return true;
    case key::kHome:
      choose(0);
      return true;
    case key::kEnd:
      choose(static_cast<int>(items_.size()) - 1);
      return true;
    default:
      return false;
  }
}

void ListBox::pressed(MouseButton button, int, int y) {
  if (button != MouseButton::Left) return;
  const int line = (y - 2) / itemHeight_;
  if (y < 2 || line >= visibleLines()) return;
  const int index = top_ + line;
  if (index < static_cast<int>(items_.size())) choose(index);
}

void ListBox::paint(gfx::Bitmap& target, Rect r) {
  fillRect(target, r, kWindow);
  bevelRect(target, r, kShadow, kLight);
  const int lines = visibleLines();
  for (int i = 0; i < lines && top_ + i < static_cast<int>(items_.size()); ++i) {
    const Rect line{r.left + 2, r.top + 2 + i * itemHeight_, r.width - 4, itemHeight_};
    const bool selected = top_ + i == index_;
    if (selected) fillRect(target, line, focused() ? kHighlight : kFace);
    drawCaption(target, {line.left + 2, line.top, line.width - 4, line.height},
                items_[static_cast<std::size_t>(top_) + static_cast<std::size_t>(i)],
                text::format::kLeft, true,
                selected && focused() ? gfx::Colour{0x00FFFFFF} : kTextColour);
  }
}

}  // namespace kv::ui
