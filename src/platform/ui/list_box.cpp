/*
 * Implements the list box around three parallel vectors: items_ holds the texts, heights_ the
 * owner-measured heights and tops_ each entry's offset from the top of the whole list. Every
 * change that adds entries or alters heights first calls measure, then layout, which rebuilds
 * tops_ and totalHeight_ and hands them to the scroll bar. Hit testing, item rectangles and
 * painting binary-search tops_ shifted by the bar's position. Keys and the mouse both select
 * through setSelectedIndex, which scrolls the entry into view and repaints.
 */
#include "platform/ui/list_box.h"

#include <algorithm>
#include <numeric>

#include "platform/gfx/canvas.h"
#include "platform/text/code_page.h"
#include "platform/text/font_library.h"
#include "platform/text/text_draw.h"
#include "platform/ui/drawing.h"

namespace kv::ui {
namespace {
constexpr gfx::Colour kSelectedText = 0x00FFFFFF;  // stored: white
}  // namespace

int ListBox::add(const std::string& text) {
  auto at = items_.end();
  // upper_bound places the entry after any equal ones, so equal texts stay in the order they were
  // added.
  if (sorted_) at = std::upper_bound(items_.begin(), items_.end(), text, text::sortsBefore);
  const int index = static_cast<int>(at - items_.begin());
  items_.insert(at, text);
  // The height slot must exist before measure writes to heights_[index].
  heights_.insert(heights_.begin() + index, itemHeight_);
  // Keeps the selection on the same text: with entry 2 selected, an insert at 2 moves it to 3.
  // With no selection (-1), nothing changes.
  if (selected_ >= index) selected_++;
  measure(index);
  // Only the tops from the new index onward move; the entries above keep theirs.
  layout(index);
  return index;
}

std::vector<int> ListBox::addAll(const std::vector<std::string>& texts) {
  const std::size_t old = items_.size();
  std::vector<int> at(texts.size());
  if (!sorted_) {
    items_.insert(items_.end(), texts.begin(), texts.end());
    for (std::size_t k = 0; k < texts.size(); ++k) at[k] = static_cast<int>(old + k);
  } else {
    // The new entries in order (equal ones as given), merged behind the
    // entries already there that they do not precede: what inserting each
    // after its equals in turn gives.
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // stable_sort keeps equal new texts in the order given, as successive add() calls would.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return text::sortsBefore(texts[a], texts[b]);
    });
    std::vector<std::string> items;
    std::vector<int> heights;
    items.reserve(old + texts.size());
    heights.reserve(old + texts.size());
    int selected = selected_;
    std::size_t i = 0;
    const auto keepOld = [&] {
      // Remaps the selection to the old entry's new position in the merged list.
      if (static_cast<int>(i) == selected_) selected = static_cast<int>(items.size());
      items.push_back(std::move(items_[i]));
      heights.push_back(heights_[i++]);
    };
    for (const std::size_t k : order) {
      while (i < old && !text::sortsBefore(texts[k], items_[i])) keepOld();
      at[k] = static_cast<int>(items.size());
      items.push_back(texts[k]);
      heights.push_back(itemHeight_);
    }
    while (i < old) keepOld();
    items_ = std::move(items);
    heights_ = std::move(heights);
    selected_ = selected;
  }
  // On the unsorted path this gives the appended entries their default heights; the sorted path is
  // already the right size.
  heights_.resize(items_.size(), itemHeight_);
  // Each new entry is measured only after heights_ has a slot for it.
  for (const int index : at) measure(index);
  layout();
  return at;
}

void ListBox::clear() {
  items_.clear();
  heights_.clear();
  selected_ = -1;
  // The scroll position is reset before layout, so an emptied list never keeps an old offset.
  bar_.setPosition(0);
  layout();
}

void ListBox::setSelectedIndex(int index) {
  // Any out-of-range index, such as 5 in a list of 3, means no selection. An unchanged index
  // returns early, with no scroll and no repaint.
  if (index < 0 || index >= count()) index = -1;
  if (index == selected_) return;
  selected_ = index;
  scrollIntoView(index);
  changed();
}

