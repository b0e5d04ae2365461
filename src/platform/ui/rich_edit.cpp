/*
 * Implements a styled multi-line editor: text_ holds the characters with a style index for each,
 * caret_ and anchor_ are byte offsets bounding the selection, and lines_ caches a word-wrapped
 * layout. layout() rebuilds the cache only when laidOut_ is cleared or the width has changed.
 * Every geometric query (lineOf, indexAt, scrolling, painting) runs layout first. Edits go through
 * replaceSelection and then edited, which invalidates the layout, scrolls to the caret and fires
 * onChange. Fonts are cached per style index in fonts_, which each layout empties. Tabs advance to
 * the next multiple of kTabWidth, counted from the start of the line.
 */
#include "platform/ui/rich_edit.h"

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/text/font_library.h"
#include "platform/text/text_draw.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/drawing.h"

namespace kv::ui {
namespace {
constexpr int kTextMargin = 2;
constexpr int kTabWidth = 48;  // pixels between tab stops
constexpr gfx::Colour kSelectedTextColour = 0x00FFFFFF;
}  // namespace

void RichEdit::setDefaultStyle(const text::CharStyle& style) {
  // Only repaints: the loaded text keeps its own styles. The defaults serve later loads, typing
  // into empty text, the metrics of empty lines at the end and the caret colour.
  defaults_ = style;
  changed();
}

void RichEdit::setBackground(uint32_t rgb) {
  background_ = rgb;
  changed();
}

void RichEdit::load(std::string_view bytes) {
  // The detection decides both how the bytes are parsed and whether lines() answers RTF source or
  // plain characters.
  loadedRtf_ = text::looksLikeRtf(bytes);
  text_ = loadedRtf_ ? text::readRtf(bytes, defaults_) : text::readPlainText(bytes, defaults_);
  caret_ = anchor_ = 0;
  bar_.setPosition(0);
  invalidateLayout();
}

// Clearing goes through load, so it also resets the caret, the selection, the scroll position and
// the layout.
void RichEdit::clear() { load({}); }

std::vector<std::string> RichEdit::lines() const {
  const std::string whole = loadedRtf_ ? text::writeRtf(text_) : text_.chars();
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = whole.find('\n', start);
    if (end == std::string::npos) {
      // A trailing newline adds no empty last element, and empty text still gives one empty line.
      // Example: "a\nb\n" gives ["a", "b"].
      if (start < whole.size() || out.empty()) out.push_back(whole.substr(start));
      return out;
    }
    out.push_back(whole.substr(start, end - start));
    start = end + 1;
  }
}

void RichEdit::select(size_t start, size_t length) {
  anchor_ = std::min(start, text_.size());
  // Clamping length before adding keeps the sum from wrapping on huge lengths. Example: with 10
  // characters, select(8, 5) sets the anchor to 8 and the caret to 10.
  caret_ = std::min(text_.size(), anchor_ + std::min(length, text_.size()));
  changed();
}

void RichEdit::invalidateLayout() {
  laidOut_ = false;
  changed();
}

text::Font& RichEdit::fontOf(uint16_t style) {
  // The cache is emptied and resized whenever the number of styles differs, such as after an edit
  // adds a style, so indexes always match text_.styles().
  if (fonts_.size() != text_.styles().size()) {
    fonts_.assign(text_.styles().size(), nullptr);
  }
  text::Font*& f = fonts_[style];
  if (f == nullptr) f = &text::FontLibrary::shared().font(text_.styles()[style].spec());
  return *f;
}

int RichEdit::advanceAt(size_t i) {
  const auto c = static_cast<uint8_t>(text_.chars()[i]);
  if (c == '\t') return kTabWidth / 2;  // a minimum; the stop is found while laying out
  return fontOf(text_.styleIndexAt(i)).advance(c);
}

int RichEdit::textWidth() const { return std::max(width() - kScrollBarWidth - 2 * kTextMargin, 1); }

