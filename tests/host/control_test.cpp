/*
 * Tests the embedding control TKvlDnld in three areas: how it turns a project name and a page href
 * into a location and a local path, how it runs that project in a shell, and how its property and
 * event tables behave. Runs go through RecordingShells. That factory logs each ShellLaunch, counts
 * the shells it frees, and can run a test hook while a shell is modal. The ControlRun fixture
 * connects the factory and collects error boxes before each test. A test sets the file name and
 * href first, then calls Start or SetStarted(true), then reads the return value.
 */
#include "host/control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/lib/kvplay.h"

namespace kv {
namespace {

// Both '/' and '\\' count as separators, and the last of either ends the folder. For example,
// "a/b\\c" keeps "a/b\\". A text with no separator, or an empty one, gives an empty folder.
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

// A relative name is joined to the href's folder only when the href has one: "page.html" gives no
// folder, so "p.kvq" stays as it is. Absolute names are kept as written: a leading slash, a share,
// a drive letter, or an http, https or file scheme in any letter case. Only file addresses lose
// their scheme, and a host other than localhost becomes a "//server" share.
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
      // Both web schemes are absolute, in any letter case.
      {"https://h/p.kvq", "http://h/d/", "https://h/p.kvq"},
      {"HTTPS://h/p.kvq", "", "HTTPS://h/p.kvq"},
      // A file address names a path of this machine, or a share of another.
      {"file://localhost/home/u/p.kvq", "", "/home/u/p.kvq"},
      {"file://server/share/p.kvq", "", "//server/share/p.kvq"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh control, so no earlier file name or href carries over.
    TKvlDnld control;
    control.SetKvqFileName(c.file);
    control.SetLocationHref(c.href);
    EXPECT_EQ(control.ResolveLocation(), c.location) << c.file << " in " << c.href;
  }
}

// A shell that records what the control gave it and sets a return value.
class RecordingShells : public PlayerShellFactory {
 public:
  // The shell holds references to its factory and to the return record the control passed in. Its
  // destructor counts frees, so tests can check the release even when a run throws.
  struct Shell : PlayerShell {
    RecordingShells& owner;
    ShellReturnRecord& ret;
    explicit Shell(RecordingShells& o, ShellReturnRecord& r) : owner(o), ret(r) {}
    ~Shell() override { ++owner.freed; }
    // The hook runs inside ShowModal, so it sees the control while it is running. The value
    // written to ret afterwards is what GetReturnValue then reports.
    void ShowModal() override {
      if (owner.during_run) owner.during_run();
      ret.ID = owner.return_value;
    }
  };

  std::unique_ptr<PlayerShell> CreateShell(TKvlDnld& control, const ShellLaunch& launch,
                                           ShellReturnRecord& ret) override {
    // The factory is called before the control counts itself as running.
    EXPECT_TRUE(control.Running() == false);
    launches.push_back(launch);
    return std::make_unique<Shell>(*this, ret);
  }

  std::vector<ShellLaunch> launches;
  std::int32_t return_value = 0;
  int freed = 0;
  std::function<void()> during_run;
};

// Each box is stored as "caption|text", so one comparison checks both parts.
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

// The return value is replaced on each run, so 0 after 5 is reported as 0. Each run creates and
// frees its own shell.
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
  // A start from inside a running shell returns kBusy and launches no second shell.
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
  // The exception passes out of Start, yet the shell is freed and Running is cleared, so the next
  // Start runs normally.
  shells.during_run = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(control.Start(), std::runtime_error);
  EXPECT_EQ(shells.freed, 1);
  EXPECT_FALSE(control.Running());
  shells.during_run = nullptr;
  shells.return_value = 3;
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(control.GetReturnValue(), 3);
}

// An href with no file name is not enough to run. The box caption and text are checked exactly,
// and no shell is launched.
TEST_F(ControlRun, NoFileNameShowsTheBoxAndRunsNothing) {
  control.SetLocationHref("http://h/d/page.html");
  EXPECT_EQ(control.SetStarted(true), StartOutcome::kNoFileName);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error opening file|No filename specified"});
  EXPECT_TRUE(shells.launches.empty());
}

// All three cases reach a shell with kRan. For the ftp name, the local path is only the text with
// its slashes turned into backslashes.
TEST_F(ControlRun, LocationsWithoutAWebSchemeRunLocally) {
  const struct {
    const char* file;
    const char* local_path;
  } cases[] = {
      {"file:///c:/x/p.kvq", "c:\\x\\p.kvq"},
      {"\\\\server\\share\\p.kvq", "\\\\server\\share\\p.kvq"},
      // No other scheme is fetched: it is taken as a path, which fails to open.
      {"ftp://h/p.kvq", "ftp:\\\\h\\p.kvq"},
  };
  for (const auto& c : cases) {
    control.SetKvqFileName(c.file);
    EXPECT_EQ(control.Start(), StartOutcome::kRan) << c.file;
    EXPECT_EQ(control.LocalPath(), c.local_path) << c.file;
  }
  ASSERT_EQ(shells.launches.size(), 3u);
  EXPECT_EQ(shells.launches[0].Location, "c:/x/p.kvq");
}

