#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/script_runner.h"
#include "platform/ui/headless/snapshot.h"
#include "platform/ui/message_box.h"
#include "platform/ui/timer.h"
#include "ui_fixture.h"

namespace kv::ui {
namespace {

using testing::UiTest;

std::filesystem::path tempFolder(const std::string& name) {
  const char* base = std::getenv("KVPLAY_TEST_TMP");
  std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / ("ui-" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

TEST(Trace, EscapesQuotedTextsAndWritesOneLinePerEvent) {
  std::ostringstream out;
  Trace trace;
  trace.box("off", "not written");  // no output yet
  trace.setOutput(&out);
  trace.windowOpen(1);
  trace.page(1, 20);
  trace.action(5, "Go to page", 21);
  trace.box("File error", "C:\\a.kvq\n\rline \"2\"");
  trace.error("[ProjData] x");
  // NUL as \0, every other control byte as \x and two hex digits.
  trace.error(std::string("a\0b\x01\t\x1b\x7f\xe9", 8));
  trace.snapshot("first.png");
  trace.windowClose(1);
  trace.returnValue(-3);
  EXPECT_EQ(out.str(),
            "window open 1\n"
            "page 1 20\n"
            "action 5 \"Go to page\" 21\n"
            "box \"File error\" \"C:\\\\a.kvq\\n\\rline \\\"2\\\"\"\n"
            "error \"[ProjData] x\"\n"
            "error \"a\\0b\\x01\\x09\\x1b\\x7f\xe9\"\n"
            "snapshot first.png\n"
            "window close 1\n"
            "return -3\n");
}

using BoxTest = UiTest;

TEST_F(BoxTest, BoxesAreTracedRecordedAndAcknowledgedAtOnce) {
  std::ostringstream out;
  app->trace().setOutput(&out);
  showMessageBox("Corrupt database", "Can't find requested page in the database");
  showMessageBox("Oops", "x", BoxIcon::Error);
  ASSERT_EQ(headless->boxes().size(), 2u);
  EXPECT_EQ(headless->boxes()[0].caption, "Corrupt database");
  EXPECT_EQ(headless->boxes()[1].icon, BoxIcon::Error);
  EXPECT_EQ(out.str(),
            "box \"Corrupt database\" \"Can't find requested page in the database\"\n"
            "box \"Oops\" \"x\"\n");
}

TEST_F(BoxTest, HeldBoxIsModalWhileOtherTimersRunUntilItsOkIsClicked) {
  headless->setHoldBoxes(true);
  Form main;
  main.show();
  int ticks = 0;
  Timer t(&main, "play", 40);
  t.setOnTick([&](Timer&) { ticks++; });
  t.setEnabled(true);
  int step = 0;
  headless->setDriver([&](HeadlessBackend& h) {
    Form* box = app->activeForm();
    EXPECT_EQ(box->name(), "MessageBox");
    if (step++ == 0) {
      EXPECT_NE(box->findControl("Text"), nullptr);
      h.click(main, 5, 5);  // the window behind gets nothing
      h.waitFor(200);
    } else {
      h.clickControl(*box, "OK");
    }
    return true;
  });
  int mainClicks = 0;
  main.onClick = [&](Form&) { mainClicks++; };
  showMessageBox("Setup incomplete", "Unable to write to Registry");
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(mainClicks, 0);
  EXPECT_TRUE(main.active());
}

// A box up over a handler (a timer's tick, in a round of the loop): the
// loop runs two rounds deep. Closing the form under it from the desktop
// closes the box first and then the form when the form closes over modal
// runs; otherwise the request is ignored and the box stays for its OK.
TEST_F(BoxTest, ClosingTheFormUnderABoxClosesTheBoxFirstWhenTheFormClosesOverIt) {
  headless->setHoldBoxes(true);
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over);
    Form main;
    main.setClosesOverModal(over);
    main.show();
    Timer t(&main, "box", 1);
    t.setOnTick([&](Timer& timer) {
      timer.setEnabled(false);
      showMessageBox("Missing font", "Can't load regular font");
    });
    t.setEnabled(true);
    int steps = 0, depth = 0;
    headless->setDriver([&](HeadlessBackend& h) {
      depth = app->loopDepth();
      if (steps++ == 0)
        h.requestClose(main);
      else
        h.clickControl(*app->activeForm(), "OK");
      return true;
    });
    EXPECT_EQ(app->loopDepth(), 0);
    headless->advance(1);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(steps, over ? 1 : 2);
    EXPECT_EQ(main.visible(), !over);
    EXPECT_EQ(app->modalForm(), nullptr);
  }
}

// A box belongs to the application: the window it comes up over neither
// loses nor gains the activation by it, whether the box is recorded, shown,
// or shown with another box over it, and is the active form again after.
TEST_F(BoxTest, TheActiveFormKeepsItsActivationUnderABoxWhetherRecordedOrShown) {
  Form main;
  std::vector<std::string> log;
  main.onActivate = [&](Form&) { log.push_back("+"); };
  main.onDeactivate = [&](Form&) { log.push_back("-"); };
  main.show();
  showMessageBox("a", "recorded");
  headless->setHoldBoxes(true);
  bool nested = false;
  headless->setDriver([&](HeadlessBackend& h) {
    Form* box = app->activeForm();
    EXPECT_NE(box, &main);
    EXPECT_TRUE(main.active());
    if (nested) {
      nested = false;
      showMessageBox("c", "over the box");
    } else {
      h.pressKey(*box, key::kEnter);
    }
    return true;
  });
  showMessageBox("b", "shown");
  nested = true;
  showMessageBox("b", "shown, a box over it");
  EXPECT_EQ(log, (std::vector<std::string>{"+"}));
  EXPECT_EQ(app->activeForm(), &main);
  EXPECT_TRUE(main.active());
}

TEST_F(BoxTest, DialogDrawsItsLinesAndFocusesOk) {
  MessageDialog dialog("File error", "C:\\a.kvq\n\rCorrupt .kvq file", BoxIcon::Error);
  EXPECT_TRUE(dialog.okButton().focused());
  Control* icon = dialog.findControl("Icon");
  ASSERT_NE(icon, nullptr);
  const Rect text = dialog.textLabel().rectInForm();
  EXPECT_GE(text.height, 2 * 10);  // two lines
  dialog.repaint();
  int dark = 0;
  for (int y = text.top; y < text.bottom(); ++y)
    for (int x = text.left; x < text.right(); ++x)
      dark += (dialog.presented().pixel(x, y) & 0xFF) < 0x40;
  EXPECT_GT(dark, 20);
  const Rect mark = icon->rectInForm();
  EXPECT_EQ(dialog.presented().pixel(mark.left + 4, mark.top + mark.height / 2), 0x00FF0000u);
  const Rect ok = dialog.okButton().rectInForm();
  EXPECT_GE(ok.top, text.bottom());
  EXPECT_LE(ok.bottom(), dialog.clientHeight());
}

class ScriptTest : public UiTest {
 protected:
  ScriptTest()
      : folder(tempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    app->trace().setOutput(&trace);
    form.setTag(1);
    form.setClientSize(100, 50);
    form.onPaint = [](Form& f) {
      for (int y = 0; y < f.clientHeight(); ++y)
        for (int x = 0; x < f.clientWidth(); ++x) f.surface().setPixel(x, y, 0x00336699);
    };
    form.onMouseDown = [this](Form&, MouseButton, ShiftState, int x, int y) {
      log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    form.onMouseMove = [this](Form&, ShiftState, int x, int y) {
      log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    form.onMouseUp = [this](Form&, MouseButton, ShiftState, int x, int y) {
      log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    form.onKeyDown = [this](Form&, int& k, ShiftState s) {
      log.push_back("key " + std::to_string(k) + (s & kShift ? "S" : "") + (s & kCtrl ? "C" : ""));
    };
    form.show();
    button = std::make_unique<MouseCatcher>(form);
    button->setName("Cap7");
    button->setBounds({60, 10, 20, 20});
    button->onClick = [this](Control& c) {
      log.push_back("click " + c.name() + " @" + std::to_string(app->now()));
    };
  }
  void run(const std::string& script) {
    ScriptRunner runner(*app, *headless, folder.string());
    runner.load(script);
    runner.install();
    app->run();
    problems = runner.problems();
  }

  std::filesystem::path folder;
  std::ostringstream trace;
  Form form;
  std::unique_ptr<MouseCatcher> button;
  std::vector<std::string> log;
  std::vector<std::string> problems;
};

TEST_F(ScriptTest, DrivesClicksPointsKeysAndTheClock) {
  run("# a comment\n"
      "wait 100\n"
      "click Cap7\n"
      "down 5,6\r\n"
      "move 7,8\n"
      "up 7,8\n"
      "key ctrl+Right\n"
      "key shift+a\n"
      "\n"
      "wait 50\n"
      "click 70,20\n");
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(
      log, (std::vector<std::string>{"click Cap7 @100", "down 5,6", "move 7,8", "up 7,8", "key 17C",
                                     "key 39C", "key 16S", "key 65S", "click Cap7 @150"}));
  EXPECT_EQ(app->now(), 150);
}

TEST_F(ScriptTest, SnapshotWritesAPngAndATraceLine) {
  run("snapshot first\nsnapshot ../escape\n");
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(trace.str(), "snapshot first.png\nsnapshot _._escape.png\n");
  std::ifstream f(folder / "first.png", std::ios::binary);
  ASSERT_TRUE(f);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 8u + 25u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 100u);  // width, big-endian
  EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 50u);   // height
  EXPECT_TRUE(std::filesystem::exists(folder / "_._escape.png"));
}

TEST_F(ScriptTest, WindowCommandActivatesByTagOrNameAndQuitEndsTheRun) {
  Form second;
  second.setTag(2);
  second.show();
  int secondKeys = 0;
  second.onKeyDown = [&](Form&, int&, ShiftState) { secondKeys++; };
  Form named;
  named.setName("MMw40");
  named.showWithoutActivation();
  EXPECT_TRUE(named.visible());
  EXPECT_EQ(app->activeForm(), &second);  // shown without taking the keyboard
  int namedKeys = 0;
  named.onKeyDown = [&](Form&, int&, ShiftState) { namedKeys++; };
  run("window 1\nkey Enter\nwindow 2\nkey Escape\nwindow MMw40\nkey Tab\nwindow MMw41\nquit\n"
      "key Tab\n");
  EXPECT_EQ(problems, std::vector<std::string>{"line 7: no open window MMw41"});
  EXPECT_EQ(log, std::vector<std::string>{"key 13"});
  EXPECT_EQ(secondKeys, 1);
  EXPECT_EQ(namedKeys, 1);
  EXPECT_TRUE(app->quitting());
}

// Every line is parsed when the script is loaded, so malformed lines are
// found before anything runs; lines that cannot be carried out are found
// when their turn comes. Either way the line is skipped.
TEST_F(ScriptTest, BadLinesAreNotedWithTheirNumbersAndSkipped) {
  run("wait soon\n"
      "click Nope\n"
      "down 1\n"
      "key Hyper\n"
      "jump\n"
      "window 9\n"
      "snapshot\n"
      "wait 10 20\n"
      "key Home now\n"
      "quit please\n"
      "move 1,2,3\n"
      "wait -5\n"
      "click 1, 2\n"
      "type\n"
      "key Home\n");
  EXPECT_EQ(
      problems,
      (std::vector<std::string>{
          "line 1: wait needs a time from 0 to 2147483647 ms, not 'soon'",
          "line 3: down needs a point x,y, not '1'", "line 4: unknown key 'Hyper'",
          "line 5: unknown command 'jump'", "line 7: snapshot needs an argument",
          "line 8: unexpected '20' after wait 10", "line 9: unexpected 'now' after key Home",
          "line 10: quit takes no argument, not 'please'",
          "line 11: move needs a point x,y, not '1,2,3'",
          "line 12: wait needs a time from 0 to 2147483647 ms, not '-5'",
          "line 13: unexpected '2' after click 1,", "line 14: type needs a text",
          "line 2: no control Nope is showing in the active window", "line 6: no open window 9"}));
  EXPECT_EQ(log, std::vector<std::string>{"key 36"});
}

TEST_F(ScriptTest, ControlsListsTheShowingControlsOfTheActiveWindow) {
  MouseCatcher hidden(form);
  hidden.setName("Shc9");
  hidden.setBounds({1, 2, 3, 4});
  hidden.setVisible(false);
  run("controls\n");
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(trace.str(), "control Cap7 60,10,20,20\n");
}

TEST_F(ScriptTest, TypeSendsTheRestOfTheLineToTheFocusedEdit) {
  EditBox edit(form);
  edit.setBounds({0, 30, 50, 15});
  edit.setFocus();
  run("type Hello, you  \r\n");
  EXPECT_EQ(edit.text(), "Hello, you  ");
}

// The text is the rest of the line after the one blank that follows "type",
// blanks at its end and blanks alone too; a line end's carriage return is
// no part of it.
TEST(ScriptLines, TypeKeepsItsTextAsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"type a  ", "a  "}, {"type   ", "  "},  {"  TYPE \t x \t", "\t x \t"},
      {"type b \r", "b "}, {"type\t\t", "\t"}, {"type  c", " c"},
  };
  for (const auto& [line, text] : cases) {
    std::string error;
    const auto command = parseScriptLine(line, error);
    ASSERT_TRUE(command) << line << ": " << error;
    EXPECT_EQ(command->kind, ScriptCommand::Kind::Type) << line;
    EXPECT_EQ(command->text, text) << line;
  }
  for (const std::string line : {"type", "type ", "type\r", "type \r", "  type"}) {
    std::string error;
    EXPECT_FALSE(parseScriptLine(line, error)) << line;
    EXPECT_EQ(error, "type needs a text") << line;
  }
}

TEST(KeyNames, ParseWithPrefixes) {
  const std::vector<std::tuple<const char*, int, ShiftState>> cases = {
      {"Tab", 9, 0},     {"enter", 13, 0},         {"Escape", 27, 0},
      {"PageUp", 33, 0}, {"PageDown", 34, 0},      {"End", 35, 0},
      {"Home", 36, 0},   {"Left", 37, 0},          {"Up", 38, 0},
      {"Right", 39, 0},  {"Down", 40, 0},          {"a", 'A', 0},
      {"7", '7', 0},     {"shift+Tab", 9, kShift}, {"ctrl+shift+z", 'Z', kShift | kCtrl},
      {"Return", 13, 0}, {"esc", 27, 0},           {"Del", 46, 0},
  };
  for (const auto& [name, code, shift] : cases) {
    auto k = parseKeyName(name);
    ASSERT_TRUE(k) << name;
    EXPECT_EQ(k->key, code) << name;
    EXPECT_EQ(k->shift, shift) << name;
  }
  for (const char* bad : {"", "shift+", "F13", "ab", "ctrl+", "hyper+a"})
    EXPECT_FALSE(parseKeyName(bad)) << bad;
  // Each modifier comes at most once; a repeated one is named.
  for (const auto& [name, named] :
       std::vector<std::pair<std::string, std::string>>{{"ctrl+CTRL+a", "ctrl+"},
                                                        {"shift+alt+Shift+Tab", "shift+"},
                                                        {"alt+ctrl+alt+x", "alt+"}}) {
    std::string problem;
    EXPECT_FALSE(parseKeyName(name, &problem)) << name;
    EXPECT_EQ(problem, "the key name holds " + named + " twice") << name;
  }
}

// A long chain of prefixes is read once (each prefix up to its "+"), so a
// script line of 100,000 of them is refused as soon as one repeats; a long
// name of one key is looked at once too.
TEST_F(ScriptTest, LongKeyNamesAreRefusedWithTheirReason) {
  std::string prefixes;
  for (int i = 0; i < 100000; ++i) prefixes += "ctrl+";
  std::string accented = std::string(63, 'x');
  for (int i = 0; i < 1000; ++i) accented += "\xC3\xA9";
  run("key " + prefixes + "a\nkey " + std::string(100000, 'x') + "+a\nkey Home\nkey " + accented +
      "\n");
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "line 1: the key name holds ctrl+ twice");
  // The name is cut in the line, which says it goes on.
  EXPECT_EQ(problems[1], "line 2: unknown key '" + std::string(64, 'x') + "\u2026'");
  // A character is never cut in two.
  EXPECT_EQ(problems[2], "line 4: unknown key '" + std::string(63, 'x') + "\u2026'");
  EXPECT_EQ(log, std::vector<std::string>{"key 36"});
}

// Editors that save UTF-8 may write a byte-order mark: the first line is
// still a command.
TEST_F(ScriptTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  run("\xEF\xBB\xBFkey Home\n\xEF\xBB\xBFkey End\n");
  EXPECT_EQ(log, std::vector<std::string>{"key 36"});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("line 2: unknown command", 0), 0u);
}

TEST(SnapshotNames, AreSafeFileNames) {
  EXPECT_EQ(snapshotFileName("page one"), "page_one.png");
  EXPECT_EQ(snapshotFileName("a/../b.png"), "a_.._b.png");
  EXPECT_EQ(snapshotFileName(".hidden"), "_hidden.png");
  EXPECT_EQ(snapshotFileName(""), "snapshot.png");
}

}  // namespace
}  // namespace kv::ui
