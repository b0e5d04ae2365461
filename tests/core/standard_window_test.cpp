// The runtime window form end to end: a packed project with its page packs,
// the real project object and dispatcher, the headless loop on its virtual
// clock, and a layered stub kind that paints its rectangle.
#include "core/standard_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/page.h"
#include "core/project.h"
#include "platform/gfx/colour.h"
#include "platform/media/headless_player.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/message_box.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/tab_stub.h"

namespace kv::test {
namespace {

constexpr gfx::Colour kRed = 0x000000FF;  // stored 0x00BBGGRR
constexpr gfx::Colour kBlue = 0x00FF0000;
constexpr gfx::Colour kPage = 0x0000FF00;  // green page

// A caption-coded layered stub: its control is a mouse catcher on the form
// of the window showing it, routed to that form's input handlers.
class Block : public StubLayered<1> {
 public:
  using StubLayered<1>::StubLayered;
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Block>(owner, id);
  }
  static KindClass Class() { return KindClass{&Block::CreateByID, nullptr}; }
  void SetupControl() override {
    ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
    if (form == nullptr) return;
    auto catcher = std::make_unique<ui::MouseCatcher>(*form);
    catcher->setName("Cap" + std::to_string(ID()));
    if (TStandardWindow* window = TStandardWindow::OfForm(form)) window->AttachInput(*catcher);
    SetControl(std::move(catcher));
    ApplyToControl();
    GetState().ContainerVisible = true;
  }
  bool IsTabStop() const override { return true; }
};

// Records what the form asks of a fading shape, an animation or a panorama.
struct FadeLog : TxFadeEffect {
  void FadeStep(std::int32_t steps, std::int32_t step, bool) override {
    last_steps = steps;
    seen.push_back(step);
  }
  void EndFade(bool direction) override {
    ++ends;
    end_direction = direction;
  }
  std::vector<std::int32_t> seen;
  std::int32_t last_steps = 0;
  int ends = 0;
  bool end_direction = false;
};

struct FrameLog : TxFrameEffect {
  double FramesPerSecond() const override { return fps; }
  void ShowFrame(std::int32_t frame) override { frames.push_back(frame); }
  void ReleaseTimer() override { ++releases; }
  double fps = 15;
  std::vector<std::int32_t> frames;
  int releases = 0;
};

// The project's open clip: counts pulses, stops playing after a number of
// them (as a sync-point action that stops the clip would).
struct ClipLog {
  int pulses = 0;
  int stop_after = 1000;
  bool fail = false;
  bool playing = true;
  int resumes = 0;
  int suspends = 0;
  bool closed = false;
  std::vector<std::int32_t> recorded;  // codes run recorded
  int notices = 0;
};

class FakeClip : public TxOpenMultimedia, public TxMultimediaGlue {
 public:
  FakeClip(ClipLog& log, std::int32_t page) : log_(log), page_(page) {}
  void Close() override { log_.closed = true; }
  std::int32_t ItemID() const override { return 3; }
  void Play() override { log_.playing = true; }
  bool TimerPulse() override {
    if (++log_.pulses >= log_.stop_after) log_.playing = false;
    return !log_.fail;
  }
  bool Playing() const override { return log_.playing; }
  void Resume() override { ++log_.resumes; }
  void Suspend() override { ++log_.suspends; }
  std::int32_t ClipPageID() const override { return page_; }
  bool RunActionRecorded(const RxActionRef& action) override {
    log_.recorded.push_back(action.Action);
    return true;
  }
  void PlayerNotify(const media::Player&, media::Notice) override { ++log_.notices; }

 private:
  ClipLog& log_;
  std::int32_t page_;
};

class FakeClipItem : public TxMultimediaItem {
 public:
  FakeClipItem(ClipLog& log, std::int32_t page) : log_(log), page_(page) {}
  std::int32_t ItemID() const override { return 3; }
  std::int32_t ItemPageID() const override { return page_; }
  bool HasMediaPlayer() const override { return true; }
  std::unique_ptr<TxOpenMultimedia> OpenOn(TxWindowForm&) override {
    log_.closed = false;
    return std::make_unique<FakeClip>(log_, page_);
  }

 private:
  ClipLog& log_;
  std::int32_t page_;
};

struct PanoramaLog : TxPanoramaEffect {
  double StepsPerSecond() const override { return 50; }
  void ShowStep(std::int32_t step) override { steps.push_back(step); }
  void FinishMove() override { ++finishes; }
  std::vector<std::int32_t> steps;
  int finishes = 0;
};

// A slider stand-in (table of kind 2) that follows clip 3.
class SliderStub : public StubLayered<2>, public TxSliderBinding {
 public:
  using StubLayered<2>::StubLayered;
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<SliderStub>(owner, id);
  }
  static KindClass Class() { return KindClass{&SliderStub::CreateByID, nullptr}; }
  std::int32_t TargetMultimediaID() const override { return 3; }
  void SetValue(float position) override { values.push_back(position); }
  gfx::Rect GetPaintRect() const override { return GetRect(); }
  std::vector<float> values;
};

