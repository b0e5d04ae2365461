// The project object: opening a packed project, the project row, the
// window list with its modal count, closing windows and the project, the
// page map, visited pages and borrowed pages.
#include "core/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/page_sequence.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/ini.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

class ProjectTest : public ::testing::Test {
 protected:
  ProjectTest() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    project.SetWindowFormFactory(&forms);
  }

  // Writes the project under a name of the test's own and opens it.
  bool OpenProject(const ProjectRows& rows) {
    const std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".kvq";
    path = rows.Builder().WriteFile(name);
    return project.Open(path, true);
  }

  std::vector<std::int32_t> WindowIDs() const {
    std::vector<std::int32_t> ids;
    for (const auto& r : project.Windows()) ids.push_back(r->ID);
    return ids;
  }

  // Three windows, each with one page; window 1 starts.
  static ProjectRows ThreeWindows() {
    ProjectRows rows;
    rows.Window(1, 11).Window(2, 21).Window(3, 31);
    rows.Page(11, 1, "One").Page(21, 2, "Two").Page(31, 3, "Three");
    return rows;
  }

  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  WindowAndPageKinds kinds;
  FakeFormFactory forms;
  RecordingShell shell;
  TxProject project{&shell, true, false};
  std::string path;
};

TEST_F(ProjectTest, DefaultsBeforeOpen) {
  const struct {
    int column;
    Variant value;
  } cases[] = {
      {TxProject::kName, Variant("New project")},
      {TxProject::kStartWindowID, Variant(std::int32_t{0})},
      {TxProject::kClickCursorType, Variant(std::int32_t{2})},
      {TxProject::kClickCursorID, Variant(std::int32_t{3})},
      {TxProject::kDragCursorID, Variant(std::int32_t{1})},
      {TxProject::kDraggingCursorID, Variant(std::int32_t{2})},
      {TxProject::kProductFamilyName, Variant("Tarvelo")},
      {TxProject::kVersion, Variant(std::int32_t{0})},
  };
  for (const auto& c : cases) EXPECT_EQ(project.Value(c.column), c.value) << c.column;
  EXPECT_EQ(project.Mode(), 1);
  EXPECT_EQ(project.CurrentWindow(), nullptr);
  EXPECT_TRUE(project.ReleaseWhenEmpty());
}

TEST_F(ProjectTest, OpenReadsTheRowAndSetsTheFoldersFromTheLocation) {
  ProjectRows rows = ThreeWindows();
  rows.project["ProjectPath"] = "c:\\elsewhere\\";
  rows.project["ProjectID"] = "stored";
  rows.project["ProjectPathHD"] = "d:\\saved\\";
  rows.project["ProductFamilyName"] = "";  // stored blank: not the default
  rows.project["Version"] = std::int32_t{4};
  rows.project["ClickCursorType"] = std::int32_t{3};
  rows.project["ClickCursorID"] = std::int32_t{17};
  shell.folder_url = "http://example.org/p/";
  shell.local_folder = "\\tmp\\my%20folder\\";
  ASSERT_TRUE(OpenProject(rows));

  const std::string folder = UrlToPath(path.substr(0, path.find_last_of('/') + 1));
  ASSERT_EQ(folder.back(), '\\');
  EXPECT_EQ(project.GetProjectPath(), folder);
  EXPECT_EQ(project.GetProjectPathHD(), folder);
  EXPECT_EQ(project.Value(TxProject::kProjectID), Variant("x"));
  EXPECT_EQ(TrimmedText(project.GetName()), "Demo");
  EXPECT_EQ(TrimmedText(project.ApplicationTitle()), "Demo");
  EXPECT_NE(project.Value(TxProject::kProductFamilyName), Variant("Tarvelo"));
  EXPECT_EQ(project.GetVersion(), 4);
  EXPECT_EQ(project.GetClickCursor().Type, 3);
  EXPECT_EQ(project.GetClickCursor().ID, 17);
  EXPECT_EQ(project.GetDragCursor().ID, 1);
  EXPECT_EQ(project.SourceFolder(), "http://example.org/p/");
  EXPECT_EQ(project.LocalFolder(), "\\tmp\\my folder\\");
  EXPECT_FALSE(project.HistoryOn());
  ASSERT_NE(project.Resources(), nullptr);
  EXPECT_EQ(project.Resources()->Context().version, 4);
  EXPECT_EQ(WindowIDs(), std::vector<std::int32_t>{1});
  EXPECT_EQ(project.CurrentWindow(), project.Windows().Get(0).Window.get());
  EXPECT_EQ(forms.log, std::vector<std::string>{"show 1 11"});
  EXPECT_TRUE(boxes.boxes.empty());
}

