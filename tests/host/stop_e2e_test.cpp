// Ending a run: a stop request is carried out within one round of the loop
// whatever keeps the loop busy, and a clip that plays itself again at its
// end repeats on the moving clock, so that time limits and script waits end
// the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/player_shell.h"
#include "kinds/interactive/multimedia.h"
#include "platform/ui/application.h"
#include "player_process.h"
#include "player_project.h"
#include "stepped_shell.h"
#include "support/file_listing.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"
#include "support/scoped_env.h"
#include "support/wav_maker.h"

namespace kv::test {
namespace {

// Something keeps the loop busy at one instant of the clock (work that posts
// itself again, as a loop of notices due "now" would): the clock never
// moves and no timer comes due, yet the stop request ends the run in the
// round it is taken, with the project's window closed.
TEST(StopRequest, EndsTheRunWithinOneRoundWhateverKeepsTheLoopBusy) {
  ScratchFolder folder;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main").Add(Shape(1, 11, kRed, 10, 10, 40, 20));
  const std::string path = project.Write(folder.Path());
  SteppedShell run;
  run.all_steps = false;
  constexpr int kStopRound = 1000;
  constexpr int kGiveUpRound = 100000;
  int rounds = 0;
  std::int64_t clock_at_stop = -1;
  std::function<void()> busy = [&] {
    if (++rounds == kStopRound) {
      clock_at_stop = run.app->now();
      run.shell->Interrupt();
    }
    if (rounds < kGiveUpRound) run.app->post(busy);
  };
  run.Play(path, folder.Path(),
           {[&] { run.app->post(busy); }, [&] { ADD_FAILURE() << "the run went on"; }});
  EXPECT_EQ(rounds, kStopRound);
  EXPECT_EQ(run.app->now(), clock_at_stop);
  EXPECT_EQ(run.Lines("window close"), std::vector<std::string>{"window close 1"});
  EXPECT_EQ(run.Lines("return"), std::vector<std::string>{"return 0"});
}

// Runs that are ended: their projects and where they play from.
class RunEnding : public ::testing::Test {
 protected:
  // Writes into project_folder a project whose page's start action plays a
  // clip of 1000 ms whose Finish action plays it again.
  std::string WriteLoopingClip(const std::string& project_folder) {
    const std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
    std::filesystem::create_directories(project_folder + "wav");
    EXPECT_TRUE(writeWavFile(project_folder + "wav/7.wav", toneSound(8000, 1, 1000)));
    PlayerProject project;
    project.Window(1, 11)
        .Page(11, 1, "Main", {{"StartAction", Code(ActionCode::kPlayMultimedia)}, {"StartID", 40}})
        .Resource({{"ID", 7},
                   {"Name", "Tune"},
                   {"FileType", std::int32_t{3}},
                   {"Path", ""},
                   {"InUse", true}})
        .Table(multimedia->Helper(), {{{"ID", 40},
                                       {"Name", "Clip"},
                                       {"PageID", 11},
                                       {"FileID", 7},
                                       {"SyncOwnerID", 40},
                                       {"FinishType", Code(ActionCode::kPlayMultimedia)},
                                       {"FinishID", 40}}});
    return project.Write(project_folder);
  }

