// The control's download of a project and the download dialog, against a
// real HTTP server on the loopback address, on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/control.h"
#include "host/download_dialog.h"
#include "host/lib/kvplay.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/drawing.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"
#include "store/field_record.h"
#include "store/packed_file.h"
#include "support/file_listing.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"
#include "support/project_builder.h"
#include "support/scoped_env.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// A packed project of the given content version (the bytes the cache
// checks): the project row, its start window and that window's start page,
// and two shapes on the page.
std::vector<std::uint8_t> ProjectBytes(std::int32_t version) {
  ProjectBuilder builder;
  builder.ContentVersion(version);
  builder.AddTable("project",
                   {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 20),
                    Column("StartWindowID", kFieldInteger)},
                   {Row{1, "Course", 1}});
  builder.AddTable("data01", {Column("ID", kFieldAutoInc), Column("StartPageID", kFieldInteger)},
                   {Row{1, 11}});
  builder.AddTable("data02", {Column("ID", kFieldAutoInc), Column("WindowID", kFieldInteger)},
                   {Row{11, 1}});
  builder.AddTable("data10", {Column("ID", kFieldAutoInc), Column("PageID", kFieldInteger)},
                   {Row{3, 11}, Row{4, 11}});
  return builder.Build();
}

// The big-endian 32-bit integer at `at`, read and written.
std::size_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::size_t{bytes.at(at)} << 24) | (std::size_t{bytes.at(at + 1)} << 16) |
         (std::size_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}
void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<std::uint8_t>(value >> (24 - 8 * k));
}

// Bodies with the right signature and size that hold no project to open:
// a whole table list whose tables cannot all be read, or whose tables are
// read but lack the project row, the start window or its start page.
struct DamagedBody {
  const char* what;
  std::vector<std::uint8_t> bytes;
};
std::vector<DamagedBody> DamagedBodies(std::int32_t version) {
  const std::vector<std::uint8_t> good = ProjectBytes(version);
  const std::size_t list = Int32At(good, 31);
  const std::size_t count = (std::size_t{good.at(list + 2)} << 8) | good.at(list + 3);
  const auto header = [&](std::size_t i) { return Int32At(good, list + 4 + 8 * i); };
  const auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& damage) {
    std::vector<std::uint8_t> bytes = good;
    damage(bytes);
    PutInt32(bytes, 7, static_cast<std::uint32_t>(bytes.size()));  // the size stays right
    return bytes;
  };
  return {
      {"a table header without TH", with([&](auto& b) { b.at(header(0)) = 'X'; })},
      {"the second table's header without TH", with([&](auto& b) { b.at(header(1)) = 'X'; })},
      {"a table name outside the file",
       with([&](auto& b) { PutInt32(b, list + 8, static_cast<std::uint32_t>(b.size() + 100)); })},
      {"an empty table list", with([&](auto& b) { b.at(list + 2) = b.at(list + 3) = 0; })},
      {"header offsets 0", with([&](auto& b) {
         for (std::size_t i = 0; i < count; ++i) PutInt32(b, list + 4 + 8 * i, 0);
       })},
      {"a header beyond the file", with([&](auto& b) { PutInt32(b, list + 4, 0x7F000000); })},
      {"a field name outside the file",
       with([&](auto& b) { PutInt32(b, header(0) + 20, 0x7F000000); })},
      {"records past the end of the file",
       with([&](auto& b) { PutInt32(b, header(0) + 6, 0x00100000); })},
      {"the file cut after the list", with([&](auto& b) { b.resize(list + 4 + 8 * count); })},
      {"every table name in the file header", with([&](auto& b) {
         for (std::size_t i = 0; i < count; ++i) PutInt32(b, list + 8 + 8 * i, 11);
       })},
      {"a project table of 0 fields", with([&](auto& b) { b.at(header(0) + 13) = 0; })},
      {"a pages table of 0 records", with([&](auto& b) { PutInt32(b, header(2) + 6, 0); })},
      {"the list and its names moved to the front, the tables cut off", with([&](auto& b) {
         b.erase(b.begin() + TxDb::kHeaderSize, b.begin() + static_cast<std::ptrdiff_t>(list));
         PutInt32(b, 31, TxDb::kHeaderSize);
         for (std::size_t i = 0; i < count; ++i) {
           const std::size_t name = TxDb::kHeaderSize + 8 + 8 * i;
           PutInt32(b, name,
                    static_cast<std::uint32_t>(Int32At(b, name) - list + TxDb::kHeaderSize));
         }
       })},
  };
}

// A file with a packed project's signature and size word and garbage after
// them: its version word passes any KvqVersion, but it has no table list.
std::vector<std::uint8_t> GarbageAfterTheSize() {
  std::vector<std::uint8_t> bytes = ProjectBytes(1);
  std::fill(bytes.begin() + 11, bytes.end(), 0xA5);
  return bytes;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  return ReadFileBytes(os::NativePath(path));
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(fs::path(os::NativePath(path)).parent_path());
  std::ofstream(os::NativePath(path), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Shells that record what the control gave them, with the project file's
// bytes as the shell found them.
class RecordingShells : public PlayerShellFactory {
 public:
  struct Shell : PlayerShell {
    void ShowModal() override {}
  };
  std::unique_ptr<PlayerShell> CreateShell(TKvlDnld&, const ShellLaunch& launch,
                                           ShellReturnRecord&) override {
    launches.push_back(launch);
    opened.push_back(ReadBytes(launch.Location));
    return std::make_unique<Shell>();
  }
  std::vector<ShellLaunch> launches;
  std::vector<std::vector<std::uint8_t>> opened;
};

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : headless->boxes()) out.push_back(b.caption + "|" + b.text);
    return out;
  }

  LoopbackServer server;
  ScratchFolder folder;
  ScopedEnv temp{"TEMP", folder.Path() + "temp"};
  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* headless = nullptr;
};