// With a setup folder saved under the project's name, that folder holds the
// saved state, and the visited pages are kept there from one run to the next.
TEST_F(ProjectTest, ASavedSetupFolderHoldsTheSavedStateAndTheHistory) {
  const std::string saved_native = TestFolder() + "/saved_state/";
  std::filesystem::remove_all(saved_native);
  std::filesystem::create_directories(saved_native);
  const std::string saved = UrlToPath(saved_native);
  TxIni ini(os::SettingsStore(TestFolder() + "/settings_store"));
  // The settings are kept under the Name of the project row.
  ini.WriteSetupPath("Saved demo", saved);
  project.SetIni(&ini);
  ProjectRows rows = ThreeWindows();
  rows.project["Name"] = "Saved demo";
  ASSERT_TRUE(OpenProject(rows));
  EXPECT_EQ(ini.ProjectName, "Saved demo");
  EXPECT_TRUE(project.HistoryOn());
  EXPECT_EQ(project.GetProjectPathHD(), saved);
  EXPECT_NE(project.GetProjectPath(), saved);
  project.AddVisited(21);
  project.AddVisited(11);

  RecordingShell other_shell;
  TxProject next(&other_shell, true, false);
  next.SetIni(&ini);
  next.SetWindowFormFactory(&forms);
  ASSERT_TRUE(next.Open(path, true));
  std::vector<std::int32_t> ids;
  for (const auto& r : next.Visited()) ids.push_back(r->ID);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{11, 21}));
}

TEST_F(ProjectTest, MissingColumnsAndMissingRowTakeTheDefaults) {
  ProjectBuilder b;
  b.AddTable(TxProject::kTable,
             {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
              Column("StartWindowID", kFieldInteger)},
             {{Variant(std::int32_t{1}), Variant("Short"), Variant(std::int32_t{1})}});
  TxWindowHelper windows_loader;
  AddKindRows(b, windows_loader, {{{"ID", std::int32_t{1}}, {"StartPageID", std::int32_t{5}}}});
  path = b.WriteFile("short_row.kvq");
  ASSERT_TRUE(project.Open(path, true));
  EXPECT_EQ(TrimmedText(project.GetName()), "Short");
  EXPECT_EQ(project.Value(TxProject::kProductFamilyName), Variant("Tarvelo"));
  EXPECT_EQ(project.GetDraggingCursor().Type, 2);
  EXPECT_EQ(project.GetDraggingCursor().ID, 2);
  EXPECT_EQ(project.Value(TxProject::kProjectID), Variant("x"));
}

TEST_F(ProjectTest, AFailedOpenShowsTheBoxReleasesAndClosesTheShell) {
  ASSERT_FALSE(project.Open(TestFolder() + "/no_such_project.kvq", true));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].first, "File error");
  EXPECT_TRUE(project.Closing());
  EXPECT_TRUE(project.Released());
  EXPECT_EQ(shell.close_timer_starts, 1);
  EXPECT_EQ(shell.shell_closes, 1);
  EXPECT_TRUE(project.Windows().Empty());
  EXPECT_TRUE(forms.log.empty());
  EXPECT_EQ(project.GetProjectPath(), "");
}

TEST_F(ProjectTest, AStartWindowWithoutAPageEndsTheProject) {
  ProjectRows rows;
  rows.Window(1, 0);
  ASSERT_TRUE(OpenProject(rows));
  EXPECT_TRUE(project.Windows().Empty());
  EXPECT_EQ(project.CurrentWindow(), nullptr);
  EXPECT_TRUE(project.Released());
  EXPECT_EQ(shell.shell_closes, 1);
}

