// The player shell: the singletons in their order, opening the project 1 ms
// after it is shown, the close timers on the virtual clock, a failed open
// ending the run, and the program's exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/project.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "platform/os/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/number_text.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/project_fixture.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

using Names = std::vector<std::string>;

// Expected free order keeps the creation order, except that TxItemHelper moves to just before
// TxHelper when both are present and TxMaths moves to the end. In the first case A, TxHelper, B,
// TxItemHelper, C becomes A, TxItemHelper, TxHelper, B, C. Without TxHelper, TxItemHelper stays
// where it was, and an empty list stays empty.
TEST(SingletonOrder, TheGenericItemLoaderIsFreedJustBeforeTheGenericLoader) {
  const struct {
    Names created;
    Names freed;
  } cases[] = {
      {{"A", "TxHelper", "B", "TxItemHelper", "C"}, {"A", "TxItemHelper", "TxHelper", "B", "C"}},
      {{"TxMaths", "A", "TxHelper", "TxItemHelper"}, {"A", "TxItemHelper", "TxHelper", "TxMaths"}},
      {{"A", "TxItemHelper"}, {"A", "TxItemHelper"}},
      {{}, {}},
  };
  // Each case compares the whole vector, so both the names and their positions must match.
  for (const auto& c : cases) EXPECT_EQ(SingletonFreeOrder(c.created), c.freed);
}

// The creation order of the player's singletons, as the shell must make
// them: 43 singletons, then the answer checker.
TEST(SingletonOrder, ThePlayersTableHoldsFortyThreeSingletonsThenTheAnswerChecker) {
  // TxMaths, the answer checker, comes last, after the 43 singletons before it.
  const Names order{"TxIni",
                    "TxDb",
                    "TUtils",
                    "TxProject",
                    "TxResourceHelper",
                    "TxWindowHelper",
                    "TxPageHelper",
                    "TxColourHelper",
                    "TxSystemFontHelper",
                    "TxHelper",
                    "TxItemHelper",
                    "TxCaptionHelper",
                    "TxShapeHelper",
                    "TxImageHelper",
                    "TxMultimediaHelper",
                    "TxMultipleActionHelper",
                    "TxConditionalActionHelper",
                    "TxRepeatedActionHelper",
                    "TxPositionHelper",
                    "TxMoveHelper",
                    "TxDragHelper",
                    "TxDropHelper",
                    "TxVariableHelper",
                    "TxFunctionHelper",
                    "TxAssignmentHelper",
                    "TxPageSequenceHelper",
                    "TxInputBoxHelper",
                    "TxSliderHelper",
                    "TxVideoScreenHelper",
                    "TxTexHelper",
                    "TxTexTypeset",
                    "TxFontHelper",
                    "TxListHelper",
                    "TxScrollHelper",
                    "TxTabHelper",
                    "TxGroupHelper",
                    "TxAnimationHelper",
                    "TxStateHelper",
                    "TxObjectHelper",
                    "TxVisibleObjectHelper",
                    "TxTextBoxHelper",
                    "TxPanoramaHelper",
                    "TxArrayFamilyHelper",
                    "TxMaths"};
  // Guards the literal itself: 43 singletons plus the checker, so a name dropped or doubled above
  // fails here first.
  ASSERT_EQ(order.size(), 44u);
  Names names;
  for (const SingletonSpec& s : PlayerSingletons()) names.push_back(s.name);
  EXPECT_EQ(names, order);
  // The freed order is derived from the real table, not from the literal, so these checks hold for
  // whatever PlayerSingletons returns.
  const Names freed = SingletonFreeOrder(names);
  const auto at = [&](const Names& list, const std::string& n) {
    return std::find(list.begin(), list.end(), n) - list.begin();
  };
  // After reordering, TxItemHelper sits immediately before TxHelper even though it was created
  // just after it.
  EXPECT_EQ(at(freed, "TxItemHelper") + 1, at(freed, "TxHelper"));
  // TxProject keeps index 3 in the freed order, as in creation, so the reordering leaves the first
  // four names where they were.
  EXPECT_EQ(at(freed, "TxProject"), 3);
}