class ControlDownload : public HeadlessTest {
 protected:
  ControlDownload() {
    control.SetShellFactory(&shells);
    control.SetErrorBox(
        [this](const std::string& c, const std::string& t) { said.push_back(c + "|" + t); });
    control.SetSay([this](const std::string& line) { said.push_back("said " + line); });
  }
  // The cache file of an address of this server.
  std::string CacheOf(const std::string& folder_path, const std::string& file) const {
    return folder.Path() + "temp/kvplay/http_127.0.0.1%3A" + std::to_string(server.Port()) +
           folder_path + file;
  }

  RecordingShells shells;
  TKvlDnld control;
  std::vector<std::string> said;
};

TEST_F(ControlDownload, ARelativeNameIsFetchedFromTheHrefsFolderIntoTheCacheWithProgress) {
  const std::vector<std::uint8_t> project = ProjectBytes(3);
  server.Serve("/site/p.kvq", project);
  control.SetLocationHref(server.Url("/site/page.html"));
  control.SetKvqFileName("p.kvq");
  ASSERT_EQ(control.SetStarted(true), StartOutcome::kRan) << control.DownloadProblem();

  const std::string cached = CacheOf("/site/", "p.kvq");
  ASSERT_EQ(shells.launches.size(), 1u);
  const ShellLaunch& launch = shells.launches[0];
  EXPECT_EQ(os::NativePath(launch.Location), cached);
  EXPECT_EQ(shells.opened[0], project);
  EXPECT_EQ(launch.FolderURL, server.Url("/site/"));  // packs come from beside the project
  EXPECT_EQ(os::NativePath(launch.LocalFolder), CacheOf("/site/", ""));
  EXPECT_EQ(control.ProgressMaximum(), static_cast<std::int64_t>(project.size()));
  EXPECT_EQ(control.ProgressPosition(), control.ProgressMaximum());
  EXPECT_EQ(control.StatusText(), server.Url("/site/p.kvq"));
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(FilesUnder(folder.Path() + "temp").size(), 1u);  // no part file is left
}

TEST_F(ControlDownload, TheCachedCopyIsUsedOnlyWhenItIsAWholeProjectRecentEnough) {
  server.Serve("/p.kvq", ProjectBytes(7));
  const std::string cached = CacheOf("/", "p.kvq");
  std::vector<std::uint8_t> truncated = ProjectBytes(9);
  truncated.resize(truncated.size() - 1);
  std::vector<std::uint8_t> bad_signature = ProjectBytes(9);
  bad_signature[0] = 'k';
  const struct {
    const char* what;
    std::optional<std::vector<std::uint8_t>> cached;
    std::int32_t kvq_version;
    bool fetched;
  } cases[] = {
      {"none cached", std::nullopt, 0, true},
      {"version 5 for KvqVersion 5", ProjectBytes(5), 5, false},
      {"version 5 for KvqVersion 6", ProjectBytes(5), 6, true},
      {"an older copy", ProjectBytes(-1), 0, true},
      {"a copy cut short", truncated, 0, true},
      {"no project", bad_signature, 0, true},
      {"too short for a version", std::vector<std::uint8_t>(30, 0), -100, true},
      {"empty", std::vector<std::uint8_t>{}, -100, true},
      {"garbage after the signature and size", GarbageAfterTheSize(),
       std::numeric_limits<std::int32_t>::min(), true},
      {"a table header without TH", DamagedBodies(9)[0].bytes, 0, true},
      {"an empty table list", DamagedBodies(9)[3].bytes, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(cached, ec);
    if (c.cached) WriteBytes(cached, *c.cached);
    const int hits = server.Hits("/p.kvq");
    control.SetKvqFileName(server.Url("/p.kvq"));
    control.SetKvqVersion(c.kvq_version);
    ASSERT_EQ(control.Start(), StartOutcome::kRan);
    EXPECT_EQ(server.Hits("/p.kvq") - hits, c.fetched ? 1 : 0);
    // What ran is what is cached now: the server's copy when it was fetched.
    EXPECT_EQ(shells.opened.back(), c.fetched ? ProjectBytes(7) : *c.cached);
  }
}

TEST_F(ControlDownload, AFailedDownloadShowsItsResultAndLeavesNothingToReuse) {
  server.ServeStatus("/missing.kvq", 404, "<html>no such project</html>");
  server.ServeStatus("/broken.kvq", 500, "<html>server error</html>");
  server.ServeCutShort("/short.kvq", ProjectBytes(1), 100000);
  const struct {
    const char* path;
    const char* caption;
  } cases[] = {{"/missing.kvq", "404"}, {"/broken.kvq", "500"}, {"/short.kvq", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    control.SetKvqFileName(server.Url(c.path));
    EXPECT_EQ(control.Start(), StartOutcome::kDownloadFailed);
    // Why, then the box.
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "said " + control.DownloadFailure());
    EXPECT_EQ(said.back(), std::string(c.caption) + "|hRes < 0");
    EXPECT_EQ(Boxes().back(), std::string(c.caption) + "|hRes < 0");
    EXPECT_FALSE(control.DownloadProblem().empty());
  }
  EXPECT_EQ(headless->boxes().back().icon, ui::BoxIcon::None);
  EXPECT_TRUE(shells.launches.empty());
  EXPECT_TRUE(FilesUnder(folder.Path() + "temp").empty());

  // Once the server has the file, the next start fetches it whole.
  server.Serve("/short.kvq", ProjectBytes(1));
  control.SetKvqFileName(server.Url("/short.kvq"));
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(shells.opened.back(), ProjectBytes(1));
}

// A body that cannot be opened as a project runs (the open says why) but
// is not kept: each start asks the server again.
TEST_F(ControlDownload, ADownloadThatCannotBeOpenedLeavesNoCachedCopy) {
  const std::string page = "<html>moved</html>";
  const struct {
    const char* path;
    std::vector<std::uint8_t> body;
  } cases[] = {
      {"/page.kvq", std::vector<std::uint8_t>(page.begin(), page.end())},
      {"/garbage.kvq", GarbageAfterTheSize()},
      // Sent whole as it is, but cut: its size word says more than it holds.
      {"/cut.kvq",
       [] {
         std::vector<std::uint8_t> bytes = ProjectBytes(1);
         bytes.resize(bytes.size() - 9);
         return bytes;
       }()},
  };
  control.SetKvqVersion(std::numeric_limits<std::int32_t>::min());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    server.Serve(c.path, c.body);
    control.SetKvqFileName(server.Url(c.path));
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(control.Start(), StartOutcome::kRan);
      EXPECT_EQ(shells.opened.back(), c.body);
      // The run is told to remove it before its first box.
      EXPECT_EQ(shells.launches.back().DamagedBody, shells.launches.back().Location);
      EXPECT_EQ(server.Hits(c.path), run);
      EXPECT_TRUE(FilesUnder(folder.Path() + "temp").empty());
    }
  }
  // A whole project, and a damaged file the user named, are no such body.
  server.Serve("/whole.kvq", ProjectBytes(1));
  control.SetKvqFileName(server.Url("/whole.kvq"));
  ASSERT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(shells.launches.back().DamagedBody, "");
  const std::string local = folder.Path() + "local.kvq";
  WriteBytes(local, GarbageAfterTheSize());
  control.SetKvqFileName(local);
  ASSERT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(shells.launches.back().DamagedBody, "");
  EXPECT_EQ(ReadBytes(local), GarbageAfterTheSize());
}

