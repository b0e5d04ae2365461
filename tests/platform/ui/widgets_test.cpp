// The windowed widgets through the headless loop: the one-line edit's
// selection and clipboard, the list box, the scroll box and the rich edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/scroll_box.h"
#include "ui_fixture.h"

namespace kv::ui {
namespace {

class WidgetsTest : public testing::UiTest {
 protected:
  WidgetsTest() {
    form = std::make_unique<Form>();
    form->setClientSize(300, 200);
    form->show();
  }
  void pump() { headless->advance(1); }
  void key(int k, ShiftState shift = 0) {
    headless->pressKey(*form, k, shift);
    pump();
  }
  void type(const std::string& text) {
    headless->typeText(*form, text);
    pump();
  }
  std::unique_ptr<Form> form;
};

TEST_F(WidgetsTest, EditBoxSelectsWithShiftAndTheMouseAndKeepsItsLimitWhenPasting) {
  EditBox edit(*form);
  edit.setBounds({10, 10, 200, 24});
  edit.setMaxLength(6);
  edit.setFocus();
  type("abcd");
  key(key::kHome, kShift);
  EXPECT_EQ(edit.selectedText(), "abcd");
  key(key::kRight);  // collapses to the selection's end
  EXPECT_EQ(edit.caret(), 4u);
  key(key::kLeft, kShift);
  key(key::kLeft, kShift);
  EXPECT_EQ(edit.selectedText(), "cd");
  key('X', kCtrl);  // cut
  EXPECT_EQ(edit.text(), "ab");
  EXPECT_EQ(app->clipboardText(), "cd");
  app->setClipboardText("12345678\r\n");
  key('V', kCtrl);  // only what the limit leaves, no line breaks
  EXPECT_EQ(edit.text(), "ab1234");
  key('A', kCtrl);
  type("z");  // typing replaces the selection
  EXPECT_EQ(edit.text(), "z");
  // The mouse places the caret; a press at the far left goes before the text.
  headless->click(*form, 11, 20);
  pump();
  EXPECT_EQ(edit.caret(), 0u);
  EXPECT_EQ(edit.heldText(), "z");
}

// The limit bounds what the user types: a longer text set by the program
// stays whole, typing and pasting add nothing to it, and once erasing has
// made room the typed text fills that room only.
TEST_F(WidgetsTest, EditBoxKeepsASetTextLongerThanItsLimitAndTypingAddsNothing) {
  EditBox edit(*form);
  edit.setBounds({10, 10, 200, 24});
  edit.setMaxLength(3);
  edit.setText("Hello world");
  EXPECT_EQ(edit.text(), "Hello world");
  edit.setFocus();
  type("xyz");
  app->setClipboardText("pasted");
  key('V', kCtrl);
  EXPECT_EQ(edit.text(), "Hello world");
  for (int i = 0; i < 9; ++i) key(key::kBackspace);
  EXPECT_EQ(edit.text(), "He");
  type("xyz");
  EXPECT_EQ(edit.text(), "Hex");
}

TEST_F(WidgetsTest, ListBoxSortsSelectsAndClicksOnKeyboardChanges) {
  ListBox list(*form);
  list.setBounds({0, 0, 120, 50});
  list.setSorted(true);
  for (const char* name : {"beta", "Alpha", "gamma", "beta"}) list.add(name);
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.item(0), "Alpha");
  EXPECT_EQ(list.item(1), "beta");
  EXPECT_EQ(list.item(3), "gamma");
  int clicks = 0;
  list.onClick = [&](Control&) { clicks++; };
  list.setSelectedIndex(0);
  list.setFocus();
  key(key::kDown);
  EXPECT_EQ(list.selectedIndex(), 1);
  key(key::kEnd);
  EXPECT_EQ(list.selectedIndex(), 3);
  key(key::kDown);  // no change: no click
  EXPECT_EQ(clicks, 2);
  EXPECT_GT(list.topOffset(), 0);  // the last entry was scrolled into view
  // A click selects the entry under the mouse and clicks once.
  list.setSelectedIndex(0);
  const Rect second = list.itemRect(1);
  headless->click(*form, 5, second.top + second.height / 2);
  pump();
  EXPECT_EQ(list.selectedIndex(), 1);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(list.heldText(), "beta");
  // A list whose click opens what it names: the keys only select.
  list.setKeysClick(false);
  key(key::kDown);
  EXPECT_EQ(list.selectedIndex(), 2);
  EXPECT_EQ(clicks, 3);
}

// A button shows whether it has the focus (a frame inside its edge) and
// whether it is enabled: a disabled one's caption is grey, engraved in
// white, never black.
TEST_F(WidgetsTest, AButtonShowsItsFocusAndADisabledOneLooksDisabled) {
  Button ok(*form);
  ok.setBounds({10, 10, 65, 33});
  ok.setText("OK");
  Button other(*form);
  other.setBounds({100, 10, 65, 33});
  other.setText("Cancel");
  const auto colours = [&](Rect r) {
    std::vector<uint32_t> seen;
    for (int y = r.top; y < r.top + r.height; ++y)
      for (int x = r.left; x < r.left + r.width; ++x) seen.push_back(form->presented().pixel(x, y));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return seen;
  };
  const auto has = [](const std::vector<uint32_t>& seen, uint32_t pixel) {
    return std::find(seen.begin(), seen.end(), pixel) != seen.end();
  };
  const Rect caption{25, 20, 35, 13};  // inside the focus frame
  const Rect frame{13, 13, 59, 1};     // the frame's top line
  const struct {
    const char* state;
    bool enabled;
    bool focus;
  } states[] = {{"enabled", true, false}, {"focused", true, true}, {"disabled", false, false}};
  for (const auto& st : states) {
    SCOPED_TRACE(st.state);
    ok.setEnabled(st.enabled);
    (st.focus ? ok : other).setFocus();
    form->present();
    const std::vector<uint32_t> text = colours(caption);
    EXPECT_EQ(has(text, 0x00000000), st.enabled);
    EXPECT_EQ(has(text, 0x00808080), !st.enabled);
    EXPECT_EQ(colours(frame), (std::vector<uint32_t>{st.focus ? 0x00808080u : 0x00C0C0C0u}));
  }
}

// A list shows the focus as a button does, with a frame of the shadow's
// grey: around the entry the keys move from (the selected one, else the
// first), or inside the list when that entry is out of view or there is
// none. Without the focus nothing is framed.
TEST_F(WidgetsTest, AListShowsItsFocusWithAFrameAsAButtonDoes) {
  ListBox list(*form);
  list.setBounds({10, 10, 120, 64});  // four entries of 16 in view
  list.setItemHeight(16);
  Button other(*form);
  other.setBounds({200, 10, 65, 33});
  // The colours of row y of the list, beside its scroll bar when it has one.
  const auto row = [&](int y, int width) {
    std::vector<uint32_t> seen;
    for (int x = 10; x < 10 + width; ++x) seen.push_back(form->presented().pixel(x, y));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return seen;
  };
  const std::vector<uint32_t> grey{0x00808080}, white{0x00FFFFFF};
  const struct {
    const char* state;
    int entries;
    int selected;
    int wheel;  // lines turned after the selection (down is negative)
    bool focus;
    int top, bottom;  // the frame's rows in the form; -1: no frame
  } states[] = {
      {"no focus", 8, -1, 0, false, -1, -1},
      {"none selected: the first", 8, -1, 0, true, 10, 25},
      {"the third selected", 8, 2, 0, true, 42, 57},
      {"the selected one scrolled away: the list", 8, 0, -1, true, 10, 73},
      {"empty: the list", 0, -1, 0, true, 10, 73},
  };
  for (const auto& st : states) {
    SCOPED_TRACE(st.state);
    list.clear();
    for (int i = 0; i < st.entries; ++i) list.add("entry " + std::to_string(i));
    list.setSelectedIndex(0);  // scrolled to the top
    list.setSelectedIndex(st.selected);
    if (st.wheel != 0) list.wheelTurned(st.wheel);
    (st.focus ? static_cast<Control&>(list) : other).setFocus();
    form->present();
    const int width = st.entries > 4 ? 120 - kScrollBarWidth : 120;
    if (st.top < 0) {
      EXPECT_EQ(row(10, width), white);
      continue;
    }
    EXPECT_EQ(row(st.top, width), grey);
    EXPECT_EQ(row(st.bottom, width), grey);
    if (st.top != 10) {
      EXPECT_EQ(row(10, width), white);
    }
  }
}

// A press on the scroll bar scrolls the list and is no click, wherever on
// the bar it falls; a press on an entry still clicks.
TEST_F(WidgetsTest, ListBoxScrollBarPressesScrollWithoutAClick) {
  ListBox list(*form);
  list.setBounds({0, 0, 120, 100});
  list.setItemHeight(20);
  for (int i = 0; i < 20; ++i) list.add("entry " + std::to_string(i));
  list.setSelectedIndex(0);
  int clicks = 0;
  list.onClick = [&](Control&) { clicks++; };
  const int bar = 120 - kScrollBarWidth / 2;
  const struct {
    const char* part;
    Point press;
    Point release;
    int offset;  // the list's top offset after the release
  } presses[] = {
      {"down arrow", {bar, 95}, {bar, 95}, 20},
      {"track below the thumb", {bar, 80}, {bar, 80}, 120},
      {"up arrow", {bar, 5}, {bar, 5}, 100},
      {"track above the thumb", {bar, 20}, {bar, 20}, 0},
      {"thumb dragged down", {bar, 20}, {bar, 60}, 235},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.part);
    headless->press(*form, p.press.x, p.press.y);
    headless->move(*form, p.release.x, p.release.y);
    headless->release(*form, p.release.x, p.release.y);
    pump();
    EXPECT_EQ(list.topOffset(), p.offset);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list.selectedIndex(), 0);
  }
  const Rect entry = list.itemRect(13);  // in view as scrolled now
  headless->click(*form, 5, entry.top + entry.height / 2);
  pump();
  EXPECT_EQ(list.selectedIndex(), 13);
  EXPECT_EQ(clicks, 1);
}