NamedRow BlockRow(std::int32_t id, std::int32_t page, gfx::Colour colour, int left, int top,
                  NamedRow more = {}) {
  more["ID"] = id;
  more["PageID"] = page;
  more["Colour"] = static_cast<std::int32_t>(colour);
  more["Left"] = left;
  more["Top"] = top;
  more["Width"] = 40;
  more["Height"] = 20;
  return more;
}

NamedRow Start(std::int32_t code, std::int32_t id, NamedRow more = {}) {
  more["StartAction"] = code;
  more["StartID"] = id;
  return more;
}

class StandardWindowTest : public ::testing::Test {
 protected:
  StandardWindowTest() {
    app.trace().setOutput(&trace);
    project.SetWindowFormFactory(&forms);
  }

  // Window 1 (start page 11) and window 2 (start page 21); packs for the
  // pages listed in packs. The file is named after the test and tag.
  bool OpenInto(TxProject& p, ProjectRows rows, const std::vector<NamedRow>& blocks,
                const std::vector<std::int32_t>& packs, const std::string& tag = "",
                const std::vector<NamedRow>& sliders = {}) {
    rows.Window(1, 11).Window(2, 21);
    for (std::int32_t page : packs)
      PackBuilder().WriteTo(folder.Path(), std::to_string(page) + ".kvp");
    ProjectBuilder b = rows.Builder();
    std::vector<NamedRow> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const NamedRow& x, const NamedRow& y) {
      return x.at("ID").AsInt() < y.at("ID").AsInt();
    });
    AddKindRows(b, blocks_loader, sorted);
    if (!sliders.empty()) AddKindRows(b, sliders_loader, sliders);
    if (!tab_rows.empty()) b.AddTable("data03", TabColumns(), tab_rows);
    if (!resource_rows.empty()) AddRows(b, "data09", TxResourceHelper().Fields(), resource_rows);
    const std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + tag + ".kvq";
    const std::string file = b.WriteFile(name);
    db.SetPacked(true);
    if (!db.OpenPacked(file, file)) return false;
    p.SetWindowFormFactory(&forms);
    p.ReadProjectRow();
    ResourceContext context = p.Resources()->Context();
    context.local_folder = folder.Path();
    p.Resources()->SetContext(context);
    p.OpenStartWindow();
    return true;
  }
  bool Open(ProjectRows rows, const std::vector<NamedRow>& blocks,
            const std::vector<std::int32_t>& packs) {
    return OpenInto(project, std::move(rows), blocks, packs);
  }
  static TStandardWindow* FormIn(TxProject& p, std::int32_t window_id) {
    const int i = p.IndexOfWindow(window_id);
    return i < 0 ? nullptr : dynamic_cast<TStandardWindow*>(p.Windows().Get(i).Window->Form());
  }

  TStandardWindow* FormOf(std::int32_t window_id) { return FormIn(project, window_id); }
  void Advance(std::int64_t ms) { backend().advance(ms); }
  ui::HeadlessBackend& backend() { return static_cast<ui::HeadlessBackend&>(app.backend()); }
  int Count(const std::string& line) const {
    std::istringstream in(trace.str());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::istringstream in(trace.str());
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  static std::uint32_t Rgb(gfx::Colour c) { return gfx::resolveColour(c); }
  Block* BlockOf(TStandardWindow& w, std::int32_t id) {
    return dynamic_cast<Block*>(w.Active()->FindItem(1, id));
  }

  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  std::ostringstream trace;
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  ScratchFolder folder;
  WindowAndPageKinds kinds;
  StubLayeredHelper blocks_loader{1, "data10"};
  KindRegistration block_kind{blocks_loader, Block::Class()};
  StubLayeredHelper sliders_loader{2, "data11"};
  KindRegistration slider_kind{sliders_loader, SliderStub::Class()};
  StubTabHelper tabs_loader;
  KindRegistration tab_kind{tabs_loader, StubTab::Class()};
  // Tab items written by OpenInto ("data03"), when there are any.
  std::vector<Row> tab_rows;
  // Resource rows written by OpenInto ("data09"), when there are any.
  std::vector<NamedRow> resource_rows;
  TStandardWindowFactory forms;
  RecordingShell shell;
  TxProject project{&shell, true, false};
};

// ---- Showing pages ----