void ListBox::setFont(const text::FontSpec& font, uint32_t colour) {
  font_ = font;
  colour_ = colour;
  itemHeight_ = text::FontLibrary::shared().font(font_).metrics().height() + 2;
  // Every stored height, owner-measured ones included, is reset to the new item height.
  std::fill(heights_.begin(), heights_.end(), itemHeight_);
  layout();
}

void ListBox::setBackground(uint32_t rgb) {
  background_ = rgb;
  changed();
}

void ListBox::setItemHeight(int height) {
  itemHeight_ = std::max(height, 1);
  // Owner-drawn lists keep their measured heights; only remeasure asks the owner again.
  if (!ownerDraw_) std::fill(heights_.begin(), heights_.end(), itemHeight_);
  layout();
}

void ListBox::setOwnerDraw(bool on) {
  ownerDraw_ = on;
  remeasure();
}

void ListBox::remeasure() {
  for (int i = 0; i < count(); ++i) {
    heights_[static_cast<size_t>(i)] = itemHeight_;
    measure(i);
  }
  layout();
}

int ListBox::heightOf(int index) const {
  // heights_ is read only for owner-drawn lists, so lists of their own style stay uniform whatever
  // heights_ holds.
  return ownerDraw_ ? heights_[static_cast<size_t>(index)] : itemHeight_;
}

void ListBox::measure(int index) {
  if (!ownerDraw_ || !onMeasureItem) return;
  int h = itemHeight_;
  // The owner gets itemHeight_ as its starting value and may change it; negative answers are
  // clamped to 0.
  onMeasureItem(*this, index, h);
  heights_[static_cast<size_t>(index)] = std::max(h, 0);
}

void ListBox::layout(int from) {
  tops_.resize(items_.size());
  from = std::clamp(from, 0, count());
  // Tops saturate, and so does every sum after a saturated one.
  int64_t y = from == 0 ? 0 : int64_t{tops_[static_cast<size_t>(from - 1)]} + heightOf(from - 1);
  for (int i = from; i < count(); ++i) {
    tops_[static_cast<size_t>(i)] = gfx::saturateToInt(y);
    y += heightOf(i);
  }
  totalHeight_ = gfx::clampCoordinate(gfx::saturateToInt(y));
  // The bar learns the new total, so its range and need follow every layout.
  bar_.setRange(totalHeight_, height());
  changed();
}

int ListBox::listWidth() const {
  return bar_.needed() ? std::max(width() - kScrollBarWidth, 0) : width();
}

Rect ListBox::barRect() const { return {listWidth(), 0, kScrollBarWidth, height()}; }

int ListBox::itemAt(int y) const {
  // Example: with tops 0, 16, 32 and no scroll, y = 20 makes upper_bound stop at index 2, giving
  // entry 1. An entry of zero height shares its top with the next one and is never returned.
  const int64_t at = int64_t{y} + bar_.position();
  if (at < 0 || at >= totalHeight_) return -1;
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), at);
  return static_cast<int>(it - tops_.begin()) - 1;
}

Rect ListBox::itemRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return {0, tops_[static_cast<size_t>(index)] - bar_.position(), listWidth(), heightOf(index)};
}

void ListBox::scrollIntoView(int index) {
  // The range is refreshed first so that setPosition clamps against the current size.
  bar_.setRange(totalHeight_, height());
  if (index < 0 || index >= count()) return;
  const int top = tops_[static_cast<size_t>(index)];
  const int bottom = top + heightOf(index);
  // An entry above the view is aligned to the top edge, one below it to the bottom edge; an entry
  // already in view leaves the position alone.
  if (top < bar_.position())
    bar_.setPosition(top);
  else if (bottom > bar_.position() + height())
    bar_.setPosition(bottom - height());
}

bool ListBox::handleKey(int k, ShiftState) {
  if (count() == 0) return false;
  // A page counts uniform item heights even for owner-drawn lists. Example: a 100-pixel box with
  // 16-pixel items pages 6 entries; the result is never less than 1.
  const int pageItems = std::max(height() / std::max(itemHeight_, 1), 1);
  const int from = selected_;
  int to = from;
  switch (k) {
    case key::kUp:
      // With no selection (-1), Up, Down and Page Down all land on the first entry.
      to = from <= 0 ? 0 : from - 1;
      break;
    case key::kDown:
      to = std::min(from + 1, count() - 1);
      break;
    case key::kHome:
      to = 0;
      break;
    case key::kEnd:
      to = count() - 1;
      break;
    case key::kPageUp:
      to = std::max(from - pageItems, 0);
      break;
    case key::kPageDown:
      to = std::min(std::max(from, 0) + pageItems, count() - 1);
      break;
    default:
      return false;
  }
  if (to != from) {
    setSelectedIndex(to);
    if (keysClick_) fire(onClick, *this);  // last: the handler may free the list
  }
  return true;
}

