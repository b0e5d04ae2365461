// Windows: sizing, placement against the window behind, title, border and
// the back-and-forward history.
#include "core/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/project.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

// Each test gets an application on a headless backend and a project whose window forms come from
// the fake factory, so forms can be inspected and steered without a screen.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    app = std::make_unique<ui::Application>(std::make_unique<ui::HeadlessBackend>());
    // Every window form is made by forms, which later tests steer (close_on_page) and read (log).
    project.SetWindowFormFactory(&forms);
  }

  // Window 1 (640 by 480) starts; rows adds further windows and pages.
  bool OpenProject(ProjectRows rows) {
    // Every project gets window 1 with page 11, so opening always has a first window to show; rows
    // is taken by value, so the caller's rows stay unchanged.
    rows.Window(1, 11).Page(11, 1, "Start");
    // The file is named after the running test, for example
    // "TitleIsTheProjectNameOrTheCaption.kvq", so each test writes its own file.
    const std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".kvq";
    return project.Open(rows.Builder().WriteFile(name), true);
  }

  ui::Form& FormOf(std::int32_t window_id) {
    // The window must be open: the ID is turned into its index among the project's open windows,
    // and that index into the platform form.
    return project.Windows().Get(project.IndexOfWindow(window_id)).Window->Form()->PlatformForm();
  }

  std::unique_ptr<ui::Application> app;
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  WindowAndPageKinds kinds;
  FakeFormFactory forms;
  RecordingShell shell;
  // Declared after shell, so it is constructed after, and destroyed before, the shell whose
  // address it holds.
  TxProject project{&shell, true, false};
};

// The first window takes the 640 by 480 of the stored defaults and sits at the screen's centre, x
// = (1024 - 640) / 2 = 192 and y = (768 - 478) / 2 = 145.
TEST_F(WindowTest, TheFirstWindowIsCentredOnTheScreenWhateverItsCode) {
  ProjectRows rows;
  ASSERT_TRUE(OpenProject(rows));
  // The stored height counts a 27-pixel frame; the form's own frame is
  // 3 + 19 + 3, so the outer height is 2 less.
  ui::Form& form = FormOf(1);
  EXPECT_EQ(form.outerSize(), (ui::Size{640, 478}));
  EXPECT_EQ(form.position(), (ui::Point{(1024 - 640) / 2, (768 - 478) / 2}));
  EXPECT_TRUE(form.visible());
  // The form's tag carries the window's ID.
  EXPECT_EQ(form.tag(), 1);
}

// The table's places, also where they leave the 1024 by 768 screen: a
// window is never pulled back inside it.
TEST_F(WindowTest, PlacementCodesAnchorOnTheWindowBehind) {
  // Where window 1 sits after opening, (192, 145). In the cases, a stored height of 200 gives an
  // outer height of 198. For code 2, the offsets are half the size differences: (640 - 300) / 2 =
  // 170 and (478 - 198) / 2 = 140. For width 643, the offset is -3 / 2, which gives -1.
  constexpr ui::Point kCentred{(1024 - 640) / 2, (768 - 478) / 2};
  const struct {
    std::int32_t code;
    std::int32_t width;
    ui::Point anchor;  // the 640 by 478 window behind
    ui::Point at;
  } cases[] = {
      {0, 300, {100, 50}, {(1024 - 300) / 2, (768 - 198) / 2}},  // the screen
      {1, 300, {100, 50}, {120, 70}},
      {2, 300, {100, 50}, {100 + 170, 50 + 140}},
      {2, 643, {100, 50}, {100 - 1, 50 + 140}},  // truncated toward zero
      {2, 643, {0, 0}, {-1, 140}},               // off the left edge
      {3, 200, {100, 50}, {100 + 640, 50}},      // flush right, top-aligned
      {3, 300, {100, 50}, {100 + 640, 50}},      // partly off the right edge
      {3, 640, kCentred, {kCentred.x + 640, kCentred.y}},
      {3, 1100, {100, 50}, {100 + 640, 50}},   // wider than the screen
      {4, 300, {100, 50}, {100, 50 + 478}},    // flush below, left-aligned
      {4, 300, {100, 400}, {100, 400 + 478}},  // off the bottom edge
      {1, 300, {900, 700}, {920, 720}},
      {7, 300, {100, 50}, {0, 0}},  // unknown: left where the form was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " width " + std::to_string(c.width) +
                 " behind at " + std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y));
    // A fresh project for each case, so window 2 is not already open and window 1 starts from its
    // own placement.
    TxProject p(&shell, true, false);
    p.SetWindowFormFactory(&forms);
    ProjectRows rows;
    rows.Window(1, 11).Page(11, 1, "Start");
    rows.Window(2, 21, {{"Position", c.code}, {"Width", c.width}, {"Height", std::int32_t{200}}});
    rows.Page(21, 2, "Second");
    ASSERT_TRUE(p.Open(rows.Builder().WriteFile("placement.kvq"), true));
    // The window behind is moved to the anchor before window 2 opens against it.
    p.CurrentWindow()->Form()->PlatformForm().setPosition(c.anchor.x, c.anchor.y);
    p.OpenWindow(2, false);
    ui::Form& form = p.CurrentWindow()->Form()->PlatformForm();
    EXPECT_EQ(form.position(), c.at);
    EXPECT_EQ(form.outerSize(), (ui::Size{c.width, 198}));
  }
}