void RichEdit::layout() {
  // The cached lines stand until invalidateLayout clears laidOut_ or the control's width changes.
  if (laidOut_ && laidWidth_ == width()) return;
  fonts_.clear();
  lines_.clear();
  const int limit = textWidth();
  const std::string& chars = text_.chars();
  const text::Font& plain = text::FontLibrary::shared().font(defaults_.spec());
  int64_t top = 0;
  size_t i = 0;
  for (;;) {
    Line line;
    line.start = i;
    int x = 0;
    size_t lastBreak = std::string::npos;  // after the last space of the line
    int ascent = 0, descent = 0;
    size_t j = i;
    for (; j < chars.size() && chars[j] != '\n'; ++j) {
      int w = advanceAt(j);
      if (chars[j] == '\t') w = kTabWidth - x % kTabWidth;
      // The j > i test puts at least one character on every line, even one wider than the limit.
      if (x + w > limit && j > i) {
        // Wraps after the last space when there is one beyond the line start, otherwise exactly at
        // j. Example: with 10-pixel characters and a limit of 50, "aa bb cc" breaks after "aa ",
        // keeping the space on the first line.
        if (lastBreak != std::string::npos && lastBreak > i) j = lastBreak;
        break;
      }
      x += w;
      if (chars[j] == ' ') lastBreak = j + 1;
    }
    line.end = j;
    for (size_t k = line.start; k < line.end; ++k) {
      const text::FontMetrics& m = fontOf(text_.styleIndexAt(k)).metrics();
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
    }
    // An empty line takes the metrics of the style at its position (its newline's style), or the
    // defaults at the very end of the text.
    if (line.end == line.start) {
      const text::FontMetrics& m = line.start < chars.size()
                                       ? fontOf(text_.styleIndexAt(line.start)).metrics()
                                       : plain.metrics();
      ascent = m.ascent;
      descent = m.descent;
    }
    line.ascent = ascent;
    // The minimum of 1 keeps every line a distinct height, so tops strictly increase.
    line.height = std::max(ascent + descent, 1);
    line.top = gfx::saturateToInt(top);
    top += line.height;
    lines_.push_back(line);
    // The newline is skipped, so text ending in '\n' gets a final empty line where the caret can
    // sit, and empty text gets exactly one line.
    if (j < chars.size() && chars[j] == '\n') {
      i = j + 1;
    } else if (j >= chars.size()) {
      break;
    } else {
      // A wrapped line's successor starts at the break character itself, skipping nothing.
      i = j;
    }
  }
  contentHeight_ = gfx::clampCoordinate(gfx::saturateToInt(top));
  laidOut_ = true;
  laidWidth_ = width();
  bar_.setRange(contentHeight_, height());
}

int RichEdit::lineCount() {
  layout();
  return static_cast<int>(lines_.size());
}

int RichEdit::contentHeight() {
  layout();
  return contentHeight_;
}

// Finds the last line starting at or before index. At a wrap, the end of one line equals the start
// of the next, so that index belongs to the later line.
int RichEdit::lineOf(size_t index) {
  layout();
  const auto it = std::upper_bound(lines_.begin(), lines_.end(), index,
                                   [](size_t v, const Line& l) { return v < l.start; });
  return std::max(static_cast<int>(it - lines_.begin()) - 1, 0);
}

int RichEdit::xOf(size_t index) {
  // Relies on lineOf having laid the text out. Tabs are measured to their stops, as layout does.
  const Line& line = lines_[static_cast<size_t>(lineOf(index))];
  int x = 0;
  for (size_t k = line.start; k < std::min(index, line.end); ++k)
    x += text_.chars()[k] == '\t' ? kTabWidth - x % kTabWidth : advanceAt(k);
  return x;
}

size_t RichEdit::indexAt(Point p) {
  layout();
  const int64_t y = int64_t{p.y} + bar_.position() - kTextMargin;
  size_t n = 0;
  while (n + 1 < lines_.size() && lines_[n + 1].top <= y) ++n;
  const Line& line = lines_[n];
  int x = 0;
  for (size_t k = line.start; k < line.end; ++k) {
    const int w = text_.chars()[k] == '\t' ? kTabWidth - x % kTabWidth : advanceAt(k);
    // A point in the left half of a character lands before it. Example: with 10-pixel characters,
    // x = 14 gives index 1.
    if (p.x - kTextMargin < x + w / 2) return k;
    x += w;
  }
  return line.end;
}

void RichEdit::moveCaret(size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  // Extending keeps the anchor, so Shift with the movement keys grows the selection from where it
  // began.
  if (!extend) anchor_ = caret_;
  scrollToCaret();
  changed();
}

