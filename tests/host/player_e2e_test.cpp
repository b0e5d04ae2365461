// The assembled player end to end: projects written with the real loaders'
// columns, played by the player shell with the runtime window and the real
// kinds on the headless backend. Runs through the `kvplay` command (script
// and trace) check what the trace says; runs of the shell inside the test
// read the pixels of the window that shows the page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/event.h"
#include "core/helper.h"
#include "core/kind_registry.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/stop_request.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "player_project.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "support/bmp_maker.h"
#include "support/file_listing.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

class PlayerCommandRun : public ::testing::Test {
 protected:
  // Plays the project headless with the script, traced.
  CommandRun Play(PlayerProject& project, const std::string& script,
                  std::vector<std::string> options = {}, StopRequest* stop = nullptr) {
    // Each run in a folder of its own, so that no pack of an earlier run is found.
    const std::string dir = folder.Path() + "run" + std::to_string(++runs) + "/";
    std::filesystem::create_directories(dir);
    const std::string file = project.Write(dir);
    const std::string script_file = dir + "run.script";
    FILE* f = std::fopen(script_file.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fputs(script.c_str(), f);
      std::fclose(f);
    }
    std::vector<std::string> args{"--headless", "--trace"};
    if (!script.empty()) args.insert(args.end(), {"--script", script_file});
    // A run without a script takes snapshots: they go into the run's folder.
    if (script.empty() && std::find(options.begin(), options.end(), "--snapshots") == options.end())
      args.insert(args.end(), {"--snapshots", dir + "shots"});
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    return Kvplay(args, stop);
  }

  ScratchFolder folder;
  int runs = 0;
};