TEST(Control, EveryPropertyIsReachedByNameAndByDispatchNumber) {
  const auto properties = ControlProperties();
  // The count and the first and last names pin the order of the table. Each entry must be found as
  // the same object by name and by dispatch number.
  ASSERT_EQ(properties.size(), 25u);
  EXPECT_STREQ(properties.front().name, "Visible");
  EXPECT_STREQ(properties.back().name, "StartingPage");
  for (const PropertyInfo& p : properties) {
    EXPECT_EQ(FindProperty(p.name), &p);
    EXPECT_EQ(FindProperty(p.dispid), &p);
  }
  // Lookup by name ignores letter case. Dispatch number 0 belongs to no property.
  EXPECT_EQ(FindProperty("kvqfilename"), FindProperty(16));
  EXPECT_EQ(FindProperty("NoSuchProperty"), nullptr);
  EXPECT_EQ(FindProperty(0), nullptr);

  TKvlDnld control;
  const struct {
    int dispid;
    PropertyValue value;
  } values[] = {
      {1, false},
      {-518, std::string("Player")},
      {-501, std::int32_t{0x00FF0000}},
      {-512, std::string("Arial,10,bold")},
      {5, true},
      {13, std::int32_t{3}},
      {14, std::int32_t{-21}},
      {16, std::string("p.kvq")},
      {15, std::string("http://h/d/x.html")},
      {20, std::int32_t{-7}},
      {21, std::int32_t{5}},
      {19, std::string("Intro")},
  };
  // Every value set through its dispatch number reads back equal. The typed getters below show
  // that 16, 20 and 15 feed the file name, the starting value and the href label.
  for (const auto& v : values) {
    const PropertyInfo& p = *FindProperty(v.dispid);
    EXPECT_EQ(control.SetProperty(p, v.value), PropertyError::kNone) << p.name;
    EXPECT_EQ(control.GetProperty(p), v.value) << p.name;
  }
  EXPECT_EQ(control.GetKvqFileName(), "p.kvq");
  EXPECT_EQ(control.GetStartingValue(), -7);
  EXPECT_EQ(control.HrefLabelText(), "http://h/d/x.html");
  // The form's defaults.
  EXPECT_EQ(control.GetProperty(*FindProperty("Color")), PropertyValue(std::int32_t{0x00FF0000}));
  // A control that was never set shows the form's defaults.
  TKvlDnld fresh;
  EXPECT_EQ(fresh.GetProperty(*FindProperty("Caption")), PropertyValue(std::string("KvlDnld")));
  EXPECT_EQ(fresh.GetProperty(*FindProperty("Enabled")), PropertyValue(true));
  EXPECT_EQ(fresh.GetProperty(*FindProperty("Active")), PropertyValue(false));
  EXPECT_FALSE(fresh.PathLabelText().empty());  // the host program's file

  const struct {
    const char* name;
    PropertyValue value;
    PropertyError error;
  } refused[] = {
      {"ReturnValue", std::int32_t{1}, PropertyError::kReadOnly},
      {"Active", true, PropertyError::kReadOnly},
      {"Visible", std::int32_t{1}, PropertyError::kWrongType},
      {"KvqFileName", true, PropertyError::kWrongType},
      {"KvqVersion", std::string("5"), PropertyError::kWrongType},
      {"Cursor", std::int32_t{40000}, PropertyError::kOutOfRange},
      {"AxBorderStyle", std::int32_t{4}, PropertyError::kOutOfRange},
      {"PrintScale", std::int32_t{-1}, PropertyError::kOutOfRange},
      {"Font", std::string("Arial"), PropertyError::kOutOfRange},
      {"Font", std::string("Arial,0"), PropertyError::kOutOfRange},
      {"Font", std::string("Arial,9,wide"), PropertyError::kOutOfRange},
  };
  // Each refused set returns its error and leaves the value as it was read before the set. For
  // Font, "Arial,10,bold" is accepted, while a missing size, a zero size or an unknown style is
  // refused.
  for (const auto& r : refused) {
    const PropertyInfo& p = *FindProperty(r.name);
    const PropertyValue before = fresh.GetProperty(p);
    EXPECT_EQ(fresh.SetProperty(p, r.value), r.error) << r.name;
    EXPECT_EQ(fresh.GetProperty(p), before) << r.name;
  }
}

