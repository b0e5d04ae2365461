// The kvplay program as a process: what only a process shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kinds/interactive/multimedia.h"
#include "player_process.h"
#include "player_project.h"
#include "support/file_listing.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"
#include "support/scoped_env.h"
#include "support/wav_maker.h"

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
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  const std::string file = project.Write(folder.Path());
  const std::string here = folder.Path() + "here/";
  std::filesystem::create_directories(here);
  const PlayerProcess run = RunProgram(KVPLAY_PLAYER_PATH, {"--headless", "--run-for", "50", file},
                                       folder.Path() + "out", folder.Path() + "err", {}, here);
  EXPECT_EQ(run.status, 0) << Text(folder.Path() + "err");
  EXPECT_TRUE(std::filesystem::exists(here + "window1-page11.png")) << Text(folder.Path() + "err");
}

// A project file that cannot be opened is said with the system's reason,
// beside the box the open shows when something plays; without a display
// the file is looked at first, so that it is not taken for a missing display.
TEST(Program, AFileThatCannotBeOpenedIsSaidWithItsReason) {
  ScratchFolder folder;
  const std::string err = folder.Path() + "err";
  const struct {
    std::vector<std::string> args;
    bool display;
    std::string said;
  } cases[] = {
      {{"--headless", "nope.kvq"},
       true,
       "kvplay: nope.kvq: No such file or directory\n"
       "kvplay: File error: Unable to load file nope.kvq\n"},
      {{"nope.kvq"}, false, "kvplay: nope.kvq: No such file or directory\n"},
      {{"--headless", "folder/nope.kvq"},
       false,
       "kvplay: folder/nope.kvq: No such file or directory\n"
       "kvplay: File error: Unable to load file folder/nope.kvq\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    PlayerProcess run;
    {
      const ScopedEnv x("DISPLAY", c.display ? ":99" : nullptr);
      const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
      run = RunProgram(KVPLAY_PLAYER_PATH, c.args, folder.Path() + "out", err, {}, folder.Path());
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Text(err), c.said);
  }
}

// A local location is played with each %20 as a blank: the file checked
// before the run is the one the run opens, so a name written with %20
// plays without a word on standard error.
TEST(Program, ALocalNameWithEncodedBlanksPlaysWithoutAComplaint) {
  ScratchFolder folder;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  const std::string demo = folder.Path() + "my demo/";
  std::filesystem::create_directories(demo);
  project.Write(demo);
  const std::string err = folder.Path() + "err";
  const PlayerProcess run =
      RunPlayer({"--headless", "--run-for", "50", "--snapshots", folder.Path() + "shots",
                 folder.Path() + "my%20demo/project.kvq"},
                folder.Path() + "out", err);
  EXPECT_EQ(run.status, 0) << Text(err);
  EXPECT_EQ(Text(err), "");
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "shots/window1-page11.png"));
}

// The trace going to a full disk is a failed run, not a quiet one.
TEST(Program, ATraceThatCannotBeWrittenEndsWithAFailureStatus) {
  ScratchFolder folder;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  const std::string file = project.Write(folder.Path());
  // Run in the scratch folder, where its snapshots go.
  const PlayerProcess run =
      RunProgram(KVPLAY_PLAYER_PATH, {"--headless", "--trace", "--run-for", "100", file},
                 "/dev/full", folder.Path() + "err", {}, folder.Path());
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(Text(folder.Path() + "err").find("the trace could not be written"), std::string::npos)
      << Text(folder.Path() + "err");
}

