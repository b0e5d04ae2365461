// Unpacked projects end to end: a project played as its folder, and
// compiled from it by kvpack, gives the trace of its packed file; the
// demo's tables compiled by kvpack walk to the end.
// (The demo keeps its pictures and fonts in its packs only, where an
// unpacked project keeps them as files at their resource paths, so the
// demo itself is not played as a folder.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_project.h"
#include "player_process.h"
#include "player_project.h"
#include "support/file_listing.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

test::PlayerProcess RunKvpack(const std::vector<std::string>& args, const std::string& folder) {
  return test::RunProgram(KVPLAY_KVPACK_PATH, args, folder + "kvpack.out", folder + "kvpack.err");
}

// The walk's trace of a project (a file or a folder); the exit status must be 0.
std::vector<std::string> WalkTrace(const std::string& folder, const std::string& project,
                                   const std::string& name) {
  const std::string snapshots = folder + name + "-snapshots";
  std::filesystem::create_directories(snapshots);
  const std::string trace = folder + name + ".trace";
  const int status = test::RunPlayer({"--headless", "--trace", "--script", KVPLAY_WALK_SCRIPT,
                                      "--snapshots", snapshots, project},
                                     trace, folder + name + ".err")
                         .status;
  EXPECT_EQ(status, 0) << name;
  for (const std::string& l : test::FileLines(folder + name + ".err")) ADD_FAILURE() << name << l;
  return test::FileLines(trace);
}

// The demo's tables as table files compile into a project that walks to
// its end without a box or an error line, through every kind the demo
// shows. Its trace is not the packed demo's: the answer box stores an empty
// Text, which a table file cannot tell from an empty field, so the compiled
// box starts with the column default and the typed answer is then judged
// wrong.
TEST(UnpackedDemo, TheCompiledDemoWalksToItsEnd) {
  test::ScratchFolder folder;
  ASSERT_EQ(demo::WriteDemoProject(folder.Path(), true), "");
  const std::string compiled = folder.Path() + "compiled.kvq";
  ASSERT_EQ(RunKvpack({folder.Path(), compiled}, folder.Path()).status, 0);
  const std::vector<std::string> played = WalkTrace(folder.Path(), compiled, "compiled");
  ASSERT_GT(played.size(), 20u);
  EXPECT_NE(std::find(played.begin(), played.end(), "action 23 \"Enable drag\" 1250"),
            played.end());
}

TEST(UnpackedProject, AFolderPlaysLikeItsPackedFile) {
  test::ScratchFolder folder;
  test::PlayerProject project;
  project.Window(1, 10)
      .Page(10, 1, "First")
      .Page(11, 1, "Second")
      .Add(test::Shape(100, 10, test::kRed, 10, 10, 60, 40, ActionCode::kGoToPage, 11))
      .Add(test::Shape(101, 11, test::kBlue, 20, 20, 60, 40, ActionCode::kCloseProject));
  const std::string packed = project.Write(folder.Path(), true);
  const std::string script = folder.Path() + "walk.script";
  {
    std::ofstream out(script);
    out << "click Shc100\nwait 100\nsnapshot second\nclick Shc101\nwait 100\n";
  }
  auto walk = [&](const std::string& file) {
    const test::CommandRun run = test::Kvplay(
        {"--headless", "--trace", "--script", script, "--snapshots", folder.Path(), file});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.TraceLines();
  };
  const test::Lines lines = walk(packed);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "page 1 11"), lines.end());
  EXPECT_EQ(walk(folder.Path()), lines);
  // Compiled from its folder, it plays as the project built packed.
  const std::string compiled = folder.Path() + "compiled.kvq";
  ASSERT_EQ(RunKvpack({folder.Path(), compiled}, folder.Path()).status, 0);
  EXPECT_EQ(walk(compiled), lines);
}

// kvpack's progress: every line where standard error is a file (or with
// --verbose), one line that follows the compile on a terminal.
TEST(UnpackedProject, KvpackShowsItsProgressInOneLineOnATerminal) {
  test::ScratchFolder folder;
  test::PlayerProject project;
  project.Window(1, 10).Page(10, 1, "First").Page(11, 1, "Second");
  project.Write(folder.Path(), true);
  const std::string out = folder.Path() + "out.kvq";

  ASSERT_EQ(RunKvpack({folder.Path(), out}, folder.Path()).status, 0);
  const std::vector<std::string> lines = test::FileLines(folder.Path() + "kvpack.err");
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Compiling project data");
  EXPECT_EQ(lines[1], "project data compiled");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "pages data compiled"), lines.end());

  // Standard error on a terminal: the other end of a pseudo-terminal.
  const auto on_terminal = [&](const std::vector<std::string>& args) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // The terminal is drained while the tool runs, so that it never waits
    // on a full buffer; it reads until the tool's end has closed it.
    const int keep_open = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    std::string shown;
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    });
    EXPECT_EQ(
        test::RunProgram(KVPLAY_KVPACK_PATH, args, folder.Path() + "kvpack.out", terminal).status,
        0);
    close(keep_open);
    reader.join();
    close(master);
    return shown;
  };
  const std::string line = on_terminal({folder.Path(), out});
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.front(), '\r') << line;
  // One line: the end of the compile ends it, and nothing before.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_NE(line.find("\rCompiling project data\x1b[K\rproject data compiled\x1b[K"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\rpages data compiled\x1b[K"), std::string::npos) << line;

  const std::string verbose = on_terminal({"--verbose", folder.Path(), out});
  EXPECT_EQ(verbose.rfind("Compiling project data\r\nproject data compiled\r\n", 0), 0u) << verbose;
}

TEST(UnpackedDemo, KvpackSaysWhatWentWrongByItsExitStatus) {
  test::ScratchFolder folder;
  const std::string out = folder.Path() + "out.kvq";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  std::filesystem::create_directories(folder.Path() + "empty");
  const std::vector<Case> cases{
      {{}, 2},
      {{folder.Path()}, 2},
      {{folder.Path() + "missing", out}, 2},
      // A folder without a project table compiles nothing.
      {{folder.Path() + "empty", out}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunKvpack(c.args, folder.Path()).status, c.status) << c.args.size();
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace kv