// Played from its folder, a project without a start window gets a new one,
// whose ID its row then names, and a start window without a start page gets
// a default page, which its row then names. Run by an authoring form (mode
// 0) the open writes the project row back.
TEST_F(ProjectTest, AnUnpackedProjectIsGivenItsStartWindowAndStartPage) {
  const struct {
    const char* what;
    bool shell;
    std::int32_t start_window, start_page;
    std::int32_t window, page;  // what shows
    const char* project_id;     // the row's ProjectID afterwards
  } cases[] = {
      {"no start window", true, 0, 11, 2, 12, "stored"},
      {"a start window without a start page", true, 1, 0, 1, 12, "stored"},
      {"run by an authoring form", false, 1, 11, 1, 11, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ProjectRows rows;
    rows.project["StartWindowID"] = c.start_window;
    rows.project["ProjectID"] = "stored";
    rows.Window(1, c.start_page).Page(11, 1, "Only");
    ASSERT_FALSE(rows.Builder().WriteFolder(dir.Path()).empty());
    forms.log.clear();
    {
      TxProject p(c.shell ? &shell : nullptr, c.shell, false);
      p.SetWindowFormFactory(&forms);
      ASSERT_TRUE(p.Open(dir.Path(), false));
      EXPECT_EQ(p.GetStartWindowID(), c.window);
      EXPECT_EQ(forms.log, (std::vector<std::string>{"show " + std::to_string(c.window) + " " +
                                                     std::to_string(c.page)}));
      EXPECT_EQ(db.ReadField(TxProject::kTable, 1, "StartWindowID"), Variant(c.window));
      EXPECT_EQ(TrimmedText(db.ReadField(TxProject::kTable, 1, "ProjectID").AsString()),
                c.project_id);
      EXPECT_EQ(db.ReadField("data01", c.window, "StartPageID"), Variant(c.page));
      EXPECT_EQ(db.ReadField("data02", c.page, "WindowID"), Variant(c.window));
      p.CloseAllWindows();  // releases the project, which closes the folder
    }
  }
  EXPECT_TRUE(utils.ErrorList().Empty());
}

// Played from its folder, a start window whose ID names no window row is
// given a default page all the same, which it then shows.
TEST_F(ProjectTest, AStartWindowWithoutARowIsGivenADefaultPage) {
  ScratchFolder dir;
  ProjectRows rows;
  rows.project["StartWindowID"] = 7;
  rows.Window(1, 11).Page(11, 1, "Only");
  ASSERT_FALSE(rows.Builder().WriteFolder(dir.Path()).empty());
  TxProject p(&shell, true, false);
  p.SetWindowFormFactory(&forms);
  ASSERT_TRUE(p.Open(dir.Path(), false));
  EXPECT_EQ(forms.log, (std::vector<std::string>{"show 7 12"}));
  EXPECT_EQ(db.ReadField("data02", 12, "WindowID"), Variant(7));
  EXPECT_EQ(db.ReadField(TxProject::kTable, 1, "StartWindowID"), Variant(7));
  p.CloseAllWindows();
}

// Run by an authoring form, the open brings the folder's tables to the
// columns the loaders know: the project table is upgraded, the window table
// too, the resource table and the two page-sequence tables are made when
// missing, and a page-sequence table that is there is kept as it is. Run
// by the player shell or by another host form, the open changes no table.
TEST_F(ProjectTest, AnAuthoringOpenMakesAndUpgradesTheFoldersTables) {
  const struct {
    const char* what;
    bool shell, other_form;
    bool changed;
  } cases[] = {
      {"an authoring form", false, false, true},
      {"the player shell", true, false, false},
      {"another host form", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ProjectBuilder b;
    b.AddTable(TxProject::kTable,
               {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                Column("StartWindowID", kFieldInteger)},
               {{Variant(1), Variant("Short"), Variant(1)}});
    b.AddTable("data01",
               {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                Column("StartPageID", kFieldInteger)},
               {{Variant(1), Variant("Main"), Variant(11)}});
    TxPageHelper pages_loader;
    AddKindRows(b, pages_loader, {{{"ID", 11}, {"Name", "Only"}, {"WindowID", 1}}});
    b.AddTable(TxPageSequence::kTable,
               {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                Column("WindowID", kFieldInteger)},
               {{Variant(4), Variant("Chapters"), Variant(1)}});
    ASSERT_FALSE(b.WriteFolder(dir.Path()).empty());
    TxProject p(c.shell ? &shell : nullptr, c.shell, c.other_form);
    p.SetWindowFormFactory(&forms);
    ASSERT_TRUE(p.Open(dir.Path(), false));

    EXPECT_EQ(db.TableExists(TxResourceHelper::kTable), c.changed);
    EXPECT_EQ(db.TableExists(TxPageSequence::kItemTable), c.changed);
    std::unique_ptr<TxTable> project_row = db.OpenTable(TxProject::kTable);
    ASSERT_NE(project_row, nullptr);
    EXPECT_EQ(project_row->HasField("Version"), c.changed);
    EXPECT_EQ(project_row->FieldByName("StartWindowID"), Variant(1));
    std::unique_ptr<TxTable> window_row = db.OpenRecord("data01", 1);
    ASSERT_NE(window_row, nullptr);
    EXPECT_EQ(window_row->HasField("Width"), c.changed);
    EXPECT_EQ(window_row->FieldByName("StartPageID"), Variant(11));
    std::unique_ptr<TxTable> sequences = db.OpenTable(TxPageSequence::kTable);
    ASSERT_NE(sequences, nullptr);
    EXPECT_FALSE(sequences->HasField("FirstItemID"));
    EXPECT_EQ(sequences->RecordCount(), 1);
    p.CloseAllWindows();
  }
}

TEST_F(ProjectTest, StartingPageIsLookedUpAmongTheStartWindowsPagesOnly) {
  const struct {
    const char* starting_page;
    const char* shown;
  } cases[] = {
      {"  SECOND ", "show 1 12"},  // case and blanks do not matter
      {"Other", "show 1 11"},      // a page of another window is ignored
      {"nothing", "show 1 11"},    // no such page: the window's own start page
  };
  for (const auto& c : cases) {
    ProjectRows rows;
    rows.Window(1, 11).Window(2, 21);
    rows.Page(11, 1, "First").Page(12, 1, "Second").Page(21, 2, "Other");
    RecordingShell s;
    s.starting_page = c.starting_page;
    FakeFormFactory f;
    TxProject p(&s, true, false);
    p.SetWindowFormFactory(&f);
    path = rows.Builder().WriteFile("starting_page.kvq");
    ASSERT_TRUE(p.Open(path, true));
    EXPECT_EQ(f.log, std::vector<std::string>{c.shown}) << c.starting_page;
  }
}

TEST_F(ProjectTest, WindowStackAndModalCount) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  // The start window (1) is A; B opens modal, then C.
  project.OpenWindow(2, true);
  project.OpenWindow(3, false);
  EXPECT_EQ(WindowIDs(), (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(project.ModalCount(), 2);
  EXPECT_EQ(project.CurrentWindow()->GetID(), 3);
  EXPECT_EQ(project.NextWindow(3)->GetID(), 2);
  EXPECT_EQ(project.NextWindow(1), nullptr);
  EXPECT_EQ(project.NextWindow(99), nullptr);
  // Bringing A to the front, modal or not, raises the count.
  project.OpenWindow(1, false);
  EXPECT_EQ(WindowIDs(), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(project.ModalCount(), 3);
  EXPECT_EQ(project.CurrentWindow()->GetID(), 1);
}

TEST_F(ProjectTest, OpeningAWindowStopsTheCurrentWindowsPlayTimer) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  auto* first = static_cast<FakeWindowForm*>(project.CurrentWindow()->Form());
  project.OpenWindow(2, false);
  EXPECT_FALSE(first->play_timer);
}

TEST_F(ProjectTest, AModalWindowThatClosesAtOnceGivesItsCountBack) {
  ProjectRows rows = ThreeWindows();
  rows.Window(4, 0);  // no page
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(4, true);
  EXPECT_EQ(WindowIDs(), std::vector<std::int32_t>{1});
  EXPECT_EQ(project.ModalCount(), 0);
  EXPECT_EQ(project.CurrentWindow()->GetID(), 1);
}

TEST_F(ProjectTest, ClosingAWindowMakesTheNextOneCurrentAndDefersItsForm) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  project.OpenWindow(2, false);
  project.CloseWindow(2);
  EXPECT_EQ(WindowIDs(), std::vector<std::int32_t>{1});
  EXPECT_EQ(project.CurrentWindow()->GetID(), 1);
  EXPECT_TRUE(project.HasClosedForm());
  EXPECT_EQ(shell.close_window_timer_starts, 1);
  EXPECT_FALSE(project.Closing());
  project.FreeClosedWindow();
  EXPECT_FALSE(project.HasClosedForm());
  // A window that is not open: nothing happens to the list.
  project.CloseWindow(42);
  EXPECT_EQ(WindowIDs(), std::vector<std::int32_t>{1});
}

// The current window must never point at a freed window: closing the start
// window while others are open closes the project, and the current window
// is the one now in front, not the one just freed.
TEST_F(ProjectTest, ClosingTheStartWindowClosesTheProjectAndResetsTheCurrentWindow) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  project.OpenWindow(2, false);
  project.OpenWindow(1, false);  // the start window in front, current
  ASSERT_EQ(project.CurrentWindow()->GetID(), 1);
  project.CloseWindow(1);
  EXPECT_TRUE(project.Closing());
  EXPECT_EQ(shell.close_timer_starts, 1);
  ASSERT_NE(project.CurrentWindow(), nullptr);
  EXPECT_EQ(project.CurrentWindow(), project.Windows().Get(0).Window.get());
  EXPECT_EQ(project.CurrentWindow()->GetID(), 2);
  EXPECT_FALSE(project.Released());
}

TEST_F(ProjectTest, ClosingTheLastWindowReleasesEvenWithoutAClose) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  project.CloseWindow(1);
  EXPECT_TRUE(project.Released());
  EXPECT_EQ(project.CurrentWindow(), nullptr);
  EXPECT_EQ(shell.shell_closes, 1);
  EXPECT_FALSE(db.Loaded());
}