// Each end of a bar shows an arrow pointing the way it scrolls: a triangle
// one pixel at its tip and wider by two each line towards its base, black
// while there is something to scroll and grey when there is not.
TEST_F(WidgetsTest, ScrollBarsDrawTheirArrowsPointingTheWayTheyScroll) {
  const int w = kScrollBarWidth;
  const struct {
    const char* arrow;
    Rect bar;
    Rect box;   // the arrow's button
    Point tip;  // its tip, and the step from it towards the base
    Point step;
  } arrows[] = {
      {"up", {0, 0, w, 100}, {0, 0, w, w}, {8, 6}, {0, 1}},
      {"down", {0, 0, w, 100}, {0, 100 - w, w, w}, {8, 93}, {0, -1}},
      {"left", {0, 0, 100, w}, {0, 0, w, w}, {6, 8}, {1, 0}},
      {"right", {0, 0, 100, w}, {100 - w, 0, w, w}, {93, 8}, {-1, 0}},
  };
  for (const bool needed : {true, false}) {
    ScrollBar bar;
    bar.setRange(needed ? 400 : 50, 100);
    const uint32_t ink = needed ? 0x00000000u : 0x00808080u;
    for (const auto& a : arrows) {
      SCOPED_TRACE(std::string(a.arrow) + (needed ? "" : ", nothing to scroll"));
      gfx::Bitmap picture(100, 100, 0x00123456);
      bar.paint(picture, a.bar);
      // The lines across the arrow, from its tip: how many pixels of ink
      // inside the button's frame.
      std::vector<int> widths;
      for (int i = -1; i <= 4; ++i) {
        int count = 0;
        for (int x = a.box.left + 1; x < a.box.left + a.box.width - 1; ++x)
          for (int y = a.box.top + 1; y < a.box.top + a.box.height - 1; ++y) {
            const bool on_line =
                a.step.x == 0 ? y == a.tip.y + i * a.step.y : x == a.tip.x + i * a.step.x;
            if (on_line && picture.pixel(x, y) == ink) count++;
          }
        widths.push_back(count);
      }
      EXPECT_EQ(widths, (std::vector<int>{0, 1, 3, 5, 7, 0}));
      EXPECT_EQ(picture.pixel(a.tip.x, a.tip.y), ink);
    }
  }
}

