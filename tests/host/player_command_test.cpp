/*
 * Tests the kvplay command entry point, which takes the argument list, whether a display is
 * present, an optional maker of shell factories, and the two output streams, and returns an exit
 * status. The cases check the status and the standard error text for each kind of argument, that
 * help goes to standard output with every option named, and how display detection reads its two
 * variables. A final test supplies its own factory to see that the parsed options and the launch
 * reach it.
 */
#include "host/player_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/control.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

// What one run gave: its exit status and all the text it wrote to each stream.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// String streams stand in for the two outputs, so a test reads exactly what was printed. The empty
// default maker means no shell factory is supplied, so nothing can be played.
Outcome RunKvplay(const std::vector<std::string>& args, bool display,
                  const ShellFactoryMaker& make = {}) {
  std::ostringstream out, err;
  const int status = RunPlayerCommand(args, display, make, out, err);
  return {status, out.str(), err.str()};
}

// Either variable alone is enough, and an empty string counts the same as a null one.
TEST(PlayerCommand, DisplayIsDetectedFromEitherVariable) {
  EXPECT_FALSE(DisplayAvailable(nullptr, nullptr));
  EXPECT_FALSE(DisplayAvailable("", ""));
  EXPECT_TRUE(DisplayAvailable(":0", nullptr));
  EXPECT_TRUE(DisplayAvailable(nullptr, "wayland-0"));
  EXPECT_TRUE(DisplayAvailable("", "wayland-0"));
}

TEST(PlayerCommand, ExitStatusAndMessageByCase) {
  test::ScratchFolder folder;
  const std::string file = folder.Path() + "p.kvq";
  std::ofstream(file) << "x";
  const struct {
    std::vector<std::string> args;
    bool display;
    int status;
    const char* err_part;  // empty: nothing on standard error
  } cases[] = {
      {{"--help"}, false, kExitRan, ""},
      {{"--bogus", "p.kvq"}, true, kExitBadOptions, "unknown option '--bogus'"},
      {{}, true, kExitBadOptions, "no project FILE"},
      {{file}, false, kExitNotPlayed, "kvplay: no display"},
      {{file}, true, kExitNotPlayed, "p.kvq: the project cannot be played yet"},
      // A missing file is said with the system's reason, before the display
      // is looked for; a web address is not looked for here.
      {{"p.kvq"}, false, kExitNotPlayed, "kvplay: p.kvq: No such file or directory\n"},
      {{folder.Path()}, false, kExitNotPlayed, "kvplay: no display"},
      {{file + "/inner.kvq"}, false, kExitNotPlayed, "/inner.kvq: Not a directory\n"},
      {{"http://h/d/p.kvq"}, false, kExitNotPlayed, "kvplay: no display"},
      {{"--headless", "p.kvq"}, false, kExitNotPlayed, "cannot be played yet"},
      // Without a player nothing is downloaded either.
      {{"--headless", "--href", "http://h/d/x.html", "p.kvq"},
       false,
       kExitNotPlayed,
       "cannot be played yet"},
      {{"--show-control", "p.kvq"}, true, kExitNotPlayed, "cannot be played yet"},
  };
  for (const auto& c : cases) {
    const Outcome got = RunKvplay(c.args, c.display);
    EXPECT_EQ(got.status, c.status) << got.err;
    // A non-empty part only has to appear somewhere in standard error. An empty part requires
    // standard error to be empty.
    if (*c.err_part) {
      EXPECT_NE(got.err.find(c.err_part), std::string::npos) << got.err;
      // One reason each: the missing file or the missing display.
      EXPECT_FALSE(got.err.find("no display") != std::string::npos &&
                   got.err.find("No such file") != std::string::npos)
          << got.err;
    } else {
      EXPECT_EQ(got.err, "");
    }
  }
}

TEST(PlayerCommand, HelpPrintsUsageOnStandardOutput) {
  const Outcome got = RunKvplay({"--help"}, false);
  EXPECT_EQ(got.out, UsageText());
  EXPECT_NE(got.out.find("usage: kvplay [options] FILE"), std::string::npos);
  // Each option named here must appear in the usage text.
  for (const char* option : {"--href", "--starting-page", "--starting-value", "--kvq-version",
                             "--headless", "--script", "--snapshots", "--trace"}) {
    EXPECT_NE(got.out.find(option), std::string::npos) << option;
  }
}

TEST(PlayerCommand, SuppliedShellRunsTheProjectWithTheOptions) {
  // ShowModal returns at once, so the run ends as soon as the shell is shown.
  struct Quiet : PlayerShell {
    void ShowModal() override {}
  };
  struct Shells : PlayerShellFactory {
    // Keeps a reference to the caller's ShellLaunch, so the test can read the launch after the
    // factory is gone.
    explicit Shells(ShellLaunch& out) : seen(out) {}
    std::unique_ptr<PlayerShell> CreateShell(TKvlDnld&, const ShellLaunch& launch,
                                             ShellReturnRecord&) override {
      seen = launch;
      return std::make_unique<Quiet>();
    }
    ShellLaunch& seen;
  };
  CommandLine given;
  ShellLaunch seen;
  // Records the parsed command line before handing back the factory, so the test can check the
  // options it was given.
  const ShellFactoryMaker make = [&](const CommandLine& options) {
    given = options;
    return std::unique_ptr<PlayerShellFactory>(std::make_unique<Shells>(seen));
  };
  const Outcome got =
      RunKvplay({"--headless", "--trace", "--starting-page", "Two", "/tmp/x/p.kvq"}, false, make);
  // With a factory supplied, the same headless options that gave kExitNotPlayed above now run to
  // kExitRan.
  EXPECT_EQ(got.status, kExitRan) << got.err;
  EXPECT_TRUE(given.headless);
  EXPECT_TRUE(given.trace);
  EXPECT_EQ(seen.Location, "/tmp/x/p.kvq");
  EXPECT_EQ(seen.StartingPage, "Two");
}

}  // namespace
}  // namespace kv
