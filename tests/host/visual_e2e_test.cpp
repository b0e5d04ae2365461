// The assembled player end to end with captions, shapes and images: the
// player shell opens a packed project with its packs, every window is a real
// runtime form, the real kinds build the pages, and input comes from the
// headless backend on its virtual clock. Geometry and colours are checked on
// the pixels the form presents (never antialiased text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/visible_object.h"
#include "core/window.h"
#include "host/player_shell.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/image.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"
#include "played_rows.h"
#include "real_window_run.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/bmp_maker.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

constexpr std::int32_t kVisualPageA = 11;
constexpr std::int32_t kVisualPageB = 12;
constexpr std::int32_t kVisualVersion = 3;

// "Clear page history" changes nothing on the page; its trace line names the
// ID it was given, so each object's click shows which object took it.
constexpr std::int32_t kMarkCode = 38;

NamedRow Placed(std::int32_t id, int left, int top, int width, int height, NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "Object " + std::to_string(id);
  more["Left"] = left;
  more["Top"] = top;
  more["Width"] = width;
  more["Height"] = height;
  return more;
}

// A borderless filled rectangle that marks its clicks.
NamedRow Block(std::int32_t id, int left, int top, int width, int height, std::int32_t colour,
               NamedRow more = {}) {
  more["Options"] = std::int32_t{0};
  more["BorderVisible"] = false;
  more["InteriorVisible"] = true;
  more["InteriorColour"] = colour;
  if (!more.count("ClickAction")) {
    more["ClickAction"] = kMarkCode;
    more["ClickID"] = id;
  }
  return Placed(id, left, top, width, height, std::move(more));
}

// Two stripes, red above blue, so that stretching shows where each lands.
gfx::Bitmap Stripes(int width, int height) {
  gfx::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, y < height / 2 ? 0x00FF0000 : 0x000000FF);
  return bitmap;
}

gfx::Bitmap Plain(int width, int height, std::uint32_t pixel) {
  gfx::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, pixel);
  return bitmap;
}

// A project of one window (client 400 by 300) with pages A and B, written
// with the loaders' own columns, its packs beside it.
class VisualProject {
 public:
  // Objects of a page, bottom first: each lies above the ones added before.
  void Caption(std::int32_t page, NamedRow row) { Add(page, TxCaption::kKind, std::move(row)); }
  void Shape(std::int32_t page, NamedRow row) { Add(page, TxShape::kKind, std::move(row)); }
  void Image(std::int32_t page, NamedRow row) { Add(page, TxImage::kKind, std::move(row)); }
  // A picture in the page's pack (a resource row "bmp\<id>.bmp").
  void Picture(std::int32_t page, std::int32_t id, const gfx::Bitmap& bitmap) {
    PictureBytes(page, id, makeBmp(bitmap, BmpOptions{}));
  }
  // The page's tab chain in the order given: (kind, ID) per stop.
  void Tabs(std::int32_t page, std::vector<std::pair<std::int32_t, std::int32_t>> stops) {
    first_tab_[page] = next_tab_id_;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const std::int32_t id = next_tab_id_++;
      tabs_.push_back(Row{Variant(id), Variant("Tab " + std::to_string(id)),
                          Variant(stops[i].first), Variant(stops[i].second),
                          Variant(i + 1 < stops.size() ? id + 1 : 0)});
    }
  }

  // Bytes in the page's pack under a picture's resource row.
  void PictureBytes(std::int32_t page, std::int32_t id, std::vector<std::uint8_t> bytes) {
    AddResource(id);
    pictures_[page].push_back({id, std::move(bytes)});
  }
  // A picture file beside the project ("bmp\<id>.bmp"), read directly.
  void PictureFile(std::int32_t id, const gfx::Bitmap& bitmap) {
    AddResource(id);
    files_.push_back({id, makeBmp(bitmap, BmpOptions{})});
  }
  // Page B belongs to a second window (client 200 by 100) instead.
  // position: the window's Position (0: centred on the screen, 3: right of
  // the first window).
  void SecondWindowShowsPageB(std::int32_t position = 0) {
    second_window_ = true;
    second_position_ = position;
  }
  // Further columns of a page's row.
  void PageColumns(std::int32_t page, NamedRow more) { page_columns_[page] = std::move(more); }

  // Writes the project and its packs into folder; answers the project's path.
  std::string Write(const std::string& folder) {
    const std::unique_ptr<CaptionKind> captions = RegisterCaptionKind();
    const std::unique_ptr<ShapeKind> shapes = RegisterShapeKind();
    const std::unique_ptr<ImageKind> images = RegisterImageKind();
    TxResourceHelper resource_loader;

    std::map<KindCode, std::vector<NamedRow>> tables;
    std::vector<NamedRow> pages;
    for (std::int32_t page : {kVisualPageA, kVisualPageB}) {
      NamedRow row = page_columns_[page];
      row["Colour"] = kPaper;
      row["FirstTab"] = first_tab_.count(page) ? first_tab_[page] : -1;
      auto& layers = layers_[page];
      for (std::size_t i = 0; i < layers.size(); ++i) {
        NamedRow object = layers[i].second;
        const auto below = i > 0 ? layers[i - 1] : std::pair<KindCode, NamedRow>{0, {{"ID", 0}}};
        const auto above =
            i + 1 < layers.size() ? layers[i + 1] : std::pair<KindCode, NamedRow>{0, {{"ID", 0}}};
        object["PageID"] = page;
        object["NextLayerType"] = std::int32_t{below.first};
        object["NextLayerID"] = below.second.at("ID");
        object["LastLayerType"] = std::int32_t{above.first};
        object["LastLayerID"] = above.second.at("ID");
        tables[layers[i].first].push_back(std::move(object));
      }
      if (!layers.empty()) {
        row["FirstLayerType"] = std::int32_t{layers.back().first};
        row["FirstLayerID"] = layers.back().second.at("ID");
      }
      rows_.Page(page, page == kVisualPageB && second_window_ ? 2 : 1,
                 page == kVisualPageA ? "A" : "B", std::move(row));
    }
    rows_.Window(1, kVisualPageA,
                 {{"Width", std::int32_t{406}},
                  {"Height", std::int32_t{327}},
                  {"Position", std::int32_t{0}}});
    if (second_window_)
      rows_.Window(2, kVisualPageB,
                   {{"Width", std::int32_t{206}},
                    {"Height", std::int32_t{127}},
                    {"Position", second_position_}});
    rows_.project["Version"] = kVisualVersion;

    ProjectBuilder builder = rows_.Builder();
    builder.ContentVersion(kVisualVersion);
    auto by_id = [](std::vector<NamedRow> rows) {
      std::stable_sort(rows.begin(), rows.end(), [](const NamedRow& a, const NamedRow& b) {
        return a.at("ID").AsInt() < b.at("ID").AsInt();
      });
      return rows;
    };
    AddKindRows(builder, captions->Helper(), by_id(tables[TxCaption::kKind]));
    AddKindRows(builder, shapes->Helper(), by_id(tables[TxShape::kKind]));
    AddKindRows(builder, images->Helper(), by_id(tables[TxImage::kKind]));
    AddRows(builder, TxResourceHelper::kTable, resource_loader.Fields(), by_id(resources_));
    builder.AddTable(TxEntity::TableTagOfKind(24),
                     {Column("ID", kFieldInteger), Column("Name", kFieldString, 40),
                      Column("ItemType", kFieldSmallInt), Column("ItemID", kFieldInteger),
                      Column("NextTab", kFieldInteger)},
                     tabs_);
    const std::vector<std::uint8_t> bytes = builder.Build();
    const std::string path = folder + "visual.kvq";
    if (bytes.empty() || !WriteBytes(path, bytes)) return {};
    for (std::int32_t pack_id : {0, kVisualPageA, kVisualPageB}) {
      PackBuilder pack;
      pack.Version(kVisualVersion);
      for (const auto& [id, bmp] : pictures_[pack_id])
        pack.AddFile(std::to_string(id) + ".bmp", bmp);
      if (pack.WriteTo(folder, std::to_string(pack_id) + ".kvp").empty()) return {};
    }
    if (!files_.empty()) std::filesystem::create_directories(folder + "bmp");
    for (const auto& [id, bytes] : files_)
      if (!WriteBytes(folder + "bmp/" + std::to_string(id) + ".bmp", bytes)) return {};
    return path;
  }

 private:
  // The resource row of picture id: a bitmap at "bmp\<id>.bmp".
  void AddResource(std::int32_t id) {
    resources_.push_back({{"ID", id},
                          {"Name", "Picture " + std::to_string(id)},
                          {"FileType", std::int32_t{1}},
                          {"Path", "bmp\\" + std::to_string(id) + ".bmp"},
                          {"InUse", true}});
  }
  void Add(std::int32_t page, KindCode kind, NamedRow row) {
    layers_[page].push_back({kind, std::move(row)});
  }
  static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

  ProjectRows rows_;
  std::map<std::int32_t, std::vector<std::pair<KindCode, NamedRow>>> layers_;
  std::vector<NamedRow> resources_;
  std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>>> pictures_;
  std::map<std::int32_t, std::int32_t> first_tab_;
  std::map<std::int32_t, NamedRow> page_columns_;
  bool second_window_ = false;
  std::int32_t second_position_ = 0;
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> files_;
  std::vector<Row> tabs_;
  std::int32_t next_tab_id_ = 1;
};