// The raw backend pointer is taken before the unique_ptr is moved into the Application, so tests
// can still drive the backend the application owns.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    // Trace lines go to this stream, so tests can read what the run traced as text.
    app->trace().setOutput(&trace);
  }
  // The destructor body runs before any member is destroyed, and trace is destroyed before app.
  // Detaching here keeps the application from holding a pointer to a destroyed stream.
  ~ShellTest() override { app->trace().setOutput(nullptr); }

  static std::string WriteProject(const std::string& name) {
    ProjectRows rows;
    // Two windows, each with one page: window 1 shows page 11 and window 2 shows page 21. These
    // match the form log entries "show 1 11" and "show 2 21".
    rows.Window(1, 11).Page(11, 1, "Start").Window(2, 21).Page(21, 2, "Second");
    return rows.Builder().WriteFile(name);
  }

  // Runs the shell, calling step at each idle turn of the loop with the turn
  // number; a step answers false to end the run. Runs stop after 20 turns.
  void Run(TSplash& shell, std::function<bool(int turn)> step) {
    // Turns are counted from 0, and turn++ hands step the number before the increment.
    int turn = 0;
    // Short-circuiting means step is never called once turn reaches 20; the driver then answers
    // false, which ends the loop.
    headless->setDriver([&](ui::HeadlessBackend&) { return turn < 20 && step(turn++); });
    // ShowModal returns only when the driver answers false.
    shell.ShowModal();
    // The driver lambda captures turn and step by reference, which die with this call. It is
    // cleared so that no later loop calls it.
    headless->setDriver(nullptr);
  }

  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  std::ostringstream trace;
  FakeFormFactory forms;
  ShellReturnRecord record;
};

// Two runs with the same launch show that each run creates and frees the full table again rather
// than reusing the first run's objects.
TEST_F(ShellTest, SingletonsAreCreatedInOrderAndFreedInTheFixedOrderEachRun) {
  Names expected_created;
  for (const SingletonSpec& s : PlayerSingletons()) expected_created.push_back(s.name);
  ShellLaunch launch;
  // A missing file is enough here, because the singletons are made and freed whether or not the
  // open succeeds.
  launch.Location = TestFolder() + "/absent.kvq";
  for (int run = 0; run < 2; ++run) {
    Names created, freed;
    TxProject* during = nullptr;
    std::string program_folder;
    {
      TSplash shell(*app, launch, record);
      shell.SetSingletonObserver([&](const std::string& name, bool made) {
        (made ? created : freed).push_back(name);
        // Project() is read while the creation callback runs, to show the global is set while the
        // run is live.
        if (made && name == "TxProject") during = Project();
        // By the answer checker the table store has the host program's folder.
        if (made && name == "TxMaths") program_folder = Db()->ProgramFolder();
      });
      Run(shell, [&](int) {
        // Waiting 5 ms passes the 1 ms open timer, so the open (and its failure) happens on the
        // first turn.
        headless->waitFor(5);
        return true;
      });
    }
    EXPECT_EQ(created, expected_created) << "run " << run;
    EXPECT_EQ(freed, SingletonFreeOrder(expected_created)) << "run " << run;
    EXPECT_NE(during, nullptr);
    const std::string program = os::ProgramFile();
    // The expected folder is the program path up to and including its last '/'. For example,
    // "/opt/kv/player" gives "/opt/kv/".
    EXPECT_EQ(program_folder, program.substr(0, program.rfind('/') + 1)) << "run " << run;
    // Nothing of the run survives it.
    EXPECT_EQ(Project(), nullptr);
    EXPECT_EQ(Utils(), nullptr);
    EXPECT_EQ(Db(), nullptr);
  }
}

TEST_F(ShellTest, AProjectThatCannotBeOpenedEndsTheRunWithTheFileErrorBox) {
  ShellLaunch launch;
  launch.Location = TestFolder() + "/absent.kvq";
  TSplash shell(*app, launch, record);
  Run(shell, [&](int) {
    headless->waitFor(5);
    return true;
  });
  EXPECT_FALSE(shell.ProjectOpened());
  ASSERT_EQ(headless->boxes().size(), 1u);
  EXPECT_EQ(headless->boxes()[0].caption, "File error");
  EXPECT_EQ(record.ID, 0);
  // The virtual clock stands at 1 even though the step asked for 5 ms, because the failed open
  // ended the run there.
  EXPECT_EQ(headless->nowMs(), 1);  // opened (and failed) 1 ms after it was shown
  const std::string out = trace.str();
  // Using rfind with position 0 tests that the trace starts with the box line.
  EXPECT_EQ(out.rfind("box \"File error\"", 0), 0u) << out;
  EXPECT_NE(out.find("\nreturn 0\n"), std::string::npos) << out;
}

