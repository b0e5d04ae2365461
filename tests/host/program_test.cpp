// The kvplay program as a process: what only a process shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "demo_project.h"
#include "player_process.h"
#include "support/pack_builder.h"

namespace kv::test {
namespace {

std::string Text(const std::string& path) {
  std::string all;
  for (const std::string& l : FileLines(path)) all += l + "\n";
  return all;
}

TEST(Program, VersionIsPrintedOnStandardOutput) {
  ScratchFolder folder;
  const PlayerProcess run = RunPlayer({"--version"}, folder.Path() + "out", folder.Path() + "err");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Text(folder.Path() + "out").rfind("kvplay ", 0), 0u);
  EXPECT_EQ(Text(folder.Path() + "err"), "");
}

// The program's headless run keeps its documented default: snapshots in
// the current folder when no folder is named.
TEST(Program, AnUnscriptedHeadlessRunSnapshotsIntoTheCurrentFolder) {
  ScratchFolder folder;
  ASSERT_EQ(demo::WriteDemoProject(folder.Path() + "demo"), "");
  const std::string here = folder.Path() + "here/";
  std::filesystem::create_directories(here);
  const PlayerProcess run = RunProgram(
      KVPLAY_PLAYER_PATH, {"--headless", "--run-for", "50", folder.Path() + "demo/demo.kvq"},
      folder.Path() + "out", folder.Path() + "err", {}, here);
  EXPECT_EQ(run.status, 0) << Text(folder.Path() + "err");
  EXPECT_TRUE(std::filesystem::exists(here + "window1-page1.png")) << Text(folder.Path() + "err");
}

// The trace going to a full disk is a failed run, not a quiet one.
TEST(Program, ATraceThatCannotBeWrittenEndsWithAFailureStatus) {
  ScratchFolder folder;
  ASSERT_EQ(demo::WriteDemoProject(folder.Path()), "");
  const PlayerProcess run =
      RunPlayer({"--headless", "--trace", "--script", KVPLAY_WALK_SCRIPT, "--snapshots",
                 folder.Path() + "shots", folder.Path() + demo::kProjectFile},
                "/dev/full", folder.Path() + "err");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(Text(folder.Path() + "err").find("the trace could not be written"), std::string::npos)
      << Text(folder.Path() + "err");
}

// Interrupt, terminate and hang-up close a real window's project and end
// the program within a second with 128 + the signal.
TEST(Program, AStopSignalEndsARealWindowWithinASecond) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE and DISPLAY";
  // The desktop libraries leave allocations the leak checker cannot
  // attribute (as in the other tests of a real window): not checked here.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ScratchFolder folder;
  ASSERT_EQ(demo::WriteDemoProject(folder.Path()), "");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::chrono::milliseconds after_signal{0};
    const PlayerProcess run = RunPlayer(
        {folder.Path() + demo::kProjectFile}, folder.Path() + "out", folder.Path() + "err",
        [&](pid_t pid) {
          // Long enough for the window to open and show its page, also on a
          // busy machine: a signal that comes while the project is still
          // opening is taken once the open is done, which would be counted
          // against the program's stop.
          std::this_thread::sleep_for(std::chrono::milliseconds(3000));
          const auto sent = std::chrono::steady_clock::now();
          kill(pid, signal);
          // Reaped by RunPlayer; here only the time until it has ended.
          for (;;) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                info.si_pid == pid ||
                std::chrono::steady_clock::now() - sent > std::chrono::seconds(5))
              break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          // One that did not stop fails the test instead of hanging it.
          kill(pid, SIGKILL);
          after_signal = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - sent);
        });
    EXPECT_EQ(run.status, 128 + signal) << Text(folder.Path() + "err");
    EXPECT_LT(after_signal.count(), 1000);
  }
}

}  // namespace
}  // namespace kv::test