// A body whose table list is whole but leads to a table that cannot be
// read runs (the open says what it finds) and is not kept either; a whole
// project is kept and the next start uses it.
TEST_F(ControlDownload, ABodyWhoseTablesDoNotAllOpenIsNotKeptAndTheNextStartAsksAgain) {
  control.SetKvqVersion(std::numeric_limits<std::int32_t>::min());
  int served = 0;
  for (const DamagedBody& c : DamagedBodies(1)) {
    SCOPED_TRACE(c.what);
    const std::string path = "/damaged" + std::to_string(++served) + ".kvq";
    server.Serve(path, c.bytes);
    control.SetKvqFileName(server.Url(path));
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(control.Start(), StartOutcome::kRan);
      EXPECT_EQ(shells.opened.back(), c.bytes);
      EXPECT_EQ(server.Hits(path), run);
      EXPECT_FALSE(fs::exists(CacheOf("/", path.substr(1))));
    }
  }
  EXPECT_TRUE(FilesUnder(folder.Path() + "temp").empty());

  server.Serve("/whole.kvq", ProjectBytes(1));
  control.SetKvqFileName(server.Url("/whole.kvq"));
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(control.Start(), StartOutcome::kRan);
    EXPECT_EQ(shells.opened.back(), ProjectBytes(1));
  }
  EXPECT_EQ(server.Hits("/whole.kvq"), 1);
  EXPECT_EQ(ReadBytes(CacheOf("/", "whole.kvq")), ProjectBytes(1));
}

TEST_F(ControlDownload, EachOriginAndFolderHasItsOwnCache) {
  LoopbackServer other;
  server.Serve("/a/p.kvq", ProjectBytes(1));
  server.Serve("/b/p.kvq", ProjectBytes(2));
  other.Serve("/a/p.kvq", ProjectBytes(3));
  for (const std::string& address :
       {server.Url("/a/p.kvq"), server.Url("/b/p.kvq"), other.Url("/a/p.kvq")}) {
    control.SetKvqFileName(address);
    ASSERT_EQ(control.Start(), StartOutcome::kRan) << address;
  }
  ASSERT_EQ(shells.opened.size(), 3u);
  EXPECT_EQ(shells.opened[0], ProjectBytes(1));
  EXPECT_EQ(shells.opened[1], ProjectBytes(2));
  EXPECT_EQ(shells.opened[2], ProjectBytes(3));
  EXPECT_NE(shells.launches[0].LocalFolder, shells.launches[1].LocalFolder);
  EXPECT_NE(shells.launches[0].LocalFolder, shells.launches[2].LocalFolder);
  EXPECT_EQ(shells.launches[2].FolderURL, other.Url("/a/"));
}

TEST_F(ControlDownload, TheFileNameIsDecodedOnceAndQueryAndFragmentStayOutOfTheFolder) {
  server.Serve("/my dir/my proj%20x.kvq", ProjectBytes(4));
  control.SetKvqFileName(server.Url("/my%20dir/my%20proj%2520x.kvq?v=2#start"));
  ASSERT_EQ(control.Start(), StartOutcome::kRan) << control.DownloadProblem();
  const ShellLaunch& launch = shells.launches.back();
  EXPECT_EQ(shells.opened.back(), ProjectBytes(4));
  // The local name is the decoded name, made one safe file name: run as it is.
  EXPECT_EQ(os::NativePath(launch.Location), CacheOf("/my dir/", "my proj%2520x.kvq"));
  EXPECT_EQ(launch.FolderURL, server.Url("/my%20dir/"));
  // Dot parts and separators from the address never leave the cache.
  server.Serve("/c/p.kvq", ProjectBytes(5));
  control.SetKvqFileName(server.Url("/a/../../c/./p.kvq"));
  ASSERT_EQ(control.Start(), StartOutcome::kRan) << control.DownloadProblem();
  EXPECT_EQ(os::NativePath(shells.launches.back().Location), CacheOf("/c/", "p.kvq"));
}

TEST_F(ControlDownload, AStartDuringTheDownloadDoesNothing) {
  std::optional<StartOutcome> during;
  // The project drips in; a second start comes while it does.
  server.ServeDrip("/slow.kvq", 30000, 3000, 20,
                   [&] { app->post([&] { during = control.Start(); }); });
  control.SetKvqFileName(server.Url("/slow.kvq"));
  // The dripped bytes are no project: the run fails at the project's open,
  // which the recording shells do not do; the download itself succeeds.
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  ASSERT_TRUE(during.has_value());
  EXPECT_EQ(*during, StartOutcome::kBusy);
  EXPECT_EQ(shells.launches.size(), 1u);
  EXPECT_EQ(server.Hits("/slow.kvq"), 1);
}