// The timeline on the virtual clock is as follows. Turn 0 waits while the project opens at 1 ms.
// Turn 1 opens window 2 and closes its form, which the 1 ms close-window timer finishes. Turn 2
// asks to close the project. Turn 3 finds the project still open after 49 ms, and the 50 ms close
// timer ends the run during the next wait.
TEST_F(ShellTest, CloseTimersRunOnTheVirtualClock) {
  ShellLaunch launch;
  launch.Location = WriteProject("close_timers.kvq");
  launch.StartingValue = 9;
  TSplash shell(*app, launch, record);
  shell.SetWindowFormFactory(&forms);
  std::int64_t close_asked_at = -1;
  Run(shell, [&](int turn) {
    TxProject* p = Project();
    switch (turn) {
      case 0:
        headless->waitFor(5);
        return true;
      case 1:
        // The project opened at 1 ms: a second window opens and its form
        // closes; the form waits for the 1 ms close-window timer.
        EXPECT_EQ(p->GetStartingValue(), 9);
        p->OpenWindow(2, false);
        // Window index 0 is taken to be the window just opened, since window 2's form is the one
        // logged as closing first.
        p->Windows().Get(0).Window->Form()->Close();
        EXPECT_TRUE(p->HasClosedForm());
        headless->waitFor(1);
        return true;
      case 2:
        EXPECT_FALSE(p->HasClosedForm());
        p->SetReturnValue(4);
        p->CloseProject();
        close_asked_at = headless->nowMs();
        headless->waitFor(49);
        return true;
      case 3:
        EXPECT_EQ(p->Windows().Count(), 1);  // 49 ms later: still open
        headless->waitFor(10);
        return true;
      default:
        ADD_FAILURE() << "the close timer did not end the run";
        return false;
    }
  });
  EXPECT_TRUE(shell.ProjectOpened());
  // The clock stops at the 50 ms timer rather than running the full 10 ms wait, because the run
  // ends there.
  EXPECT_EQ(headless->nowMs(), close_asked_at + 50);
  EXPECT_EQ(forms.log, (Names{"show 1 11", "show 2 21", "close 2", "close 1"}));
  EXPECT_EQ(record.ID, 4);
  EXPECT_NE(trace.str().find("window close 1\nreturn 4\n"), std::string::npos) << trace.str();
}

TEST_F(ShellTest, AFinishedRunClosesTheOpenWindowsBeforeFreeingTheSingletons) {
  ShellLaunch launch;
  launch.Location = WriteProject("ended_by_loop.kvq");
  TSplash shell(*app, launch, record);
  shell.SetWindowFormFactory(&forms);
  Run(shell, [&](int turn) {
    // Turn 1 ends the loop while window 1 is still open, so its "close 1" can only come from the
    // shell's teardown.
    if (turn > 0) return false;  // the driver has nothing more: the loop ends
    headless->waitFor(5);
    return true;
  });
  EXPECT_TRUE(shell.ProjectOpened());
  EXPECT_EQ(forms.log, (Names{"show 1 11", "close 1"}));
}

// A run takes the decimal separator of the locale that the environment
// names when it starts; the locale of the program is left as it was.
TEST_F(ShellTest, ARunTakesTheDecimalSeparatorOfTheEnvironmentsLocale) {
  const char* const comma = "de_DE.UTF-8";  // scripts/install-locales.sh makes it
  // This probe changes the program locale only to learn whether the locale exists, and the next
  // line puts it back to "C".
  const bool comma_available = std::setlocale(LC_NUMERIC, comma) != nullptr;
  std::setlocale(LC_NUMERIC, "C");
  const struct {
    const char* locale;
    char separator;
  } cases[] = {{"C", '.'}, {comma, ','}, {"no_SUCH.locale", '.'}};
  ShellLaunch launch;
  launch.Location = TestFolder() + "/absent.kvq";
  for (const auto& c : cases) {
    if (c.separator == ',' && !comma_available) continue;
    SCOPED_TRACE(c.locale);
    const ScopedEnv locale("LC_ALL", c.locale);
    // '?' is a value no locale gives, so each expectation shows that the run itself set the
    // separator.
    SetDecimalSeparator('?');
    TSplash shell(*app, launch, record);
    Run(shell, [&](int) {
      headless->waitFor(5);
      return true;
    });
    EXPECT_EQ(DecimalSeparator(), c.separator);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  }
  // The separator is global, so it is reset for later tests.
  SetDecimalSeparator('.');
  // The skip comes after the other cases have run, so they still count when the comma locale is
  // missing.
  if (!comma_available)
    GTEST_SKIP() << "the locale " << comma
                 << " is not installed (scripts/install-locales.sh makes it): the decimal comma "
                    "was not tried";
}