TEST_F(PlayerCommandRun, HelpAndAMissingFileGiveTheirExitStatus) {
  const CommandRun help = Kvplay({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--starting-page"), std::string::npos) << help.out;

  // The box text is traced with its line breaks and quotes escaped.
  const std::string missing = folder.Path() + "no\"such.kvq";
  const CommandRun run = Kvplay({"--headless", "--trace", missing});
  EXPECT_EQ(run.status, 1);
  const Lines lines = run.TraceLines();
  ASSERT_FALSE(lines.empty()) << run.err;
  EXPECT_EQ(lines.front().rfind("box \"File error\" \"Unable to load file\\n\\r", 0), 0u)
      << run.out;
  EXPECT_NE(lines.front().find("no\\\"such.kvq\""), std::string::npos) << run.out;
  EXPECT_EQ(lines.back(), "return 0");

  // A script that cannot be read is said, and nothing plays.
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "First");
  const std::string file = project.Write(folder.Path());
  const CommandRun unscripted =
      Kvplay({"--headless", "--trace", "--script", folder.Path() + "absent.script", file});
  EXPECT_EQ(unscripted.status, 2);
  EXPECT_EQ(unscripted.err, "kvplay: script " + folder.Path() + "absent.script: no such file\n");
  EXPECT_EQ(unscripted.out, "");
}

// What cannot be played is said in lines a user can act on: one line for
// an empty file, one for a folder that holds no project, paths as this
// system writes them.
TEST_F(PlayerCommandRun, AFileOrFolderThatHoldsNoProjectIsSaidInOneLine) {
  const std::string empty = folder.Path() + "empty.kvq";
  std::ofstream(empty).flush();
  const std::string other = folder.Path() + "other/";
  std::filesystem::create_directories(other);
  std::ofstream(other + "notes.txt") << "not a table";
  const struct {
    std::string project;
    std::string err;
  } cases[] = {
      {empty, "kvplay: error: " + empty + ": not a packed project file (0 bytes)\n" +
                  "kvplay: File error: " + empty + " is not a valid .kvq file\n"},
      {other, "kvplay: error: the folder " + other +
                  " holds no project table (project.db): it is not an unpacked project\n"},
  };
  for (const auto& c : cases) {
    const CommandRun run = Kvplay({"--headless", c.project});
    EXPECT_EQ(run.status, kExitNotPlayed) << c.project;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(PlayerCommandRun, TheStartWindowShowsItsFirstPageOrTheNamedStartingPage) {
  const struct {
    std::vector<std::string> options;
    const char* page;
  } cases[] = {
      {{}, "page 1 11"},
      {{"--starting-page", "Later"}, "page 1 12"},
      {{"--starting-page", "No such page"}, "page 1 11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    PlayerProject project;
    project.Window(1, 11).Page(11, 1, "First").Page(12, 1, "Later");
    const CommandRun run = Play(project, "wait 20\n", c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.With({"window ", "page ", "return "}),
              (Lines{"window open 1", c.page, "window close 1", "return 0"}))
        << run.out;
  }
}

TEST_F(PlayerCommandRun, ClickedButtonsChangePagesAndWalkTheHistory) {
  PlayerProject project;
  project.Window(1, 11, {{"TrackHistory", true}})
      .Page(11, 1, "A")
      .Page(12, 1, "B")
      .Page(13, 1, "C")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 12))
      .Add(Shape(2, 12, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 13))
      .Add(Shape(3, 13, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, -1))   // back
      .Add(Shape(4, 12, kBlue, 60, 10, 40, 20, ActionCode::kGoToPage, -2))  // forward
      .Add(Shape(5, 12, kPureGreen, 110, 10, 40, 20, ActionCode::kResetCurrentPage, 0));
  const CommandRun run =
      Play(project,
           "wait 20\nclick Shc1\nwait 20\nclick Shc2\nwait 20\nclick Shc3\nwait 20\n"
           "click Shc5\nwait 20\nclick Shc4\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.With({"page "}),
            (Lines{"page 1 11", "page 1 12", "page 1 13", "page 1 12", "page 1 12", "page 1 13"}))
      << run.out;
  // Each click's action is traced before the page it asks for.
  const Lines actions = run.With({"action 5 ", "action 34 "});
  ASSERT_EQ(actions.size(), 5u) << run.out;
  EXPECT_EQ(actions[0].rfind("action 5 \"", 0), 0u);
  EXPECT_EQ(actions[0].substr(actions[0].size() - 3), " 12");
  EXPECT_EQ(actions[3].rfind("action 34 \"", 0), 0u);
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;  // the script ran whole
}

TEST_F(PlayerCommandRun, ASecondWindowOpensOverTheFirstAndClosesAgain) {
  PlayerProject project;
  project.Window(1, 11)
      .Window(2, 21)
      .Page(11, 1, "Main")
      .Page(12, 1, "Main later")
      .Page(21, 2, "Second")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kOpenWindow, 2))
      .Add(Shape(2, 11, kBlue, 60, 10, 40, 20, ActionCode::kGoToPage, 12))
      .Add(Shape(3, 21, kRed, 10, 10, 40, 20, ActionCode::kCloseWindow, 0));
  const CommandRun run =
      Play(project,
           "wait 20\nclick Shc1\nwait 20\nclick Shc3\nwait 20\nwindow 1\nclick Shc2\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.With({"window ", "page ", "return "}),
            (Lines{"window open 1", "page 1 11", "window open 2", "page 2 21", "window close 2",
                   "page 1 12", "window close 1", "return 0"}))
      << run.out;
  EXPECT_EQ(run.err.find("line "), std::string::npos) << run.err;
}

TEST_F(PlayerCommandRun, AModalWindowKeepsTheFocusUntilItCloses) {
  PlayerProject project;
  project.Window(1, 11)
      .Window(2, 21)
      .Page(11, 1, "Main")
      .Page(12, 1, "Main later")
      .Page(21, 2, "Dialog")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kOpenWindowModal, 2))
      .Add(Shape(2, 11, kBlue, 60, 10, 40, 20, ActionCode::kGoToPage, 12))
      .Add(Shape(3, 21, kRed, 10, 10, 40, 20, ActionCode::kCloseWindow, 0));
  // While the dialog is open, asking for the main window leaves the dialog
  // active: the click goes to the dialog, which has no Shc2.
  const CommandRun run = Play(project,
                              "wait 20\nclick Shc1\nwait 20\nwindow 1\nclick Shc2\nwait 20\n"
                              "click Shc3\nwait 20\nwindow 1\nclick Shc2\nwait 20\n");
  EXPECT_EQ(run.status, kExitScriptProblem) << run.err;  // the click on Shc2 could not run
  EXPECT_EQ(run.With({"window ", "page "}),
            (Lines{"window open 1", "page 1 11", "window open 2", "page 2 21", "window close 2",
                   "page 1 12", "window close 1"}))
      << run.out;
  EXPECT_NE(run.err.find("no control Shc2"), std::string::npos) << run.err;
}

