/*
 * Drives forms and controls through the headless backend's mouse, key and cursor calls and checks
 * what each handler saw. InputTest builds a shown 200 x 200 form whose click and mouse handlers,
 * like those of every control made by add, write one line into log. Most tests inject events, call
 * pump to process what is pending, and only then compare the log or the state. Controls live in
 * the controls vector and are freed before the form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "ui_fixture.h"

namespace kv::ui {
namespace {

using testing::UiTest;

// A form with a log of the mouse events its controls and itself receive.
class InputTest : public UiTest {
 protected:
  InputTest() {
    form = std::make_unique<Form>();
    form->setClientSize(200, 200);
    form->show();
    form->onClick = [this](Form&) { log.push_back("click form"); };
    form->onMouseDown = [this](Form&, MouseButton, ShiftState, int x, int y) {
      note("down form", x, y);
    };
    form->onMouseMove = [this](Form&, ShiftState, int x, int y) { note("move form", x, y); };
    form->onMouseUp = [this](Form&, MouseButton, ShiftState, int x, int y) {
      note("up form", x, y);
    };
  }
  // Frees the controls first, since each was built on the form or on a panel it holds, so none
  // outlives the form; a test may already have emptied controls.
  ~InputTest() override {
    controls.clear();
    form.reset();
  }

  // Builds a T on the given container or on the form, names and places it, wires its click and
  // mouse handlers to the log and keeps it in controls; the returned reference is valid only until
  // controls is cleared.
  template <class T>
  T& add(const std::string& name, Rect r, Container* parent = nullptr) {
    auto c = std::make_unique<T>(parent ? *parent : *form);
    c->setName(name);
    c->setBounds(r);
    c->onClick = [this](Control& s) { log.push_back("click " + s.name()); };
    c->onMouseDown = [this](Control& s, MouseButton, ShiftState, int x, int y) {
      note("down " + s.name(), x, y);
    };
    c->onMouseMove = [this](Control& s, ShiftState, int x, int y) {
      note("move " + s.name(), x, y);
    };
    c->onMouseUp = [this](Control& s, MouseButton, ShiftState, int x, int y) {
      note("up " + s.name(), x, y);
    };
    T& ref = *c;
    controls.push_back(std::move(c));
    return ref;
  }
  void note(const std::string& what, int x, int y) {
    log.push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  // Falls back to the word form when no control is hit, so each expected value names a control or
  // the form in one string.
  std::string hitName(int x, int y) const {
    Control* c = form->controlAt({x, y});
    return c ? c->name() : "form";
  }
  void pump() { app->processPendingEvents(); }

  std::unique_ptr<Form> form;
  std::vector<std::unique_ptr<Control>> controls;
  std::vector<std::string> log;
};

TEST_F(InputTest, HitTestingPrefersNativeControlsThenCatchersNewestFirstThenTheForm) {
  add<MouseCatcher>("Cap1", {0, 0, 100, 100});
  add<MouseCatcher>("Cap2", {50, 50, 100, 100});  // newer catcher on top of Cap1
  add<Panel>("Pnl", {80, 80, 40, 40});            // native: beats both catchers
  auto& hidden = add<MouseCatcher>("Hidden", {0, 0, 30, 30});
  hidden.hide();
  auto& off = add<MouseCatcher>("Off", {0, 150, 30, 30});
  off.setEnabled(false);
  auto& inner = add<MouseCatcher>("Inner", {5, 5, 10, 10}, &add<Panel>("Box", {150, 0, 50, 50}));
  (void)inner;

  // Traced: (60,60) lies in Cap1 and Cap2 and the newer wins; (90,90) also lies in the native Pnl,
  // which wins; (10,160) lies only in the disabled Off and (10,10) also in Hidden, neither of
  // which counts; (156,6) is Inner at 5,5 inside Box at 150,0.
  const std::vector<std::pair<Point, std::string>> cases = {
      {{10, 10}, "Cap1"},   {{60, 60}, "Cap2"},  {{90, 90}, "Pnl"},   {{149, 149}, "Cap2"},
      {{190, 190}, "form"}, {{10, 160}, "form"}, {{156, 6}, "Inner"}, {{170, 30}, "Box"},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(hitName(p.x, p.y), want) << p.x << "," << p.y;
}

TEST_F(InputTest, ClickIsPressAndReleaseOnTheSameControl) {
  add<MouseCatcher>("A", {0, 0, 50, 50});
  add<MouseCatcher>("B", {100, 0, 50, 50});
  headless->click(*form, 10, 10);     // on A
  headless->press(*form, 10, 10);     // from A ...
  headless->release(*form, 110, 10);  // ... to B: no click
  headless->click(*form, 10, 100);    // the form's background
  headless->press(*form, 10, 10, MouseButton::Right);
  headless->release(*form, 10, 10, MouseButton::Right);  // right button: no click
  pump();
  // The click line is logged between the down and the up of the same left press.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "down A 10,10", "click A", "up A 10,10",  //
                     "down A 10,10", "up A 110,10",            // released over B, sent to A
                     "down form 10,100", "click form", "up form 10,100",  //
                     "down A 10,10", "up A 10,10",                        //
                 }));
}

TEST_F(InputTest, CaptureSendsMovesToThePressedControlRelativeToWhereItIsNow) {
  auto& img = add<MouseCatcher>("Img", {20, 20, 40, 40});
  img.onMouseMove = [&](Control& c, ShiftState shift, int x, int y) {
    note("move Img", x, y);
    EXPECT_TRUE(shift & kLeftButton);
    c.setPosition(c.left() + 30, c.top());  // the control follows the drag
  };
  // Moves while the left button is held carry kLeftButton in their shift state, as the handler
  // above checks.
  headless->press(*form, 30, 30);
  headless->move(*form, 60, 30);      // Img is at 20 here -> 40,10; then moves to 50
  headless->move(*form, 100, 30);     // Img at 50 -> 50,10; then to 80
  headless->release(*form, 100, 30);  // Img at 80 -> 20,10, still over it: click
  headless->move(*form, 150, 150);    // no capture any more
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"down Img 10,10", "move Img 40,10", "move Img 50,10",
                                           "click Img", "up Img 20,10", "move form 150,150"}));
}

TEST_F(InputTest, ControlDestroyedWhilePressedGetsNothingMore) {
  auto& a = add<MouseCatcher>("A", {0, 0, 50, 50});
  a.onMouseDown = [&](Control&, MouseButton, ShiftState, int, int) {
    log.push_back("down A");
    controls.clear();  // frees A inside its own handler
  };
  headless->press(*form, 10, 10);
  headless->move(*form, 12, 12);
  headless->release(*form, 10, 10);
  pump();
  // Once A is freed inside its own down handler, the later move and release reach neither A nor
  // the form.
  EXPECT_EQ(log, std::vector<std::string>{"down A"});
}

TEST_F(InputTest, KeysGoToTheFocusedEditOtherwiseToTheForm) {
  std::vector<std::string> keys;
  form->onKeyDown = [&](Form&, int& k, ShiftState) { keys.push_back("form " + std::to_string(k)); };
  auto& edit = add<EditBox>("Ipb3", {0, 0, 100, 20});
  edit.onKeyDown = [&](Control&, int& k, ShiftState s) {
    keys.push_back("edit " + std::to_string(k) + (s & kShift ? " shift" : ""));
  };
  std::vector<std::string> changes;
  edit.onChange = [&](EditBox& e) { changes.push_back(e.text()); };

  headless->pressKey(*form, key::kEnter);  // nothing focused yet
  pump();
  headless->click(*form, 10, 10);  // a press focuses the edit
  headless->typeText(*form, "Ab");
  headless->pressKey(*form, key::kBackspace);
  pump();
  EXPECT_TRUE(edit.focused());
  EXPECT_EQ(edit.text(), "A");
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "Ab", "A"}));
  // Typed A reaches the edit as key 65 with shift and b as 66 without, both as upper-case codes;
  // onChange fires after every edit, Backspace included.
  EXPECT_EQ(keys, (std::vector<std::string>{"form 13", "edit 65 shift", "edit 66", "edit 8"}));
}

TEST_F(InputTest, KeyHandlerThatTakesTheKeyStopsTheControlsOwnHandling) {
  auto& edit = add<EditBox>("Ipb1", {0, 0, 100, 20});
  edit.setText("xy");
  edit.setFocus();
  edit.onKeyDown = [](Control&, int& k, ShiftState) {
    // Setting the code to 0 marks the key as taken, so the edit's own Backspace never runs and the
    // text stays xy.
    if (k == key::kBackspace) k = 0;
  };
  headless->pressKey(*form, key::kBackspace);
  pump();
  EXPECT_EQ(edit.text(), "xy");
}

TEST_F(InputTest, TabMovesFocusThroughNativeControlsInCreationOrder) {
  auto& a = add<EditBox>("A", {0, 0, 10, 10});
  add<MouseCatcher>("Catcher", {0, 20, 10, 10});
  auto& b = add<Button>("B", {0, 40, 10, 10});
  auto& hidden = add<EditBox>("Hidden", {0, 60, 10, 10});
  hidden.hide();
  auto& c = add<EditBox>("C", {0, 80, 10, 10});
  // Tab visits A, B and C and wraps to A, skipping the catcher and the hidden edit; shift+Tab then
  // walks back from A to C and then B.
  const std::vector<std::pair<ShiftState, Control*>> steps = {{0, &a}, {0, &b},      {0, &c},
                                                              {0, &a}, {kShift, &c}, {kShift, &b}};
  for (const auto& [shift, want] : steps) {
    headless->keyDown(*form, key::kTab, shift);
    pump();
    EXPECT_EQ(form->focusedControl(), want) << want->name();
  }
}

TEST_F(InputTest, ButtonClicksOnEnterAndEndsAModalRunWithItsResult) {
  Form dialog;
  auto& ok = dialog.own(std::make_unique<Button>(dialog));
  ok.setName("OK");
  ok.setBounds({10, 10, 50, 20});
  ok.setModalResult(3);
  int clicks = 0;
  ok.onClick = [&](Control&) { clicks++; };
  ok.setFocus();
  // The driver runs while showModal waits and presses Enter on the focused OK, which clicks it
  // once and ends the run with its modal result 3.
  headless->setDriver([&](HeadlessBackend& h) {
    h.pressKey(dialog, key::kEnter);
    return true;
  });
  EXPECT_EQ(dialog.showModal(), 3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ScreenCursorOverridesControlCursorsAndIsRestored) {
  auto& a = add<MouseCatcher>("A", {0, 0, 50, 50});
  a.setCursor(kCursorFinger);
  auto& inner = add<MouseCatcher>("Inner", {5, 5, 10, 10}, &add<Panel>("P", {100, 0, 50, 50}));
  (void)inner;
  static_cast<Control*>(form->findControl("P"))
      ->setCursor(kCursorCross);  // inherited by Inner (cursor 0)
  headless->move(*form, 10, 10);
  pump();
  EXPECT_EQ(headless->shownCursor(), kCursorFinger);
  headless->move(*form, 106, 6);
  pump();
  EXPECT_EQ(headless->shownCursor(), kCursorCross);
  {
    // Overrides nest as scopes: leaving the inner one shows the outer again, and leaving the last
    // shows the cursor of the control under the pointer, A's finger from the move to 10,10.
    ScreenCursorOverride busy(kCursorHourglass);
    EXPECT_EQ(headless->shownCursor(), kCursorHourglass);
    {
      ScreenCursorOverride nested(kCursorClosedHand);
      EXPECT_EQ(headless->shownCursor(), kCursorClosedHand);
    }
    EXPECT_EQ(headless->shownCursor(), kCursorHourglass);
    headless->move(*form, 10, 10);  // moving over controls changes nothing
    pump();
    EXPECT_EQ(headless->shownCursor(), kCursorHourglass);
  }
  EXPECT_EQ(headless->shownCursor(), kCursorFinger);
  app->setScreenCursor(kCursorDefault);
  headless->move(*form, 190, 190);
  pump();
  EXPECT_EQ(headless->shownCursor(), kCursorDefault);
}

TEST_F(InputTest, NativeControlsAreDrawnOverTheSurfaceCatchersNever) {
  form->setClientSize(20, 20);
  form->onPaint = [](Form& f) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) f.surface().setPixel(x, y, 0x00112233);
  };
  auto& panel = add<Panel>("P", {0, 0, 5, 5});
  panel.setColor(0x00FF0000);
  add<MouseCatcher>("C", {10, 10, 5, 5});
  // Presented is the surface with native controls drawn on top, so the red panel shows at 2,2
  // while the catcher's area at 12,12 keeps the painted background.
  form->repaint();
  EXPECT_EQ(form->presented().pixel(2, 2), 0x00FF0000u);
  EXPECT_EQ(form->presented().pixel(12, 12), 0x00112233u);
  EXPECT_EQ(form->surface().pixel(2, 2), 0x00112233u);  // the surface keeps the system's picture
  panel.hide();
  pump();
  // Hiding the panel and pumping redraws presented, so the background shows through where the
  // panel was.
  EXPECT_EQ(form->presented().pixel(2, 2), 0x00112233u);
}

TEST_F(InputTest, EditBoxEditsAtTheCaretWithinItsLimit) {
  auto& edit = add<EditBox>("Ipb9", {0, 0, 100, 20});
  edit.setMaxLength(5);
  edit.setFocus();
  struct Step {
    const char* typed;  // text typed, or nullptr for the key
    int key;
    const char* want;
    size_t caret;
  };
  // Traced with a limit of 5: YZW typed into abXc at caret 3 keeps only Y, giving abXYc; Backspace
  // at caret 0 does nothing; Delete there drops a; a typed tab and DEL are not inserted.
  const Step steps[] = {
      {"abc", 0, "abc", 3},
      {nullptr, key::kLeft, "abc", 2},
      {"X", 0, "abXc", 3},
      {"YZW", 0, "abXYc", 4},
      {nullptr, key::kHome, "abXYc", 0},
      {nullptr, key::kBackspace, "abXYc", 0},
      {nullptr, key::kDelete, "bXYc", 0},
      {nullptr, key::kEnd, "bXYc", 4},
      {"\t\x7f", 0, "bXYc", 4},
  };
  for (const Step& s : steps) {
    if (s.typed)
      headless->typeText(*form, s.typed);
    else
      headless->pressKey(*form, s.key);
    pump();
    EXPECT_EQ(edit.text(), s.want);
    EXPECT_EQ(edit.caret(), s.caret) << s.want;
  }
}

TEST_F(InputTest, SecondButtonGoesToTheCapturedControlAndReleaseWithoutPressToWhatIsUnder) {
  add<MouseCatcher>("A", {0, 0, 50, 50});
  add<MouseCatcher>("B", {100, 0, 50, 50});
  headless->release(*form, 110, 10);  // nothing pressed: B gets it
  headless->press(*form, 10, 10);
  headless->press(*form, 110, 10, MouseButton::Right);
  headless->release(*form, 110, 10, MouseButton::Right);
  headless->release(*form, 10, 10);
  pump();
  // The release with nothing pressed goes to B in B's coordinates; while the left press holds A,
  // the right press and release over B go to A at 110,10 and do not end the capture, so the left
  // release still clicks A.
  EXPECT_EQ(log, (std::vector<std::string>{"up B 10,10", "down A 10,10", "down A 110,10",
                                           "up A 110,10", "click A", "up A 10,10"}));
}

TEST_F(InputTest, ControlMovedToAnotherParentIsHitThereAndCannotAdoptItsParent) {
  auto& box = add<Panel>("Sbx4", {100, 100, 80, 80});
  auto& tex = add<MouseCatcher>("TeX9", {10, 10, 20, 20});
  EXPECT_EQ(hitName(15, 15), "TeX9");
  // Moving TeX9 into the panel keeps its bounds as coordinates in the panel, so 10,10 inside box
  // at 100,100 becomes 110,110 on the form.
  ASSERT_TRUE(tex.setParent(box));
  EXPECT_EQ(hitName(15, 15), "form");
  EXPECT_EQ(hitName(115, 115), "TeX9");
  EXPECT_EQ(tex.rectInForm(), (Rect{110, 110, 20, 20}));
  // A control cannot become its own parent or a child of its own descendant; both refusals leave
  // box under the form.
  EXPECT_FALSE(box.setParent(box));
  auto& inner = add<Panel>("Inner", {0, 0, 5, 5}, &box);
  EXPECT_FALSE(box.setParent(inner));
  EXPECT_EQ(box.parent(), form.get());
}

TEST_F(InputTest, TwoQuickClicksOnTheFormAreADoubleClick) {
  int doubles = 0;
  form->onDoubleClick = [&](Form&) { ++doubles; };
  headless->click(*form, 150, 150);
  headless->click(*form, 151, 152);  // near and at once: a double click
  headless->click(*form, 150, 150);  // a third click starts again
  pump();
  EXPECT_EQ(doubles, 1);
  // Past kDoubleClickMs the next click is too late to pair with the third; the click after it
  // comes at once but about 40 pixels away, so neither makes a double click.
  headless->advance(Application::kDoubleClickMs + 1);
  headless->click(*form, 150, 150);  // too late after the one before
  pump();
  headless->click(*form, 190, 190);  // too far from it
  pump();
  EXPECT_EQ(doubles, 1);
}

TEST_F(InputTest, TheFormSeesTypedKeysFirstWithPreviewAndMayChangeOrTakeThem) {
  auto& edit = add<EditBox>("Ipb1", {0, 0, 100, 20});
  std::string seen;
  form->onKeyPress = [&](Form&, char& k) {
    seen += k;
    if (k == 'b') k = 0;    // taken
    if (k == 'c') k = 'C';  // changed
  };
  headless->typeText(*form, "ab");  // nothing focused: the form sees them
  pump();
  headless->click(*form, 10, 10);
  headless->typeText(*form, "abc");  // focused, no preview: the edit alone
  pump();
  // Without key preview the focused edit gets the keys alone, so seen holds only the ab typed
  // before the click.
  EXPECT_EQ(seen, "ab");
  EXPECT_EQ(edit.text(), "abc");
  form->setKeyPreview(true);
  edit.setText("");
  headless->typeText(*form, "abc");
  pump();
  // With preview the form sees each key first and records it before changing it: b is taken and
  // never reaches the edit, and c reaches it as C.
  EXPECT_EQ(seen, "ababc");
  EXPECT_EQ(edit.text(), "aC");
}

}  // namespace
}  // namespace kv::ui