TEST_F(ControlDownload, AnHttpsAddressIsFetchedWithCertificateChecks) {
  // The loopback server speaks plain http: the secure handshake fails, and
  // the address is never run as a local path.
  server.Serve("/p.kvq", ProjectBytes(1));
  control.SetKvqFileName("HTTPS://127.0.0.1:" + std::to_string(server.Port()) + "/p.kvq");
  EXPECT_EQ(control.Start(), StartOutcome::kDownloadFailed);
  EXPECT_EQ(said.back(), "2|hRes < 0");
  EXPECT_TRUE(shells.launches.empty());
}

// What the control's form shows at each step of a download's progress.
struct FormSeen {
  bool up = false;
  std::int64_t received = 0, bar_position = 0, bar_maximum = 0;
  std::string status;
};

// Records each step of the download's progress with what the control's form
// shows at that moment.
class SeenSteps : public DownloadObserver {
 public:
  explicit SeenSteps(ui::Application& app) : app_(app) {}
  void Progress(std::int64_t received, std::int64_t, const std::string&) override {
    FormSeen seen;
    seen.received = received;
    for (ui::Form* form : app_.forms()) {
      if (form->name() != "KvlDnld" || !form->visible()) continue;
      seen.up = form == app_.activeForm();
      auto* bar = dynamic_cast<ui::ProgressBar*>(form->findControl("Progress"));
      auto* status = dynamic_cast<ui::Label*>(form->findControl("StatusPanel"));
      if (bar != nullptr) seen.bar_position = bar->position();
      if (bar != nullptr) seen.bar_maximum = bar->maximum();
      if (status != nullptr) seen.status = status->text();
    }
    steps.push_back(seen);
  }
  void Ended() override { ended_with_form_up = FormUp(); }
  bool FormUp() const {
    for (ui::Form* form : app_.forms())
      if (form->name() == "KvlDnld" && form->visible()) return true;
    return false;
  }

  std::vector<FormSeen> steps;
  bool ended_with_form_up = true;

 private:
  ui::Application& app_;
};

// The project file's download shows its progress in the control's form,
// which is up for as long as the download lasts when the host has not
// shown it, unless Visible is false; a cached copy shows nothing.
TEST_F(ControlDownload, WhileTheProjectDownloadsTheControlsFormShowsItsProgress) {
  // 20 pieces 20 ms apart.
  server.ServeDrip("/slow.kvq", 20000, 1000, 20);
  const std::string address = server.Url("/slow.kvq");
  control.SetKvqFileName(address);
  for (const bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "visible" : "Visible false");
    SeenSteps seen(*app);
    control.SetDownloadObserver(&seen);
    EXPECT_EQ(control.SetProperty(*FindProperty("Visible"), visible), PropertyError::kNone);
    ASSERT_EQ(control.Start(), StartOutcome::kRan) << control.DownloadProblem();
    ASSERT_GE(seen.steps.size(), 2u);
    EXPECT_LT(seen.steps.front().received, 20000);
    EXPECT_EQ(seen.steps.back().received, 20000);
    for (const FormSeen& step : seen.steps) {
      EXPECT_EQ(step.up, visible);
      if (!visible) continue;
      EXPECT_EQ(step.bar_position, step.received);
      EXPECT_EQ(step.bar_maximum, 20000);
      EXPECT_EQ(step.status, address);
    }
    // Gone before the project runs.
    EXPECT_FALSE(seen.ended_with_form_up);
    EXPECT_FALSE(seen.FormUp());
    control.SetDownloadObserver(nullptr);
  }
  // The garbage that came is no project, so nothing is cached: a whole
  // project is, and its next start shows nothing.
  server.Serve("/whole.kvq", ProjectBytes(1));
  control.SetKvqFileName(server.Url("/whole.kvq"));
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  SeenSteps cached(*app);
  control.SetDownloadObserver(&cached);
  EXPECT_EQ(control.Start(), StartOutcome::kRan);
  EXPECT_EQ(server.Hits("/whole.kvq"), 1);
  EXPECT_TRUE(cached.steps.empty());
  EXPECT_FALSE(cached.FormUp());
  control.SetDownloadObserver(nullptr);
}

TEST_F(ControlDownload, TheControlsFormStartsWithItsButtonAndClosesWithTheOther) {
  server.Serve("/p.kvq", ProjectBytes(1));
  control.SetKvqFileName(server.Url("/p.kvq"));
  control.SetLocationHref("http://h/my%20page.html");
  int turns = 0;
  headless->setDriver([&](ui::HeadlessBackend& h) {
    ui::Form* form = app->activeForm();
    if (form == nullptr) return false;
    if (turns++ == 0) {
      EXPECT_EQ(form->caption(), "KvlDnld");
      EXPECT_EQ(form->clientWidth(), TKvlDnld::kFormWidth);
      auto* href = dynamic_cast<ui::Label*>(form->findControl("HrefLabel"));
      EXPECT_TRUE(href != nullptr && href->text() == "http://h/my page.html");
      h.clickControl(*form, "kvl");
    } else {
      auto* bar = dynamic_cast<ui::ProgressBar*>(form->findControl("Progress"));
      EXPECT_TRUE(bar != nullptr && bar->position() == bar->maximum() && bar->maximum() > 0);
      h.clickControl(*form, "CloseButton");
    }
    return true;
  });
  EXPECT_TRUE(control.ShowForm());
  EXPECT_EQ(shells.launches.size(), 1u);
  EXPECT_EQ(turns, 2);
}

