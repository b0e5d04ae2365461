// Drag and drop end to end: drag sets, drop sites and dragging in
// projects played by the player shell on the headless backend, driven by
// presses, moves and releases of the mouse and by Ctrl with the arrows;
// and one drag with the mouse of a real SDL window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/project.h"
#include "core/standard_window.h"
#include "core/visible_object.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/logic/position.h"
#include "kinds/logic/tab.h"
#include "kinds/visual/image.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/input.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "played_rows.h"
#include "real_window_run.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/bmp_maker.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

constexpr std::int32_t kPage = 11;
constexpr std::int32_t kSet = 50;

// A draggable block (Style 2).
LayerItem Piece(std::int32_t id, int left, int top, RxActionRef click = {}) {
  NamedRow more{{"Style", 2}, {"HighlightColour", kGold}};
  return Block(id, left, top, 20, 20, kRed, click, std::move(more));
}

// A drop site on a position (target type 11) or an object.
NamedRow Site(std::int32_t id, std::int32_t target_type, std::int32_t target, NamedRow more = {}) {
  more["ID"] = id;
  more["PageID"] = kPage;
  more["TargetType"] = target_type;
  more["TargetID"] = target;
  return more;
}

class DragProject {
 public:
  std::vector<LayerItem> layers;
  std::vector<NamedRow> positions, sites, sources, targets;
  // Pictures read from files beside the project ("bmp\<id>.bmp"), 20 by
  // 20 pixels of one colour.
  std::vector<std::int32_t> pictures;
  // The page's tab chain, (kind, ID) per stop in order.
  std::vector<std::pair<KindCode, std::int32_t>> tabs;
  NamedRow set{{"ID", kSet}, {"PageID", kPage}, {"SourceOwnerID", kSet}, {"TargetOwnerD", kSet}};
  // A second set of the page, with no sources.
  NamedRow other{{"ID", kSet + 1}, {"PageID", kPage}};
  RxActionRef start = Act(23, kSet);

  void Source(std::int32_t object, std::int32_t owner = kSet, KindCode kind = kKindShape) {
    sources.push_back({{"ID", static_cast<std::int32_t>(sources.size() + 1)},
                       {"OwnerID", owner},
                       {"ObjectType", std::int32_t{kind}},
                       {"ObjectID", object}});
  }
  void Target(std::int32_t site, std::int32_t owner = kSet) {
    targets.push_back({{"ID", static_cast<std::int32_t>(targets.size() + 1)},
                       {"OwnerID", owner},
                       {"ObjectID", site}});
  }

  std::string Write(const std::string& folder) {
    const auto shapes = RegisterShapeKind();
    const auto images = RegisterImageKind();
    const auto tab_kind = RegisterTabKind();
    const auto position_kind = RegisterPositionKind();
    const auto drop_kind = RegisterDropSiteKind();
    const auto drag_kind = RegisterDragSetKind();
    std::vector<PlayedPage> pages{{kPage,
                                   {{"StartAction", start.Action},
                                    {"StartID", start.ID},
                                    {"FirstTab", tabs.empty() ? -1 : 1}},
                                   layers,
                                   true}};
    ProjectRows rows;
    auto layered = AddPlayedPages(rows, pages, kPaper);
    rows.project["Version"] = kPlayedVersion;
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kPlayedVersion);
    AddKindRows(builder, shapes->Helper(), ById(layered[kKindShape]));
    if (!layered[kKindImage].empty())
      AddKindRows(builder, images->Helper(), ById(layered[kKindImage]));
    AddKindRows(builder, position_kind->Helper(), ById(positions));
    AddKindRows(builder, drop_kind->Helper(), ById(sites));
    AddKindRows(builder, drag_kind->Helper(), {set, other});
    AddRows(builder, TxDrag::kSourceTable, drag_kind->Helper().SourceFields(), sources);
    AddRows(builder, TxDrag::kTargetTable, drag_kind->Helper().TargetFields(), targets);
    std::vector<NamedRow> tab_rows;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const auto id = static_cast<std::int32_t>(i + 1);
      tab_rows.push_back({{"ID", id},
                          {"PageID", kPage},
                          {"ItemType", std::int32_t{tabs[i].first}},
                          {"ItemID", tabs[i].second},
                          {"NextTab", i + 1 < tabs.size() ? id + 1 : 0}});
    }
    AddKindRows(builder, tab_kind->Helper(), tab_rows);
    std::vector<NamedRow> resources;
    for (std::int32_t id : pictures) {
      resources.push_back({{"ID", id},
                           {"Name", "Picture " + std::to_string(id)},
                           {"FileType", std::int32_t{1}},
                           {"Path", "bmp\\" + std::to_string(id) + ".bmp"},
                           {"InUse", true}});
      gfx::Bitmap bitmap(20, 20);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) bitmap.setPixel(x, y, 0x00008000);
      std::filesystem::create_directories(folder + "bmp");
      const std::vector<std::uint8_t> bytes = makeBmp(bitmap, BmpOptions{});
      std::ofstream(folder + "bmp/" + std::to_string(id) + ".bmp", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    TxResourceHelper resource_loader;
    AddRows(builder, TxResourceHelper::kTable, resource_loader.Fields(), resources);
    return WritePlayedProject(folder, "drag.kvq", builder.Build(), pages, kPlayedVersion);
  }
};