void ListBox::mousePressed(Point p, ShiftState) {
  bar_.setRange(totalHeight_, height());
  // Cleared on every press, so pressMakesClick answers for the latest press only.
  barPressed_ = bar_.needed() && barRect().contains(p);
  if (barPressed_) {
    if (bar_.press(barRect(), p, itemHeight_)) changed();
    return;
  }
  const int index = itemAt(p.y);
  if (index >= 0) setSelectedIndex(index);
}

void ListBox::mouseDragged(Point p) {
  if (barPressed_) {
    if (bar_.drag(barRect(), p)) changed();
    return;
  }
  // y is clamped into the box, so a drag beyond an edge selects the entry at that edge instead of
  // scrolling.
  const int index = itemAt(std::clamp(p.y, 0, std::max(height() - 1, 0)));
  if (index >= 0) setSelectedIndex(index);
}

void ListBox::mouseReleased(Point) { bar_.release(); }

bool ListBox::wheelTurned(int lines) {
  bar_.setRange(totalHeight_, height());
  if (!bar_.needed()) return false;
  // Each wheel line scrolls three item heights: one line away from the user moves 48 pixels toward
  // the start with 16-pixel items.
  if (bar_.setPosition(bar_.position() - lines * 3 * itemHeight_)) changed();
  return true;
}

void ListBox::paint(gfx::Bitmap& target, Rect r) {
  bar_.setRange(totalHeight_, height());
  fillRect(target, r, background_);
  gfx::Canvas canvas(target);
  const Rect list{r.left, r.top, listWidth(), r.height};
  text::Font& font = text::FontLibrary::shared().font(font_);
  // Painting starts at the entry at the top of the view (the first one when itemAt answers -1) and
  // stops at the first entry whose top lies below the box.
  for (int i = std::max(itemAt(0), 0); i >= 0 && i < count(); ++i) {
    const Rect local = itemRect(i);
    if (local.top >= r.height) break;
    const Rect at{r.left + local.left, r.top + local.top, local.width, local.height};
    if (ownerDraw_) {
      if (onDrawItem) onDrawItem(*this, i, target, at);
      continue;
    }
    const bool selected = i == selected_;
    if (selected) fillRect(target, at, kSelectionPixel);
    // The clip keeps text off the scroll bar; it is set and cleared for each entry.
    canvas.setClipRect(gfx::Rect::ofSize(list.left, list.top, list.width, list.height));
    text::drawTextLine(canvas, font, font_.underline, font_.strikeout,
                       selected ? kSelectedText : colour_, at.left + 2,
                       at.top + (at.height - font.metrics().height()) / 2,
                       items_[static_cast<size_t>(i)]);
    canvas.clearClip();
  }
  if (focused() && !ownerDraw_) paintFocus(target, r);
  if (bar_.needed()) bar_.paint(target, {r.left + listWidth(), r.top, kScrollBarWidth, r.height});
}

void ListBox::paintFocus(gfx::Bitmap& target, Rect r) const {
  Rect frame{r.left, r.top, listWidth(), r.height};
  // With no selection the frame goes around the first entry. An empty list yields an empty
  // rectangle, so the frame falls back to the whole list area.
  const Rect local = itemRect(std::max(selected_, 0));
  if (local.height > 0 && local.top >= 0 && local.top + local.height <= r.height)
    frame = {r.left + local.left, r.top + local.top, local.width, local.height};
  bevelRect(target, frame, kShadow, kShadow);
}

std::optional<std::string> ListBox::heldText() const {
  // No selection answers an empty string, not an empty optional.
  if (selected_ < 0) return std::string();
  return items_[static_cast<size_t>(selected_)];
}

}  // namespace kv::ui