// Each form property of the control is its form's: set before the form is
// made or while it shows. Visible false hides the form (which ends its
// modal run); set back to true, it shows the form again.
TEST_F(ControlDownload, TheFormPropertiesAreTheFormsOwn) {
  const auto set = [&](const char* name, const PropertyValue& value) {
    EXPECT_EQ(control.SetProperty(*FindProperty(name), value), PropertyError::kNone) << name;
  };
  set("Font", std::string("Arial,10,bold"));
  set("Cursor", std::int32_t{-21});
  set("AxBorderStyle", std::int32_t{afbRaised});
  set("AutoScroll", true);
  set("AutoSize", true);
  ui::Form* shown = nullptr;
  headless->setDriver([&](ui::HeadlessBackend&) {
    ui::Form* form = app->activeForm();
    if (form == nullptr || shown != nullptr) return false;
    shown = form;
    EXPECT_EQ(form->border(), ui::BorderStyle::None);  // a raised edge instead
    EXPECT_EQ(form->cursor(), -21);
    EXPECT_TRUE(form->autoScroll());
    // Auto size: the status panel's right edge and bottom, inside the edge.
    EXPECT_EQ(form->clientWidth(), 225 + 2 * TKvlDnld::kEdgeWidth);
    EXPECT_EQ(form->clientHeight(), 161 + 2 * TKvlDnld::kEdgeWidth);
    const text::FontSpec font{"Arial", 10, true};
    auto* label = dynamic_cast<ui::Label*>(form->findControl("PathLabel"));
    auto* button = dynamic_cast<ui::Button*>(form->findControl("kvl"));
    EXPECT_TRUE(label != nullptr && label->font() == font);
    EXPECT_TRUE(button != nullptr && button->font() == font);
    set("AxBorderStyle", std::int32_t{afbNone});
    EXPECT_EQ(form->border(), ui::BorderStyle::None);
    set("Visible", false);
    EXPECT_FALSE(form->visible());
    return true;
  });
  EXPECT_TRUE(control.ShowForm());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->visible());
  set("Visible", true);
  EXPECT_TRUE(shown->visible());
  control.CloseButtonClick();
  EXPECT_FALSE(shown->visible());
}

// Visible is the form's also before the form is made: the form is made
// but neither shown nor activated, and Visible true then shows and
// activates it.
TEST_F(ControlDownload, VisibleFalseSetBeforeTheFormIsMadeKeepsItHidden) {
  struct Sink : KvlDnldEvents {
    std::vector<int> fired;
    void Fire(int dispid, std::int16_t*) override {
      if (dispid != kOnPaint) fired.push_back(dispid);
    }
  } sink;
  control.EventSinkChanged(&sink);
  const PropertyInfo& visible = *FindProperty("Visible");
  const PropertyInfo& active = *FindProperty("Active");
  EXPECT_EQ(control.SetProperty(visible, false), PropertyError::kNone);
  bool asked = false;
  headless->setDriver([&](ui::HeadlessBackend&) {
    asked = true;
    return false;
  });
  EXPECT_TRUE(control.ShowForm());
  EXPECT_FALSE(asked);  // nothing showed, so nothing waited for input
  EXPECT_EQ(app->activeForm(), nullptr);
  EXPECT_EQ(control.GetProperty(active), PropertyValue(false));
  EXPECT_EQ(sink.fired, std::vector<int>{KvlDnldEvents::kOnCreate});

  EXPECT_EQ(control.SetProperty(visible, true), PropertyError::kNone);
  ui::Form* form = app->activeForm();
  EXPECT_TRUE(form != nullptr && form->name() == "KvlDnld" && form->visible());
  EXPECT_EQ(control.GetProperty(active), PropertyValue(true));
  EXPECT_EQ(sink.fired, (std::vector<int>{KvlDnldEvents::kOnCreate, KvlDnldEvents::kOnActivate}));
  control.CloseButtonClick();
  EXPECT_TRUE(form == nullptr || !form->visible());
  control.EventSinkChanged(nullptr);
}