// Plays a VisualProject in the player shell with the runtime window factory,
// one step at each idle turn of the loop.
class VisualPlayerTest : public ::testing::Test, public SteppedShell {
 protected:
  void Play(std::vector<Step> steps) {
    SteppedShell::Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  // A live object of the current window's page.
  TxVisibleObject* Object(KindCode kind, std::int32_t id) {
    auto* object = dynamic_cast<TxVisibleObject*>(Window().Active()->FindItem(kind, id));
    if (object == nullptr)
      throw std::runtime_error("object not on the page: " + std::to_string(id));
    return object;
  }
  std::vector<std::string> Marks() const { return Lines("action 38 "); }

  ScratchFolder folder;
  VisualProject project;
};

// ---- Clicks ----

// A caption, a shape and an image, each clicked by its control name and by
// a point inside it; a passive image and the page background run the
// page's Click action instead.
TEST_F(VisualPlayerTest, ClicksByNameAndByPointReachEachKind) {
  constexpr std::int32_t kPageClick = 99;
  project.PageColumns(kVisualPageA, {{"ClickAction", kMarkCode}, {"ClickID", kPageClick}});
  project.Picture(kVisualPageA, 7, Plain(40, 30, 0x00008000));
  project.Image(
      kVisualPageA,
      Placed(4, 250, 100, 40, 30,
             {{"MainFileID", 7}, {"Style", 0}, {"ClickAction", kMarkCode}, {"ClickID", 4}}));
  project.Caption(kVisualPageA,
                  Placed(1, 10, 10, 100, 20,
                         {{"Text", "Caption"}, {"ClickAction", kMarkCode}, {"ClickID", 1}}));
  project.Shape(kVisualPageA, Block(2, 150, 10, 60, 40, kRed));
  project.Image(
      kVisualPageA,
      Placed(3, 250, 10, 40, 30,
             {{"MainFileID", 7}, {"Style", 1}, {"ClickAction", kMarkCode}, {"ClickID", 3}}));
  const struct {
    const char* target;
    int x, y;
    std::int32_t id;
  } cases[] = {{"Cap1", 0, 0, 1},
               {"Shc2", 0, 0, 2},
               {"Img3", 0, 0, 3},
               {nullptr, 15, 25, 1},
               {nullptr, 205, 45, 2},
               {nullptr, 251, 11, 3},
               {"Img4", 0, 0, kPageClick},
               {nullptr, 260, 110, kPageClick},
               {nullptr, 300, 200, kPageClick}};
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([&, c] {
      trace.str("");
      if (c.target != nullptr)
        EXPECT_TRUE(headless->clickControl(Form(), c.target)) << c.target;
      else
        headless->click(Form(), c.x, c.y);
      Wait(1);
    });
    steps.push_back([&, c] {
      EXPECT_EQ(Marks(), std::vector<std::string>{Mark(c.id)})
          << (c.target ? c.target : "point") << " " << c.x << "," << c.y;
    });
  }
  Play(std::move(steps));
}

// Where objects overlap, the one drawn on top takes the click, whatever the
// order in which their controls were made (captions are built before
// shapes, shapes before images).
TEST_F(VisualPlayerTest, TheTopmostObjectUnderThePointTakesTheClick) {
  project.Picture(kVisualPageA, 7, Plain(60, 60, 0x00008000));
  // Bottom to top: an image, a shape over it, a caption over the shape.
  project.Image(
      kVisualPageA,
      Placed(3, 20, 20, 60, 60,
             {{"MainFileID", 7}, {"Style", 1}, {"ClickAction", kMarkCode}, {"ClickID", 3}}));
  project.Shape(kVisualPageA, Block(2, 40, 40, 80, 80, kRed));
  project.Caption(
      kVisualPageA,
      Placed(1, 60, 60, 100, 20, {{"Text", "Top"}, {"ClickAction", kMarkCode}, {"ClickID", 1}}));
  // A hidden shape over everything takes nothing.
  project.Shape(kVisualPageA, Block(5, 0, 0, 200, 200, kBlue, {{"Visible", false}}));
  const struct {
    int x, y;
    std::int32_t id;
  } cases[] = {{25, 25, 3}, {45, 45, 2}, {65, 65, 1}, {130, 70, 1}, {100, 100, 2}};
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([&, c] {
      trace.str("");
      headless->click(Form(), c.x, c.y);
      Wait(1);
    });
    steps.push_back(
        [&, c] { EXPECT_EQ(Marks(), std::vector<std::string>{Mark(c.id)}) << c.x << "," << c.y; });
  }
  Play(std::move(steps));
}

// ---- Hover, keys and Tab ----