class DragPlayed : public ::testing::Test, public SteppedShell {
 protected:
  void Play(std::vector<Step> steps) {
    SteppedShell::Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  RxObjectState& State(std::int32_t id, KindCode kind = kKindShape) {
    auto* object = dynamic_cast<TxVisibleObject*>(Window().Active()->FindItem(kind, id));
    if (object == nullptr)
      throw std::runtime_error("object not on the page: " + std::to_string(id));
    return object->GetState();
  }
  TxDrop& DropSite(std::int32_t id) {
    auto* site = dynamic_cast<TxDrop*>(Window().Active()->FindItem(kKindDropSite, id));
    if (site == nullptr) throw std::runtime_error("no drop site " + std::to_string(id));
    return *site;
  }
  // Presses at (x, y) on the form, moves by (dx, dy) in steps, releases.
  void Drag(int x, int y, int dx, int dy, int steps = 4) {
    headless->press(Form(), x, y);
    for (int i = 1; i <= steps; ++i) headless->move(Form(), x + dx * i / steps, y + dy * i / steps);
    headless->release(Form(), x + dx, y + dy);
  }
  std::pair<int, int> At(std::int32_t id) {
    const RxObjectState& s = State(id);
    return {s.Left, s.Top};
  }

  ScratchFolder folder;
  DragProject project;
};

using Place = std::pair<int, int>;

// A drop onto a site snaps the object onto the site's position, marks the
// object as on the site and the site occupied, and runs the site's hit
// action 100 ms later, not during the release. A second object cannot
// land on the occupied site; dragging the first away frees the site at
// the press, so the second lands there next.
TEST_F(DragPlayed, ADropSnapsOccupiesAndRunsTheHitActionLater) {
  project.layers = {Piece(1, 10, 10), Piece(2, 10, 60)};
  project.positions = {{{"ID", 40}, {"PageID", kPage}, {"Left", 200}, {"Top", 100}}};
  project.sites = {Site(60, kKindPosition, 40,
                        {{"Tolerance", 15}, {"SnapTo", true}, {"HitAction", 38}, {"HitID", 7}})};
  project.Source(1);
  project.Source(2);
  project.Target(60);
  Play({
      [&] {
        Actions();
        Drag(15, 15, 190, 95);  // top-left to (200, 100)
        Wait(50);
      },
      [&] {
        EXPECT_EQ(At(1), Place(200, 100));
        EXPECT_EQ(State(1).DropSiteID, 60);
        EXPECT_TRUE(DropSite(60).Occupied());
        EXPECT_EQ(Window().LastDropID(), 60);
        EXPECT_TRUE(Actions().empty());  // not yet
        Wait(60);
      },
      [&] {
        EXPECT_EQ(Actions(), (std::vector<std::string>{Mark(7)}));
        EXPECT_EQ(Pixel(205, 105), Rgb(kGold));  // lit: it would land on a site
        Drag(15, 65, 188, 40);                   // the second over the occupied site
        Wait(120);
      },
      [&] {
        EXPECT_EQ(At(2), Place(198, 100));  // released where it was, no snap
        EXPECT_EQ(State(2).DropSiteID, 0);
        EXPECT_TRUE(Actions().empty());
        headless->press(Form(), 219, 119);  // the first (the second covers its left)
        Wait(1);
      },
      [&] {
        EXPECT_FALSE(DropSite(60).Occupied());
        EXPECT_EQ(State(1).DropSiteID, 0);
        headless->move(Form(), 119, 219);
        headless->release(Form(), 119, 219);
        Drag(200, 105, 2, 2);  // the second, onto the free site
        Wait(120);
      },
      [&] {
        EXPECT_EQ(At(2), Place(200, 100));
        EXPECT_EQ(State(2).DropSiteID, 60);
        EXPECT_EQ(State(1).DropSiteID, 0);
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// A site on an object takes the object's stored rectangle widened by one
// pixel, whatever moved it since; the hot-spot codes pick the edge or the
// centre of the dragged object that must fall inside; without snap the
// object stays where it was released yet counts as on the site; of two
// overlapping free sites the first listed wins.
TEST_F(DragPlayed, HotSpotsAndObjectTargetsDecideWhichSiteIsHit) {
  const struct {
    const char* name;
    int lr, tb, dx, dy;
    std::int32_t site;
  } cases[] = {
      // The target block 5 lies at (200, 100) to (240, 140); piece 20 by 20 from (10, 10).
      // Site 61 has the hot spot of the case, site 62 the whole object.
      {"whole, touching the widened right edge", 0, 0, 230, 90, 61},
      {"whole, one pixel further misses", 0, 0, 231, 90, 0},
      {"left edge inside", 1, 1, 190, 90, 61},
      {"left edge outside: the second site", 1, 1, 180, 90, 62},
      {"centre inside", 2, 2, 211, 111, 61},
      {"centre outside", 2, 2, 170, 70, 0},
      {"right edge inside", 3, 3, 171, 71, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project = DragProject{};
    project.layers = {Block(5, 200, 100, 40, 40, kBlue), Piece(1, 10, 10)};
    project.sites = {Site(61, kKindShape, 5, {{"AlignLR", c.lr}, {"AlignTB", c.tb}}),
                     Site(62, kKindShape, 5)};
    project.Source(1);
    project.Target(61);
    project.Target(62);
    Play({
        [&] {
          Drag(15, 15, c.dx, c.dy);
          Wait(1);
        },
        [&] {
          EXPECT_EQ(At(1), Place(10 + c.dx, 10 + c.dy));
          EXPECT_EQ(State(1).DropSiteID, c.site);
          EXPECT_EQ(DropSite(61).Occupied(), c.site == 61);
          EXPECT_EQ(DropSite(62).Occupied(), c.site == 62);
        },
    });
  }
}

// A miss with snap-back returns the object at once with Duration 0, and by
// one step per 20 ms tick over the duration otherwise (a duration under
// 20 ms is one step); without snap-back it stays where it was released.
// A miss runs the empty action, never a hit action.
TEST_F(DragPlayed, AMissSnapsBackAtOnceOrByTheReturnMove) {
  const struct {
    const char* name;
    bool snap_back;
    int duration;
    Place after_20ms;
    Place at_end;
  } cases[] = {
      {"no snap-back", false, 0, {110, 60}, {110, 60}},
      {"at once", true, 0, {10, 10}, {10, 10}},
      {"ten ms: one step", true, 10, {10, 10}, {10, 10}},
      {"100 ms: five steps", true, 100, {90, 50}, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project = DragProject{};
    project.layers = {Piece(1, 10, 10)};
    project.set["SnapBack"] = c.snap_back;
    project.set["Duration"] = c.duration;
    project.set["UseHit"] = true;
    project.set["HitAction"] = 38;
    project.set["HitID"] = 9;
    project.Source(1);
    Play({
        [&] {
          Actions();
          Drag(15, 15, 100, 50);
          Wait(21);
        },
        [&] {
          EXPECT_EQ(At(1), c.after_20ms);
          Wait(200);
        },
        [&] {
          EXPECT_EQ(At(1), c.at_end);
          EXPECT_EQ(State(1).DropSiteID, 0);
          EXPECT_TRUE(Actions().empty());
        },
    });
  }
}

// Axis locks ignore one direction of the mouse; bounds from two positions
// keep the object's top-left inside their rectangle (the rest may stick
// out); bounds from one position leave the drag free.
TEST_F(DragPlayed, AxisLocksAndBoundsLimitTheDrag) {
  const struct {
    const char* name;
    NamedRow set;
    int dx, dy;
    Place end;
  } cases[] = {
      {"free", {}, 150, 120, {160, 130}},
      {"up and down only", {{"LeftRight", false}}, 150, 120, {10, 130}},
      {"left and right only", {{"UpDown", false}}, 150, 120, {160, 10}},
      {"neither", {{"LeftRight", false}, {"UpDown", false}}, 150, 120, {10, 10}},
      {"bounded", {{"Bound1", 41}, {"Bound2", 42}}, 300, 250, {100, 80}},
      {"bounded, back to the minimum", {{"Bound1", 42}, {"Bound2", 41}}, -5, -8, {5, 5}},
      {"one bound only", {{"Bound1", 41}}, 300, 250, {310, 260}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project = DragProject{};
    project.layers = {Piece(1, 10, 10)};
    project.positions = {{{"ID", 41}, {"PageID", kPage}, {"Left", 5}, {"Top", 5}},
                         {{"ID", 42}, {"PageID", kPage}, {"Left", 100}, {"Top", 80}}};
    for (const auto& [column, value] : c.set) project.set[column] = value;
    project.Source(1);
    Play({
        [&] {
          Drag(15, 15, c.dx, c.dy, 6);
          Wait(1);
        },
        [&] { EXPECT_EQ(At(1), c.end); },
    });
  }
}

// Two drops within 100 ms both run their hit actions, in order, each
// 100 ms after its own drop.
TEST_F(DragPlayed, TwoDropsInQuickSuccessionRunBothHitActions) {
  project.layers = {Piece(1, 10, 10), Piece(2, 10, 60)};
  project.positions = {{{"ID", 40}, {"PageID", kPage}, {"Left", 200}, {"Top", 100}},
                       {{"ID", 43}, {"PageID", kPage}, {"Left", 200}, {"Top", 200}}};
  project.sites = {
      Site(60, kKindPosition, 40, {{"Tolerance", 15}, {"HitAction", 38}, {"HitID", 1}}),
      Site(63, kKindPosition, 43, {{"Tolerance", 15}, {"HitAction", 38}, {"HitID", 2}})};
  project.Source(1);
  project.Source(2);
  project.Target(60);
  project.Target(63);
  Play({
      [&] {
        Actions();
        Drag(15, 15, 190, 90);
        Wait(30);
      },
      [&] {
        Drag(15, 65, 190, 140);
        Wait(75);
      },
      [&] {
        EXPECT_EQ(Actions(), (std::vector<std::string>{Mark(1)}));
        Wait(40);
      },
      [&] { EXPECT_EQ(Actions(), (std::vector<std::string>{Mark(2)})); },
  });
}

// Ctrl with the arrows drags the hot image (a draggable image with a
// highlight is made hot by its tab stop): each key moves it 10 pixels;
// releasing Ctrl drops it, and the site's hit action runs 100 ms later.
// Without a hot image the keys move nothing.
TEST_F(DragPlayed, CtrlWithTheArrowsDragsTheHotImageAndReleasingCtrlDropsIt) {
  NamedRow image{{"ID", 3},      {"Name", "i3"},    {"Left", 10},     {"Top", 10},
                 {"Width", 20},  {"Height", 20},    {"Style", 2},     {"Highlight", true},
                 {"Options", 0}, {"MainFileID", 8}, {"ImageType", 1}, {"Visible", true}};
  project.layers = {Piece(1, 10, 100), LayerItem{kKindImage, std::move(image), {}}};
  project.tabs = {{kKindImage, 3}};
  project.pictures = {8};
  project.positions = {{{"ID", 40}, {"PageID", kPage}, {"Left", 40}, {"Top", 20}}};
  project.sites = {Site(60, kKindPosition, 40,
                        {{"Tolerance", 5}, {"SnapTo", true}, {"HitAction", 38}, {"HitID", 7}})};
  project.Source(1);
  project.Source(3, kSet, kKindImage);
  project.Target(60);
  const auto image_at = [&] {
    const RxObjectState& s = State(3, kKindImage);
    return Place(s.Left, s.Top);
  };
  Play({
      [&] {
        Actions();
        headless->move(Form(), 15, 105);  // over the shape: nothing is hot
        headless->keyDown(Form(), ui::key::kRight, ui::kCtrl);
        headless->keyUp(Form(), ui::key::kCtrlKey, 0);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(At(1), Place(10, 100));
        EXPECT_EQ(image_at(), Place(10, 10));
        headless->pressKey(Form(), ui::key::kTab);  // the image is hot
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(State(3, kKindImage).Highlighted);
        for (int i = 0; i < 3; ++i) headless->keyDown(Form(), ui::key::kRight, ui::kCtrl);
        headless->keyDown(Form(), ui::key::kDown, ui::kCtrl);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(image_at(), Place(40, 20));
        EXPECT_TRUE(Actions().empty());
        headless->keyUp(Form(), ui::key::kCtrlKey, 0);
        Wait(50);
      },
      [&] {
        EXPECT_EQ(image_at(), Place(40, 20));
        EXPECT_EQ(State(3, kKindImage).DropSiteID, 60);
        EXPECT_TRUE(Actions().empty());
        Wait(60);
      },
      [&] { EXPECT_EQ(Actions(), (std::vector<std::string>{Mark(7)})); },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// Only the enabled set lets its sources move: before "Enable drag", and
// after "Disable drag" naming any set, a press drags nothing.
TEST_F(DragPlayed, OnlyTheEnabledSetDrags) {
  project.layers = {Piece(1, 10, 10, Act(24, kSet + 1)), Piece(2, 10, 60)};
  project.start = {};
  project.Source(1);
  project.Source(2);
  project.layers.push_back(Block(3, 300, 10, 20, 20, kBlue, Act(23, kSet)));
  Play({
      [&] {
        Drag(15, 65, 50, 0);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(At(2), Place(10, 60));
        Click("Shc3");  // Enable drag
      },
      [&] {
        EXPECT_EQ(Window().DragSetID(), kSet);
        Drag(15, 65, 50, 0);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(At(2), Place(60, 60));
        Click("Shc1");  // Disable drag naming the other set
      },
      [&] {
        EXPECT_EQ(Window().DragSetID(), 0);
        Drag(65, 65, 50, 0);
        Wait(1);
      },
      [&] { EXPECT_EQ(At(2), Place(60, 60)); },
  });
}

// Sources and sites that name nothing, and sites with empty or huge
// areas, leave error-list lines; nothing of them is dragged or hit, and
// the rest of the set works. A negative tolerance shrinks the area: only
// one left with nothing in it is refused.
TEST_F(DragPlayed, BadSourcesAndSitesLeaveErrorLinesAndDragNothing) {
  project.layers = {Piece(1, 10, 10), Piece(2, 200, 150)};
  project.sites = {Site(64, kKindShape, 77),                           // no such object
                   Site(65, kKindPosition, 40, {{"Tolerance", -30}}),  // empty
                   Site(66, kKindPosition, 40,
                        {{"Tolerance", 2000000000}, {"HitAction", 38}, {"HitID", 3}}),  // huge
                   Site(67, kKindShape, 2, {{"Tolerance", -5}}),                        // shrunk
                   Site(68, kKindShape, 2, {{"Tolerance", -11}})};  // shrunk to nothing
  project.positions = {{{"ID", 40}, {"PageID", kPage}, {"Left", 300}, {"Top", 200}}};
  project.Source(88);  // no such shape
  project.Source(1);
  for (std::int32_t id : {64, 98, 65, 66}) project.Target(id);
  Play({
      [&] {
        Actions();
        Drag(15, 15, 40, 40);
        Wait(120);
      },
      [&] {
        EXPECT_EQ(State(1).DropSiteID, 66);
        EXPECT_EQ(Actions(), (std::vector<std::string>{Mark(3)}));
        // The 20 by 20 shape at (200, 150) spans 21 by 21 pixels, less 5
        // on every side.
        gfx::Rect area;
        gfx::Point anchor;
        std::int32_t element = 0;
        ASSERT_TRUE(DropSite(67).TargetArea(area, anchor, element));
        EXPECT_EQ(area, (gfx::Rect{205, 155, 216, 166}));
        EXPECT_FALSE(DropSite(68).TargetArea(area, anchor, element));
      },
  });
  EXPECT_TRUE(HasError("its source (2, 88)"));
  EXPECT_TRUE(HasError("drop site ID=98"));
  EXPECT_TRUE(HasError("Drop site ID=64"));
  EXPECT_TRUE(HasError("Drop site ID=65: its area is empty"));
  EXPECT_FALSE(HasError("Drop site ID=67"));
  EXPECT_TRUE(HasError("Drop site ID=68: its area is empty"));
}

// A real SDL window (run under a virtual X server by CTest): the real
// pointer moves onto the piece, the button goes down, the pointer carries
// the piece over the site, the button comes up; the piece snaps onto the
// site, the window shows it there, and the site's hit action runs 100 ms
// after the drop.
TEST(SdlVisual, TheRealMouseDragsAnObjectOntoADropSite) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  ScratchFolder folder;
  DragProject project;
  project.layers = {Piece(1, 20, 20)};
  project.positions = {{{"ID", 40}, {"PageID", kPage}, {"Left", 200}, {"Top", 100}}};
  project.sites = {Site(60, kKindPosition, 40,
                        {{"Tolerance", 15}, {"SnapTo", true}, {"HitAction", 38}, {"HitID", 7}})};
  project.Source(1);
  project.Target(60);
  const std::string path = project.Write(folder.Path());
  ASSERT_FALSE(path.empty());
  gfx::Bitmap shown;
  int stage = 0;
  Place carried, dropped;
  RealWindowRun run;
  // One stage a tick; a stage that waits for the display answers early.
  run.Play(path, folder.Path(), kPage, [&](TStandardWindow& w, ui::SdlBackend& sdl) {
    auto* piece = dynamic_cast<TxVisibleObject*>(w.Active()->FindItem(kKindShape, 1));
    if (piece == nullptr || w.DragSetID() != kSet) return false;
    const RxObjectState& state = piece->GetState();
    ui::Form& form = w.PlatformForm();
    switch (stage) {
      case 0:  // the piece is presented: the pointer goes onto it
        shown = sdl.readBack(form);
        if (shown.width() <= 30 || shown.height() <= 30 || shown.pixel(30, 30) != Rgb(kRed))
          return false;
        sdl.movePointer(form, 30, 30);
        break;
      case 1:
        sdl.injectPress(form, 30, 30);
        break;
      case 2:
        if (!w.Input()->Dragging()) return false;
        sdl.movePointer(form, 120, 70);
        break;
      case 3:
        if (state.Left != 110) return false;
        carried = {state.Left, state.Top};
        sdl.movePointer(form, 212, 111);  // within the site's tolerance
        break;
      case 4:
        if (state.Left != 202) return false;
        sdl.injectRelease(form, 212, 111);
        break;
      case 5:
        if (w.Input()->Dragging()) return false;
        dropped = {state.Left, state.Top};
        break;
      default:
        if (run.Trace().find(Mark(7)) == std::string::npos) return false;
        shown = sdl.readBack(form);
        ++stage;
        Project()->CloseProject();
        return true;
    }
    ++stage;
    return false;
  });
  ASSERT_EQ(stage, 7) << run.Trace();
  EXPECT_EQ(carried, Place(110, 60));
  EXPECT_EQ(dropped, Place(200, 100));  // snapped
  // The window shows the piece on the site, lit, and nothing where it was.
  ASSERT_GE(shown.width(), 240);
  EXPECT_EQ(shown.pixel(205, 105), Rgb(kGold));
  EXPECT_EQ(shown.pixel(218, 118), Rgb(kGold));
  EXPECT_EQ(shown.pixel(220, 120), Rgb(kPaper));
  EXPECT_EQ(shown.pixel(30, 30), Rgb(kPaper));
  // The hit action ran once, after the drop.
  const std::string lines = run.Trace();
  const std::size_t hit = lines.find(Mark(7));
  ASSERT_NE(hit, std::string::npos) << lines;
  EXPECT_EQ(lines.find(Mark(7), hit + 1), std::string::npos) << lines;
}

}  // namespace
}  // namespace kv::test