  ScratchFolder folder;
};

// The time limit and the script's waits end the run: the clip plays to its
// end, then its play at the end repeats, a millisecond of the clock apart.
TEST_F(RunEnding, ALoopingClipLetsTheClockMoveSoTimeLimitsAndWaitsEndTheRun) {
  const std::string path = WriteLoopingClip(folder.Path());
  const std::string script = folder.Path() + "wait.script";
  std::ofstream(script) << "wait 2500\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"time limit",
       {"--headless", "--trace", "--run-for", "2500", "--snapshots", folder.Path() + "shots", path},
       kExitTimeLimit},
      {"script", {"--headless", "--trace", "--script", script, path}, kExitRan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandRun run = Kvplay(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const Lines media = run.With({"media play", "media done"});
    ASSERT_GT(media.size(), 2u) << run.out;
    EXPECT_EQ(Lines(media.begin(), media.begin() + 2),
              (Lines{"media play 40 0 1000", "media done 40 1000 1000"}));
    // Then the play at the end again and again, each answered a moment later.
    for (std::size_t i = 2; i < media.size(); ++i)
      ASSERT_EQ(media[i], i % 2 == 0 ? "media play 40 1000 1000" : "media done 40 1000 1000");
    EXPECT_GE(media.size() / 2, 1000u);
  }
}

// A body the run fetched that does not open (cut short: its size word
// says more than it holds) is removed before the open's box shows, so a
// run that ends while the box is up leaves nothing of it; a file the user
// named stays as it is.
TEST_F(RunEnding, AFetchedBodyThatDoesNotOpenIsGoneWhileItsBoxIsUpAndANamedFileStays) {
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  std::filesystem::create_directories(folder.Path() + "whole/");
  const std::string whole = project.Write(folder.Path() + "whole/");
  std::vector<std::uint8_t> cut = ReadFileBytes(whole);
  cut.resize(cut.size() / 2);
  for (const bool fetched : {true, false}) {
    SCOPED_TRACE(fetched ? "fetched" : "named");
    const std::string path = folder.Path() + (fetched ? "cache/" : "mine/") + "project.kvq";
    std::filesystem::create_directories(folder.Path() + (fetched ? "cache/" : "mine/"));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    SteppedShell run;
    run.hold_boxes = true;
    run.all_steps = false;
    if (fetched) run.damaged_body = path;
    std::string box;
    bool there_under_the_box = false;
    const SteppedShell::Step step = [&] {
      ui::Form* up = run.Box();
      if (up == nullptr || !box.empty()) {
        run.Wait(10);
        return;
      }
      box = run.Lines("box ").back();
      there_under_the_box = std::filesystem::exists(path);
      run.shell->Interrupt();  // as a signal ends the run
    };
    run.Play(path, folder.Path() + (fetched ? "cache/" : "mine/"),
             std::vector<SteppedShell::Step>(50, step));
    EXPECT_NE(box.find("incorrect size"), std::string::npos) << run.trace.str();
    EXPECT_EQ(there_under_the_box, !fetched);
    EXPECT_EQ(std::filesystem::exists(path), !fetched);
    if (!fetched) {
      EXPECT_EQ(ReadFileBytes(path), cut);
    }
  }
}

// Interrupt and terminate end the program with 128 + N whatever it is
// doing: while the project file is still downloading, while a page's pack
// downloads under its dialog (a run nested in the page's build), while a
// clip loops. The signal comes once the program is at it.
TEST_F(RunEnding, AStopSignalEndsTheProgramWithItsStatusWhateverItIsDoing) {
  LoopbackServer server;
  ScopedEnv temp{"TEMP", folder.Path() + "temp"};
  std::atomic<int> dripping{0};
  const auto drip = [&](const std::string& path) {
    server.ServeDrip(path, 1 << 20, 16, 100, [&] { ++dripping; });
  };
  // A project whose first page's pack drips.
  PlayerProject paged;
  paged.Window(1, 11).Page(11, 1, "Main");
  const std::string site = folder.Path() + "site/";
  std::filesystem::create_directories(site);
  paged.Write(site);
  PackBuilder().WriteTo(site, "0.kvp");
  server.Serve("/paged/project.kvq", ReadFileBytes(site + "project.kvq"));
  server.Serve("/paged/0.kvp", ReadFileBytes(site + "0.kvp"));
  drip("/paged/11.kvp");
  drip("/slow/project.kvq");
  const std::string clip = WriteLoopingClip(folder.Path() + "clip/");
  const std::string out = folder.Path() + "out", err = folder.Path() + "err";
  const auto drips = [&] { return dripping.load() > 0; };
  const auto loops = [&] {
    const std::vector<std::string> lines = FileLines(out);
    return std::count(lines.begin(), lines.end(), "media play 40 1000 1000") >= 2;
  };
  const struct {
    const char* what;
    std::string file;
    std::function<bool()> busy;
    int signal;
  } cases[] = {
      {"project download", server.Url("/slow/project.kvq"), drips, SIGTERM},
      {"project download", server.Url("/slow/project.kvq"), drips, SIGINT},
      {"pack download", server.Url("/paged/project.kvq"), drips, SIGINT},
      {"looping clip", clip, loops, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.signal));
    std::filesystem::remove_all(folder.Path() + "temp");
    dripping = 0;
    const PlayerProcess run = RunPlayer(
        {"--headless", "--trace", "--run-for", "2000000000", "--snapshots", folder.Path() + "shots",
         c.file},
        out, err, [&](pid_t pid) {
          const auto until = [](const std::function<bool()>& done, int seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!done() && std::chrono::steady_clock::now() < end)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          };
          const auto ended = [pid] {
            siginfo_t info{};
            return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                   info.si_pid == pid;
          };
          until([&] { return c.busy() || ended(); }, 30);
          kill(pid, c.signal);
          until(ended, 30);
          kill(pid, SIGKILL);  // one that did not stop fails instead of hanging
        });
    EXPECT_EQ(run.status, 128 + c.signal) << ReadFileText(err);
    if (c.file != server.Url("/slow/project.kvq")) {
      const std::vector<std::string> lines = FileLines(out);
      EXPECT_NE(std::find(lines.begin(), lines.end(), "window close 1"), lines.end());
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "return 0");
    }
  }
}

}  // namespace
}  // namespace kv::test