TEST_F(PlayerCommandRun, ClosingTheProjectEndsTheRunWithItsExitStatus) {
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main")
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kCloseProject, 0));
  const CommandRun run = Play(project, "wait 20\nclick Shc1\nwait 200\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const Lines lines = run.TraceLines();
  ASSERT_GE(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[lines.size() - 2], "window close 1");
  EXPECT_EQ(lines.back(), "return 0");
  EXPECT_EQ(run.With({"action 1 "}).size(), 1u) << run.out;
}

TEST_F(PlayerCommandRun, ErrorLinesAndBoxesAreTracedEscaped) {
  // An action code that names no action leaves an error line; a background
  // picture whose file is in no pack shows its box with its path as this
  // system writes it.
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main")
      .Page(12, 1, "Pictured", {{"Colour", std::int32_t{0}}, {"PictureID", std::int32_t{7}}})
      .Resource({{"ID", std::int32_t{7}},
                 {"Name", "Lost"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\7.bmp"},
                 {"InUse", true}})
      .Add(Shape(1, 11, kRed, 10, 10, 40, 20, static_cast<ActionCode>(77), 0))
      .Add(Shape(2, 11, kRed, 60, 10, 40, 20, ActionCode::kGoToPage, 12));
  const CommandRun run = Play(project, "wait 20\nclick Shc1\nwait 20\nclick Shc2\nwait 20\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const Lines errors = run.With({"error "});
  ASSERT_EQ(errors.size(), 1u) << run.out;
  EXPECT_NE(errors[0].find("77"), std::string::npos) << errors[0];
  const Lines boxes = run.With({"box "});
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_EQ(boxes[0].rfind("box \"Problem opening file\" \"/", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].find('\\'), std::string::npos) << boxes[0];
  const std::string end = "/bmp/7.bmp\"";
  EXPECT_EQ(boxes[0].substr(boxes[0].size() - std::min(boxes[0].size(), end.size())), end)
      << boxes[0];
  // The page is shown all the same, with the picture held before (none here).
  EXPECT_EQ(run.With({"page "}), (Lines{"page 1 11", "page 1 12"})) << run.out;
}

TEST_F(PlayerCommandRun, PagesThatCannotBeShown) {
  // A later page without a pack leaves the shown page live without a box,
  // saying so on standard error: its next button still works. A start page
  // without a pack closes the project; a start page without a row is
  // "Corrupt database".
  {
    PlayerProject project;
    project.Window(1, 11)
        .Page(11, 1, "Main")
        .Page(13, 1, "Packless", {}, false)
        .Page(14, 1, "Last")
        .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 13))
        .Add(Shape(2, 11, kRed, 60, 10, 40, 20, ActionCode::kGoToPage, 14));
    const CommandRun run = Play(project, "wait 20\nclick Shc1\nwait 20\nclick Shc2\nwait 20\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.With({"page "}), (Lines{"page 1 11", "page 1 14"})) << run.out;
    EXPECT_EQ(run.With({"box "}), (Lines{})) << run.out;
    EXPECT_TRUE(run.err.starts_with("kvplay: error: Page 13: cannot load its page pack "))
        << run.err;
    EXPECT_TRUE(run.err.ends_with("13.kvp: No such file or directory; page 11 stays\n")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A pack that stands there but is no file to read says what it is.
  const struct {
    std::function<void(const std::string&)> make;
    std::string why;
  } unreadable[] = {
      {[](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file (a pipe, socket or device)"},
      {[](const std::string& p) { std::filesystem::create_directories(p); },
       "a folder, not a file"},
      {[](const std::string& p) { std::filesystem::create_symlink("13.kvp", p); },
       "Too many levels of symbolic links"},
  };
  for (const auto& c : unreadable) {
    PlayerProject project;
    project.Window(1, 11)
        .Page(11, 1, "Main")
        .Page(13, 1, "Packless", {}, false)
        .Add(Shape(1, 11, kRed, 10, 10, 40, 20, ActionCode::kGoToPage, 13));
    // Made where the next run writes its project.
    const std::string dir = folder.Path() + "run" + std::to_string(runs + 1) + "/";
    std::filesystem::create_directories(dir);
    c.make(dir + "13.kvp");
    const CommandRun run = Play(project, "wait 20\nclick Shc1\nwait 20\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "kvplay: error: Page 13: cannot load its page pack " + dir +
                           "13.kvp: " + c.why + "; page 11 stays\n");
  }
  {
    PlayerProject project;
    project.Window(1, 11).Page(11, 1, "Main", {}, false);
    const CommandRun run = Play(project, "wait 200\n");
    EXPECT_EQ(run.status, kExitNotPlayed) << run.err;
    EXPECT_EQ(run.With({"window ", "page ", "box ", "return "}),
              (Lines{"window open 1", "box \"Demo\" \"Unable to open file\"", "window close 1",
                     "return 0"}))
        << run.out;
  }
  {
    PlayerProject project;
    project.Window(1, 99).Page(11, 1, "Main").Page(99, 1, "Unlisted", {}, true);
    project.DropPageRow(99);
    const CommandRun run = Play(project, "wait 200\n");
    EXPECT_EQ(run.status, kExitNotPlayed) << run.err;
    EXPECT_EQ(run.With({"window ", "page ", "box ", "return "}),
              (Lines{"window open 1",
                     "box \"Corrupt database\" \"Can't find requested page in the database\"",
                     "window close 1", "return 0"}))
        << run.out;
  }
}

// The offset of the table header of tag in a packed project file.
std::int64_t PackedTableHeader(const std::vector<std::uint8_t>& bytes, const std::string& tag) {
  const auto at = [&](std::int64_t i, int width) {
    std::int64_t v = 0;
    for (int k = 0; k < width; ++k) v = (v << 8) | bytes.at(static_cast<std::size_t>(i + k));
    return v;
  };
  const std::int64_t list = at(31, 4);
  for (std::int64_t i = 0; i < at(list + 2, 2); ++i) {
    const std::int64_t name = at(list + 8 + 8 * i, 4);
    const std::string text(bytes.begin() + name + 2, bytes.begin() + name + 2 + at(name, 2));
    if (text == tag) return at(list + 4 + 8 * i, 4);
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// A table whose header contradicts the layout of the file (its records at
// offset 0, in the file header) is read as it stands, and the run says
// once on standard error which table and why.
TEST_F(PlayerCommandRun, ATableHeaderThatContradictsTheFileIsSaidOnce) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main").Add(Shape(1, 11, kRed, 10, 10, 40, 20));
  const std::string dir = folder.Path() + "damaged/";
  std::filesystem::create_directories(dir);
  const std::string file = project.Write(dir);
  std::vector<std::uint8_t> bytes = ReadFileBytes(file);
  const std::int64_t header = PackedTableHeader(bytes, TxShape::kTable);
  std::fill_n(bytes.begin() + header + 2, 4, 0);  // the records offset
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const CommandRun run = Kvplay({"--headless", "--run-for", "500", file});
  const std::string line = std::string("kvplay: error: Corrupt .kvq file - table ") +
                           TxShape::kTable +
                           ": its records offset 0 lies outside the file's tables\n";
  const std::size_t said = run.err.find(line);
  EXPECT_NE(said, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(line, said + 1), std::string::npos) << run.err;
}

// ---- What the user of the program sees: exit status and standard error ----

// A page's start action, as its row's columns.
NamedRow StartsWith(ActionCode code, std::int32_t id = 0) {
  return {{"StartAction", Code(code)}, {"StartID", id}};
}

// One row per way a run can end. Standard error says every box and every
// error-list line as one line, trace or no trace; the exit status tells
// the endings apart.
TEST_F(PlayerCommandRun, ExitStatusAndStandardErrorTellHowTheRunEnded) {
  const std::string big_script = folder.Path() + "big.script";
  std::ofstream(big_script) << std::string(kMaxScriptBytes + 1, '#');
  const std::string blocked = folder.Path() + "blocked";
  std::ofstream(blocked) << "a file where the snapshot folder should be";
  const struct {
    const char* what;
    NamedRow start;      // the start page's own columns
    bool start_pack;     // whether the start page has its pack
    const char* script;  // empty: no script
    std::vector<std::string> options;
    int status;
    std::string err;  // exactly what standard error says
  } cases[] = {
      {"closes by itself", StartsWith(ActionCode::kCloseProject), true, "", {}, kExitRan, ""},
      {"the script ran whole", {}, true, "wait 20\n", {}, kExitRan, ""},
      {"a bad script line",
       {},
       true,
       "wait 20\njump now\nclick Shc9\n",
       {},
       kExitScriptProblem,
       "kvplay: script line 2: unknown command 'jump'\n"
       "kvplay: script line 3: no control Shc9 is showing in the active window\n"},
      {"no page can be shown",
       {},
       false,
       "wait 200\n",
       {},
       kExitNotPlayed,
       // The box keeps its text; the error line says where the pack was looked for.
       "kvplay: error: Page 11: cannot load its page pack {run}11.kvp: No such file or directory\n"
       "kvplay: Demo: Unable to open file\n"},
      {"an action code that names no action",
       StartsWith(static_cast<ActionCode>(200), 5),
       true,
       "wait 20\n",
       {},
       kExitRan,
       "kvplay: error: [Event] Action code 200 names no action: ID=5 not run\n"},
      // Shown again once by its start action, then nothing is left to do.
      {"a page that resets itself when it starts",
       StartsWith(ActionCode::kResetCurrentPage),
       true,
       "",
       {"--run-for", "300"},
       kExitRan,
       ""},
      {"a script that waits past its time limit",
       {},
       true,
       "wait 1000\n",
       {"--run-for", "500"},
       kExitTimeLimit,
       "kvplay: the run reached its time limit of 500 ms of virtual time\n"},
      {"a starting page that no page has",
       {},
       true,
       "wait 20\n",
       {"--starting-page", "Nowhere"},
       kExitRan,
       "kvplay: warning: the start window has no page named \"Nowhere\": it starts on its own "
       "start page\n"},
      {"a script larger than 1 MiB",
       {},
       true,
       "",
       {"--script", big_script},
       kExitBadOptions,
       "kvplay: script " + big_script + ": is larger than 1 MiB\n"},
      {"a script that is a folder",
       {},
       true,
       "",
       {"--script", folder.Path()},
       kExitBadOptions,
       "kvplay: script " + folder.Path() + ": is a folder, not a file\n"},
      {"a snapshot folder that cannot be made",
       {},
       true,
       "wait 20\n",
       {"--snapshots", blocked + "/shots"},
       kExitBadOptions,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerProject project;
    project.Window(1, 11).Page(11, 1, "Main", c.start, c.start_pack);
    const CommandRun run = Play(project, c.script, c.options);
    EXPECT_EQ(run.status, c.status) << run.err << run.out;
    if (c.status == kExitBadOptions && c.err.empty()) {
      EXPECT_EQ(run.err.rfind("kvplay: cannot make the snapshot folder " + blocked + "/shots: ", 0),
                0u)
          << run.err;
    } else {
      std::string err = c.err;
      if (const std::size_t at = err.find("{run}"); at != std::string::npos)
        err.replace(at, 5, folder.Path() + "run" + std::to_string(runs) + "/");
      EXPECT_EQ(run.err, err);
    }
    if (c.status == kExitBadOptions) {
      EXPECT_EQ(run.out, "") << "nothing played";
    }
  }
}

// Without a script the run ends when nothing is left to do, with a snapshot
// of every page the first time it was shown; pages replaced before they
// were ever painted have none.
TEST_F(PlayerCommandRun, AnUnscriptedRunSnapshotsEachPageOnceAndEndsByItself) {
  PlayerProject project;
  project.Window(1, 11, {{"TrackHistory", true}})
      .Page(11, 1, "First", StartsWith(ActionCode::kGoToPage, 12))
      .Page(12, 1, "Second")
      .Add(Shape(1, 12, kRed, 10, 10, 40, 20));
  const std::string shots = folder.Path() + "deep/snap/shots";
  const CommandRun run = Play(project, "", {"--snapshots", shots});
  EXPECT_EQ(run.status, kExitRan) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.With({"page ", "snapshot ", "window close", "return"}),
            (Lines{"page 1 11", "page 1 12", "snapshot window1-page12.png", "window close 1",
                   "return 0"}))
      << run.out;
  EXPECT_TRUE(std::filesystem::exists(shots + "/window1-page12.png"));
}

// A stop request (what the program's signal watcher makes of Ctrl+C or a
// terminate signal) closes the project as closing its start window does;
// the status says which signal it was.
TEST_F(PlayerCommandRun, AStopRequestClosesTheProjectAndEndsWithTheSignalStatus) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  StopRequest stop;
  ASSERT_TRUE(stop.Request(15));
  EXPECT_FALSE(stop.Request(2));  // the first one counts
  const CommandRun run = Play(project, "wait 100000\n", {}, &stop);
  EXPECT_EQ(run.status, 128 + 15) << run.err;
  const Lines lines = run.TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "return 0");
  EXPECT_EQ(run.err, "");
}

// A shape fading in (disabled, then highlighted by action) is torn down
// mid-fade, by a page change or by its window closing; its fade timer must
// never tick again (the sanitizers catch a tick that reaches the freed shape).
// The second window opens from the first page's start action, so the first
// window, shown after its page, is in front: the script selects the second.
TEST_F(PlayerCommandRun, AFadeInProgressEndsWithThePageOrWindowThatOwnsIt) {
  auto on_shape_1 = [](std::int32_t id, std::int32_t page, int left, ActionCode action) {
    NamedRow row = Shape(id, page, kBlue, left, 10, 40, 20, action, 1);
    row["ClickModifier"] = std::int32_t{2};  // the target's kind: a shape
    return row;
  };
  const struct {
    const char* what;
    std::int32_t window;
    ActionCode action;
    std::int32_t target;
    Lines expected;
  } cases[] = {
      {"page change",
       1,
       ActionCode::kGoToPage,
       12,
       {"window open 1", "page 1 11", "page 1 12", "window close 1"}},
      {"window close",
       2,
       ActionCode::kCloseWindow,
       0,
       {"window open 1", "page 1 11", "window open 2", "page 2 21", "window close 2",
        "window close 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t page = c.window == 1 ? 11 : 21;
    NamedRow fading = Shape(1, page, kRed, 10, 10, 40, 20);
    fading["Highlight"] = true;
    fading["HighlightColour"] = static_cast<std::int32_t>(kYellow);
    fading["InHighlightDuration"] = std::int32_t{500};
    PlayerProject project;
    project.Window(1, 11)
        .Window(2, 21)
        .Page(11, 1, "Main",
              c.window == 2 ? NamedRow{{"StartAction", Code(ActionCode::kOpenWindow)},
                                       {"StartID", std::int32_t{2}}}
                            : NamedRow{})
        .Page(12, 1, "Next")
        .Page(21, 2, "Second")
        .Add(std::move(fading))
        .Add(on_shape_1(2, page, 60, ActionCode::kDisableObject))
        .Add(on_shape_1(3, page, 110, ActionCode::kHighlightObject))
        .Add(Shape(4, page, kPureGreen, 160, 10, 40, 20, c.action, c.target));
    const CommandRun run =
        Play(project, "wait 20\nwindow " + std::to_string(c.window) +
                          "\nclick Shc2\nwait 5\nclick Shc3\nwait 30\nclick Shc4\nwait 600\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.With({"window ", "page "}), c.expected) << run.out;
    EXPECT_EQ(run.With({"action 26 "}).size(), 1u) << run.out;
    EXPECT_EQ(run.With({"error "}), Lines{}) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// ---- Runs of the shell inside the test, reading the window's pixels ----

// A project variable (kind 15) holding the value of its Value column; the
// player has no variable kind of its own yet.
class VariableHelper : public TxHelper {
 public:
  VariableHelper() : TxHelper(15, std::string(kind::EntityTableTag(15))) {
    AddFields();
    AddField(MakeFieldDef("Scope", kFieldInteger, 0, false, Variant(std::int32_t{2}), false));
    AddField(MakeFieldDef("Value", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  }
};

class Variable : public TxEntity, public TxValueHolder {
 public:
  explicit Variable(std::int32_t id) : TxEntity(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Variable>(owner, id);
  }
  static KindClass Class() { return KindClass{&Variable::CreateByID, nullptr}; }
  TxValueHolder* AsValueHolder() override { return this; }
  Variant CurrentValue() const override {
    TxHelper* helper = TxHelper::HelperOfKind(15);
    const int index = helper != nullptr ? helper->FieldIndex("Value") : -1;
    return index >= 0 ? GetValue(index) : Variant();
  }
  std::int32_t HeldValueType() const override { return kValueInteger; }
  void SetCurrentValue(const Variant&) override {}

 protected:
  void SetUpKind() override { SetKind(15, TableTagOfKind(15)); }
};

class PlayerShellRun : public ::testing::Test {
 protected:
  PlayerShellRun() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    app->trace().setOutput(&trace);
  }
  ~PlayerShellRun() override { app->trace().setOutput(nullptr); }

  // Plays the project; look(window) runs once the first page is painted, on
  // the runtime form of the current window.
  void Play(PlayerProject& project, const std::function<void(TStandardWindow&)>& look) {
    ShellLaunch launch;
    launch.Location = project.Write(folder.Path());
    launch.LocalFolder = folder.Path();
    TSplash shell(*app, launch, record);
    shell.SetWindowFormFactory(&forms);
    int turn = 0;
    bool looked = false;
    headless->setDriver([&](ui::HeadlessBackend&) {
      if (turn++ == 0) {
        headless->waitFor(30);
        return true;
      }
      TxProject* p = Project();
      if (p != nullptr && p->Windows().Count() > 0) {
        if (auto* w = dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form())) {
          look(*w);
          looked = true;
        }
      }
      return false;
    });
    shell.ShowModal();
    headless->setDriver(nullptr);
    EXPECT_TRUE(looked) << trace.str();
  }
  static std::uint32_t Rgb(gfx::Colour c) { return gfx::resolveColour(c); }

  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  std::ostringstream trace;
  ScratchFolder folder;
  TStandardWindowFactory forms;
  ShellReturnRecord record;
};

TEST_F(PlayerShellRun, LayeredObjectsArePaintedBottomFirstOverThePageColour) {
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main", {{"Colour", static_cast<std::int32_t>(kPureGreen)}})
      .Add(Shape(1, 11, kRed, 10, 10, 100, 100))      // bottom
      .Add(Shape(2, 11, kBlue, 50, 50, 100, 100))     // middle
      .Add(Shape(3, 11, kYellow, 90, 90, 100, 100));  // top
  Play(project, [&](TStandardWindow& w) {
    const gfx::Bitmap& shown = w.PlatformForm().surface();
    const struct {
      int x, y;
      gfx::Colour colour;
    } cases[] = {
        {20, 20, kRed},      {60, 60, kBlue},        {100, 100, kYellow},   {140, 60, kBlue},
        {180, 180, kYellow}, {300, 300, kPureGreen}, {20, 140, kPureGreen},
    };
    for (const auto& c : cases)
      EXPECT_EQ(shown.pixel(c.x, c.y), Rgb(c.colour)) << c.x << "," << c.y;
  });
}

TEST_F(PlayerShellRun, APageWithoutAColourShowsItsPictureFromThePack) {
  gfx::Bitmap picture(64, 32, 0x00336699);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y) picture.setPixel(x, y, 0x00CC0000);
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main", {{"Colour", std::int32_t{0}}, {"PictureID", std::int32_t{7}}})
      .Picture(7, 11, picture)
      .Add(Shape(1, 11, kBlue, 40, 20, 10, 10));
  Play(project, [&](TStandardWindow& w) {
    const gfx::Bitmap& shown = w.PlatformForm().surface();
    EXPECT_EQ(shown.pixel(5, 5), 0x00CC0000u);
    EXPECT_EQ(shown.pixel(60, 5), 0x00336699u);
    EXPECT_EQ(shown.pixel(45, 25), Rgb(kBlue));  // objects over the picture
  });
  EXPECT_EQ(trace.str().find("box "), std::string::npos) << trace.str();
}

TEST_F(PlayerShellRun, TheReturnValueSetByAnActionEndsTheRun) {
  VariableHelper variables;
  KindRegistration variable_kind{variables, Variable::Class()};
  PlayerProject project;
  project.Window(1, 11).Page(
      11, 1, "Main",
      {{"StartAction", Code(ActionCode::kSetReturnValueAs)}, {"StartID", std::int32_t{70}}});
  project.Table(variables,
                {{{"ID", std::int32_t{70}}, {"Name", "Score"}, {"Value", std::int32_t{42}}}});
  Play(project, [](TStandardWindow&) {});
  EXPECT_EQ(record.ID, 42);
  const std::string out = trace.str();
  EXPECT_NE(out.find("window close 1\nreturn 42\n"), std::string::npos) << out;
}

// Page 11 shows a picture and a shape, then its start action goes to page
// 12, whose picture is in no pack: after the box page 12 goes on with the
// picture held before, page 11's, and nothing of page 11's objects.
TEST_F(PlayerShellRun, AFailedPictureKeepsThePictureHeldBeforeButNoEarlierObject) {
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Pictured",
            {{"Colour", std::int32_t{0}},
             {"PictureID", std::int32_t{7}},
             {"StartAction", Code(ActionCode::kGoToPage)},
             {"StartID", std::int32_t{12}}})
      .Page(12, 1, "Lost picture", {{"Colour", std::int32_t{0}}, {"PictureID", std::int32_t{8}}})
      .Picture(7, 11, gfx::Bitmap(200, 200, 0x00CC0000))
      .Resource({{"ID", std::int32_t{8}},
                 {"Name", "Lost"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\8.bmp"},
                 {"InUse", true}})
      .Add(Shape(1, 11, kBlue, 10, 10, 40, 40));
  Play(project, [&](TStandardWindow& w) {
    EXPECT_EQ(w.PageID(), 12);
    const gfx::Bitmap& shown = w.PlatformForm().surface();
    // The shape of page 11 stood at (10, 10) to (50, 50).
    for (const auto& [x, y] : {std::pair{5, 5}, {20, 20}, {150, 150}})
      EXPECT_EQ(shown.pixel(x, y), 0x00CC0000u) << x << "," << y;
  });
  const std::string out = trace.str();
  EXPECT_NE(out.find("box \"Problem opening file\""), std::string::npos) << out;
  EXPECT_NE(out.find("page 1 11\n"), std::string::npos) << out;
}

// A project that closes as it always does still shows the boxes that come
// due while it closes: "Go to page" and then "Close project" in one turn,
// and the page shown on the way has a picture that cannot be had.
TEST(ClosingProject, ShowsTheBoxesThatComeWhileItCloses) {
  ScratchFolder folder;
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main")
      .Page(12, 1, "Lost picture", {{"Colour", std::int32_t{0}}, {"PictureID", std::int32_t{8}}})
      .Resource({{"ID", std::int32_t{8}},
                 {"Name", "Lost"},
                 {"FileType", std::int32_t{1}},
                 {"Path", "bmp\\8.bmp"},
                 {"InUse", true}});
  SteppedShell run;
  run.Play(project.Write(folder.Path()), folder.Path(), {[&] {
             TxEvent& event = *run.Window().Event();
             event.RunAction(RxActionRef{Code(ActionCode::kGoToPage), 12, 0, 0});
             event.RunAction(RxActionRef{Code(ActionCode::kCloseProject), 0, 0, 0});
             run.Wait(200);
           }});
  const std::string out = run.trace.str();
  const std::size_t page = out.find("page 1 12\n");
  const std::size_t box = out.find("box \"Problem opening file\"");
  ASSERT_NE(page, std::string::npos) << out;
  ASSERT_NE(box, std::string::npos) << out;
  EXPECT_LT(out.find("action 1 \"Close project\""), box) << out;
  EXPECT_EQ(run.headless->boxes().size(), 1u) << out;
  EXPECT_NE(out.find("window close 1\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv::test