TEST_F(StandardWindowTest, TheFirstPageIsBuiltPaintedAndTracedBeforeItsStartAction) {
  ProjectRows rows;
  rows.Page(11, 1, "Start", Start(0, 0, {{"Colour", static_cast<std::int32_t>(kPage)}}));
  ASSERT_TRUE(Open(rows, {BlockRow(5, 11, kRed, 10, 10)}, {11}));
  TStandardWindow* w = FormOf(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->PlatformForm().tag(), 1);
  EXPECT_EQ(w->BackBuffer().width(), w->PlatformForm().clientWidth());
  EXPECT_TRUE(w->Live());
  EXPECT_EQ(w->PageID(), 11);
  EXPECT_EQ(TStandardWindow::OfForm(&w->PlatformForm()), w);
  ASSERT_NE(BlockOf(*w, 5), nullptr);
  EXPECT_EQ(BlockOf(*w, 5)->Window(), w);
  Advance(5);
  const gfx::Bitmap& shown = w->PlatformForm().surface();
  EXPECT_EQ(shown.pixel(15, 15), Rgb(kRed));
  EXPECT_EQ(shown.pixel(100, 100), Rgb(kPage));
  const std::vector<std::string> lines = Lines("");
  const auto page = std::find(lines.begin(), lines.end(), "page 1 11");
  ASSERT_NE(page, lines.end());
  // The window opens before its page, the page is traced before its start action.
  EXPECT_EQ(lines.front(), "window open 1");
  ASSERT_NE(page + 1, lines.end());
  EXPECT_EQ((page + 1)->rfind("action 0 ", 0), 0u);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The event timer clears the pending page after it has shown it: a page
// that the new page's start action asks for is dropped. The window
// settles, whatever the start actions ask, on the virtual clock.
TEST_F(StandardWindowTest, APageAskedForByTheStartActionOfAPageChangeIsDropped) {
  using Pages = std::vector<std::string>;
  const struct {
    const char* name;
    NamedRow first, second;  // the start actions of pages 11 and 12
    Pages shown;
    std::int32_t settled;
  } cases[] = {
      // The first page comes from the window's opening, not from the timer.
      {"a chain of start actions", Start(5, 12), Start(5, 13), {"page 1 11", "page 1 12"}, 12},
      {"a page that resets itself", Start(34, 0), {}, {"page 1 11", "page 1 11"}, 11},
      {"two pages that go to each other",
       Start(5, 12),
       Start(5, 11),
       {"page 1 11", "page 1 12"},
       12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.str("");
    ProjectRows rows;
    rows.Page(11, 1, "A", c.first).Page(12, 1, "B", c.second).Page(13, 1, "C");
    TxProject p(&shell, true, false);
    ASSERT_TRUE(OpenInto(p, rows, {BlockRow(6, 12, kBlue, 50, 50)}, {11, 12, 13},
                         std::to_string(&c - cases)));
    Advance(500);
    TStandardWindow* w = FormIn(p, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Lines("page "), c.shown);
    EXPECT_EQ(w->PageID(), c.settled);
    EXPECT_TRUE(w->Live());
    EXPECT_EQ(w->PendingPage(), 0);
    EXPECT_FALSE(w->EventTimer().enabled());
    EXPECT_EQ(BlockOf(*w, 6) != nullptr, c.settled == 12);
    if (c.settled == 12) {
      EXPECT_EQ(w->PlatformForm().surface().pixel(55, 55), Rgb(kBlue));
    }
  }
}

// A later page without its pack leaves the shown page live, at the same tab
// stop; a page without its row leaves the old page's objects where they are,
// but the window has no page and takes no input until another page is shown.
TEST_F(StandardWindowTest, APageThatCannotBeShownLeavesTheOldPagesObjects) {
  const struct {
    const char* name;
    std::int32_t target;
    std::vector<std::int32_t> packs;
    bool box;
    std::int32_t shown;  // the window's PageID afterwards
    int tab_index;       // afterwards; the second stop was current before
  } cases[] = {
      {"a later page without its pack", 12, {11}, false, 11, 1},
      {"a page without its row", 99, {11, 99}, true, 0, -1},
  };
  tab_rows = {Tab(1, 11, 1, 5, 2), Tab(2, 11, 1, 6, 0)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectRows rows;
    rows.Page(11, 1, "A", {{"FirstTab", 1}}).Page(12, 1, "B");
    TxProject p(&shell, true, false);
    boxes.boxes.clear();
    ASSERT_TRUE(
        OpenInto(p, rows,
                 {BlockRow(5, 11, kRed, 10, 10, {{"LastLayerType", 1}, {"LastLayerID", 6}}),
                  BlockRow(6, 11, kBlue, 60, 10, {{"NextLayerType", 1}, {"NextLayerID", 5}})},
                 c.packs, std::to_string(c.target)));
    TStandardWindow* w = FormIn(p, 1);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 2; ++i) backend().pressKey(w->PlatformForm(), ui::key::kTab, 0);
    Advance(5);
    ASSERT_EQ(w->Input()->TabIndex(), 1);
    ASSERT_EQ(w->Input()->HotID(), 6);
    w->RequestPage(c.target);
    Advance(5);
    EXPECT_EQ(w->PageID(), c.shown);
    EXPECT_EQ(w->Live(), c.shown != 0);
    EXPECT_EQ(w->Input()->TabIndex(), c.tab_index);
    EXPECT_EQ(w->Input()->HotKind(), 0);
    EXPECT_NE(BlockOf(*w, 5), nullptr);
    EXPECT_EQ(w->PlatformForm().surface().pixel(15, 15), Rgb(kRed));
    if (c.box) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].first, "Corrupt database");
      EXPECT_EQ(boxes.boxes[0].second, "Can't find requested page in the database");
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_EQ(p.CurrentWindow()->ShownPageID(), c.shown);
  }
}