TEST_F(ProjectTest, CloseAllWindowsClosesEveryFormFromTheBottomAndReleases) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  project.OpenWindow(2, false);
  project.OpenWindow(3, false);
  forms.log.clear();
  project.CloseAllWindows();
  EXPECT_EQ(forms.log, (std::vector<std::string>{"close 1", "close 2", "close 3"}));
  EXPECT_TRUE(project.Windows().Empty());
  EXPECT_FALSE(project.HasClosedForm());
  EXPECT_TRUE(project.Released());
  EXPECT_EQ(shell.shell_closes, 1);
}

TEST_F(ProjectTest, RequestCloseGoesThroughTheForm) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  project.RequestCloseWindow(1);
  project.RequestCloseWindow(7);  // not open: nothing
  EXPECT_TRUE(static_cast<FakeWindowForm*>(project.CurrentWindow()->Form())->close_requested);
}

TEST_F(ProjectTest, WindowPageMap) {
  EXPECT_EQ(project.GetWindowPage(3), 0);
  project.SetWindowPage(3, 30);
  project.SetWindowPage(4, 40);
  project.SetWindowPage(3, 31);
  EXPECT_EQ(project.GetWindowPage(3), 31);
  EXPECT_EQ(project.GetWindowPage(4), 40);
}

TEST_F(ProjectTest, TheRememberedPageOfAWindowWinsOverItsStartPage) {
  ProjectRows rows = ThreeWindows();
  rows.Page(22, 2, "Two b");
  ASSERT_TRUE(OpenProject(rows));
  project.SetWindowPage(2, 22);
  project.OpenWindow(2, false);
  EXPECT_EQ(forms.log.back(), "show 2 22");
  EXPECT_EQ(project.WindowForPage(22)->GetID(), 2);
  EXPECT_EQ(project.WindowForPage(21), nullptr);
}

