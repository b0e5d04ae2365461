#include "host/control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

TEST(Control, FolderOfUrlKeepsTextUpToTheLastSeparator) {
  const struct {
    const char* text;
    const char* folder;
  } cases[] = {
      {"http://h/d/page.html", "http://h/d/"},
      {"c:\\p\\q/r.kvq", "c:\\p\\q/"},
      {"a/b\\c", "a/b\\"},
      {"http://h/d/", "http://h/d/"},
      {"plain.kvq", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TKvlDnld::FolderOfUrl(c.text), c.folder) << c.text;
}

TEST(Control, ResolveLocationTakesRelativeNamesFromTheFolderOfTheHref) {
  const struct {
    const char* file;
    const char* href;
    const char* location;
  } cases[] = {
      {"", "http://h/d/page.html", ""},
      {"p.kvq", "http://h/d/page.html", "http://h/d/p.kvq"},
      {"sub/p.kvq", "http://h/d/page.html", "http://h/d/sub/p.kvq"},
      {"p.kvq", "", "p.kvq"},
      {"p.kvq", "page.html", "p.kvq"},
      {"p.kvq", "file:///c:/site/page.html", "c:/site/p.kvq"},
      {"/abs/p.kvq", "http://h/d/page.html", "/abs/p.kvq"},
      {"\\\\server\\share\\p.kvq", "http://h/d/", "\\\\server\\share\\p.kvq"},
      {"c:\\p.kvq", "http://h/d/", "c:\\p.kvq"},
      {"HTTP://other/p.kvq", "http://h/d/", "HTTP://other/p.kvq"},
      {"File:///d:/x/p.kvq", "http://h/d/", "d:/x/p.kvq"},
      // A file address of this machine keeps its root.
      {"file:///home/u/p.kvq", "", "/home/u/p.kvq"},
      // The secure scheme is no scheme the control knows: it is relative.
      {"https://h/p.kvq", "http://h/d/", "http://h/d/https://h/p.kvq"},
  };
  for (const auto& c : cases) {
    TKvlDnld control;
    control.SetKvqFileName(c.file);
    control.SetLocationHref(c.href);
    EXPECT_EQ(control.ResolveLocation(), c.location) << c.file << " in " << c.href;
  }
}

// A shell that records what the control gave it and sets a return value.
class RecordingShells : public PlayerShellFactory {
 public:
  struct Shell : PlayerShell {
    RecordingShells& owner;
    ShellReturnRecord& ret;
    explicit Shell(RecordingShells& o, ShellReturnRecord& r) : owner(o), ret(r) {}
    ~Shell() override { ++owner.freed; }
    void ShowModal() override {
      if (owner.during_run) owner.during_run();
      ret.ID = owner.return_value;
    }
  };

  std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& control, const ShellLaunch& launch,
                                           ShellReturnRecord& ret) override {
    EXPECT_TRUE(control.Running() == false);
    launches.push_back(launch);
    return std::make_unique<Shell>(*this, ret);
  }

  std::vector<ShellLaunch> launches;
  std::int32_t return_value = 0;
  int freed = 0;
  std::function<void()> during_run;
};

struct ControlRun : ::testing::Test {
  ControlRun() {
    control.SetShellFactory(&shells);
    control.SetErrorBox([this](const std::string& caption, const std::string& text) {
      boxes.push_back(caption + "|" + text);
    });
  }
  RecordingShells shells;
  TKvlDnld control;
  std::vector<std::string> boxes;
};