// A first page that cannot be shown: without its pack the project closes
// after the box; without its row the window stays empty and not live.
TEST_F(StandardWindowTest, AFirstPageThatCannotBeShownLeavesTheWindowNotLive) {
  const struct {
    const char* name;
    std::vector<std::int32_t> packs;
    bool has_row;
    const char* box_text;
    bool closing;
  } cases[] = {
      {"no pack", {}, true, "Unable to open file", true},
      {"no row", {11}, false, "Can't find requested page in the database", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingShell closing_shell;
    TxProject p(&closing_shell, true, false);
    boxes.boxes.clear();
    ProjectRows rows;
    if (c.has_row) rows.Page(11, 1, "A");
    ASSERT_TRUE(OpenInto(p, rows, {}, c.packs, c.name));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].second, c.box_text);
    if (c.closing) {
      EXPECT_EQ(TrimmedText(boxes.boxes[0].first), "Demo");
    }
    EXPECT_EQ(p.Closing(), c.closing);
    EXPECT_EQ(closing_shell.close_timer_starts, c.closing ? 1 : 0);
    TStandardWindow* w = FormIn(p, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Live());
    EXPECT_EQ(w->PageID(), 0);
  }
  EXPECT_TRUE(Lines("page ").empty());
}

// ---- Closing ----

// Events are pumped while a page is built: a close that arrives then waits
// for the build and happens at the tick's end; a page asked for then is
// cleared with the tick's pending page, as the window was not live.
TEST_F(StandardWindowTest, ACloseDuringAPageBuildWaitsUntilTheBuildReturns) {
  ProjectRows rows;
  rows.Page(11, 1, "A").Page(21, 2, "W2").Page(22, 2, "W2b");
  ASSERT_TRUE(Open(rows, {BlockRow(5, 22, kRed, 10, 10)}, {11, 21, 22}));
  project.OpenWindow(2, false);
  TStandardWindow* w = FormOf(2);
  ASSERT_NE(w, nullptr);
  Advance(5);
  w->RequestPage(22);
  bool during_build = false;
  ui::Timer closer(nullptr, "closer", 1);
  closer.setOnTick([&](ui::Timer& t) {
    t.setEnabled(false);
    during_build = w->Building();
    EXPECT_FALSE(w->ShowPage(21));
    w->Close();
  });
  closer.setEnabled(true);
  Advance(1);
  EXPECT_TRUE(during_build);
  EXPECT_EQ(Count("page 2 22"), 1);
  Advance(5);
  EXPECT_EQ(Count("page 2 21"), 1);  // only when the window opened
  EXPECT_EQ(project.IndexOfWindow(2), -1);
  EXPECT_EQ(Count("window close 2"), 1);
  EXPECT_EQ(project.CurrentWindow()->ID(), 1);
}

// The page is shown, then the window closes, at the same tick; a page that
// the new page's start action asks for is not shown.
TEST_F(StandardWindowTest, APageChangeAndACloseInOneActionRunInThatOrderAtOneTick) {
  ProjectRows rows;
  rows.Page(11, 1, "A").Page(21, 2, "W2").Page(22, 2, "W2b", Start(5, 21));
  ASSERT_TRUE(Open(rows, {}, {11, 21, 22}));
  project.OpenWindow(2, false);
  Advance(5);
  TStandardWindow* w = FormOf(2);
  w->RequestPage(22);
  project.RequestCloseWindow(2);
  Advance(1);
  const std::vector<std::string> lines = Lines("");
  const auto page = std::find(lines.begin(), lines.end(), "page 2 22");
  const auto close = std::find(lines.begin(), lines.end(), "window close 2");
  ASSERT_NE(page, lines.end());
  ASSERT_NE(close, lines.end());
  EXPECT_LT(page, close);
  EXPECT_EQ(Count("page 2 21"), 1);  // only when the window opened
  // The closed form waits in the project's deferred slot.
  EXPECT_TRUE(project.HasClosedForm());
}

TEST_F(StandardWindowTest, ClosingTheStartWindowByItsMenuClosesTheProjectInstead) {
  ProjectRows rows;
  rows.Page(11, 1, "A");
  ASSERT_TRUE(Open(rows, {}, {11}));
  TStandardWindow* w = FormOf(1);
  backend().requestClose(w->PlatformForm());
  Advance(1);
  EXPECT_EQ(shell.close_timer_starts, 1);
  EXPECT_FALSE(w->Live());
  EXPECT_TRUE(w->PlatformForm().visible());
  // The project's close timer then closes every window.
  project.CloseAllWindows();
  EXPECT_TRUE(project.Windows().Empty());
  EXPECT_EQ(Count("window close 1"), 1);
}

// ---- Activation ----