void RichEdit::scrollToCaret() {
  layout();
  const Line& line = lines_[static_cast<size_t>(lineOf(caret_))];
  // Scrolls by whole lines: the caret's line is aligned to whichever edge it lies beyond.
  if (line.top < bar_.position())
    bar_.setPosition(line.top);
  else if (line.top + line.height > bar_.position() + height())
    bar_.setPosition(line.top + line.height - height());
}

void RichEdit::edited() {
  // The layout is invalidated before scrolling so that the caret is placed against the new lines;
  // onChange fires last.
  invalidateLayout();
  scrollToCaret();
  fire(onChange, *this);
}

void RichEdit::replaceSelection(std::string_view add) {
  if (readOnly_) return;
  const size_t start = selectionStart();
  const size_t length = selectionLength();
  // Nothing to insert or erase returns early, so onChange does not fire.
  if (add.empty() && length == 0) return;
  // Typed text takes the style of the character before it.
  const text::CharStyle style =
      start > 0 ? text_.styleAt(start - 1) : (text_.empty() ? defaults_ : text_.styleAt(0));
  text_.erase(start, length);
  const size_t added = text_.insert(start, add, style);
  // The caret is placed after what insert reports as added, which can differ from add.size().
  caret_ = anchor_ = start + added;
  edited();
}

void RichEdit::insertText(std::string_view text) { replaceSelection(printableText(text, true)); }

bool RichEdit::handleKey(int k, ShiftState shift) {
  const bool extend = (shift & kShift) != 0;
  const bool ctrl = (shift & kCtrl) != 0;
  Application* app = Application::instance();
  const auto selected = [this] {
    return text_.chars().substr(selectionStart(), selectionLength());
  };
  // Clipboard and select-all commands come before navigation. Copy works on read-only text; Cut
  // does not.
  switch (editCommandOf(k, shift)) {
    case EditCommand::SelectAll:
      select(0, text_.size());
      return true;
    case EditCommand::Copy:
      if (app && selectionLength() > 0) app->setClipboardText(selected());
      return true;
    case EditCommand::Cut:
      if (app && selectionLength() > 0 && !readOnly_) {
        app->setClipboardText(selected());
        replaceSelection({});
      }
      return true;
    case EditCommand::Paste:
      if (app) insertText(app->clipboardText());
      return true;
    case EditCommand::None:
      break;
  }
  // Laid out first, so line refers to the current lines_.
  layout();
  const Line& line = lines_[static_cast<size_t>(lineOf(caret_))];
  const auto lineMove = [&](int64_t dy) {
    const int x = xOf(caret_);
    // Keeps the caret's x and aims at a pixel dy below the caret line's top, in client
    // coordinates, never above the content's top. Up uses -1 (the last pixel of the line above),
    // Down the line's own height (the first pixel of the next line).
    const int64_t y = int64_t{line.top} - bar_.position() + kTextMargin + dy;
    return indexAt({x + kTextMargin, gfx::saturateToInt(std::max<int64_t>(y, -bar_.position()))});
  };
  switch (k) {
    case key::kBackspace:
    case key::kDelete:
      anchor_ = erasingAnchor(k, anchor_, caret_, text_.size());
      replaceSelection({});
      return true;
    case key::kEnter:
      insertText("\n");
      return true;
    case key::kLeft:
      moveCaret(caret_ > 0 ? caret_ - 1 : 0, extend);
      return true;
    case key::kRight:
      moveCaret(caret_ + 1, extend);
      return true;
    case key::kUp:
      // Up on the first line goes to the start of the text; Down on the last goes to its end.
      moveCaret(lineOf(caret_) == 0 ? 0 : lineMove(-1), extend);
      return true;
    case key::kDown:
      moveCaret(lineOf(caret_) + 1 >= static_cast<int>(lines_.size()) ? text_.size()
                                                                      : lineMove(line.height),
                extend);
      return true;
    case key::kPageUp:
      moveCaret(lineMove(-height()), extend);
      return true;
    case key::kPageDown:
      moveCaret(lineMove(height()), extend);
      return true;
    case key::kHome:
      // Ctrl makes Home and End go to the ends of the whole text instead of the line.
      moveCaret(ctrl ? 0 : line.start, extend);
      return true;
    case key::kEnd:
      moveCaret(ctrl ? text_.size() : line.end, extend);
      return true;
    default:
      return false;
  }
}

void RichEdit::handleText(const std::string& text) { insertText(text); }