// On a terminal, the project file's download keeps one line of standard
// error up to date, which ends before the run goes on. On a terminal that
// says its width the line stays within it (its last column free, so that
// no update wraps and leaves a row behind): an address too long is
// shortened in its middle, the count of bytes kept whole.
TEST(Program, TheProjectsDownloadKeepsOneLineOfATerminalUpToDate) {
  ScratchFolder folder;
  ScopedEnv temp{"TEMP", folder.Path() + "temp"};
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main", {{"StartAction", Code(ActionCode::kCloseProject)}});
  const std::string file = project.Write(folder.Path());
  PackBuilder().WriteTo(folder.Path(), "0.kvp");
  LoopbackServer server;
  // An address of 90 characters.
  const std::string short_url = server.Url("/project.kvq");
  const std::string deep = "/" + std::string(89 - short_url.size(), 'd');
  for (const std::string& at : {std::string(), deep})
    for (const char* name : {"project.kvq", "0.kvp", "11.kvp"})
      server.Serve(at + "/" + name, ReadFileBytes(folder.Path() + name));
  const std::string long_url = server.Url(deep + "/project.kvq");
  ASSERT_EQ(long_url.size(), 90u);
  const std::string size = std::to_string(ReadFileBytes(file).size());
  const std::string counter = ": " + size + " out of " + size + " bytes";
  const struct {
    std::string address;
    unsigned short columns;  // 0: the terminal does not say
    bool whole;              // the address is shown whole
  } cases[] = {
      {short_url, 0, true},
      {long_url, 0, true},
      {long_url, 80, false},
      {long_url, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + " on " + std::to_string(c.columns) + " columns");
    std::filesystem::remove_all(folder.Path() + "temp");
    const TerminalRun run = RunOnTerminal(KVPLAY_PLAYER_PATH, {"--headless", c.address},
                                          folder.Path() + "out", c.columns);
    EXPECT_EQ(run.process.status, 0) << run.shown;
    const std::string whole = "kvplay: " + c.address;
    const std::size_t last = run.shown.find(counter + "\x1b[K\r\n");
    ASSERT_NE(last, std::string::npos) << run.shown;
    const std::size_t start = run.shown.rfind('\r', last);
    ASSERT_NE(start, std::string::npos) << run.shown;
    const std::string shown = run.shown.substr(start + 1, last - start - 1);
    if (c.whole) {
      EXPECT_EQ(shown, whole);
    } else {
      // The start and the end of what it stands for, and "..." between.
      const std::size_t cut = shown.find("...");
      ASSERT_NE(cut, std::string::npos) << shown;
      EXPECT_EQ(shown.size() + counter.size(), c.columns - 1u) << shown;
      EXPECT_EQ(whole.rfind(shown.substr(0, cut), 0), 0u) << shown;
      EXPECT_TRUE(whole.ends_with(shown.substr(cut + 3))) << shown;
      EXPECT_GT(cut, 8u) << shown;
      EXPECT_LT(cut + 3, shown.size()) << shown;
    }
    // Every update fits as the last one does.
    if (c.columns > 0) {
      EXPECT_LT(WidestUpdate(run.shown), static_cast<std::size_t>(c.columns)) << run.shown;
    }
  }
}

// Interrupt, terminate and hang-up close a real window's project and end
// the program promptly with 128 + the signal: a run that ends at once takes
// a fraction of a second, so a bound of some seconds holds on a busy
// machine and still tells a stop that waits for something. The signal
// comes once the window shows its page: the page's start action names no
// action, and its error line on standard error says that the page has been
// built.
TEST(Program, AStopSignalEndsARealWindowPromptly) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE and DISPLAY";
  // The desktop libraries leave allocations the leak checker cannot
  // attribute (as in the other tests of a real window): not checked here.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ScratchFolder folder;
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main", {{"StartAction", std::int32_t{77}}});
  const std::string file = project.Write(folder.Path());
  const std::string err = folder.Path() + "err";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::chrono::milliseconds after_signal{0};
    bool shown = false;
    const PlayerProcess run = RunPlayer({file}, folder.Path() + "out", err, [&](pid_t pid) {
      const auto started = std::chrono::steady_clock::now();
      while (!(shown =
                   Text(err).find("[Event] Action code 77 names no action") != std::string::npos) &&
             std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto sent = std::chrono::steady_clock::now();
      kill(pid, signal);
      // Reaped by RunPlayer; here only the time until it has ended.
      if (!WaitForEnd(pid, std::chrono::seconds(30))) kill(pid, SIGKILL);
      after_signal = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - sent);
    });
    EXPECT_TRUE(shown) << Text(err);
    EXPECT_EQ(run.status, 128 + signal) << Text(err);
    EXPECT_LT(after_signal.count(), 10000);
  }
}