TEST_F(StandardWindowTest, ActivationRunsTheReturnActionUnlessAModalWindowHoldsTheFocus) {
  ProjectRows rows;
  rows.Page(11, 1, "A", {{"ReturnAction", 34}})  // "Reset current page"
      .Page(21, 2, "W2");
  ASSERT_TRUE(Open(rows, {}, {11, 21}));
  Advance(5);
  EXPECT_EQ(Count("page 1 11"), 2);  // its first appearance ran the Return action
  project.OpenWindow(2, true);
  Advance(5);
  ASSERT_EQ(project.CurrentWindow()->ID(), 2);
  backend().activateWindow(FormOf(1)->PlatformForm());
  Advance(5);
  EXPECT_EQ(backend().beeps(), 1);
  EXPECT_EQ(project.CurrentWindow()->ID(), 2);
  EXPECT_EQ(Count("page 1 11"), 2);
}

// The project's boxes shown by the loop, as the player shell shows them:
// recorded by the headless backend, or held up as the loop's own dialog.
class LoopBoxes : public BoxPresenter {
 public:
  explicit LoopBoxes(TUtils& utils) : utils_(utils) { utils_.SetBoxPresenter(this); }
  ~LoopBoxes() override { utils_.SetBoxPresenter(nullptr); }
  LoopBoxes(const LoopBoxes&) = delete;
  LoopBoxes& operator=(const LoopBoxes&) = delete;
  void Show(const std::string& caption, const std::string& text) override {
    ui::showMessageBox(caption, text);
  }

 private:
  TUtils& utils_;
};

// A message box is no activation of a window, recorded or held up: the
// window behind keeps the activation, so its Return action does not run
// again and its clip plays on; and a box while a new window builds its
// first page (its background picture is missing) leaves the new window
// current, so the page its Start action goes to shows in it.
TEST_F(StandardWindowTest, AMessageBoxNeitherDeactivatesNorActivatesTheWindowBehind) {
  LoopBoxes loop_boxes(utils);
  ProjectRows rows;
  rows.Page(11, 1, "A", {{"ReturnAction", 34}})  // "Reset current page"
      .Page(21, 2, "W2",
            Start(static_cast<std::int32_t>(ActionCode::kGoToPage), 22,
                  {{"Colour", 0}, {"PictureID", 40}}))
      .Page(22, 2, "W2b");
  resource_rows = {NamedRow{{"ID", 40}, {"FileType", 1}}};
  ASSERT_TRUE(Open(rows, {}, {11, 21, 22}));
  Advance(5);
  ASSERT_EQ(Count("page 1 11"), 2);  // its first appearance ran the Return action
  ClipLog log;
  FakeClipItem item(log, 11);
  project.OpenMultimedia(&item);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    backend().setHoldBoxes(held);
    backend().setDriver([](ui::HeadlessBackend& h) {
      ui::Form* box = ui::Application::instance()->modalForm();
      if (box != nullptr) h.pressKey(*box, ui::key::kEnter);
      return box != nullptr;
    });
    const std::size_t boxes_before = backend().boxes().size();
    const int returns = Count("page 1 11");
    const int suspends = log.suspends;
    ui::showMessageBox("Notice", "a box over window 1");
    Advance(5);
    EXPECT_EQ(backend().boxes().size(), boxes_before + 1);
    EXPECT_EQ(Count("page 1 11"), returns);
    EXPECT_EQ(log.suspends, suspends);
    EXPECT_EQ(project.CurrentWindow()->ID(), 1);
    EXPECT_TRUE(FormOf(1)->PlatformForm().active());

    const int shown_22 = Count("page 2 22");
    project.OpenWindow(2, false);
    Advance(50);
    ASSERT_NE(FormOf(2), nullptr);
    ASSERT_EQ(backend().boxes().size(), boxes_before + 2);
    EXPECT_EQ(backend().boxes().back().caption, "Problem opening file");
    EXPECT_EQ(project.CurrentWindow()->ID(), 2);
    EXPECT_EQ(FormOf(2)->PageID(), 22);
    EXPECT_EQ(FormOf(1)->PageID(), 11);
    EXPECT_EQ(Count("page 2 22"), shown_22 + 1);
    EXPECT_EQ(Count("page 1 22"), 0);
    project.RequestCloseWindow(2);
    Advance(5);
    ASSERT_EQ(FormOf(2), nullptr);
    ASSERT_EQ(project.CurrentWindow()->ID(), 1);
  }
  project.CloseMultimedia();
}