TEST_F(ProjectTest, VisitedPagesStayAscendingWithoutDuplicates) {
  for (std::int32_t id : {7, 3, 7, 5}) project.AddVisited(id);
  std::vector<std::int32_t> ids;
  for (const auto& r : project.Visited()) ids.push_back(r->ID);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 5, 7}));
  EXPECT_TRUE(project.IsVisited(5));
  EXPECT_FALSE(project.IsVisited(4));
  EXPECT_FALSE(project.IsVisited(8));
  project.ClearVisited();
  EXPECT_FALSE(project.IsVisited(5));
}

// Releasing decides by what was handed out: a borrowed page stays with its
// window; a page loaded for the occasion is freed, even when a window shows
// a page of the same ID by then.
TEST_F(ProjectTest, AcquiredPagesAreBorrowedOrOwnedByTheirHandle) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  TxPageHandle shown = project.AcquirePage(11);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown.Borrowed());
  EXPECT_EQ(shown.get(), project.CurrentWindow()->Form()->ShownPage());

  TxPageHandle loaded = project.AcquirePage(21);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.Borrowed());
  EXPECT_EQ(loaded->GetID(), 21);
  project.OpenWindow(2, false);  // now a window shows page 21 too
  project.ReleasePage(loaded);   // frees the loaded copy, not the window's page
  project.ReleasePage(shown);
  EXPECT_FALSE(loaded);
  ASSERT_NE(project.WindowForPage(21), nullptr);
  EXPECT_EQ(project.WindowForPage(21)->Form()->ShownPage()->GetID(), 21);
  EXPECT_EQ(project.CurrentWindow()->Form()->ShownPage()->GetID(), 21);
}