// A signal gives 128 plus its number (15 gives 143, 2 gives 130) and outranks the other flags. A
// time limit outranks problems, and problems outrank the default status. A page not shown or a
// project not opened turns kExitRan into kExitNotPlayed. A command status other than kExitRan
// passes through unchanged.
TEST(PlayerProgram, ExitStatusSaysHowTheRunEnded) {
  const PlayerRunState played{.ran = true, .project_opened = true, .page_shown = true};
  // Each case copies the fully played state and changes only the fields its lambda sets.
  auto with = [&](auto change) {
    PlayerRunState s = played;
    change(s);
    return s;
  };
  const struct {
    int command;
    PlayerRunState state;
    int status;
  } cases[] = {
      {kExitRan, played, kExitRan},
      {kExitRan, with([](auto& s) { s.project_opened = false; }), kExitNotPlayed},
      {kExitRan, with([](auto& s) { s.page_shown = false; }), kExitNotPlayed},
      {kExitRan, with([](auto& s) { s.problems = true; }), kExitScriptProblem},
      {kExitRan, with([](auto& s) { s.time_limit = true; }), kExitTimeLimit},
      {kExitRan, with([](auto& s) { s.time_limit = s.problems = true; }), kExitTimeLimit},
      {kExitRan, with([](auto& s) { s.signal = 15, s.problems = true; }), 143},
      {kExitRan, with([](auto& s) { s.signal = 2, s.project_opened = false; }), 130},
      {kExitRan, {}, kExitRan},  // --help: nothing ran
      {kExitBadOptions, {}, kExitBadOptions},
      {kExitNotPlayed, {}, kExitNotPlayed},
  };
  for (const auto& c : cases) EXPECT_EQ(PlayerExitStatus(c.command, c.state), c.status);
}

TEST(PlayerProgram, AHeadlessRunOfAMissingFileTracesTheBoxAndTheReturn) {
  auto state = std::make_shared<PlayerRunState>();
  std::ostringstream out, err;
  // The trace goes to out in this run, so the box and return lines are read there.
  const int status = RunPlayerCommand({"--headless", "--trace", TestFolder() + "/nothing_here.kvq"},
                                      false, MakePlayerShells(state, out, err), out, err);
  EXPECT_EQ(PlayerExitStatus(status, *state), kExitNotPlayed);
  EXPECT_TRUE(state->ran);
  EXPECT_EQ(out.str().rfind("box \"File error\"", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("return 0\n"), std::string::npos) << out.str();
}

TEST(PlayerProgram, AScriptedHeadlessRunOpensTheStartWindowAndEndsWithTheScript) {
  ProjectRows rows;
  rows.Window(1, 11).Page(11, 1, "Start");
  const std::string project = rows.Builder().WriteFile("scripted_run.kvq");
  // The script is one line, "wait 90", and the run ends when the script does.
  const std::string script =
      WriteTestFile("scripted_run.txt", {'w', 'a', 'i', 't', ' ', '9', '0', '\n'});
  auto state = std::make_shared<PlayerRunState>();
  FakeFormFactory forms;
  std::ostringstream out, err;
  const int status = RunPlayerCommand({"--headless", "--trace", "--script", script, project}, false,
                                      MakePlayerShells(state, out, err, &forms), out, err);
  EXPECT_EQ(PlayerExitStatus(status, *state), kExitRan) << err.str();
  // The whole trace is exactly three lines: the start window opens and closes, and the run returns
  // 0.
  EXPECT_EQ(out.str(), "window open 1\nwindow close 1\nreturn 0\n");
  EXPECT_EQ(forms.log, (Names{"show 1 11", "close 1"}));
}

}  // namespace
}  // namespace kv::test