// An effect on a window that is not the current one repaints that window,
// not the current one.
TEST_F(StandardWindowTest, EffectsRepaintTheWindowThatOwnsTheObject) {
  ProjectRows rows;
  rows.Page(11, 1, "A", {{"Colour", static_cast<std::int32_t>(kPage)}}).Page(21, 2, "W2");
  ASSERT_TRUE(Open(rows, {BlockRow(7, 21, kRed, 0, 0)}, {11, 21}));
  project.OpenWindow(2, false);
  Advance(5);
  TStandardWindow* first = FormOf(1);
  TStandardWindow* second = FormOf(2);
  project.OpenWindow(1, false);
  ASSERT_EQ(project.CurrentWindow()->ID(), 1);
  Block* block = BlockOf(*second, 7);
  ASSERT_NE(block, nullptr);
  const gfx::Bitmap before = first->PlatformForm().surface();
  ui::Timer timer(&second->PlatformForm(), "Mov3", 20);
  second->StartMove(*block, 100, 100, 60, 0, timer);
  Advance(200);
  EXPECT_EQ(second->PlatformForm().surface().pixel(105, 65), Rgb(kRed));
  EXPECT_NE(second->PlatformForm().surface().pixel(5, 5), Rgb(kRed));
  EXPECT_TRUE(first->PlatformForm().surface() == before);
}

TEST_F(StandardWindowTest, DeactivatingPausesTheClipAndItsOwnWindowResumesIt) {
  ProjectRows rows;
  rows.Page(11, 1, "A").Page(21, 2, "W2");
  ASSERT_TRUE(Open(rows, {}, {11, 21}));
  Advance(5);
  ClipLog log;
  FakeClipItem item(log, 11);
  project.OpenMultimedia(&item);
  project.OpenWindow(2, false);
  Advance(5);
  EXPECT_GE(log.suspends, 1);
  const int resumes = log.resumes;
  backend().activateWindow(FormOf(2)->PlatformForm());
  Advance(5);
  EXPECT_EQ(log.resumes, resumes);  // not the clip's window
  backend().activateWindow(FormOf(1)->PlatformForm());
  Advance(5);
  EXPECT_EQ(log.resumes, resumes + 1);
  project.CloseMultimedia();
}

TEST_F(StandardWindowTest, SlidersOfThePageFollowTheOpenClipUntilThePageChanges) {
  ProjectRows rows;
  rows.Page(11, 1, "A").Page(12, 1, "B");
  ASSERT_TRUE(OpenInto(project, rows, {}, {11, 12}, "", {NamedRow{{"ID", 8}, {"PageID", 11}}}));
  TStandardWindow* w = FormOf(1);
  ASSERT_EQ(w->Sliders().Count(), 1);
  EXPECT_EQ(w->Sliders().Get(0).MultimediaID, 3);
  auto* slider = dynamic_cast<SliderStub*>(w->Active()->FindItem(2, 8));
  ASSERT_NE(slider, nullptr);
  w->UpdateSliders(0.5f);  // no clip open: nothing moves
  ClipLog log;
  FakeClipItem item(log, 11);
  project.OpenMultimedia(&item);
  w->UpdateSliders(0.25f);
  EXPECT_EQ(slider->values, std::vector<float>{0.25f});
  w->RequestPage(12);
  Advance(2);
  EXPECT_TRUE(w->Sliders().Empty());
  w->UpdateSliders(0.75f);  // the slider is gone with its page
}

// ---- Timed effects ----

class EffectsTest : public StandardWindowTest {
 protected:
  void SetUp() override {
    ProjectRows rows;
    rows.Page(11, 1, "A", {{"Colour", static_cast<std::int32_t>(kPage)}}).Page(12, 1, "B");
    ASSERT_TRUE(Open(rows,
                     {BlockRow(5, 11, kRed, 0, 0, {{"LastLayerType", 1}, {"LastLayerID", 6}}),
                      BlockRow(6, 11, kBlue, 200, 200,
                               {{"NextLayerType", 1},
                                {"NextLayerID", 5},
                                {"InType", 1},
                                {"InDuration", 100},
                                {"OutType", 1},
                                {"OutDuration", 100}})},
                     {11, 12}));
    w = FormOf(1);
    Advance(5);
  }
  TStandardWindow* w = nullptr;
};

// A move of 1000 ms has 50 steps; a tick 150 ms late catches up, the object
// ends exactly on its target and the finish action runs once.
TEST_F(EffectsTest, ATimedMoveCatchesUpAfterALateTickAndEndsOnItsTarget) {
  Block* block = BlockOf(*w, 5);
  ui::Timer timer(&w->PlatformForm(), "Mov77", 20);
  w->StartMove(*block, 1000, 300, 100, 9, timer, RxActionRef{38, 0, 0, 0});
  ASSERT_EQ(w->Moves().Count(), 1);
  EXPECT_EQ(w->Moves().Get(0).MoveID, 77);
  EXPECT_EQ(w->Moves().Get(0).Steps, 50);
  EXPECT_EQ(block->GetState().PositionID, 9);
  Advance(100);
  const std::int32_t before = w->Moves().Get(0).Step;
  EXPECT_EQ(before, 5);
  backend().stall(150);
  Advance(1);
  const std::int32_t jump = w->Moves().Get(0).Step - before;
  EXPECT_GE(jump, 7);
  EXPECT_LE(jump, 8);
  EXPECT_EQ(block->GetState().Left, w->Moves().Get(0).Step * 300 / 50);
  Advance(2000);
  EXPECT_EQ(block->GetState().Left, 300);
  EXPECT_EQ(block->GetState().Top, 100);
  EXPECT_EQ(w->PlatformForm().surface().pixel(305, 105), Rgb(kRed));
  EXPECT_EQ(Lines("action 38 ").size(), 1u);
}