// Pointing at a shape fills it with its highlight colour (and shows the
// click cursor) and at an image shows its highlight picture; moving off
// onto the page, or Escape, takes it away; Enter clicks the hot image.
TEST_F(VisualPlayerTest, HoverHighlightsTheObjectUnderThePointerAndMovingOffRemovesIt) {
  project.Picture(kVisualPageA, 7, Plain(40, 40, 0x00008000));
  project.Picture(kVisualPageA, 8, Plain(40, 40, 0x00FFFF00));
  project.Shape(kVisualPageA,
                Block(2, 20, 20, 60, 60, kRed,
                      {{"Style", 1}, {"Highlight", true}, {"HighlightColour", kGold}}));
  project.Image(kVisualPageA, Placed(3, 120, 20, 40, 40,
                                     {{"MainFileID", 7},
                                      {"HighlightFileID", 8},
                                      {"Style", 1},
                                      {"Highlight", true},
                                      {"ClickAction", kMarkCode},
                                      {"ClickID", 3}}));
  int plain_cursor = 0;
  Play({
      [&] {
        EXPECT_EQ(Pixel(50, 50), Rgb(kRed));
        EXPECT_EQ(Pixel(140, 40), 0x00008000u);
        plain_cursor = headless->shownCursor();
        headless->move(Form(), 50, 50);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(50, 50), Rgb(kGold));
        EXPECT_NE(headless->shownCursor(), plain_cursor);  // the click cursor
        headless->move(Form(), 140, 40);
        Wait(1);
      },
      [&] {
        // The shape lost its highlight when the image took the pointer.
        EXPECT_EQ(Pixel(50, 50), Rgb(kRed));
        EXPECT_EQ(Pixel(140, 40), 0x00FFFF00u);
        headless->move(Form(), 300, 200);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(140, 40), 0x00008000u);
        EXPECT_EQ(Pixel(300, 200), Rgb(kPaper));
        EXPECT_EQ(headless->shownCursor(), plain_cursor);
        // Escape puts out the highlight of the object pointed at.
        headless->move(Form(), 50, 50);
        headless->pressKey(Form(), ui::key::kEscape);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(50, 50), Rgb(kRed));
        // Enter clicks the hot image and puts its highlight out.
        headless->move(Form(), 140, 40);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(140, 40), 0x00FFFF00u);
        trace.str("");
        headless->pressKey(Form(), ui::key::kEnter);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Marks(), std::vector<std::string>{Mark(3)});
        EXPECT_EQ(Pixel(140, 40), 0x00008000u);
      },
  });
}

// Stored bounds near the ends of the integer range (Left + Width and Top +
// Height far above 2^31 - 1, or far below -2^31): the objects are clamped
// where their rectangles are made, so hovering, painting and clicking over
// them stay defined and hit the object that covers the point.
TEST_F(VisualPlayerTest, ObjectsWithHugeStoredBoundsAreHoveredAndClickedSafely) {
  constexpr std::int32_t kMax = 2147483647;
  const NamedRow lit{{"Style", 1}, {"Highlight", true}, {"HighlightColour", kGold}};
  project.Image(kVisualPageA, Placed(3, -kMax, -kMax, kMax, kMax, lit));
  project.Shape(kVisualPageA, Block(2, 10, 10, kMax, kMax, kRed, lit));
  project.Caption(kVisualPageA, Placed(1, kMax - 5, kMax - 5, kMax, kMax, {{"Text", "far"}}));
  Play({
      [&] {
        EXPECT_EQ(Pixel(50, 50), Rgb(kRed));
        headless->move(Form(), 50, 50);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(50, 50), Rgb(kGold));
        EXPECT_EQ(Pixel(5, 5), Rgb(kPaper));
        headless->move(Form(), 399, 299);
        headless->click(Form(), 399, 299);
        Wait(1);
      },
      [&] { EXPECT_EQ(Marks(), std::vector<std::string>{Mark(2)}); },
  });
}