// BiDiMode is the form's reading order and reaches its labels and
// buttons: right to left in every mode but bdLeftToRight, the labels'
// text standing at the right only in bdRightToLeft.
TEST_F(ControlDownload, BiDiModeIsTheReadingOrderOfTheFormsControls) {
  const struct {
    std::int32_t mode;
    ui::Reading reading;
  } cases[] = {
      {bdLeftToRight, {false, false}},
      {bdRightToLeft, {true, true}},
      {bdRightToLeftNoAlign, {true, false}},
      {bdRightToLeftReadingOnly, {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TKvlDnld shown_control;
    EXPECT_EQ(shown_control.SetProperty(*FindProperty("BiDiMode"), c.mode), PropertyError::kNone);
    shown_control.OnProgress(1, 2, "x");
    bool seen = false;
    headless->setDriver([&](ui::HeadlessBackend&) {
      ui::Form* form = app->activeForm();
      if (form == nullptr || seen) return false;
      seen = true;
      for (const char* name : {"PathLabel", "HrefLabel", "StatusPanel"}) {
        auto* label = dynamic_cast<ui::Label*>(form->findControl(name));
        EXPECT_TRUE(label != nullptr && label->reading() == c.reading) << name;
      }
      for (const char* name : {"kvl", "CloseButton"}) {
        auto* button = dynamic_cast<ui::Button*>(form->findControl(name));
        EXPECT_TRUE(button != nullptr && button->reading() == c.reading) << name;
      }
      // The status text "x" stands at the left or, aligned right, at the
      // right of the status panel (0, 144), 225 by 17.
      form->repaint();
      const auto inked = [&](int from, int to) {
        for (int y = 144; y < 161; ++y)
          for (int x = from; x < to; ++x)
            if (form->presented().pixel(x, y) != form->color()) return true;
        return false;
      };
      EXPECT_EQ(inked(0, 100), !c.reading.alignRight);
      EXPECT_EQ(inked(125, 225), c.reading.alignRight);
      shown_control.CloseButtonClick();
      return true;
    });
    EXPECT_TRUE(shown_control.ShowForm());
    EXPECT_TRUE(seen);
  }
}

// AxBorderStyle: single is the platform's border; sunken and raised are
// edges of two tones, two pixels deep, along the inside of the form's
// picture. They are the form's frame: the controls sit inside them, so the
// status panel covers no edge on its rows, nor does it with auto size,
// where the form fits the controls and the edge around them.
TEST_F(ControlDownload, SunkenAndRaisedBordersAreTwoToneEdgesThatNoControlCovers) {
  const struct {
    std::int32_t style;
    bool auto_size;
    ui::BorderStyle border;
    // Outer and inner top-left pixels, then outer and inner bottom-right.
    std::uint32_t outer_top, inner_top, outer_bottom, inner_bottom;
  } cases[] = {
      {afbSunken, false, ui::BorderStyle::None, ui::kShadow, ui::kDarkShadow, ui::kLight,
       ui::kFace},
      {afbRaised, false, ui::BorderStyle::None, ui::kFace, ui::kLight, ui::kDarkShadow,
       ui::kShadow},
      {afbSunken, true, ui::BorderStyle::None, ui::kShadow, ui::kDarkShadow, ui::kLight, ui::kFace},
      {afbRaised, true, ui::BorderStyle::None, ui::kFace, ui::kLight, ui::kDarkShadow, ui::kShadow},
      {afbSingle, false, ui::BorderStyle::Single, 0, 0, 0, 0},  // no edge: the form's colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + (c.auto_size ? " auto size" : ""));
    TKvlDnld edged_control;
    EXPECT_EQ(edged_control.SetProperty(*FindProperty("AxBorderStyle"), c.style),
              PropertyError::kNone);
    EXPECT_EQ(edged_control.SetProperty(*FindProperty("AutoSize"), c.auto_size),
              PropertyError::kNone);
    bool seen = false;
    headless->setDriver([&](ui::HeadlessBackend&) {
      ui::Form* form = app->activeForm();
      if (form == nullptr || seen) return false;
      seen = true;
      EXPECT_EQ(form->border(), c.border);
      const bool edged = c.border == ui::BorderStyle::None;
      const int edge = edged ? TKvlDnld::kEdgeWidth : 0;
      const int w = form->clientWidth();
      const int h = form->clientHeight();
      EXPECT_EQ(w, c.auto_size ? 225 + 2 * edge : TKvlDnld::kFormWidth);
      EXPECT_EQ(h, c.auto_size ? 161 + 2 * edge : TKvlDnld::kFormHeight);
      const gfx::Bitmap& picture = form->presented();
      const std::uint32_t face = form->color();
      // Corners, then the left and right edges on the status panel's rows
      // (144 to 160).
      EXPECT_EQ(picture.pixel(0, 0), edged ? c.outer_top : face);
      EXPECT_EQ(picture.pixel(1, 1), edged ? c.inner_top : face);
      EXPECT_EQ(picture.pixel(w - 1, h - 1), edged ? c.outer_bottom : face);
      EXPECT_EQ(picture.pixel(w - 2, h - 2), edged ? c.inner_bottom : face);
      for (const int row : {144, 152, 160}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(picture.pixel(0, row + edge), edged ? c.outer_top : face);
        EXPECT_EQ(picture.pixel(1, row + edge), edged ? c.inner_top : face);
        EXPECT_EQ(picture.pixel(w - 1, row + edge), edged ? c.outer_bottom : face);
      }
      // The bottom edge below the status panel.
      EXPECT_EQ(picture.pixel(100, h - 1), edged ? c.outer_bottom : face);
      EXPECT_EQ(picture.pixel(100, h - 2), edged ? c.inner_bottom : face);
      // The controls stand inside the edge: the status panel starts at its
      // inner corner.
      const ui::Rect panel{edge, 144 + edge, 225, 17};
      ui::Control* status = form->findControl("StatusPanel");
      EXPECT_TRUE(status != nullptr && status->rectInForm() == panel);
      edged_control.CloseButtonClick();
      return true;
    });
    EXPECT_TRUE(edged_control.ShowForm());
    EXPECT_TRUE(seen);
  }
}

// On an edged form a click on the edge is the form's own, also beside the
// status panel, and the controls are hit where they show, inside the edge.
TEST_F(ControlDownload, ClicksOnAnEdgedFormFindTheControlsInsideTheEdge) {
  struct Sink : KvlDnldEvents {
    int clicks = 0;
    void Fire(int dispid, std::int16_t*) override { clicks += dispid == kOnClick ? 1 : 0; }
  } sink;
  control.EventSinkChanged(&sink);
  EXPECT_EQ(control.SetProperty(*FindProperty("AxBorderStyle"), std::int32_t{afbSunken}),
            PropertyError::kNone);
  const int edge = TKvlDnld::kEdgeWidth;
  int turns = 0;
  headless->setDriver([&](ui::HeadlessBackend& h) {
    ui::Form* form = app->activeForm();
    if (form == nullptr || turns++ > 0) return false;
    h.click(*form, 0, 150);  // the edge beside the status panel
    // The last pixel of "Close" at (120, 32), 65 by 33: it closes the form.
    h.click(*form, 120 + 64 + edge, 32 + 32 + edge);
    return true;
  });
  EXPECT_TRUE(control.ShowForm());
  EXPECT_EQ(sink.clicks, 1);
  EXPECT_EQ(turns, 1);  // closed by the click, not by a driver out of input
  control.EventSinkChanged(nullptr);
}

// Enabled is the form's: a disabled form passes no click, double click or
// key on to the host, and its button starts nothing; enabled again, it
// takes them all.
TEST_F(ControlDownload, ADisabledFormTakesNoClickOrKey) {
  struct Sink : KvlDnldEvents {
    std::vector<int> fired;
    void Fire(int dispid, std::int16_t*) override {
      if (dispid == kOnClick || dispid == kOnDblClick || dispid == kOnKeyPress)
        fired.push_back(dispid);
    }
  } sink;
  control.EventSinkChanged(&sink);
  EXPECT_EQ(control.SetProperty(*FindProperty("KeyPreview"), true), PropertyError::kNone);
  EXPECT_EQ(control.SetProperty(*FindProperty("Enabled"), false), PropertyError::kNone);
  int turns = 0;
  headless->setDriver([&](ui::HeadlessBackend& h) {
    ui::Form* form = app->activeForm();
    if (form == nullptr) return false;
    switch (turns++) {
      case 0:
      case 2:
        h.click(*form, 200, 10);  // twice: a click, then a double click
        h.click(*form, 200, 10);
        h.typeText(*form, "a");
        h.clickControl(*form, "kvl");  // without a file name: its box
        return true;
      case 1:
        EXPECT_TRUE(sink.fired.empty());
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(control.SetProperty(*FindProperty("Enabled"), true), PropertyError::kNone);
        return true;
      default:
        EXPECT_EQ(sink.fired,
                  (std::vector<int>{KvlDnldEvents::kOnClick, KvlDnldEvents::kOnClick,
                                    KvlDnldEvents::kOnDblClick, KvlDnldEvents::kOnKeyPress}));
        EXPECT_EQ(said.size(), 1u);
        control.CloseButtonClick();
        return true;
    }
  });
  EXPECT_TRUE(control.ShowForm());
  EXPECT_EQ(turns, 4);
  control.EventSinkChanged(nullptr);
}

// ---- The download dialog ----

class DialogDownload : public HeadlessTest {
 protected:
  std::string Local() const { return folder.Path() + "local/"; }
  bool Fetch(const std::string& file, const std::string& subfolder) {
    FetchRequest request;
    request.caption = "Downloading  ...";
    request.source_folder = server.Url("/site/");
    request.subfolder = subfolder;
    request.file_name = file;
    request.local_folder = Local();
    return fetcher.Fetch(request);
  }
  TDownloadFetcher fetcher;
};

TEST_F(DialogDownload, PacksLandInTheLocalFolderAndMediaInTheirSubfolders) {
  const std::vector<std::uint8_t> pack = PackBuilder().AddEntry(1, {1, 2, 3}).Build();
  server.Serve("/site/12.kvp", pack);
  server.Serve("/site/wav/7.wav", std::vector<std::uint8_t>(5000, 9));
  server.Serve("/site/avi/8.avi", std::vector<std::uint8_t>(7000, 8));
  server.Serve("/site/13.kvp", std::vector<std::uint8_t>{});
  EXPECT_TRUE(Fetch("12.kvp", ""));
  EXPECT_TRUE(Fetch("7.wav", "wav/"));
  EXPECT_TRUE(Fetch("8.avi", "avi/"));
  EXPECT_TRUE(Fetch("13.kvp", ""));  // success without data counts as downloaded
  EXPECT_EQ(ReadBytes(Local() + "12.kvp"), pack);
  EXPECT_EQ(FilesUnder(Local()),
            (std::vector<std::string>{"12.kvp", "13.kvp", "avi/8.avi", "wav/7.wav"}));
  // The dialog waited its start delay on the clock, four times; the
  // downloads themselves took no virtual time.
  EXPECT_EQ(app->now(), 4 * TDownload::kStartDelayMs);
}

TEST_F(DialogDownload, TheDialogShowsTheCaptionAndTheProgressOfItsFile) {
  server.ServePaced("/site/1.kvp", 400000, 2000000);
  RxRecord result{"", 0};
  TDownload dialog(server.Url("/site/"), Local(), result);
  dialog.FileName = "1.kvp";
  dialog.Form().setCaption("Downloading  ...");
  dialog.ShowModal();
  EXPECT_EQ(result.ID, TDownload::kDownloaded);
  EXPECT_EQ(dialog.URL, server.Url("/site/1.kvp"));
  EXPECT_EQ(os::NativePath(dialog.LocalPath), Local() + "1.kvp");
  EXPECT_EQ(dialog.Form().caption(), "Downloading  ...");
  EXPECT_EQ(dialog.Progress().maximum(), 400000);
  EXPECT_EQ(dialog.Progress().position(), 400000);
  EXPECT_EQ(dialog.Form().clientWidth(), TDownload::kClientWidth);
  EXPECT_EQ(dialog.Form().clientHeight(), TDownload::kClientHeight);
}

// The folder address is joined as given and the file's name names the
// file: the transfer asks for both escaped (a blank, "#", "?", a lone "%"),
// while the dialog's URL and the local file keep the names as they are.
TEST_F(DialogDownload, AFolderWithABlankAndANameWithHashAreFetchedAsTheyAreNamed) {
  const std::vector<std::uint8_t> sound(3000, 7);
  // The server sees each path decoded once.
  server.Serve("/my site/wav/a#b?c 100%.wav", sound);
  RxRecord result{"", 0};
  TDownload dialog(server.Url("/my site/"), Local(), result);
  dialog.FileName = "a#b?c 100%.wav";
  dialog.Subfolder = "wav/";
  dialog.ShowModal();
  EXPECT_EQ(result.ID, TDownload::kDownloaded) << dialog.Problem();
  EXPECT_EQ(dialog.URL, server.Url("/my site/wav/a#b?c 100%.wav"));
  EXPECT_EQ(ReadBytes(Local() + "wav/a#b?c 100%.wav"), sound);
  EXPECT_EQ(server.Hits("/my site/wav/a#b?c 100%.wav"), 1);
}

TEST_F(DialogDownload, FailuresAnswerFalseAndLeaveNoFile) {
  server.ServeStatus("/site/3.kvp", 404, "<html>no</html>");
  server.ServeCutShort("/site/4.kvp", std::vector<std::uint8_t>(100, 1), 1000);
  EXPECT_FALSE(Fetch("3.kvp", ""));
  EXPECT_FALSE(Fetch("4.kvp", ""));
  EXPECT_TRUE(FilesUnder(Local()).empty());
}

// Cancel closes the dialog and nothing more: the transfer goes on, the
// fetch still waits for it, and its end sets the result: the file when it
// came whole, a failure when it broke off. While the fetch waits, the other
// forms still take no input, as under the dialog.
TEST_F(DialogDownload, CancelClosesTheDialogWhileTheTransferGoesOnAndItsEndSetsTheResult) {
  ui::Form other;
  other.setName("Other");
  int other_clicks = 0;
  other.onClick = [&](ui::Form&) { ++other_clicks; };
  other.show();
  // Once the dialog has gone (a round after the click), the other form is clicked.
  std::function<void()> after_cancel = [&] {
    if (ui::Form* up = app->modalForm(); up != nullptr && up->name() == "Download") {
      app->post(after_cancel);
      return;
    }
    EXPECT_TRUE(app->modalForm() == nullptr || !app->modalForm()->onDesktop());
    headless->click(other, 10, 10);
  };
  const auto cancel = [&] {
    app->post([&] {
      if (ui::Form* dialog = app->modalForm()) headless->clickControl(*dialog, "CancelButton");
      app->post(after_cancel);
    });
  };
  // 20 pieces 20 ms apart; the second file's connection closes after 5.
  server.ServeDrip("/site/9.kvp", 20000, 1000, 20, cancel);
  server.ServeDrip("/site/10.kvp", 20000, 1000, 20, cancel, 5000);
  EXPECT_TRUE(Fetch("9.kvp", ""));
  EXPECT_EQ(ReadBytes(Local() + "9.kvp"), std::vector<std::uint8_t>(20000, 'x'));
  EXPECT_FALSE(Fetch("10.kvp", ""));
  EXPECT_EQ(FilesUnder(Local()), std::vector<std::string>{"9.kvp"});
  EXPECT_EQ(other_clicks, 0);
}

// A Cancel before the transfer has started leaves the result at 0: nothing
// is fetched.
TEST_F(DialogDownload, CancelBeforeTheStartFetchesNothing) {
  server.Serve("/site/5.kvp", PackBuilder().Build());
  RxRecord result{"", TDownload::kNotFinished};
  TDownload dialog(server.Url("/site/"), Local(), result);
  dialog.FileName = "5.kvp";
  app->post([&] { dialog.CancelButtonClick(); });
  dialog.ShowModal();
  EXPECT_EQ(result.ID, TDownload::kNotFinished);
  EXPECT_EQ(server.Hits("/site/5.kvp"), 0);
  EXPECT_TRUE(FilesUnder(Local()).empty());
}

// ---- A real window ----

// The project file's download in a real window (run under a virtual X
// server by CTest): while it lasts, the control's form is on the desktop,
// its bar filled as far as the bytes have come and the address in its
// status panel; it goes when the download has ended, before the project
// runs.
TEST(SdlVisual, TheProjectDownloadShowsItsProgressInARealWindow) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  LoopbackServer server;
  ScratchFolder folder;
  ScopedEnv temp{"TEMP", folder.Path() + "temp"};
  // 40 pieces 50 ms apart: two seconds of real time.
  server.ServeDrip("/slow.kvq", 40000, 1000, 50);
  auto backend = std::make_unique<ui::SdlBackend>();
  ui::SdlBackend* sdl = backend.get();
  ui::Application app(std::move(backend));
  RecordingShells shells;
  TKvlDnld control;
  control.SetShellFactory(&shells);
  control.SetErrorBox({});
  control.SetKvqFileName(server.Url("/slow.kvq"));
  const auto form_up = [&]() -> ui::Form* {
    for (ui::Form* form : app.forms())
      if (form->name() == "KvlDnld" && form->visible()) return form;
    return nullptr;
  };
  // The download's reports to the control.
  struct Reports : DownloadObserver {
    int count = 0;
    void Progress(std::int64_t, std::int64_t, const std::string&) override { ++count; }
    void Ended() override {}
  } reports;
  control.SetDownloadObserver(&reports);
  // Every 50 ms once the download has reported its progress (before its
  // first report the bar has its own range and the status panel nothing to
  // say; a window manager that maps the window late lets the first tick
  // come before it): what the window shows once it has presented the
  // form's latest state.
  int looks = 0, partly_filled = 0;
  std::string title;
  ui::Timer look(nullptr, "look", 50);
  look.setOnTick([&](ui::Timer&) {
    ui::Form* form = form_up();
    auto* bar = form ? dynamic_cast<ui::ProgressBar*>(form->findControl("Progress")) : nullptr;
    if (bar == nullptr || reports.count == 0 || bar->maximum() <= 0) return;
    form->paintNow();
    const gfx::Bitmap shown = sdl->readBack(*form);
    if (shown.width() < TKvlDnld::kFormWidth || shown.height() < TKvlDnld::kFormHeight) return;
    ++looks;
    title = sdl->windowTitle(*form);
    // The bar at (48, 120), 121 by 17: its inside filled from the left.
    int filled = 0;
    for (int x = 49; x < 168; ++x) filled += shown.pixel(x, 128) != ui::kFace ? 1 : 0;
    EXPECT_EQ(filled, static_cast<int>(static_cast<double>(bar->position()) * 119 / bar->maximum()))
        << bar->position() << " of " << bar->maximum();
    if (filled > 0 && filled < 119) ++partly_filled;
    // The address is written in the status panel at (0, 144), 225 by 17.
    int inked = 0;
    for (int y = 144; y < 161; ++y)
      for (int x = 0; x < 225; ++x) inked += shown.pixel(x, y) != form->color() ? 1 : 0;
    EXPECT_GT(inked, 0);
  });
  look.setEnabled(true);
  ui::Timer give_up(nullptr, "give up", 30000);
  give_up.setOnTick([&](ui::Timer&) {
    ADD_FAILURE() << "the download did not end within 30 s";
    app.quit();
  });
  give_up.setEnabled(true);
  EXPECT_EQ(control.Start(), StartOutcome::kRan) << control.DownloadProblem();
  EXPECT_GT(looks, 0);
  EXPECT_GT(partly_filled, 0);
  EXPECT_EQ(title, "KvlDnld");
  EXPECT_EQ(form_up(), nullptr);
  EXPECT_EQ(shells.launches.size(), 1u);
}

}  // namespace
}  // namespace kv::test