TEST_F(EffectsTest, AShortEffectCompletesInOneStep) {
  Block* block = BlockOf(*w, 5);
  ui::Timer timer(&w->PlatformForm(), "Mov1", 20);
  w->StartMove(*block, 10, 50, 0, 0, timer);
  EXPECT_EQ(w->Moves().Get(0).Steps, 1);
  Advance(40);
  EXPECT_EQ(block->GetState().Left, 50);
  EXPECT_FALSE(timer.enabled());
}

TEST_F(EffectsTest, AMoveEndingWhileAClipIsOpenRunsItsFinishActionRecorded) {
  ClipLog log;
  FakeClipItem item(log, 11);
  project.OpenMultimedia(&item);
  ui::Timer timer(&w->PlatformForm(), "Mov2", 20);
  w->StartMove(*BlockOf(*w, 5), 40, 10, 10, 0, timer, RxActionRef{38, 0, 0, 0});
  Advance(100);
  EXPECT_EQ(log.recorded, std::vector<std::int32_t>{38});
  EXPECT_TRUE(Lines("action 38 ").empty());
  project.CloseMultimedia();
}

TEST_F(EffectsTest, ShowAndHideWipesStartAtTheRepaintAndUncoverFromTheirEdge) {
  Block* block = BlockOf(*w, 6);
  const gfx::Bitmap& shown = w->PlatformForm().surface();
  block->Hide();
  ASSERT_EQ(w->QueuedTransitions().Count(), 1);
  w->RequestRepaint();
  Advance(1);
  EXPECT_TRUE(w->QueuedTransitions().Empty());
  ASSERT_EQ(w->Transitions().Count(), 1);
  Advance(50);
  // Half way: the wipe from the left has covered the left half again.
  EXPECT_EQ(shown.pixel(203, 210), Rgb(kPage));
  EXPECT_EQ(shown.pixel(236, 210), Rgb(kBlue));
  Advance(100);
  EXPECT_EQ(shown.pixel(236, 210), Rgb(kPage));
  EXPECT_FALSE(block->GetState().Visible);

  block->Show();
  w->RequestRepaint();
  Advance(51);
  EXPECT_EQ(shown.pixel(203, 210), Rgb(kBlue));
  EXPECT_EQ(shown.pixel(236, 210), Rgb(kPage));
  Advance(100);
  EXPECT_EQ(shown.pixel(236, 210), Rgb(kBlue));
  EXPECT_TRUE(block->GetState().Visible);
}

TEST_F(EffectsTest, AShapeFadeStepsByElapsedTimeAndEndsOnce) {
  FadeLog fade;
  ui::Timer timer(&w->PlatformForm(), "Shh3", 20);
  w->StartShapeTimer(fade, 200, timer, true);
  Advance(40);
  backend().stall(100);
  Advance(1);
  Advance(200);
  EXPECT_EQ(fade.last_steps, 10);
  ASSERT_FALSE(fade.seen.empty());
  EXPECT_EQ(fade.seen.back(), 10);
  EXPECT_TRUE(std::is_sorted(fade.seen.begin(), fade.seen.end()));
  // The late tick jumped ahead instead of slowing the fade down.
  EXPECT_LT(fade.seen.size(), 10u);
  EXPECT_EQ(fade.ends, 1);
  EXPECT_TRUE(fade.end_direction);
}

TEST_F(EffectsTest, ABackwardPlayToAFrameEndsOnItsTargetEvenAfterALateTick) {
  FrameLog animation;
  ui::Timer timer(&w->PlatformForm(), "Ana4", 100);
  w->StartAnimationTimer(animation, 5, timer, 10, true);
  Advance(100);
  backend().stall(2000);
  Advance(100);
  ASSERT_FALSE(animation.frames.empty());
  EXPECT_LT(animation.frames.front(), 10);
  EXPECT_EQ(animation.frames.back(), 5);
  EXPECT_EQ(*std::min_element(animation.frames.begin(), animation.frames.end()), 5);
  EXPECT_EQ(animation.releases, 1);
}

TEST_F(EffectsTest, APanoramaMoveEndsOnItsLastStepOrAtOnceWhenFinished) {
  PanoramaLog run;
  ui::Timer timer(&w->PlatformForm(), "Ppl8", 100);
  w->StartPanoramaTimer(run, 10, timer);
  Advance(100);
  backend().stall(1000);
  Advance(100);
  ASSERT_FALSE(run.steps.empty());
  EXPECT_EQ(run.steps.front(), 5);  // 50 steps a second, 100 ms in
  EXPECT_EQ(run.steps.back(), 10);
  EXPECT_EQ(run.finishes, 1);
  EXPECT_FALSE(timer.enabled());

  PanoramaLog cut;
  ui::Timer other(&w->PlatformForm(), "Ppl9", 100);
  w->StartPanoramaTimer(cut, 10, other);
  w->FinishPanoramaTimer(other);
  EXPECT_FALSE(other.enabled());
  EXPECT_EQ(cut.finishes, 1);
  Advance(500);
  EXPECT_TRUE(cut.steps.empty());
}