// Both windows have the stored 640 by 480, so their outer sizes match. Without a frame to take
// out, the borderless one keeps more room inside.
TEST_F(WindowTest, ABorderlessWindowKeepsItsOuterSizeAndGainsClientArea) {
  ProjectRows rows;
  rows.Window(2, 21, {{"Border", false}}).Page(21, 2, "Plain");
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(2, false);
  ui::Form& framed = FormOf(1);
  ui::Form& plain = FormOf(2);
  EXPECT_EQ(plain.border(), ui::BorderStyle::None);
  EXPECT_EQ(plain.outerSize(), framed.outerSize());
  EXPECT_GT(plain.clientWidth(), framed.clientWidth());
  EXPECT_GT(plain.clientHeight(), framed.clientHeight());
}

TEST_F(WindowTest, TitleIsTheProjectNameOrTheCaption) {
  ProjectRows rows;
  rows.Window(2, 21, {{"DefaultCaption", false}, {"Caption", "Own title"}}).Page(21, 2, "P");
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(2, false);
  // Window 1 keeps its default caption, so it shows the project's name. The caption is trimmed
  // before comparing, so padding around the title does not count.
  EXPECT_EQ(TrimmedText(FormOf(1).caption()), "Demo");
  EXPECT_EQ(TrimmedText(FormOf(2).caption()), "Own title");
}

// Window 99 has no row, so loading it gives the defaults. These include a start page of 0.
TEST_F(WindowTest, AMissingWindowRowHasTheDefaultsAndNoPage) {
  ProjectRows rows;
  ASSERT_TRUE(OpenProject(rows));
  std::unique_ptr<TxWindow> w = TxWindow::Load(99);
  EXPECT_EQ(w->GetSize().Width, 640);
  EXPECT_EQ(w->GetSize().Height, 480);
  EXPECT_EQ(w->GetPosition(), 2);
  EXPECT_TRUE(w->GetBorder());
  EXPECT_TRUE(w->GetDefaultCaption());
  EXPECT_FALSE(w->GetTrackHistory());
  EXPECT_EQ(w->GetStartPageID(), 0);
  // With start page 0 there is nothing to show, so the window never joins the open ones and window
  // 1 stays current.
  project.OpenWindow(99, false);  // closes at once: no page
  EXPECT_EQ(project.IndexOfWindow(99), -1);
  EXPECT_EQ(project.CurrentWindow()->GetID(), 1);
}

TEST_F(WindowTest, OpeningAndClosingWindowsWriteTheirTraceLines) {
  ProjectRows rows;
  rows.Window(2, 21).Page(21, 2, "P").Window(3, 0);
  std::ostringstream trace;
  // The trace stream is detached before trace goes out of scope, so nothing writes to a destroyed
  // stream.
  app->trace().setOutput(&trace);
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(2, false);
  project.CloseWindow(2);
  // Window 3 has page ID 0, so it writes neither an open nor a close line.
  project.OpenWindow(3, false);  // no page: it never opened, so no lines
  app->trace().setOutput(nullptr);
  EXPECT_EQ(trace.str(), "window open 1\nwindow open 2\nwindow close 2\n");
}