// Tab walks the page's tab chain, skipping a hidden stop and one that has
// no highlight, and lighting a caption stop too; Shift+Tab goes back from
// the first to the last. Enter clicks a hot shape, but only puts out the
// highlight of a hot caption.
TEST_F(VisualPlayerTest, TabWalksTheTabStopsAndEnterClicksTheHotShape) {
  const NamedRow lit{{"Style", 1}, {"Highlight", true}, {"HighlightColour", kGold}};
  project.Shape(kVisualPageA, Block(2, 10, 10, 40, 40, kRed, lit));
  NamedRow hidden = lit;
  hidden["Visible"] = false;
  project.Shape(kVisualPageA, Block(4, 60, 10, 40, 40, kRed, hidden));
  project.Shape(kVisualPageA, Block(5, 110, 10, 40, 40, kRed, {{"Style", 1}}));
  project.Shape(kVisualPageA, Block(6, 160, 10, 40, 40, kBlue, lit));
  project.Caption(kVisualPageA, Placed(7, 10, 100, 100, 20,
                                       {{"Text", "Stop"},
                                        {"Style", 1},
                                        {"Highlight", true},
                                        {"HighlightColour", kGold},
                                        {"ClickAction", kMarkCode},
                                        {"ClickID", 7}}));
  project.Tabs(kVisualPageA, {{2, 2}, {2, 4}, {2, 5}, {2, 6}, {1, 7}});
  // The shapes lit (by their x) and whether the caption is.
  auto lit_ones = [&] {
    std::vector<int> on;
    for (int x : {30, 180})
      if (Pixel(x, 30) == Rgb(kGold)) on.push_back(x);
    if (Object(1, 7)->GetState().Highlighted) on.push_back(7);
    return on;
  };
  using On = std::vector<int>;
  const struct {
    int key;
    ui::ShiftState shift;
    On lit;
  } keys[] = {
      {ui::key::kTab, 0, {30}},         {ui::key::kTab, 0, {180}},
      {ui::key::kTab, 0, {7}},          {ui::key::kTab, 0, {30}},  // round to the first again
      {ui::key::kTab, ui::kShift, {7}}, {ui::key::kEnter, 0, {}},  // the caption only goes out
  };
  std::vector<Step> steps{[&] {
    EXPECT_TRUE(lit_ones().empty());
    trace.str("");
  }};
  for (const auto& k : keys) {
    steps.push_back([&, k] {
      headless->pressKey(Form(), k.key, k.shift);
      Wait(1);
    });
    steps.push_back([&, k] { EXPECT_EQ(lit_ones(), k.lit) << "after key " << k.key; });
  }
  steps.insert(steps.end(), {
                                [&] {
                                  EXPECT_TRUE(Marks().empty());
                                  headless->move(Form(), 180, 30);
                                  Wait(1);
                                },
                                [&] {
                                  headless->pressKey(Form(), ui::key::kEnter);
                                  Wait(1);
                                },
                                [&] {
                                  EXPECT_EQ(Marks(), std::vector<std::string>{Mark(6)});
                                  EXPECT_TRUE(lit_ones().empty());
                                  // Pointing at a stop makes it the current one: Tab goes on from
                                  // it.
                                  headless->move(Form(), 30, 30);
                                  Wait(1);
                                },
                                [&] {
                                  EXPECT_EQ(lit_ones(), On{30});
                                  headless->pressKey(Form(), ui::key::kTab);
                                  Wait(1);
                                },
                                [&] { EXPECT_EQ(lit_ones(), On{180}); },
                            });
  Play(std::move(steps));
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// With a second window open and current, pointing at a shape of the first
// window lights it in the first window only; Tab goes to the newest window's
// stops; the first window's page keeps its own highlight state.
TEST_F(VisualPlayerTest, HoverAndTabReachTheWindowThatShowsTheObject) {
  project.SecondWindowShowsPageB();
  const NamedRow lit{{"Style", 1}, {"Highlight", true}, {"HighlightColour", kGold}};
  project.Shape(kVisualPageA, Block(2, 20, 20, 60, 60, kRed, lit));
  project.Shape(kVisualPageA,
                Block(3, 120, 20, 30, 30, kGreen, {{"ClickAction", 2}, {"ClickID", 2}}));
  project.Tabs(kVisualPageA, {{2, 2}});
  project.Shape(kVisualPageB, Block(20, 10, 10, 40, 40, kBlue, lit));
  project.Tabs(kVisualPageB, {{2, 20}});
  Play({
      [&] {
        EXPECT_TRUE(headless->clickControl(Form(1), "Shc3"));
        Wait(5);
      },
      [&] {
        ASSERT_EQ(Window().PageID(), kVisualPageB);  // the second window is current
        headless->move(Form(1), 50, 50);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(50, 50, 1), Rgb(kGold));
        EXPECT_EQ(Pixel(30, 30, 2), Rgb(kBlue));
        headless->move(Form(1), 300, 200);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(50, 50, 1), Rgb(kRed));
        headless->pressKey(Form(2), ui::key::kTab);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(30, 30, 2), Rgb(kGold));
        EXPECT_EQ(Pixel(50, 50, 1), Rgb(kRed));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Timed effects ----

// A timed move of an image (a move record started as the move kind will
// start it): a tick that comes 150 ms late catches up, and the image ends
// exactly on its target, drawn there and gone from where it was.
TEST_F(VisualPlayerTest, ATimedMoveOfAnImageCatchesUpAfterALateTick) {
  project.Picture(kVisualPageA, 7, Plain(20, 20, 0x00008000));
  project.Image(kVisualPageA, Placed(3, 10, 10, 20, 20, {{"MainFileID", 7}}));
  // Above the image's path and target: the image passes beneath it.
  project.Shape(kVisualPageA, Block(4, 320, 220, 30, 30, kRed));
  std::unique_ptr<ui::Timer> timer;
  std::int32_t before = 0;
  Play({
      [&] {
        timer = std::make_unique<ui::Timer>(&Form(), "Mov9", 20);
        Window().StartMove(*Object(3, 3), 1000, 310, 210, 0, *timer);
        ASSERT_EQ(Window().Moves().Count(), 1);
        EXPECT_EQ(Window().Moves().Get(0).Steps, 50);
        Wait(100);
      },
      [&] {
        before = Window().Moves().Get(0).Step;
        EXPECT_EQ(before, 5);
        headless->stall(150);
        Wait(1);
      },
      [&] {
        const std::int32_t step = Window().Moves().Get(0).Step;
        EXPECT_GE(step - before, 7);
        EXPECT_LE(step - before, 8);
        // The image is drawn where the step puts it.
        const int left = 10 + step * 300 / 50, top = 10 + step * 200 / 50;
        EXPECT_EQ(Object(3, 3)->GetState().Left, left);
        EXPECT_EQ(Pixel(left + 10, top + 10), 0x00008000u);
        Wait(2000);
      },
      [&] {
        EXPECT_FALSE(timer->enabled());
        EXPECT_EQ(Window().Moves().Get(0).Step, 50);
        EXPECT_EQ(Object(3, 3)->GetState().Left, 310);
        EXPECT_EQ(Object(3, 3)->GetState().Top, 210);
        EXPECT_EQ(Pixel(310, 210), 0x00008000u);
        EXPECT_EQ(Pixel(319, 219), 0x00008000u);
        EXPECT_EQ(Pixel(325, 225), Rgb(kRed));  // the shape stays on top
        EXPECT_EQ(Pixel(330, 212), Rgb(kPaper));
        EXPECT_EQ(Pixel(15, 15), Rgb(kPaper));
        timer.reset();
      },
  });
}

// A hide wipe and a show wipe of a shape, started by click actions: half
// way through, the wipe has covered (or uncovered) the left half; at the
// end the shape is gone (or whole).
TEST_F(VisualPlayerTest, HideAndShowWipesOfAShapeRunOnTheClock) {
  project.Shape(kVisualPageA,
                Block(2, 200, 100, 100, 50, kBlue,
                      {{"InType", 1}, {"InDuration", 100}, {"OutType", 1}, {"OutDuration", 100}}));
  // Above the right end of the wiped shape: the wipe never paints over it.
  project.Shape(kVisualPageA, Block(7, 280, 90, 40, 20, kGreen));
  project.Shape(kVisualPageA, Block(3, 10, 10, 30, 30, kRed,
                                    {{"ClickAction", 12}, {"ClickID", 2}, {"ClickModifier", 2}}));
  project.Shape(kVisualPageA, Block(4, 50, 10, 30, 30, kRed,
                                    {{"ClickAction", 11}, {"ClickID", 2}, {"ClickModifier", 2}}));
  auto halves = [&] {
    EXPECT_EQ(Pixel(290, 105), Rgb(kGreen));
    return std::pair{Pixel(210, 125), Pixel(290, 125)};
  };
  const auto paper = Rgb(kPaper), blue = Rgb(kBlue);
  Play({
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, blue));
        EXPECT_TRUE(headless->clickControl(Form(), "Shc3"));
        Wait(52);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(paper, blue));
        Wait(100);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(paper, paper));
        EXPECT_FALSE(Object(2, 2)->GetState().Visible);
        // Hidden, it takes no click.
        trace.str("");
        headless->click(Form(), 250, 125);
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(Marks().empty());
        EXPECT_TRUE(headless->clickControl(Form(), "Shc4"));
        Wait(52);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, paper));
        Wait(100);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, blue));
        EXPECT_TRUE(Object(2, 2)->GetState().Visible);
        headless->click(Form(), 250, 125);
        Wait(1);
      },
      [&] { EXPECT_EQ(Marks(), std::vector<std::string>{Mark(2)}); },
  });
}

// "Highlight object" fades a disabled shape (an enabled one is the mouse's
// to highlight) from its interior colour to its highlight colour over
// 200 ms; "Remove highlight from object" fades it back. Half way each
// channel lies near the middle of the two resolved colours: a system colour
// (the window colour, white) fades through grey, not from near-black.
TEST_F(VisualPlayerTest, AShapeFadesInAndOutBetweenItsColours) {
  const struct {
    std::int32_t interior, highlight;
    std::uint32_t from, to;  // the presented ends
  } cases[] = {
      {kRed, kBlue, Rgb(kRed), Rgb(kBlue)},
      {static_cast<std::int32_t>(0x80000005u), 0x00000000, 0x00FFFFFFu, 0x00000000u},
      {0x00000000, static_cast<std::int32_t>(0x80000005u), 0x00000000u, 0x00FFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "interior " << c.interior << " highlight " << c.highlight);
    project = VisualProject();
    project.Shape(kVisualPageA, Block(2, 200, 100, 100, 50, c.interior,
                                      {{"Highlight", true},
                                       {"HighlightColour", c.highlight},
                                       {"InHighlightDuration", 200},
                                       {"OutHighlightDuration", 200}}));
    const std::pair<std::int32_t, std::int32_t> buttons[] = {{3, 14}, {4, 26}, {5, 27}};
    for (const auto& [id, code] : buttons)
      project.Shape(kVisualPageA,
                    Block(id, 10 + 40 * (id - 3), 10, 30, 30, kGreen,
                          {{"ClickAction", code}, {"ClickID", 2}, {"ClickModifier", 2}}));
    auto halfway = [&] {
      const std::uint32_t p = Pixel(250, 125);
      for (int shift : {16, 8, 0}) {
        const int mid =
            (static_cast<int>(c.from >> shift & 0xFF) + static_cast<int>(c.to >> shift & 0xFF)) / 2;
        if (std::abs(static_cast<int>(p >> shift & 0xFF) - mid) > 0x30) return false;
      }
      return true;
    };
    Play({
        [&] {
          EXPECT_EQ(Pixel(250, 125), c.from);
          EXPECT_TRUE(headless->clickControl(Form(), "Shc3"));  // disable
          Wait(1);
        },
        [&] {
          EXPECT_TRUE(headless->clickControl(Form(), "Shc4"));  // highlight
          Wait(100);
        },
        [&] {
          EXPECT_TRUE(halfway()) << std::hex << Pixel(250, 125);
          Wait(150);
        },
        [&] {
          EXPECT_EQ(Pixel(250, 125), c.to);
          EXPECT_TRUE(headless->clickControl(Form(), "Shc5"));  // remove the highlight
          Wait(100);
        },
        [&] {
          EXPECT_TRUE(halfway()) << std::hex << Pixel(250, 125);
          Wait(150);
        },
        [&] { EXPECT_EQ(Pixel(250, 125), c.from); },
    });
  }
}