TEST_F(ProjectTest, RegistriesStayEmptyWithoutRegisteredKindsAndLookUpsGiveNone) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  EXPECT_TRUE(project.Functions().Empty());
  EXPECT_TRUE(project.Variables().Empty());
  EXPECT_TRUE(project.Colours().Empty());
  EXPECT_EQ(project.GetEntity(15, 1), nullptr);
  EXPECT_EQ(project.GetEntity(1, 1), nullptr);
  EXPECT_EQ(project.FindAssignment(1), nullptr);
}

TEST_F(ProjectTest, HostValuesGoThroughTheShell) {
  shell.starting_value = 12;
  EXPECT_EQ(project.GetStartingValue(), 12);
  project.SetReturnValue(-3);
  EXPECT_EQ(shell.return_value, -3);
  project.SetStringBuffer("kept");
  EXPECT_EQ(project.StringBuffer(), "kept");
}

class ProjectFakeClip : public TxOpenMultimedia {
 public:
  ProjectFakeClip(std::int32_t id, std::vector<std::string>& log) : id_(id), log_(log) {}
  void Close() override { log_.push_back("close " + std::to_string(id_)); }
  std::int32_t ItemID() const override { return id_; }
  void Play() override { log_.push_back("play " + std::to_string(id_)); }

 private:
  std::int32_t id_;
  std::vector<std::string>& log_;
};

class FakeMultimediaItem : public TxMultimediaItem {
 public:
  FakeMultimediaItem(std::int32_t id, std::int32_t page, bool player, std::vector<std::string>& log)
      : id_(id), page_(page), player_(player), log_(log) {}
  std::int32_t ItemID() const override { return id_; }
  std::int32_t ItemPageID() const override { return page_; }
  bool HasMediaPlayer() const override { return player_; }
  std::unique_ptr<TxOpenMultimedia> OpenOn(TxWindowForm&) override {
    log_.push_back("open " + std::to_string(id_));
    return std::make_unique<ProjectFakeClip>(id_, log_);
  }

 private:
  std::int32_t id_, page_;
  bool player_;
  std::vector<std::string>& log_;
};

TEST_F(ProjectTest, AtMostOneMultimediaObjectIsOpenInTheProject) {
  ASSERT_TRUE(OpenProject(ThreeWindows()));
  std::vector<std::string> log;
  FakeMultimediaItem first(4, 11, true, log), second(5, 11, true, log);
  FakeMultimediaItem silent(6, 11, false, log), elsewhere(7, 21, true, log);

  project.StartMultimedia(&first);
  project.OpenMultimedia(&first);  // its own object stays open
  project.OpenMultimedia(&second);
  EXPECT_EQ(log, (std::vector<std::string>{"open 4", "play 4", "close 4", "open 5"}));
  EXPECT_EQ(project.Multimedia()->ItemID(), 5);

  log.clear();
  project.OpenMultimedia(&elsewhere);  // page 21 is not shown
  project.OpenMultimedia(&silent);
  project.OpenMultimedia(nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"close 5"});
  EXPECT_EQ(project.Multimedia(), nullptr);
  const std::vector<std::string> lines = {
      "[ProjData] Window for Multimedia ID=7 not open",
      "[ProjData] Trying to open multimedia ID=6 when its media player is nil",
      "[ProjData] Trying to open nil Multimedia"};
  ASSERT_EQ(utils.ErrorList().Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(utils.ErrorList().Get(i).Name, lines[i]);
}

}  // namespace
}  // namespace kv::test