// While the box of a failed or damaged download is up in a real window,
// standard error already holds why the download failed, and a body the run
// fetched that does not open (cut short: its size word says more than it
// holds) is gone; a damaged file the user named stays. A signal then ends
// the program, leaving nothing in the temporary folder.
TEST(Program, InARealWindowADownloadsBoxComesAfterItsReasonAndLeavesNoDamagedBody) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE and DISPLAY";
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ScratchFolder folder;
  const std::string temp = folder.Path() + "temp/";
  ScopedEnv temp_env{"TEMP", temp};
  PlayerProject project;
  project.Window(1, 11).Page(11, 1, "Main");
  std::vector<std::uint8_t> cut = ReadFileBytes(project.Write(folder.Path()));
  cut.resize(cut.size() / 2);
  const std::string mine = folder.Path() + "mine.kvq";
  std::ofstream(mine, std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  LoopbackServer server;
  server.Serve("/course/cut.kvq", cut);
  const std::string absent = server.Url("/course/absent.kvq");
  const struct {
    std::string file;
    std::string box;  // what standard error says of the box
  } cases[] = {
      {absent, "kvplay: 404: hRes < 0"},
      {server.Url("/course/cut.kvq"), "incorrect size, should be "},
      {mine, "incorrect size, should be "},
  };
  const std::string err = folder.Path() + "err";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    bool up = false;
    std::string said;
    std::vector<std::string> left;
    const PlayerProcess run = RunPlayer({c.file}, folder.Path() + "out", err, [&](pid_t pid) {
      const auto started = std::chrono::steady_clock::now();
      while (!(up = (said = Text(err)).find(c.box) != std::string::npos) &&
             std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      left = FilesUnder(temp);
      kill(pid, SIGTERM);
      if (!WaitForEnd(pid, std::chrono::seconds(30))) kill(pid, SIGKILL);
    });
    ASSERT_TRUE(up) << Text(err);
    EXPECT_EQ(run.status, 128 + SIGTERM) << Text(err);
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(temp), std::vector<std::string>{});
    if (c.file == absent) {
      const std::size_t why = said.find("kvplay: " + absent + ": the server answered 404\n");
      EXPECT_NE(why, std::string::npos) << said;
      EXPECT_LT(why, said.find(c.box)) << said;
    }
  }
  EXPECT_EQ(ReadFileBytes(mine), cut);
}

// In a real window without sound, two clips play silently, one after the
// other, and the run ends by the second's Finish action. Standard error
// holds the program's own lines only: the audio libraries' lines are kept
// off it, and one line says that sound is off and why.
TEST(Program, InARealWindowWithoutSoundOneLineSaysSoAndTheLibrariesSayNothing) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE and DISPLAY";
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ScratchFolder folder;
  const std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
  std::filesystem::create_directories(folder.Path() + "wav");
  ASSERT_TRUE(writeWavFile(folder.Path() + "wav/7.wav", toneSound(8000, 1, 200)));
  PlayerProject project;
  project.Window(1, 11)
      .Page(11, 1, "Main", {{"StartAction", Code(ActionCode::kPlayMultimedia)}, {"StartID", 40}})
      .Resource({{"ID", 7},
                 {"Name", "Tune"},
                 {"FileType", std::int32_t{3}},
                 {"Path", ""},
                 {"InUse", true}});
  auto clip = [](std::int32_t id, ActionCode finish, std::int32_t finish_id) {
    return NamedRow{{"ID", id},
                    {"Name", "Clip"},
                    {"PageID", 11},
                    {"FileID", 7},
                    {"SyncOwnerID", id},
                    {"FinishType", Code(finish)},
                    {"FinishID", finish_id}};
  };
  project.Table(multimedia->Helper(), {clip(40, ActionCode::kPlayMultimedia, 41),
                                       clip(41, ActionCode::kCloseProject, 0)});
  const std::string file = project.Write(folder.Path());
  // An audio configuration with no device in it: the library's own lines
  // come at every open of the device, whether the machine has sound or not.
  const std::string no_device = folder.Path() + "no-device.conf";
  std::ofstream(no_device) << "# no devices\n";
  const struct {
    const char* driver;
    const char* why;
  } cases[] = {
      {"alsa", "kvplay: sound is off: the audio device does not open: "},
      {"none-such", "kvplay: sound is off: no audio driver starts: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    ScopedEnv driver{"SDL_AUDIODRIVER", c.driver};
    ScopedEnv config{"ALSA_CONFIG_PATH", no_device};
    const std::string err = folder.Path() + "err";
    bool ended = true;
    const PlayerProcess run = RunPlayer({file}, folder.Path() + "out", err, [&](pid_t pid) {
      if (!(ended = WaitForEnd(pid, std::chrono::seconds(60)))) kill(pid, SIGKILL);
    });
    ASSERT_TRUE(ended) << "the clips did not play to their end: " << Text(err);
    EXPECT_EQ(run.status, 0) << Text(err);
    const std::vector<std::string> lines = FileLines(err);
    ASSERT_EQ(lines.size(), 1u) << Text(err);
    EXPECT_EQ(lines[0].rfind(c.why, 0), 0u) << lines[0];
  }
}

}  // namespace
}  // namespace kv::test