// Leaving a page while its shape fades, another shape wipes away, an image
// moves and a shape is hot: the new page is shown whole and no tick of the
// old page's effects reaches a freed object afterwards (the sanitizers
// watch the ticks).
TEST_F(VisualPlayerTest, LeavingAPageInTheMiddleOfItsEffectsStopsThemAll) {
  project.Picture(kVisualPageA, 7, Plain(20, 20, 0x00008000));
  project.Image(kVisualPageA, Placed(9, 10, 250, 20, 20, {{"MainFileID", 7}}));
  project.Shape(kVisualPageA, Block(2, 200, 100, 100, 50, kRed,
                                    {{"Highlight", true},
                                     {"HighlightColour", kBlue},
                                     {"InHighlightDuration", 400},
                                     {"OutHighlightDuration", 400}}));
  project.Shape(kVisualPageA,
                Block(6, 200, 200, 100, 50, kBlue, {{"OutType", 1}, {"OutDuration", 400}}));
  const std::pair<std::int32_t, std::int32_t> buttons[] = {{3, 14}, {4, 26}, {5, 12}};
  for (const auto& [id, code] : buttons)
    project.Shape(
        kVisualPageA,
        Block(id, 10 + 40 * (id - 3), 10, 30, 30, kGreen,
              {{"ClickAction", code}, {"ClickID", id == 5 ? 6 : 2}, {"ClickModifier", 2}}));
  project.Shape(kVisualPageA, Block(8, 130, 10, 30, 30, kGreen,
                                    {{"ClickAction", 5},
                                     {"ClickID", kVisualPageB},
                                     {"Style", 1},
                                     {"Highlight", true},
                                     {"HighlightColour", kGold}}));
  project.Shape(kVisualPageB, Block(20, 0, 0, 50, 50, kNavy));
  std::unique_ptr<ui::Timer> timer;
  Play({
      [&] {
        EXPECT_TRUE(headless->clickControl(Form(), "Shc3"));
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(headless->clickControl(Form(), "Shc4"));
        Wait(1);
      },
      [&] {
        EXPECT_TRUE(headless->clickControl(Form(), "Shc5"));
        timer = std::make_unique<ui::Timer>(&Form(), "Mov9", 20);
        Window().StartMove(*Object(3, 9), 1000, 300, 250, 0, *timer);
        Wait(60);
      },
      [&] {
        ASSERT_EQ(Window().Transitions().Count(), 2);  // the fade and the wipe
        headless->move(Form(), 145, 25);
        Wait(1);
      },
      [&] {
        EXPECT_EQ(Pixel(145, 25), Rgb(kGold));
        headless->click(Form(), 145, 25);
        Wait(500);
      },
      [&] {
        EXPECT_EQ(Window().PageID(), kVisualPageB);
        EXPECT_TRUE(Window().Moves().Empty());
        EXPECT_TRUE(Window().Transitions().Empty());
        EXPECT_FALSE(timer->enabled());
        const struct {
          int x, y;
          std::uint32_t pixel;
        } cases[] = {{25, 25, Rgb(kNavy)},
                     {250, 125, Rgb(kPaper)},
                     {250, 225, Rgb(kPaper)},
                     {145, 25, Rgb(kPaper)},
                     {100, 260, Rgb(kPaper)}};
        for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;
        timer.reset();
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Pictures ----

// A natural-size image takes the picture's own size whatever its stored
// size; a stretched one fills its rectangle, each stripe scaled with it.
TEST_F(VisualPlayerTest, PicturesAreDrawnInTheirNaturalSizeOrStretched) {
  project.Picture(kVisualPageA, 7, Stripes(40, 20));
  project.Image(kVisualPageA, Placed(3, 10, 10, 5, 5, {{"MainFileID", 7}, {"KeepSize", true}}));
  project.Image(kVisualPageA,
                Placed(4, 100, 100, 80, 80,
                       {{"MainFileID", 7}, {"KeepSize", false}, {"KeepProportions", false}}));
  project.PictureFile(8, Stripes(30, 10));
  project.Image(kVisualPageA, Placed(5, 250, 10, 5, 5,
                                     {{"MainFileID", 8}, {"ImageType", 1}, {"KeepSize", true}}));
  const std::uint32_t red = 0x00FF0000, blue = 0x000000FF, paper = Rgb(kPaper);
  Play({[&] {
    const struct {
      int x, y;
      std::uint32_t pixel;
    } cases[] = {
        // natural: 40 by 20 from (10, 10)
        {10, 10, red},
        {49, 19, red},
        {10, 20, blue},
        {49, 29, blue},
        {50, 15, paper},
        {20, 30, paper},
        // stretched: 80 by 80 from (100, 100), red above y 140
        {100, 100, red},
        {179, 139, red},
        {100, 140, blue},
        {179, 179, blue},
        {180, 150, paper},
        {150, 180, paper},
        // natural, from a file: 30 by 10 from (250, 10)
        {250, 10, red},
        {279, 14, red},
        {250, 15, blue},
        {279, 19, blue},
        {280, 12, paper},
        {260, 20, paper},
    };
    for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;
    EXPECT_EQ(Object(3, 3)->GetState().Width, 40);
    EXPECT_EQ(Object(3, 3)->GetState().Height, 20);
    EXPECT_EQ(Object(3, 5)->GetState().Width, 30);
    EXPECT_EQ(Object(3, 5)->GetState().Height, 10);
  }});
}

// Pictures that cannot be had: one missing from the page's pack, one whose
// bytes are not a picture, a picture file that is not on disk. Each gives
// the box naming its path, its image stays hidden and takes no clicks, and
// the rest of the page works.
TEST_F(VisualPlayerTest, PicturesThatCannotBeHadShowTheProblemBoxAndLeaveTheirImagesHidden) {
  project.Picture(kVisualPageB, 7, Plain(40, 40, 0x00008000));    // in the other page's pack
  project.PictureBytes(kVisualPageA, 8, {'B', 'M', 0, 1, 2, 3});  // not a bitmap
  project.Picture(kVisualPageB, 9, Plain(40, 40, 0x00008000));    // not beside the project
  const struct { std::int32_t image, picture, type; } cases[] = {{3, 7, 0}, {4, 8, 0}, {5, 9, 1}};
  for (const auto& c : cases)
    project.Image(kVisualPageA, Placed(c.image, 10 + 50 * (c.image - 3), 10, 40, 40,
                                       {{"MainFileID", c.picture},
                                        {"ImageType", c.type},
                                        {"ClickAction", kMarkCode},
                                        {"ClickID", c.image}}));
  project.Shape(kVisualPageA, Block(2, 200, 10, 40, 40, kRed));
  Play({
      [&] {
        ASSERT_EQ(headless->boxes().size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
          SCOPED_TRACE(i);
          const auto& box = headless->boxes()[i];
          EXPECT_EQ(box.caption, "Problem opening file");
          const std::string tail = "/bmp/" + std::to_string(cases[i].picture) + ".bmp";
          ASSERT_GE(box.text.size(), tail.size());
          EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail) << box.text;
          const int x = 30 + 50 * static_cast<int>(i);
          EXPECT_FALSE(Object(3, cases[i].image)->GetState().Visible);
          EXPECT_EQ(Pixel(x, 30), Rgb(kPaper));
          headless->click(Form(), x, 30);
        }
        headless->click(Form(), 220, 30);
        Wait(1);
      },
      [&] { EXPECT_EQ(Marks(), std::vector<std::string>{Mark(2)}); },
  });
}

// The pictures of the pages alive at once share the project's picture
// budget: on a page of three pictures with room for two, the third is left
// out with an error line naming it (no box) and its image stays hidden, the
// rest of the page shows. Leaving the page frees its pictures, so coming
// back gives the same page again.
TEST_F(VisualPlayerTest, APictureThatWouldPassThePictureBudgetIsLeftOutWithAnErrorLine) {
  const std::uint32_t colours[] = {0x00008000, 0x00800000, 0x00000080};
  for (std::int32_t i = 0; i < 3; ++i) {
    project.Picture(kVisualPageB, 7 + i, Plain(40, 40, colours[i]));
    project.Image(kVisualPageB, Placed(3 + i, 10 + 50 * i, 10, 40, 40, {{"MainFileID", 7 + i}}));
  }
  project.Shape(kVisualPageA,
                Block(2, 200, 10, 40, 40, kRed, {{"ClickAction", 5}, {"ClickID", kVisualPageB}}));
  project.Shape(kVisualPageB,
                Block(20, 200, 10, 40, 40, kRed, {{"ClickAction", 5}, {"ClickID", kVisualPageA}}));
  const auto budget_lines = [&] { return Lines("error \"Picture "); };
  const auto page_b_without_the_third = [&](std::size_t lines) {
    ASSERT_EQ(Window().PageID(), kVisualPageB);
    EXPECT_TRUE(headless->boxes().empty());
    const std::vector<std::string> errors = budget_lines();
    ASSERT_EQ(errors.size(), lines) << trace.str();
    EXPECT_NE(errors.back().find("bmp/9.bmp left out: 40 x 40 pixels"), std::string::npos)
        << errors.back();
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(Object(3, 3 + i)->GetState().Visible) << i;
      EXPECT_EQ(Pixel(30 + 50 * i, 30), colours[i]) << i;
    }
    EXPECT_FALSE(Object(3, 5)->GetState().Visible);
    EXPECT_EQ(Pixel(130, 30), Rgb(kPaper));
    EXPECT_EQ(Project()->Resources()->PictureBudget().used(), 2 * 40 * 40);
  };
  Play({
      [&] {
        Project()->Resources()->PictureBudget().setLimit(2 * 40 * 40 + 100);
        headless->click(Form(), 220, 30);
        Wait(100);
      },
      [&] {
        page_b_without_the_third(1);
        headless->click(Form(), 220, 30);
        Wait(100);
      },
      [&] {
        ASSERT_EQ(Window().PageID(), kVisualPageA);
        EXPECT_EQ(Project()->Resources()->PictureBudget().used(), 0);
        headless->click(Form(), 220, 30);
        Wait(100);
      },
      [&] { page_b_without_the_third(2); },
  });
}

// ---- A window sized by the desktop ----

// The desktop gives the window (client 400 by 300) another client area,
// larger or smaller. The page shown before keeps its back buffer: it stays
// at the window's top-left, with the form's colour beyond it, and a press
// lands on what is drawn under it. The page shown after the resize has a
// back buffer of the new size: its background covers the whole client area.
TEST_F(VisualPlayerTest, APageShownAfterTheDesktopResizesTheWindowCoversItsNewClientArea) {
  project.Shape(kVisualPageA,
                Block(2, 100, 80, 120, 60, kRed, {{"ClickAction", 5}, {"ClickID", kVisualPageB}}));
  project.Shape(kVisualPageB, Block(20, 20, 20, 50, 50, kNavy));
  const struct {
    const char* what;
    int width, height;
  } sizes[] = {{"larger", 800, 600}, {"smaller", 300, 200}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.what);
    const int w = size.width, h = size.height;
    Play({
        [&] {
          ASSERT_EQ(Form().clientWidth(), 400);
          headless->resizeWindow(Form(), w, h);
          Wait(5);
        },
        [&] {
          ASSERT_EQ(Form().clientWidth(), w);
          ASSERT_EQ(Form().clientHeight(), h);
          ASSERT_EQ(Form().surface().width(), w);
          const std::uint32_t form = Form().color();
          EXPECT_EQ(Pixel(160, 110), Rgb(kRed));
          EXPECT_EQ(Pixel(99, 110), Rgb(kPaper));
          EXPECT_EQ(Pixel(std::min(w, 400) - 1, std::min(h, 300) - 1), Rgb(kPaper));
          if (w > 400) {
            EXPECT_EQ(Pixel(400, 10), form);
            EXPECT_EQ(Pixel(10, 300), form);
            EXPECT_EQ(Pixel(w - 1, h - 1), form);
          }
          headless->click(Form(), 160, 110);
          Wait(5);
        },
        [&] {
          ASSERT_EQ(Window().PageID(), kVisualPageB);
          EXPECT_EQ(Window().BackBuffer().width(), w);
          EXPECT_EQ(Window().BackBuffer().height(), h);
          for (const auto& [x, y] : {std::pair{w - 1, h - 1}, std::pair{w - 1, 0},
                                     std::pair{0, h - 1}, std::pair{w / 2, h - 1}})
            EXPECT_EQ(Pixel(x, y), Rgb(kPaper)) << x << "," << y;
          EXPECT_EQ(Pixel(45, 45), Rgb(kNavy));
        },
    });
    EXPECT_TRUE(Lines("error ").empty()) << trace.str();
  }
}

// ---- A real window ----

// The player in a real SDL window (run under a virtual X server by CTest):
// the page is presented with its shape, and a real click on the shape runs
// the shape's "Close project", which ends the run.
TEST(SdlVisual, ARealWindowShowsThePageAndAClickReachesTheShape) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  ScratchFolder folder;
  VisualProject project;
  project.Shape(kVisualPageA,
                Block(2, 100, 80, 120, 60, kRed, {{"ClickAction", 1}, {"ClickID", 0}}));
  const std::string path = project.Write(folder.Path());
  ASSERT_FALSE(path.empty());
  gfx::Bitmap shown;
  bool clicked = false;
  RealWindowRun run;
  // Once the page is up: read the window back, then click the shape. Ticks
  // go on until the window has presented the shape (a loaded machine may
  // take a while).
  run.Play(path, folder.Path(), kVisualPageA, [&](TStandardWindow& w, ui::SdlBackend& sdl) {
    shown = sdl.readBack(w.PlatformForm());
    if (shown.width() <= 160 || shown.height() <= 110 || shown.pixel(160, 110) != Rgb(kRed))
      return false;
    sdl.injectClick(w.PlatformForm(), 160, 110);
    clicked = true;
    return true;
  });
  ASSERT_TRUE(clicked);
  ASSERT_GE(shown.width(), 400);
  ASSERT_GE(shown.height(), 300);
  EXPECT_EQ(shown.pixel(160, 110), Rgb(kRed));
  EXPECT_EQ(shown.pixel(100, 80), Rgb(kRed));
  EXPECT_EQ(shown.pixel(99, 80), Rgb(kPaper));
  EXPECT_EQ(shown.pixel(220, 140), Rgb(kPaper));
  const std::string trace = run.Trace();
  EXPECT_NE(trace.find("action 1 \"Close project\" 0\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("return 0\n"), std::string::npos) << trace;
}

// In a real window with no window manager, a second window that closes as
// soon as it is up and the setup dialog closed by Escape hand the keyboard
// back to the first window: Tab and Enter typed on the keyboard then click
// its shape, whose "Close project" ends the run.
TEST(SdlVisual, TheWindowBehindTakesTheKeyboardWhenAWindowOrTheSetupDialogCloses) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  auto setup_dialog = []() -> ui::Form* {
    ui::Form* modal = ui::Application::instance()->modalForm();
    return modal != nullptr && modal->name() == "SetupData" ? modal : nullptr;
  };
  const struct {
    const char* what;
    std::int32_t opener;  // the action of the shape that opens it
    // Closes it once it is up; false while it is not.
    std::function<bool(ui::SdlBackend&)> close;
    // Whether it has been up and is gone.
    std::function<bool(const RealWindowRun&)> gone;
  } cases[] = {
      {"a second window that closes at once", 2, [](ui::SdlBackend&) { return true; },
       [](const RealWindowRun& run) {
         return run.Trace().find("window close 2\n") != std::string::npos;
       }},
      {"the setup dialog closed by Escape", 37,
       [&](ui::SdlBackend& sdl) {
         ui::Form* dialog = setup_dialog();
         if (dialog == nullptr || !sdl.hasKeyboard(*dialog)) return false;
         sdl.typeKey(ui::key::kEscape);
         return true;
       },
       [&](const RealWindowRun&) { return setup_dialog() == nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    VisualProject project;
    project.SecondWindowShowsPageB();
    project.PageColumns(kVisualPageB, {{"StartAction", 4}, {"StartID", 0}});
    project.Shape(kVisualPageA, Block(2, 20, 20, 60, 60, kRed,
                                      {{"Style", 1},
                                       {"Highlight", true},
                                       {"HighlightColour", kGold},
                                       {"ClickAction", 1},
                                       {"ClickID", 0}}));
    project.Tabs(kVisualPageA, {{2, 2}});
    project.Shape(kVisualPageA,
                  Block(3, 120, 20, 30, 30, kGreen, {{"ClickAction", c.opener}, {"ClickID", 2}}));
    const std::string path = project.Write(folder.Path());
    ASSERT_FALSE(path.empty());
    int stage = 0;
    RealWindowRun run;
    run.Play(path, folder.Path(), kVisualPageA, [&](TStandardWindow& w, ui::SdlBackend& sdl) {
      ui::Form& main = w.PlatformForm();
      if (stage == 0 && sdl.hasKeyboard(main)) {
        sdl.injectClick(main, 135, 35);
        stage = 1;
      } else if (stage == 1) {
        if (c.close(sdl)) stage = 2;
      } else if (stage == 2 && c.gone(run) && sdl.hasKeyboard(main)) {
        sdl.typeKey(ui::key::kTab);
        sdl.typeKey(ui::key::kEnter);
        return true;
      }
      return false;
    });
    EXPECT_EQ(stage, 2);
    EXPECT_NE(run.Trace().find("action 1 \"Close project\" 0\n"), std::string::npos) << run.Trace();
  }
}

// The player in a real window that the desktop sizes. Under matchbox
// (KVPLAY_WINDOW_MANAGER=matchbox) the manager gives the window most of the
// screen; without a window manager the display resizes it from outside,
// larger, and later smaller. What the display shows is read back from it:
// the page stays at the window's top-left with the form's colour beyond its
// back buffer, the real pointer over the drawn shape lights it, a press
// there takes the shape's "Go to page", and the page shown after the resize
// covers the whole client area.
TEST(SdlVisual, AWindowSizedByTheDesktopShowsThePageAtItsTopLeftAndAPressLandsOnWhatIsDrawn) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  const char* manager = std::getenv("KVPLAY_WINDOW_MANAGER");
  const bool managed = manager != nullptr && *manager != '\0';
  const bool matchbox = managed && std::string(manager) == "matchbox";
  ScratchFolder folder;
  VisualProject project;
  project.Shape(kVisualPageA, Block(2, 100, 80, 120, 60, kRed,
                                    {{"Style", 1},
                                     {"Highlight", true},
                                     {"HighlightColour", kGold},
                                     {"ClickAction", 5},
                                     {"ClickID", kVisualPageB}}));
  project.Shape(kVisualPageB,
                Block(20, 20, 20, 60, 60, kGreen, {{"ClickAction", 1}, {"ClickID", 0}}));
  const std::string path = project.Write(folder.Path());
  ASSERT_FALSE(path.empty());
  int stage = 0;
  gfx::Bitmap shown;
  std::string seen;  // what the stage that did not end last saw
  RealWindowRun run;
  run.Play(path, folder.Path(), 0, [&](TStandardWindow& w, ui::SdlBackend& sdl) {
    ui::Form& form = w.PlatformForm();
    const int width = form.clientWidth(), height = form.clientHeight();
    shown = sdl.displayed(form);
    seen = "stage " + std::to_string(stage) + ": client " + std::to_string(width) + "x" +
           std::to_string(height) + ", shown " + std::to_string(shown.width()) + "x" +
           std::to_string(shown.height()) + ", page " + std::to_string(w.PageID()) +
           ", pixel at (160, 110) " + std::to_string(shown.pixel(160, 110));
    const bool whole = shown.width() == width && shown.height() == height;
    auto at = [&](int x, int y) { return shown.pixel(x, y); };
    switch (stage) {
      case 0:
        if (w.PageID() != kVisualPageA) return false;
        // The pointer starts off the shape, wherever the desktop left it.
        sdl.movePointer(form, 10, 290);
        if (!managed) {
          EXPECT_TRUE(sdl.resizeFromOutside(form, 800, 600));
        }
        stage = 1;
        return false;
      case 1:
        // The size the desktop gave, taken by the form, and the page shown.
        if (!managed && (width != 800 || height != 600)) return false;
        if (matchbox && width == 400 && height == 300) return false;
        if (!whole || at(160, 110) != Rgb(kRed)) return false;
        EXPECT_EQ(at(100, 80), Rgb(kRed));
        EXPECT_EQ(at(99, 110), Rgb(kPaper));
        EXPECT_EQ(at(399, 299), Rgb(kPaper));
        if (width > 400) {
          EXPECT_EQ(at(400, 10), form.color());
        }
        if (height > 300) {
          EXPECT_EQ(at(10, 300), form.color());
        }
        EXPECT_EQ(at(width - 1, height - 1),
                  width > 400 || height > 300 ? form.color() : Rgb(kPaper));
        sdl.movePointer(form, 160, 110);
        stage = 2;
        return false;
      case 2:
        // The real pointer over the drawn shape lights it.
        if (!whole || at(160, 110) != Rgb(kGold)) return false;
        sdl.injectClick(form, 160, 110);
        stage = 3;
        return false;
      case 3:
        if (w.PageID() != kVisualPageB || !whole || at(50, 50) != Rgb(kGreen)) return false;
        EXPECT_EQ(w.BackBuffer().width(), width);
        EXPECT_EQ(w.BackBuffer().height(), height);
        EXPECT_EQ(at(width - 1, height - 1), Rgb(kPaper));
        EXPECT_EQ(at(width - 1, 0), Rgb(kPaper));
        EXPECT_EQ(at(0, height - 1), Rgb(kPaper));
        if (!managed) {
          EXPECT_TRUE(sdl.resizeFromOutside(form, 300, 200));
        }
        stage = managed ? 5 : 4;
        return false;
      case 4:
        // Smaller than the back buffer: its top-left part shows.
        if (width != 300 || height != 200 || !whole || at(50, 50) != Rgb(kGreen)) return false;
        EXPECT_EQ(at(299, 199), Rgb(kPaper));
        stage = 5;
        return false;
      default:
        sdl.injectClick(form, 50, 50);
        stage = 6;
        return true;
    }
  });
  EXPECT_EQ(stage, 6) << seen;
  const std::string trace = run.Trace();
  EXPECT_NE(trace.find("action 5 \"Go to page\" 12\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("action 1 \"Close project\" 0\n"), std::string::npos) << trace;
}

// A click and a key through the display's own input (xdotool's XTest), as
// a user's: a window manager sees them too and moves the focus for them.
bool RealClick(ui::SdlBackend& sdl, const ui::Form& form, int x, int y) {
  sdl.movePointer(form, x, y);
  return std::system("xdotool click 1") == 0;
}

bool RealKey(const char* name) {
  return std::system((std::string("xdotool key ") + name).c_str()) == 0;
}

// In a real window, with a window manager that gives the focus
// (tests/under_window_manager.sh) as without one: the second window, opened
// by a click, takes the keyboard and keeps it while nothing happens (no
// input comes, no Return action runs). A click on the first window makes it
// the current window and runs its page's Return action; while the second is
// modal, the click beeps, and the second stays current and keeps the
// keyboard. A click on the second's close shape closes it, and keys typed
// then reach the first window: Tab and Enter click its shape, whose "Close
// project" ends the run.
TEST(SdlVisual, ASecondWindowKeepsTheFocusAndClicksOnEitherWindowDoWhatTheySay) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  if (StacksEveryWindow()) GTEST_SKIP() << "the windows are clicked side by side";
  ASSERT_EQ(std::system("xdotool version >/dev/null 2>&1"), 0) << "needs xdotool";
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal);
    ScratchFolder folder;
    VisualProject project;
    project.SecondWindowShowsPageB(3);
    project.PageColumns(kVisualPageA, {{"ReturnAction", 0}, {"ReturnID", 77}});
    project.Shape(kVisualPageA, Block(2, 20, 20, 60, 60, kRed,
                                      {{"Style", 1},
                                       {"Highlight", true},
                                       {"HighlightColour", kGold},
                                       {"ClickAction", 1},
                                       {"ClickID", 0}}));
    project.Tabs(kVisualPageA, {{2, 2}});
    project.Shape(kVisualPageA, Block(3, 120, 20, 30, 30, kGreen,
                                      {{"ClickAction", modal ? 3 : 2}, {"ClickID", 2}}));
    project.Shape(kVisualPageB,
                  Block(20, 10, 10, 30, 30, kGreen, {{"ClickAction", 4}, {"ClickID", 0}}));
    const std::string path = project.Write(folder.Path());
    ASSERT_FALSE(path.empty());
    RealWindowRun run;
    const auto returns = [&] {
      const std::string trace = run.Trace();
      int n = 0;
      for (std::size_t at = trace.find(" 77\n"); at != std::string::npos;
           at = trace.find(" 77\n", at + 1))
        ++n;
      return n;
    };
    const auto form_of = [](std::int32_t window) -> ui::Form* {
      TxProject* p = Project();
      const int i = p != nullptr ? p->IndexOfWindow(window) : -1;
      TxWindowForm* form = i >= 0 ? p->Windows().Get(i).Window->Form() : nullptr;
      auto* w = dynamic_cast<TStandardWindow*>(form);
      return w != nullptr && w->Live() ? &w->PlatformForm() : nullptr;
    };
    const auto current = [] { return Project()->CurrentWindow()->ID(); };
    int stage = 0, ticks = 0, returns_before = 0, beeps = 0;
    std::uint64_t dispatched = 0;
    run.Play(path, folder.Path(), 0, [&](TStandardWindow&, ui::SdlBackend& sdl) {
      ui::Application& app = *ui::Application::instance();
      ui::Form* first = form_of(1);
      ui::Form* second = form_of(2);
      if (first == nullptr) return false;
      if (stage == 0 && sdl.hasKeyboard(*first)) {
        EXPECT_TRUE(RealClick(sdl, *first, 135, 35));
        stage = 1;
      } else if (stage == 1 && second != nullptr && sdl.hasKeyboard(*second)) {
        returns_before = returns();
        dispatched = app.dispatchedEvents();
        stage = 2;
      } else if (stage == 2 && ++ticks == 5) {
        // Half a second with nothing to do.
        EXPECT_EQ(app.dispatchedEvents(), dispatched);
        EXPECT_EQ(returns(), returns_before);
        EXPECT_TRUE(second != nullptr && sdl.hasKeyboard(*second));
        EXPECT_EQ(current(), 2);
        dispatched = app.dispatchedEvents();
        beeps = sdl.beeps();
        EXPECT_TRUE(RealClick(sdl, *first, 20, 280));
        stage = 3;
      } else if (stage == 3 && second != nullptr && app.dispatchedEvents() >= dispatched + 2) {
        const bool settled =
            modal ? sdl.hasKeyboard(*second) : current() == 1 && sdl.hasKeyboard(*first);
        if (!settled) return false;
        EXPECT_EQ(current(), modal ? 2 : 1);
        EXPECT_EQ(returns(), returns_before + (modal ? 0 : 1));
        if (modal)
          EXPECT_EQ(sdl.beeps(), beeps + 1);
        else
          EXPECT_EQ(sdl.beeps(), beeps);
        EXPECT_TRUE(RealClick(sdl, *second, 25, 25));
        stage = 4;
      } else if (stage == 4 && run.Trace().find("window close 2\n") != std::string::npos &&
                 sdl.hasKeyboard(*first)) {
        EXPECT_TRUE(RealKey("Tab"));
        EXPECT_TRUE(RealKey("Return"));
        return true;
      }
      return false;
    });
    EXPECT_EQ(stage, 4);
    EXPECT_NE(run.Trace().find("action 1 \"Close project\" 0\n"), std::string::npos) << run.Trace();
  }
}

}  // namespace
}  // namespace kv::test