void RichEdit::mousePressed(Point p, ShiftState shift) {
  // Laid out first so that the bar's rectangle and the hit test use current lines.
  layout();
  if (barRect().contains(p)) {
    barPressed_ = true;
    if (bar_.press(barRect(), p, 16)) changed();
    return;
  }
  caret_ = indexAt(p);
  // Shift-click extends the selection from the existing anchor.
  if (!(shift & kShift)) anchor_ = caret_;
  changed();
}

void RichEdit::mouseDragged(Point p) {
  if (barPressed_) {
    if (bar_.drag(barRect(), p)) changed();
    return;
  }
  moveCaret(indexAt(p), true);
}

void RichEdit::mouseReleased(Point) {
  // Unlike the list box, the flag is cleared on release.
  barPressed_ = false;
  bar_.release();
}

bool RichEdit::wheelTurned(int lines) {
  layout();
  if (!bar_.needed()) return false;
  // Each wheel line scrolls 48 pixels; a positive count scrolls toward the start.
  if (bar_.setPosition(bar_.position() - lines * 48)) changed();
  return true;
}

void RichEdit::paint(gfx::Bitmap& target, Rect r) {
  layout();
  // The bar is ranged against the painted height r.height rather than height().
  bar_.setRange(contentHeight_, r.height);
  fillRect(target, r, background_);
  gfx::Canvas canvas(target);
  const gfx::Rect clip =
      gfx::Rect::ofSize(r.left, r.top, std::max(r.width - kScrollBarWidth, 0), r.height);
  canvas.setClipRect(clip);
  const std::string& chars = text_.chars();
  const size_t selFrom = selectionStart();
  const size_t selTo = selFrom + selectionLength();
  const bool hasFocus = focused();
  const int scroll = bar_.position();
  for (size_t n = static_cast<size_t>(lineOf(0)); n < lines_.size(); ++n) {
    const Line& line = lines_[n];
    // Lines wholly above the view are skipped, and the loop stops at the first line below it.
    if (line.top + line.height < scroll) continue;
    if (line.top - scroll > r.height) break;
    const int y = r.top + kTextMargin + line.top - scroll;
    int x = 0;
    size_t k = line.start;
    while (k < line.end) {
      // A run: characters of one style and one selection state.
      const uint16_t style = text_.styleIndexAt(k);
      // The selection is drawn only while the control has the focus.
      const bool inSelection = hasFocus && k >= selFrom && k < selTo;
      size_t e = k;
      int w = 0;
      while (e < line.end && text_.styleIndexAt(e) == style && chars[e] != '\t' &&
             (hasFocus && e >= selFrom && e < selTo) == inSelection) {
        w += advanceAt(e);
        ++e;
      }
      // A run can be empty only at a tab, because style and selection state always match at e ==
      // k.
      if (e == k) {  // a tab
        const int tw = kTabWidth - x % kTabWidth;
        if (inSelection)
          fillRect(target, {r.left + kTextMargin + x, y, tw, line.height}, kSelectionPixel);
        x += tw;
        ++k;
        continue;
      }
      text::Font& font = fontOf(style);
      const text::CharStyle& s = text_.styles()[style];
      if (inSelection)
        fillRect(target, {r.left + kTextMargin + x, y, w, line.height}, kSelectionPixel);
      text::drawTextLine(canvas, font, s.underline, false,
                         inSelection ? kSelectedTextColour : s.colour, r.left + kTextMargin + x,
                         y + line.ascent - font.metrics().ascent,
                         std::string_view(chars).substr(k, e - k));
      x += w;
      k = e;
    }
  }
  if (hasFocus) {
    const Line& line = lines_[static_cast<size_t>(lineOf(caret_))];
    const int cx = r.left + kTextMargin + xOf(caret_);
    // The caret is a bar from cx to cx + 1 spanning the caret line's height, in the default text
    // colour.
    canvas.fillRect(gfx::Rect{cx, r.top + kTextMargin + line.top - scroll, cx + 1,
                              r.top + kTextMargin + line.top - scroll + line.height},
                    defaults_.colour);
  }
  canvas.clearClip();
  // The bar is painted after the clip is cleared, since it lies outside the text area; the bevel
  // then frames the whole control.
  bar_.paint(target, {r.right() - kScrollBarWidth, r.top, kScrollBarWidth, r.height});
  bevelRect(target, r, kShadow, kLight);
}

}  // namespace kv::ui
