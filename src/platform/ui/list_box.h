#pragma once
// A list box: entries of text, kept in sorted order when asked (letter case
// not counting), one selected at a time, drawn in the list's font or by its
// owner at heights the owner measures, with a vertical scroll bar when the
// entries are taller than the box. The mouse and the navigation keys
// (Up, Down, Home, End, Page Up, Page Down) select; a selection that the
// keys change raises onClick, as a click does, unless turned off. With the
// focus, a list of its own style frames the entry the keys move from (the
// selected one, else the first) as a focused button frames its caption;
// an owner-drawn list leaves that to its owner.
#include <functional>
#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/ui/control.h"
#include "platform/ui/scroll_bar.h"

namespace kv::ui {

class ListBox : public Control {
 public:
  using Control::Control;

  int count() const { return static_cast<int>(items_.size()); }
  const std::string& item(int index) const { return items_.at(static_cast<size_t>(index)); }
  // Adds an entry: at its place in letter-case-blind order when sorted
  // (after equal ones), else at the end. Answers its index.
  int add(const std::string& text);
  // Adds the entries as add() of each in turn would, laying the list out
  // once: answers the index each entry ends at, in the order given.
  std::vector<int> addAll(const std::vector<std::string>& texts);
  void clear();
  bool sorted() const { return sorted_; }
  void setSorted(bool on) { sorted_ = on; }
  // Whether a selection the keys change raises onClick (on by default);
  // lists whose click opens what it names, as a folder list's does, turn
  // it off so that the keys only move the selection.
  void setKeysClick(bool on) { keysClick_ = on; }

  // -1: none.
  int selectedIndex() const { return selected_; }
  // Selects index (-1 or out of range: none) and scrolls it into view.
  void setSelectedIndex(int index);

  void setFont(const text::FontSpec& font, uint32_t colour);
  void setBackground(uint32_t rgb);
  uint32_t background() const { return background_; }
  // Entries of the list's own style are this tall; owner-drawn ones take
  // this height until the owner measures them.
  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int height);
  // Owner-drawn entries of variable height: onMeasureItem gives an entry's
  // height, onDrawItem draws it into its rectangle.
  void setOwnerDraw(bool on);
  bool ownerDraw() const { return ownerDraw_; }
  std::function<void(ListBox&, int index, int& height)> onMeasureItem;
  std::function<void(ListBox&, int index, gfx::Bitmap& target, Rect r)> onDrawItem;
  // Asks the owner again for every height (after the entries' pictures change).
  void remeasure();

  // The entry at y (client coordinates), -1 below the last one.
  int itemAt(int y) const;
  // The entry's rectangle in client coordinates as scrolled now.
  Rect itemRect(int index) const;
  int topOffset() const { return bar_.position(); }

  bool canFocus() const override { return true; }
  bool handleKey(int key, ShiftState shift) override;
  void mousePressed(Point p, ShiftState shift) override;
  void mouseDragged(Point p) override;
  void mouseReleased(Point p) override;
  // A press on the scroll bar only scrolls: its release is no click.
  bool pressMakesClick() const override { return !barPressed_; }
  bool wheelTurned(int lines) override;
  void paint(gfx::Bitmap& target, Rect r) override;
  std::optional<std::string> heldText() const override;

 private:
  int heightOf(int index) const;
  // The focus frame: around the keys' entry when it is wholly in view,
  // else inside the list (an empty list, an entry scrolled away).
  void paintFocus(gfx::Bitmap& target, Rect r) const;
  // Places the entries from index on below the ones before it.
  void layout(int from = 0);
  // Asks the owner for the height of the entry at index.
  void measure(int index);
  void scrollIntoView(int index);
  int listWidth() const;
  Rect barRect() const;

  std::vector<std::string> items_;
  std::vector<int> heights_;  // owner-measured heights
  std::vector<int> tops_;     // each entry's top in the whole list
  int totalHeight_ = 0;
  int selected_ = -1;
  bool sorted_ = false;
  bool keysClick_ = true;
  bool ownerDraw_ = false;
  int itemHeight_ = 16;
  text::FontSpec font_{"MS Sans Serif", 8};
  uint32_t colour_ = 0;
  uint32_t background_ = 0x00FFFFFF;
  ScrollBar bar_;
  bool barPressed_ = false;  // the last left press, until the next one
};

}  // namespace kv::ui