TEST_F(ControlRun, LocalProjectRunsInAShellAndPublishesItsReturnValue) {
  control.SetKvqFileName("my%20proj/p.kvq");
  control.SetLocationHref("file:///c:/site/page.html");
  control.SetStartingPage("Intro");
  control.SetStartingValue(42);
  shells.return_value = 9;

  EXPECT_EQ(control.SetStarted(true), StartOutcome::kRan);
  ASSERT_EQ(shells.launches.size(), 1u);
  const ShellLaunch& launch = shells.launches[0];
  EXPECT_EQ(launch.Location, "c:/site/my proj/p.kvq");
  EXPECT_EQ(launch.FolderURL, "c:/site/my%20proj/");
  EXPECT_EQ(launch.LocalFolder, "c:\\site\\my%20proj\\");
  EXPECT_EQ(launch.StartingPage, "Intro");
  EXPECT_EQ(launch.StartingValue, 42);
  EXPECT_EQ(control.LocalPath(), "c:\\site\\my%20proj\\p.kvq");
  EXPECT_EQ(control.GetReturnValue(), 9);
  EXPECT_EQ(shells.freed, 1);
  EXPECT_FALSE(control.Running());
  EXPECT_TRUE(control.GetStarted());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ControlRun, SecondRunWithTheSameControlHoldsTheLatestReturnValue) {
  control.SetKvqFileName("p.kvq");
  shells.return_value = 5;
  ASSERT_EQ(control.Start(), StartOutcome::kRan);
  shells.return_value = 0;
  ASSERT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(control.GetReturnValue(), 0);
  EXPECT_EQ(shells.launches.size(), 2u);
  EXPECT_EQ(shells.freed, 2);
}

TEST_F(ControlRun, StartDuringARunDoesNothing) {
  control.SetKvqFileName("p.kvq");
  StartOutcome inner = StartOutcome::kRan;
  shells.during_run = [&] {
    EXPECT_TRUE(control.Running());
    inner = control.SetStarted(true);
  };
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(inner, StartOutcome::kBusy);
  EXPECT_EQ(shells.launches.size(), 1u);
}

TEST_F(ControlRun, ShellIsFreedWhenTheRunEndsByAnException) {
  control.SetKvqFileName("p.kvq");
  control.SetStartingValue(1);
  shells.during_run = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(control.Start(), std::runtime_error);
  EXPECT_EQ(shells.freed, 1);
  EXPECT_FALSE(control.Running());
  shells.during_run = nullptr;
  shells.return_value = 3;
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(control.GetReturnValue(), 3);
}

TEST_F(ControlRun, NoFileNameShowsTheBoxAndRunsNothing) {
  control.SetLocationHref("http://h/d/page.html");
  EXPECT_EQ(control.SetStarted(true), StartOutcome::kNoFileName);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error opening file|No filename specified"});
  EXPECT_TRUE(shells.launches.empty());
}

TEST_F(ControlRun, HttpLocationsInAnyCaseAreRemoteAndOthersRunLocally) {
  const struct {
    const char* file;
    const char* href;
    StartOutcome outcome;
    const char* local_path;
  } cases[] = {
      {"p.kvq", "http://h/d/page.html", StartOutcome::kRemoteLocation, "http:\\\\h\\d\\p.kvq"},
      {"HTTP://H/p.kvq", "", StartOutcome::kRemoteLocation, "HTTP:\\\\H\\p.kvq"},
      {"Http://H/p.kvq", "", StartOutcome::kRemoteLocation, "Http:\\\\H\\p.kvq"},
      {"file:///c:/x/p.kvq", "", StartOutcome::kRan, "c:\\x\\p.kvq"},
      {"https://h/p.kvq", "", StartOutcome::kRan, "https:\\\\h\\p.kvq"},
      {"\\\\server\\share\\p.kvq", "", StartOutcome::kRan, "\\\\server\\share\\p.kvq"},
      {"ftp://h/p.kvq", "", StartOutcome::kRan, "ftp:\\\\h\\p.kvq"},
  };
  for (const auto& c : cases) {
    control.SetKvqFileName(c.file);
    control.SetLocationHref(c.href);
    EXPECT_EQ(control.Start(), c.outcome) << c.file;
    EXPECT_EQ(control.LocalPath(), c.local_path) << c.file;
  }
  ASSERT_EQ(shells.launches.size(), 4u);
  EXPECT_EQ(shells.launches[0].Location, "c:/x/p.kvq");
}

TEST(Control, WithoutAShellNothingRuns) {
  TKvlDnld control;
  control.SetKvqFileName("p.kvq");
  EXPECT_EQ(control.Start(), StartOutcome::kNoShell);
  EXPECT_EQ(control.GetReturnValue(), 0);
  EXPECT_FALSE(control.Running());
}

TEST(Control, StartedFalseStartsNothing) {
  TKvlDnld control;
  control.SetKvqFileName("p.kvq");
  EXPECT_EQ(control.SetStarted(false), StartOutcome::kNotStarted);
  EXPECT_TRUE(control.LocalPath().empty());
}

}  // namespace
}  // namespace kv