// The enumerations of the control's type library, as the embedding header
// gives them to hosts, and the enumerated properties take their ranges.
TEST(Control, TheEnumerationsStandInTheHeaderWithTheirValues) {
  // These values are pinned because hosts pass enumerated properties as plain numbers.
  const struct {
    int value, expected;
  } values[] = {{afbNone, 0},
                {afbSingle, 1},
                {afbSunken, 2},
                {afbRaised, 3},
                {poNone, 0},
                {poProportional, 1},
                {poPrintToFit, 2},
                {mbLeft, 0},
                {mbRight, 1},
                {mbMiddle, 2},
                {bdLeftToRight, 0},
                {bdRightToLeft, 1},
                {bdRightToLeftNoAlign, 2},
                {bdRightToLeftReadingOnly, 3}};
  for (const auto& v : values) EXPECT_EQ(v.value, v.expected);
  TKvlDnld control;
  // Each enumerated property accepts its last member and refuses one past it, so its range ends
  // exactly at that value.
  for (const auto& [name, last] : {std::pair<const char*, int>{"AxBorderStyle", afbRaised},
                                   {"PrintScale", poPrintToFit},
                                   {"BiDiMode", bdRightToLeftReadingOnly}}) {
    const PropertyInfo& p = *FindProperty(name);
    EXPECT_EQ(control.SetProperty(p, std::int32_t{last}), PropertyError::kNone) << name;
    EXPECT_EQ(control.SetProperty(p, std::int32_t{last + 1}), PropertyError::kOutOfRange) << name;
  }
}

TEST_F(ControlRun, SettingStartedThroughItsPropertyStartsARun) {
  control.SetProperty(*FindProperty("KvqFileName"), std::string("p.kvq"));
  shells.return_value = 11;
  // Setting dispatch number 17 to true through the property table launches one shell, just as
  // SetStarted does.
  EXPECT_EQ(control.SetProperty(*FindProperty(17), true), PropertyError::kNone);
  EXPECT_EQ(shells.launches.size(), 1u);
  EXPECT_EQ(control.GetProperty(*FindProperty("ReturnValue")), PropertyValue(std::int32_t{11}));
  EXPECT_EQ(control.GetProperty(*FindProperty("Started")), PropertyValue(true));
}

TEST(Control, EventsReachTheSinkWhenOneIsConnected) {
  struct Sink : KvlDnldEvents {
    std::vector<int> fired;
    void Fire(int dispid, std::int16_t* key) override {
      fired.push_back(dispid);
      // 0x142 is written back, but only its low byte 0x42 reaches the char, which is 'B'.
      if (key != nullptr && *key == 'a') *key = 0x142;  // only the low byte counts
    }
  } sink;
  TKvlDnld control;
  // With no sink connected, this click is not delivered, so the recorded list starts with
  // activate.
  control.ClickEvent();  // no sink yet: nothing
  control.EventSinkChanged(&sink);
  control.ActivateEvent();
  control.ClickEvent();
  control.DblClickEvent();
  control.DeactivateEvent();
  control.PaintEvent();
  char key = 'a';
  control.KeyPressEvent(key);
  EXPECT_EQ(key, 'B');
  // After the sink is disconnected, DestroyEvent reaches nothing, so the list ends with the key
  // press.
  control.EventSinkChanged(nullptr);
  control.DestroyEvent();
  EXPECT_EQ(sink.fired, (std::vector<int>{KvlDnldEvents::kOnActivate, KvlDnldEvents::kOnClick,
                                          KvlDnldEvents::kOnDblClick, KvlDnldEvents::kOnDeactivate,
                                          KvlDnldEvents::kOnPaint, KvlDnldEvents::kOnKeyPress}));
}

// Without a shell factory nothing launches: the return value stays 0 and the control never runs.
TEST(Control, WithoutAShellNothingRuns) {
  TKvlDnld control;
  control.SetKvqFileName("p.kvq");
  EXPECT_EQ(control.Start(), StartOutcome::kNoShell);
  EXPECT_EQ(control.GetReturnValue(), 0);
  EXPECT_FALSE(control.Running());
}

// SetStarted(false) returns kNotStarted and does not resolve a local path.
TEST(Control, StartedFalseStartsNothing) {
  TKvlDnld control;
  control.SetKvqFileName("p.kvq");
  EXPECT_EQ(control.SetStarted(false), StartOutcome::kNotStarted);
  EXPECT_TRUE(control.LocalPath().empty());
}

}  // namespace
}  // namespace kv