TEST_F(WindowTest, AFormThatClosesWhileShowingItsFirstPageLeavesNoWindowBehind) {
  ProjectRows rows;
  rows.Window(2, 21).Page(21, 2, "Unshowable");
  // The fake factory closes the form as page 21 is shown, so window 2 is shut while it opens.
  forms.close_on_page = 21;
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(2, false);
  EXPECT_EQ(project.IndexOfWindow(2), -1);
  EXPECT_EQ(project.CurrentWindow()->GetID(), 1);
  EXPECT_EQ(forms.log.back(), "close 2");
}

// ---- History ----

class WindowHistoryTest : public WindowTest {
 protected:
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  // Window 5 has no page row. The window returned by Load is separate from the project's open
  // windows.
  std::unique_ptr<TxWindow> Tracking() {
    ProjectRows rows;
    rows.Window(5, 51, {{"TrackHistory", true}});
    EXPECT_TRUE(OpenProject(rows));
    return TxWindow::Load(5);
  }
  static std::vector<std::int32_t> Ids(const TxWindow& w) {
    std::vector<std::int32_t> ids;
    for (const auto& r : w.History()) ids.push_back(r->ID);
    return ids;
  }
};

// After A, B, C the index is 2; back gives index 1, page 2. HistoryAdd(4) inserts at index 2, so C
// moves to index 3 and stays reachable going forward.
TEST_F(WindowHistoryTest, AddingInsertsAfterTheCurrentEntryAndKeepsTheForwardPart) {
  std::unique_ptr<TxWindow> w = Tracking();
  for (std::int32_t page : {1, 2, 3}) w->HistoryAdd(page);  // A, B, C
  EXPECT_EQ(w->HistoryBack(), 2);                           // current B
  w->HistoryAdd(4);                                         // D
  EXPECT_EQ(Ids(*w), (std::vector<std::int32_t>{1, 2, 4, 3}));
  EXPECT_EQ(w->HistoryIndex(), 2);
  EXPECT_TRUE(w->CanGoForward());
  EXPECT_EQ(w->HistoryForward(), 3);
  EXPECT_FALSE(w->CanGoForward());
  EXPECT_EQ(w->HistoryForward(), 3);  // no step: the current entry
}

// With no entries both steps answer 0. With one entry, back cannot move and answers that entry, 8,
// leaving the index at 0.
TEST_F(WindowHistoryTest, StepsThatCannotBeTakenAnswerTheCurrentEntryOrNone) {
  std::unique_ptr<TxWindow> w = Tracking();
  EXPECT_EQ(w->HistoryBack(), 0);
  EXPECT_EQ(w->HistoryForward(), 0);
  EXPECT_FALSE(w->CanGoBack());
  w->HistoryAdd(8);
  EXPECT_FALSE(w->CanGoBack());
  EXPECT_EQ(w->HistoryBack(), 8);
  EXPECT_EQ(w->HistoryIndex(), 0);
}

// Window 2 does not track history, yet it still holds its first page, 21, at index 0. Window 3's
// page is marked out of history, so its history is empty and its index is -1.
TEST_F(WindowHistoryTest, WithoutTrackingAddingDoesNothingButResetKeepsTheFirstPage) {
  ProjectRows rows;
  rows.Window(2, 21).Page(21, 2, "In history");
  rows.Window(3, 31).Page(31, 3, "Not in history", {{"History", false}});
  ASSERT_TRUE(OpenProject(rows));
  project.OpenWindow(2, false);
  TxWindow* w = project.CurrentWindow();
  EXPECT_EQ(Ids(*w), std::vector<std::int32_t>{21});
  EXPECT_EQ(w->HistoryIndex(), 0);
  w->HistoryAdd(22);
  EXPECT_EQ(Ids(*w), std::vector<std::int32_t>{21});

  project.OpenWindow(3, false);
  EXPECT_TRUE(project.CurrentWindow()->History().Empty());
  EXPECT_EQ(project.CurrentWindow()->HistoryIndex(), -1);
}

}  // namespace
}  // namespace kv::test