TEST_F(EffectsTest, TwoDragReturnsEachReachTheirOwnPlace) {
  Block* a = BlockOf(*w, 5);
  Block* b = BlockOf(*w, 6);
  w->StartReturnMove(*a, 100, 0, 0, 60, 40);
  w->StartReturnMove(*b, 100, 200, 200, 20, 300);
  ASSERT_EQ(w->DragReturns().Count(), 2);
  Advance(200);
  EXPECT_EQ(a->GetState().Left, 60);
  EXPECT_EQ(a->GetState().Top, 40);
  EXPECT_EQ(b->GetState().Left, 20);
  EXPECT_EQ(b->GetState().Top, 300);
  // A finished record (its timer off) is reused by the next return.
  w->StartReturnMove(*a, 40, 60, 40, 0, 0);
  EXPECT_EQ(w->DragReturns().Count(), 2);
}

// A drop within 100 ms of another queues behind it: the first drop's
// action is not lost, and each runs 100 ms after its own drop.
TEST_F(EffectsTest, ASecondDropWithinTheDelayQueuesBehindTheFirst) {
  w->SetPendingDrop(RxActionRef{5, 12, 0, 0});
  Advance(50);
  w->SetPendingDrop(RxActionRef{5, 99, 0, 0});  // no such page: changes nothing
  Advance(55);
  EXPECT_TRUE(w->HasPendingDrop());
  Advance(5);
  EXPECT_EQ(w->PageID(), 12);
  Advance(40);
  EXPECT_FALSE(w->HasPendingDrop());
  EXPECT_EQ(w->PageID(), 12);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The play timer pulses the clip every 40 ms and stays off once a pulse
// fails or the clip has stopped; a page change closes the window's clip.
TEST_F(EffectsTest, ThePlayTimerRunsOnOnlyWhileTheClipPlays) {
  const struct {
    const char* name;
    int stop_after;
    bool fail;
    int pulses;
  } cases[] = {
      {"a sync action stops the clip on the third pulse", 3, false, 3},
      {"a failed pulse", 1000, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipLog log;
    log.stop_after = c.stop_after;
    log.fail = c.fail;
    FakeClipItem item(log, 11);
    project.OpenMultimedia(&item);
    ASSERT_NE(project.Multimedia(), nullptr);
    w->SetPlayTimerEnabled(true);
    Advance(400);
    EXPECT_EQ(log.pulses, c.pulses);
    EXPECT_FALSE(w->PlayTimer().enabled());
    project.CloseMultimedia();
  }
  ClipLog log;
  FakeClipItem item(log, 11);
  project.OpenMultimedia(&item);
  w->SetPlayTimerEnabled(true);
  Advance(100);
  EXPECT_GT(log.pulses, 0);
  media::HeadlessPlayer player;
  w->MediaPlayerNotify(player, media::Notice::Successful);
  EXPECT_EQ(log.notices, 1);
  w->RequestPage(12);
  Advance(2);
  EXPECT_EQ(project.Multimedia(), nullptr);
  EXPECT_TRUE(log.closed);
  EXPECT_FALSE(w->PlayTimer().enabled());
}

// Tearing a page down stops every effect of the page: no tick may reach a
// freed record or object afterwards (the sanitizers watch the ticks).
TEST_F(EffectsTest, APageChangeStopsEveryEffectAndEmptiesTheQueue) {
  Block* a = BlockOf(*w, 5);
  Block* b = BlockOf(*w, 6);
  auto move_timer = std::make_unique<ui::Timer>(&w->PlatformForm(), "Mov1", 20);
  w->StartMove(*a, 1000, 300, 300, 0, *move_timer);
  w->StartReturnMove(*a, 1000, 0, 0, 100, 100);
  FadeLog fade;
  ui::Timer fade_timer(&w->PlatformForm(), "Shh2", 20);
  w->StartShapeTimer(fade, 1000, fade_timer, false);
  b->Hide();
  ASSERT_EQ(w->QueuedTransitions().Count(), 1);
  Advance(40);
  w->RequestPage(12);
  Advance(2);
  EXPECT_EQ(w->PageID(), 12);
  EXPECT_TRUE(w->Moves().Empty());
  EXPECT_TRUE(w->DragReturns().Empty());
  EXPECT_TRUE(w->Transitions().Empty());
  EXPECT_TRUE(w->QueuedTransitions().Empty());
  EXPECT_FALSE(move_timer->enabled());
  EXPECT_FALSE(fade_timer.enabled());
  const std::size_t fade_steps = fade.seen.size();
  w->RequestRepaint();
  Advance(2000);
  EXPECT_EQ(fade.seen.size(), fade_steps);
}

}  // namespace
}  // namespace kv::test