// Adding all at once places every entry, the selection and the layout
// where adding each in turn does: sorted (after equal ones, letter case not
// counting) and unsorted.
TEST_F(WidgetsTest, ListBoxAddAllPlacesEntriesAsAddingEachInTurn) {
  const std::vector<std::string> first = {"beta", "Delta", "alpha"};
  const std::vector<std::string> more = {"gamma", "Alpha", "BETA", "beta",
                                         "a",     "zeta",  "",     "\311conomie"};
  for (const bool sorted : {true, false}) {
    ListBox one(*form), all(*form);
    for (ListBox* list : {&one, &all}) {
      list->setBounds({0, 0, 120, 50});
      list->setSorted(sorted);
      for (const std::string& text : first) list->add(text);
      list->setSelectedIndex(1);
    }
    const std::string selected = one.item(1);
    for (const std::string& text : more) one.add(text);
    const std::vector<int> at = all.addAll(more);
    ASSERT_EQ(all.count(), one.count()) << sorted;
    for (int i = 0; i < one.count(); ++i) {
      EXPECT_EQ(all.item(i), one.item(i)) << sorted << " " << i;
      EXPECT_EQ(all.itemRect(i), one.itemRect(i)) << sorted << " " << i;
    }
    EXPECT_EQ(all.item(all.selectedIndex()), selected) << sorted;
    EXPECT_EQ(all.selectedIndex(), one.selectedIndex()) << sorted;
    // Each index answered holds its entry, and no two are the same.
    ASSERT_EQ(at.size(), more.size());
    std::vector<int> seen;
    for (std::size_t k = 0; k < at.size(); ++k) {
      EXPECT_EQ(all.item(at[k]), more[k]) << sorted << " " << k;
      seen.push_back(at[k]);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << sorted;
  }
  // The sorted order itself, equal entries as they came, an accented
  // letter beside its base letter (\311: a capital e with acute accent).
  ListBox list(*form);
  list.setSorted(true);
  list.addAll({"Zebra", "b", "B", "\311conomie", "a", "c", "A", "economie"});
  std::vector<std::string> items;
  for (int i = 0; i < list.count(); ++i) items.push_back(list.item(i));
  EXPECT_EQ(items, (std::vector<std::string>{"a", "A", "b", "B", "c", "economie", "\311conomie",
                                             "Zebra"}));
}

TEST_F(WidgetsTest, OwnerDrawnEntriesTakeTheHeightsTheirOwnerMeasures) {
  ListBox list(*form);
  list.setBounds({0, 0, 100, 100});
  list.add("a");
  list.add("b");
  list.onMeasureItem = [](ListBox&, int index, int& height) { height = index == 0 ? 30 : 5; };
  std::vector<int> drawn;
  list.onDrawItem = [&](ListBox&, int index, gfx::Bitmap&, Rect) { drawn.push_back(index); };
  list.setOwnerDraw(true);
  EXPECT_EQ(list.itemRect(1).top, 30);
  EXPECT_EQ(list.itemAt(32), 1);
  EXPECT_EQ(list.itemAt(36), -1);
  form->present();
  EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
}

TEST_F(WidgetsTest, ScrollBoxClipsScrollsAndHitsItsChildrenWhereTheyShow) {
  ScrollBox box(*form);
  box.setBounds({20, 20, 100, 80});
  box.setBackground(0x00FFFFFF);
  ImageView image(box);
  image.setAutoSize(true);
  gfx::Bitmap picture(300, 400, 0x00FF0000);
  picture.setPixel(299, 399, 0x0000FF00);
  image.setPicture(picture);
  EXPECT_EQ(image.width(), 300);
  form->present();
  // Clipped to the view: the picture shows inside the box only, and the
  // scroll bars take the right and bottom edges.
  EXPECT_EQ(form->presented().pixel(25, 25), 0x00FF0000u);
  EXPECT_NE(form->presented().pixel(125, 25), 0x00FF0000u);
  EXPECT_NE(form->presented().pixel(20 + 100 - 5, 25), 0x00FF0000u);
  headless->wheel(*form, 50, 50, -2);
  pump();
  EXPECT_EQ(box.scrollOffset().y, 96);
  box.scrollTo(1000, 1000);
  EXPECT_EQ(box.scrollOffset(), (Point{300 - 84, 400 - 64}));
  form->present();
  EXPECT_EQ(form->presented().pixel(20 + 83, 20 + 63), 0x0000FF00u);
  // The child is hit in surface coordinates.
  EXPECT_EQ(form->controlAt({30, 30}), &image);
  EXPECT_EQ(image.rectInForm().left, 20 - (300 - 84));
  box.scrollTo(0, 0);
  EXPECT_EQ(box.scrollOffset(), (Point{0, 0}));
  // Scrolling a child into view.
  MouseCatcher label(box);
  label.setBounds({250, 350, 10, 10});
  box.scrollIntoView(label);
  EXPECT_EQ(box.scrollOffset(), (Point{260 - 84, 360 - 64}));
}

TEST_F(WidgetsTest, RichEditWrapsEditsAndKeepsReadOnlyTextWhole) {
  RichEdit edit(*form);
  edit.setBounds({0, 0, 120, 60});
  edit.load("{\\rtf1 one two three four five six seven eight nine ten\\par end}");
  EXPECT_TRUE(edit.loadedRtf());
  EXPECT_GT(edit.lineCount(), 2);  // wrapped at words
  int changes = 0;
  edit.onChange = [&](RichEdit&) { changes++; };
  edit.setFocus();
  key(key::kEnd, kCtrl);
  type("!");
  EXPECT_EQ(edit.plainText().back(), '!');
  key(key::kHome, kCtrl);
  key(key::kDown, kShift);
  EXPECT_GT(edit.selectionLength(), 0u);
  key(key::kDelete);
  EXPECT_EQ(changes, 2);
  const std::string before = edit.plainText();
  edit.setReadOnly(true);
  type("x");
  key(key::kBackspace);
  key('A', kCtrl);
  key('C', kCtrl);  // read-only text can still be copied
  EXPECT_EQ(edit.plainText(), before);
  EXPECT_EQ(app->clipboardText(), before);
  EXPECT_EQ(changes, 2);
  // Plain text keeps its line breaks as paragraphs.
  edit.load("a\r\nb\rc\n");
  EXPECT_FALSE(edit.loadedRtf());
  EXPECT_EQ(edit.plainText(), "a\nb\nc\n");
  EXPECT_EQ(edit.lines(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace kv::ui
