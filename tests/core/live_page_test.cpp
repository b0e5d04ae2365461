/*
 * Tests the live page, TxActive. Loading a page builds a live list kind by kind in ascending ID,
 * walks the stored layer links into a paint order, sets up controls, paints the background and
 * objects into the view's back buffer, and registers per-page rows with the project. The fixture
 * registers stub kinds for its lifetime and uses a TestView that records blits, page paints,
 * clearings and timer ticks. It builds a packed project whose pages each exercise one path: plain
 * layering, a group, hosted TeX, array families, damaged chains and backgrounds. The global
 * setups, family_data and array_parents are refilled in SetUp because the stubs read them.
 */
#include "core/live_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/field_def.h"
#include "core/member_chain.h"
#include "core/page.h"
#include "core/project.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/timer.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/box_recorder.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::NamedRow;

// Control set-ups in the order they ran, as (kind, ID).
std::vector<std::pair<int, std::int32_t>> setups;

// A layered stub whose control set-up places it and makes it shown, as a
// real kind's does; it counts the set-ups.
template <KindCode K>
class Painted : public test::StubLayered<K> {
 public:
  using test::StubLayered<K>::StubLayered;
  // Created through CreateEntityByID so that the registry can make a Painted by ID for this kind.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Painted>(owner, id);
  }
  static KindClass Class() { return KindClass{&Painted::CreateByID, nullptr}; }
  void SetupControl() override {
    ++controls;
    // The global setups records the order of control set-ups across all kinds.
    setups.emplace_back(K, this->GetID());
    this->ApplyToControl();
    this->GetState().ContainerVisible = true;
  }
  int controls = 0;
};
using PaintedCaption = Painted<1>;
using PaintedShape = Painted<2>;
using Tex = Painted<21>;
using ScrollBox = Painted<23>;

// TeX objects: the layered columns and the scroll box that hosts them.
class TexHelper : public TxLayeredObjectHelper {
 public:
  // The base fields come first and then Target. The hosted TeX row 91 sets Target to 5, the scroll
  // box.
  TexHelper() : TxLayeredObjectHelper(21, std::string(kind::EntityTableTag(21))) { AddFields(); }

 protected:
  void AddFields() {
    TxLayeredObjectHelper::AddFields();
    AddField(MakeFieldDef("Target", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  }
};

// Groups and array families: layered containers with their member chain
// in four columns.
class ContainerHelper : public TxLayeredObjectHelper {
 public:
  // Index of NextMemberType, the first of the four member columns added after the base layered
  // fields. GetMemberLinks reads indices 23 to 26 from it.
  static constexpr int kFirstMemberField = 23;
  explicit ContainerHelper(KindCode kind)
      : TxLayeredObjectHelper(kind, std::string(kind::EntityTableTag(kind))) {
    AddFields();
  }

 protected:
  void AddFields() {
    TxLayeredObjectHelper::AddFields();
    for (const char* name : {"NextMemberType", "NextMemberID", "LastMemberType", "LastMemberID"})
      AddField(MakeFieldDef(name, kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  }
};

template <KindCode K>
class Container : public TxLayeredObject, public TxMemberChain {
 public:
  explicit Container(std::int32_t id) : TxLayeredObject(id) {}
  const RxMemberLinks& GetMemberLinks() override {
    // The links are rebuilt from the row on every call, with the types narrowed to uint8.
    auto at = [&](int i) { return GetValue(ContainerHelper::kFirstMemberField + i).AsInt(); };
    links_ = RxMemberLinks{static_cast<std::uint8_t>(at(0)), at(1),
                           static_cast<std::uint8_t>(at(2)), at(3)};
    return links_;
  }
  void Paint(gfx::Canvas&) override {}
  void PaintClipped(gfx::Canvas&, const gfx::Rect&) override {}
  // Only counts. The group test expects 2 because the group stands twice in the paint order.
  void SetupControl() override { ++controls; }
  int controls = 0;

 protected:
  void SetUpKind() override {
    SetKind(K, TableTagOfKind(K));
    AllocBuffers();
  }

 private:
  RxMemberLinks links_;
};

class Group : public Container<kKindGroup> {
 public:
  using Container::Container;
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Group>(owner, id);
  }
  static KindClass Class() { return KindClass{&Group::CreateByID, nullptr}; }
};

// What the array families of a test hold, by family ID, and the ParentID
// of every array.
struct FamilyData {
  std::vector<RxArrayOwner> arrays;
  std::map<std::int32_t, std::vector<std::int32_t>> items;  // by array
  std::map<std::int32_t, std::int32_t> current;             // by array
};
std::map<std::int32_t, FamilyData> family_data;
std::map<std::int32_t, std::int32_t> array_parents;

class Family : public Container<kKindArrayFamily>, public TxElementFamily {
 public:
  using Container::Container;
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Family>(owner, id);
  }
  static KindClass Class() { return KindClass{&Family::CreateByID, nullptr}; }
  // All answers come from family_data under the family's own ID. std::map::operator[] inserts an
  // empty entry for a missing key, so unknown arrays give no items, current item 0 and parent 0.
  void ListArrays(LxOwner& arrays) override {
    for (const RxArrayOwner& a : family_data[GetID()].arrays) arrays.Add(a);
  }
  void ListElementItems(std::int32_t array_id, std::vector<std::int32_t>& items) override {
    items = family_data[GetID()].items[array_id];
  }
  std::int32_t CurrentElementItem(std::int32_t array_id) override {
    return family_data[GetID()].current[array_id];
  }
  std::int32_t ParentArrayOf(std::int32_t array_id) override { return array_parents[array_id]; }
  // Element 2 stands one cell of 50 to the right.
  bool GridOffsetOf(std::int32_t element_id, gfx::Point& offset) override {
    if (element_id != 2) return false;
    offset = gfx::Point{50, 0};
    return true;
  }
};

// A registry kind (assignments, functions, variables): ID, Name and the
// integer columns given.
class RowHelper : public TxHelper {
 public:
  // A plain registry kind: the base TxHelper fields, then each named column as an integer
  // defaulting to 0.
  RowHelper(KindCode kind, std::initializer_list<const char*> columns)
      : TxHelper(kind, std::string(kind::EntityTableTag(kind))) {
    TxHelper::AddFields();
    for (const char* name : columns)
      AddField(MakeFieldDef(name, kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  }
};

template <KindCode K>
class Row : public TxEntity {
 public:
  explicit Row(std::int32_t id) : TxEntity(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<Row>(owner, id);
  }
  static KindClass Class() { return KindClass{&Row::CreateByID, nullptr}; }

 protected:
  void SetUpKind() override { SetKind(K, TableTagOfKind(K)); }
};

// The window form as the container sees it: a back buffer and a record of
// what was asked of it.
class TestView : public TxActiveView {
 public:
  gfx::Bitmap& BackBuffer() override { return back; }
  int ClientWidth() override { return 632; }
  int ClientHeight() override { return 453; }
  void BlitRect(const gfx::Rect& rect) override { blits.push_back(rect); }
  void PaintPage() override { ++page_paints; }
  ui::Form* Form() override { return form; }
  void SetBackgroundImage(const gfx::Picture* picture) override { image = picture; }
  void PageClearing() override { ++clearings; }
  // A tick counter is hooked on the timer and the timer enabled, so a test can see whether the
  // timer keeps firing after the page is torn down.
  void QueueTransition(TxLayeredObject&, std::int32_t, int, bool, ui::Timer& timer) override {
    timer.setOnTick([this](ui::Timer&) { ++ticks; });
    timer.setEnabled(true);
  }

  gfx::Bitmap back{632, 453, 0};
  std::vector<gfx::Rect> blits;
  int page_paints = 0;
  int clearings = 0;
  int ticks = 0;
  const gfx::Picture* image = nullptr;
  ui::Form* form = nullptr;
};

// Red sits in the low byte. Rgb resolves these values for comparison with back buffer pixels.
constexpr gfx::Colour kRed = 0x0000FF;
constexpr gfx::Colour kGreen = 0x00FF00;
constexpr gfx::Colour kBlue = 0xFF0000;
constexpr gfx::Colour kYellow = 0x00FFFF;
constexpr gfx::Colour kPageBlue = 0x800000;

// below is the (NextLayerType, NextLayerID) pair and above is (LastLayerType, LastLayerID). Width
// and height come from r, so {120, 120, 170, 170} gives 50 by 50.
NamedRow Layered(std::int32_t id, std::int32_t page, std::pair<int, int> below,
                 std::pair<int, int> above, gfx::Rect r = {}, gfx::Colour colour = 0) {
  return NamedRow{{"ID", id},
                  {"PageID", page},
                  {"NextLayerType", below.first},
                  {"NextLayerID", below.second},
                  {"LastLayerType", above.first},
                  {"LastLayerID", above.second},
                  {"Left", r.left},
                  {"Top", r.top},
                  {"Width", r.width()},
                  {"Height", r.height()},
                  {"Colour", static_cast<std::int32_t>(colour)}};
}

// Takes the row by value, so the given row is left as it was.
NamedRow InElement(NamedRow row, std::int32_t element) {
  row["ArrayElementID"] = Variant(element);
  return row;
}

// Page 1: captions 3 and 7, shapes 2 and 9, text box 4; layers bottom to
// top 3, 9, 7, 2. Page 2: caption 11 alone. Page 3: caption 30 under group
// 20 (members 31 then 32) under shape 33. Pages 4 to 7: damaged chains.
// Rows are written in ascending ID, as the packed file keeps them.
// Page 8: only a text box. Pages 9 to 11: backgrounds.
class LivePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive each test, so they are reset before this test's stubs read them.
    setups.clear();
    // Family 60 on page 14: array 100 (derived from array 90) with the
    // captions 201 and 202 (current), array 101 with caption 203. Family 61
    // on page 15: array 102, whose parent chain loops.
    family_data = {{60, FamilyData{{RxArrayOwner{100, 0, 90, 1}, RxArrayOwner{101, 0, 0, 1}},
                                   {{100, {201, 202, 0}}, {101, {203}}},
                                   {{100, 202}, {101, 203}}}},
                   {61, FamilyData{{RxArrayOwner{102, 0, 103, 1}}, {}, {}}}};
    // Array 100 derives from 90, while 102 and 103 name each other, which makes a parent chain
    // with no end.
    array_parents = {{100, 90}, {102, 103}, {103, 102}};
    test::ProjectBuilder b;
    test::AddKindRows(
        b, pages,
        {NamedRow{{"ID", 1}, {"Colour", static_cast<std::int32_t>(kPageBlue)}}, NamedRow{{"ID", 2}},
         NamedRow{{"ID", 3}}, NamedRow{{"ID", 4}}, NamedRow{{"ID", 5}}, NamedRow{{"ID", 6}},
         NamedRow{{"ID", 7}}, NamedRow{{"ID", 8}, {"Colour", 0x123456}},
         NamedRow{{"ID", 9}, {"Colour", 0}, {"PictureID", 0}},
         NamedRow{{"ID", 10}, {"Colour", static_cast<std::int32_t>(0x80000005u)}},
         NamedRow{{"ID", 11}, {"Colour", 0}, {"PictureID", 40}},
         NamedRow{{"ID", 12}, {"Colour", 0}, {"PictureID", 41}}, NamedRow{{"ID", 13}},
         NamedRow{{"ID", 14}}, NamedRow{{"ID", 15}}});
    // Family 60 sits above caption 150. Its members are 201 and 202, which stand in its arrays'
    // elements below.
    NamedRow family = Layered(60, 14, {1, 150}, {0, 0});
    family["NextMemberType"] = Variant(std::int32_t{1});
    family["NextMemberID"] = Variant(std::int32_t{202});
    family["LastMemberType"] = Variant(std::int32_t{1});
    family["LastMemberID"] = Variant(std::int32_t{201});
    test::AddKindRows(b, families, {family, Layered(61, 15, {0, 0}, {0, 0})});
    NamedRow hosted = Layered(91, 13, {0, 0}, {0, 0});
    hosted["Target"] = Variant(std::int32_t{5});
    test::AddKindRows(b, texes, {Layered(90, 13, {0, 0}, {0, 0}), hosted});
    test::AddKindRows(b, scroll_boxes, {Layered(5, 13, {0, 0}, {0, 0})});
    // On page 1, caption 3 is the bottom and links up to shape 9, then caption 7, then shape 2.
    // Type 25 marks a group edge and 12 a family edge. On page 3, 31 lies below 32 inside group
    // 20.
    test::AddKindRows(b, captions,
                      {Layered(3, 1, {0, 0}, {2, 9}, gfx::Rect{0, 0, 100, 100}, kRed),
                       Layered(7, 1, {2, 9}, {2, 2}, gfx::Rect{120, 120, 170, 170}, kBlue),
                       Layered(11, 2, {0, 0}, {0, 0}), Layered(30, 3, {0, 0}, {25, 20}),
                       Layered(31, 3, {25, 0}, {1, 32}), Layered(32, 3, {1, 31}, {25, 0}),
                       Layered(40, 4, {0, 0}, {25, 0}),  // leaves no group
                       Layered(50, 5, {0, 0}, {1, 51}), Layered(51, 5, {1, 50}, {1, 50}),  // loop
                       Layered(60, 6, {0, 0}, {2, 999}),  // dangling
                       Layered(70, 7, {0, 0}, {0, 0}), Layered(150, 14, {0, 0}, {12, 60}),
                       InElement(Layered(201, 14, {12, 0}, {1, 202}), 1),
                       InElement(Layered(202, 14, {1, 201}, {12, 0}), 2),
                       InElement(Layered(203, 14, {12, 0}, {12, 0}), 3)});
    test::AddKindRows(b, shapes,
                      {Layered(2, 1, {1, 7}, {0, 0}, gfx::Rect{140, 0, 180, 200}, kYellow),
                       Layered(9, 1, {1, 3}, {1, 7}, gfx::Rect{50, 50, 150, 150}, kGreen),
                       Layered(33, 3, {25, 20}, {0, 0}),
                       Layered(71, 7, {0, 0}, {0, 0})});  // two bottoms: shape 71 wins
    test::AddKindRows(b, groups,
                      {NamedRow{{"ID", 20},
                                {"PageID", 3},
                                {"NextLayerType", 1},
                                {"NextLayerID", 30},
                                {"LastLayerType", 2},
                                {"LastLayerID", 33},
                                {"NextMemberType", 1},
                                {"NextMemberID", 32},
                                {"LastMemberType", 1},
                                {"LastMemberID", 31}}});
    // Text boxes are windowed, not layered, so they are live but never in the paint order.
    test::AddKindRows(b, text_boxes,
                      {NamedRow{{"ID", 4}, {"PageID", 1}}, NamedRow{{"ID", 80}, {"PageID", 8}}});
    TxResourceHelper resource_helper;
    // Resources 40 and 41 are picture rows. Their files are written, when a test needs them, as
    // bmp/<id>.bmp in the scratch folder.
    test::AddRows(b, "data09", resource_helper.Fields(),
                  {NamedRow{{"ID", 40}, {"FileType", 1}}, NamedRow{{"ID", 41}, {"FileType", 1}}});
    ASSERT_TRUE(test::OpenBuilt(db, b));

    ResourceContext context;
    context.project_path = folder.Path();
    context.project_path_hd = folder.Path();
    context.run_by_shell = false;
    resources = std::make_unique<TxResource>(context);
    // The bmp folder must exist before WritePicture writes into it.
    std::filesystem::create_directories(folder.Path() + "bmp");
    active.SetResources(resources.get());
  }

  // The paint order as (kind, ID) pairs, from the bottom up.
  std::vector<std::pair<int, std::int32_t>> Order() const {
    std::vector<std::pair<int, std::int32_t>> order;
    for (const RxLiveItem* e : active.PaintOrder()) order.emplace_back(e->Kind, e->ID);
    return order;
  }
  bool HasErrorStarting(const std::string& start) const {
    const LxList& errors = utils.ErrorList();
    // rfind(start, 0) == 0 tests for a prefix.
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name.rfind(start, 0) == 0; });
  }
  std::uint32_t Pixel(int x, int y) const { return view.back.pixel(x, y); }
  static std::uint32_t Rgb(gfx::Colour c) { return gfx::resolveColour(c); }

  TUtils utils;
  test::BoxRecorder boxes{utils};
  TxDb db;
  test::ScratchFolder folder;
  std::unique_ptr<TxResource> resources;
  // Members are built in declaration order and destroyed in reverse. Each helper is declared
  // before the registration that takes it, and active after the view it holds.
  test::StubLayeredHelper captions{1, "data10"};
  test::StubLayeredHelper shapes{2, "data11"};
  test::StubWindowedHelper text_boxes{5, "data17"};
  ContainerHelper groups{kKindGroup};
  ContainerHelper families{kKindArrayFamily};
  TxPageHelper pages;
  KindRegistration caption_kind{captions, PaintedCaption::Class()};
  KindRegistration shape_kind{shapes, PaintedShape::Class()};
  KindRegistration text_box_kind{text_boxes, test::StubWindowed<5>::Class()};
  KindRegistration group_kind{groups, Group::Class()};
  KindRegistration family_kind{families, Family::Class()};
  TexHelper texes;
  test::StubLayeredHelper scroll_boxes{23, std::string(kind::EntityTableTag(23))};
  KindRegistration page_kind{pages, TxPage::Class()};
  KindRegistration tex_kind{texes, Tex::Class()};
  KindRegistration scroll_box_kind{scroll_boxes, ScrollBox::Class()};
  TestView view;
  TxActive active{view};
};

TEST_F(LivePageTest, BuildsThePageKindByKindInAscendingIDAndFindsEachEntry) {
  ASSERT_TRUE(active.LoadPage(1));
  EXPECT_EQ(active.PageID(), 1);
  std::vector<std::pair<int, std::int32_t>> live;
  for (const auto& e : active.Live()) live.emplace_back(e->Kind, e->ID);
  // The live list is sorted by kind and then by ID. First and LastOfKind give index ranges into
  // it, and -1 for a kind not on the page.
  EXPECT_EQ(live,
            (std::vector<std::pair<int, std::int32_t>>{{1, 3}, {1, 7}, {2, 2}, {2, 9}, {5, 4}}));
  EXPECT_EQ(active.FirstOfKind(1), 0);
  EXPECT_EQ(active.LastOfKind(1), 1);
  EXPECT_EQ(active.FirstOfKind(2), 2);
  EXPECT_EQ(active.LastOfKind(5), 4);
  EXPECT_EQ(active.FirstOfKind(3), -1);
  for (int i = 0; i < active.Live().Count(); ++i) {
    const RxLiveItem& e = active.Live().Get(i);
    EXPECT_EQ(active.IndexOf(e.Kind, e.ID), i);
    EXPECT_EQ(active.IDAt(i), e.ID);
    EXPECT_EQ(active.FindItem(e.Kind, e.ID)->GetID(), e.ID);
  }
  // Each load paints the page once.
  EXPECT_EQ(view.page_paints, 1);
  // Layered objects got their controls in paint order, each once.
  EXPECT_EQ(static_cast<PaintedCaption*>(active.FindItem(1, 3))->controls, 1);
  EXPECT_EQ(static_cast<PaintedShape*>(active.FindItem(2, 2))->controls, 1);
}

TEST_F(LivePageTest, SearchesOutsideTheKindRangeOrTheIDRangeFindNothing) {
  ASSERT_TRUE(active.LoadPage(1));
  struct Case {
    int kind;
    std::int32_t id;
  } cases[] = {{0, 3}, {-1, 3}, {29, 3}, {30, 3}, {255, 3}, {1000, 3}, {-100000, 3},
               {1, 2}, {1, 8},  {1, 5},  {3, 3},  {2, 10},  {5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(active.IndexOf(c.kind, c.id), -1) << c.kind << " " << c.id;
    EXPECT_EQ(active.FindEntry(c.kind, c.id), nullptr);
  }
  EXPECT_EQ(active.IDAt(-1), -1);
  EXPECT_EQ(active.IDAt(5), -1);
}

TEST_F(LivePageTest, LayerOrderFollowsTheStoredLinksFromTheBottom) {
  ASSERT_TRUE(active.LoadPage(1));
  // The walk starts at caption 3, the bottom, and follows the above links 3, 9, 7, 2. Text box 4
  // is absent.
  EXPECT_EQ(Order(), (std::vector<std::pair<int, std::int32_t>>{{1, 3}, {2, 9}, {1, 7}, {2, 2}}));
}

TEST_F(LivePageTest, GroupStandsTwiceAroundItsMembers) {
  ASSERT_TRUE(active.LoadPage(3));
  // The group stands on entry and on exit around members 31 and 32.
  EXPECT_EQ(Order(), (std::vector<std::pair<int, std::int32_t>>{
                         {1, 30}, {25, 20}, {1, 31}, {1, 32}, {25, 20}, {2, 33}}));
  EXPECT_EQ(static_cast<Group*>(active.FindItem(25, 20))->controls, 2);
  EXPECT_TRUE(utils.ErrorList().Empty());
}

TEST_F(LivePageTest, HostedTexObjectsGetTheirControlsAfterEveryKindAndNeverStartTheWalk) {
  ASSERT_TRUE(active.LoadPage(13));
  // Tex 91 would be the last bottom, but a scroll box hosts it.
  EXPECT_EQ(Order(), (std::vector<std::pair<int, std::int32_t>>{{21, 90}}));
  // The scroll box gets its control first, then the hosted TeX 91, then TeX 90, the only entry in
  // the paint order.
  EXPECT_EQ(setups, (std::vector<std::pair<int, std::int32_t>>{{23, 5}, {21, 91}, {21, 90}}));
}

TEST_F(LivePageTest, ArrayFamiliesBringTheirElementItemsAndAnswerArrayReferences) {
  ASSERT_TRUE(active.LoadPage(14));
  std::vector<std::pair<int, std::int32_t>> live;
  for (const auto& e : active.Live()) live.emplace_back(e->Kind, e->ID);
  // The element captions 201 to 203 enter the live list with the other captions, in ID order.
  EXPECT_EQ(live, (std::vector<std::pair<int, std::int32_t>>{
                      {1, 150}, {1, 201}, {1, 202}, {1, 203}, {12, 60}}));
  // Caption 203 is live but absent from the paint order: its links point only at family edges, and
  // no chained link reaches it.
  EXPECT_EQ(Order(), (std::vector<std::pair<int, std::int32_t>>{
                         {1, 150}, {12, 60}, {1, 201}, {1, 202}, {12, 60}}));
  ASSERT_EQ(active.ArrayOwners().Count(), 2);
  EXPECT_EQ(active.ArrayOwners().Get(1).FamilyID, 60);
  struct Case {
    std::int32_t array, item;
  } cases[] = {{100, 202}, {90, 202}, {101, 203}, {0, 0}, {-100, 0}, {555, 0}};
  for (const Case& c : cases) EXPECT_EQ(active.FindArrayElementObject(c.array), c.item) << c.array;
  // Offsets come from Family::GridOffsetOf: element 2 is one cell to the right, and any other
  // element gets no offset.
  EXPECT_EQ(active.ElementGridOffset(2), (gfx::Point{50, 0}));
  EXPECT_EQ(active.ElementGridOffset(3), (gfx::Point{}));
  EXPECT_TRUE(utils.ErrorList().Empty());

  // Another page: the arrays go with the page; a looping parent chain ends.
  ASSERT_TRUE(active.LoadPage(15));
  // Page 14's arrays were dropped with the page, so array 100 is unknown now.
  EXPECT_EQ(active.FindArrayElementObject(100), 0);
  EXPECT_EQ(active.ArrayLinks().Count(), 2);  // (102, 102), (102, 103), then the loop
  EXPECT_TRUE(HasErrorStarting("[Active] Parent chain of array ID=102 does not end"));
}

TEST_F(LivePageTest, DamagedLayerChainsEndWithAnErrorLine) {
  struct Case {
    std::int32_t page;
    std::vector<std::pair<int, std::int32_t>> order;
    std::string error;  // empty: none expected
  } cases[] = {
      {4, {{1, 40}}, "[Active] Layer chain leaves a group it never entered"},
      {5, {{1, 50}, {1, 51}}, "[Active] Layer chain loops at (1, 50)"},
      {6, {{1, 60}}, "[Active] Layer chain names (2, 999), not on the page"},
      {7, {{2, 71}}, ""},  // the last bottom in (kind, ID) order starts the walk
      {8, {}, ""},         // no layered object: background only
  };
  for (const Case& c : cases) {
    // Errors are cleared for each page so that each page's lines are checked on their own.
    utils.ClearErrors();
    ASSERT_TRUE(active.LoadPage(c.page));
    EXPECT_EQ(Order(), c.order) << c.page;
    if (c.error.empty()) {
      EXPECT_TRUE(utils.ErrorList().Empty()) << c.page;
    } else {
      EXPECT_TRUE(HasErrorStarting(c.error)) << c.page;
    }
  }
}

TEST_F(LivePageTest, FullRepaintPaintsBackgroundThenObjectsBottomFirst) {
  ASSERT_TRUE(active.LoadPage(1));
  active.InvalidateAll();
  struct Case {
    int x, y;
    gfx::Colour colour;
  } cases[] = {
      {10, 10, kRed},         // caption 3 alone
      {60, 60, kGreen},       // shape 9 over caption 3
      {130, 130, kBlue},      // caption 7 over shape 9
      {145, 130, kYellow},    // shape 2 on top
      {300, 300, kPageBlue},  // the page colour
      {631, 452, kPageBlue},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), Rgb(c.colour)) << c.x << "," << c.y;
  // The full repaint ends with one blit of the whole client area.
  EXPECT_EQ(view.blits.back(), (gfx::Rect{0, 0, 632, 453}));
}

TEST_F(LivePageTest, ClippedRepaintTouchesOnlyTheRectangle) {
  ASSERT_TRUE(active.LoadPage(1));
  active.InvalidateAll();
  // The buffer is cleared so that only what the clipped repaint draws can show.
  view.back.fill(0);
  const gfx::Rect rect{40, 40, 70, 70};
  active.Invalidate(rect);
  EXPECT_EQ(Pixel(45, 45), Rgb(kRed));
  EXPECT_EQ(Pixel(65, 65), Rgb(kGreen));
  // The rectangle is half-open: (70, 70) and (69, 70) lie outside it and stay 0.
  for (auto [x, y] : {std::pair{39, 39}, {70, 70}, {10, 10}, {300, 300}, {69, 70}})
    EXPECT_EQ(Pixel(x, y), 0u) << x << "," << y;
  EXPECT_EQ(view.blits.back(), rect);
  EXPECT_EQ(static_cast<PaintedCaption*>(active.FindItem(1, 3))->last_clipped, rect);
}

class LivePageBackgroundTest : public LivePageTest {
 protected:
  // Writes a 4 by 3 bitmap of one colour to bmp/<id>.bmp, where the page background looks for
  // picture id.
  void WritePicture(std::int32_t id, gfx::Colour colour) {
    const gfx::Bitmap picture(4, 3, gfx::resolveColour(colour));
    ASSERT_TRUE(test::writeBmpFile(folder.Path() + "bmp/" + std::to_string(id) + ".bmp", picture));
  }
};

TEST_F(LivePageBackgroundTest, ColourPagesFillWithTheirColour) {
  struct Case {
    std::int32_t page;
    gfx::Colour colour;
  } cases[] = {
      {8, 0x123456},
      {9, TxActive::kDefaultPageColour},  // colour 0 without a picture: button face
      {10, 0x80000005u},                  // a system colour
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(active.LoadPage(c.page));
    EXPECT_FALSE(active.IsPicturePage());
    // Page 9 has colour 0 and no picture, so it fills with kDefaultPageColour. Page 10's system
    // colour is resolved the same way Rgb does.
    EXPECT_EQ(Pixel(5, 5), Rgb(c.colour)) << c.page;
    EXPECT_EQ(view.image, nullptr);
  }
  // No message box is shown for colour pages.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LivePageBackgroundTest, PicturePageDrawsThePictureUnscaled) {
  WritePicture(40, kGreen);
  ASSERT_TRUE(active.LoadPage(11));
  EXPECT_TRUE(active.IsPicturePage());
  EXPECT_EQ(view.image, &active.BackgroundPicture());
  EXPECT_EQ(Pixel(0, 0), Rgb(kGreen));
  // The picture lands at the origin unscaled, so (3, 2) is its last pixel.
  EXPECT_EQ(Pixel(3, 2), Rgb(kGreen));
  // A repaint copies from the prepared background.
  view.back.fill(0);
  // Only {0, 0, 2, 2} is copied back from the prepared background, so (2, 2) stays 0.
  active.Invalidate(gfx::Rect{0, 0, 2, 2});
  EXPECT_EQ(Pixel(1, 1), Rgb(kGreen));
  EXPECT_EQ(Pixel(2, 2), 0u);
}

TEST_F(LivePageBackgroundTest, FailedPictureShowsTheBoxAndKeepsThePictureHeld) {
  WritePicture(40, kGreen);
  ASSERT_TRUE(active.LoadPage(11));
  ASSERT_TRUE(active.IsPicturePage());
  ASSERT_TRUE(active.LoadPage(8));  // a colour page between keeps the picture held
  // Picture 41 has no file: the box, then the page goes on with picture 40.
  ASSERT_TRUE(active.LoadPage(12));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].first, "Problem opening file");
  EXPECT_NE(boxes.boxes[0].second.find("41.bmp"), std::string::npos);
  EXPECT_TRUE(active.IsPicturePage());
  EXPECT_EQ(view.image, &active.BackgroundPicture());
  EXPECT_EQ(Pixel(0, 0), Rgb(kGreen));
}

// Captions 3 (page 1) and 11 (page 2) own an assignment each; functions 1
// and 2 and variable 4 are scoped to pages 1, 2 and 1, function 3 to a window.
class LivePageRegistryTest : public LivePageTest {
 protected:
  // Replaces the base SetUp and builds its own project with pages 1 and 2 and the registry rows.
  void SetUp() override {
    test::ProjectBuilder b;
    test::AddKindRows(b, pages, {NamedRow{{"ID", 1}}, NamedRow{{"ID", 2}}});
    test::AddKindRows(b, captions, {Layered(3, 1, {0, 0}, {0, 0}), Layered(11, 2, {0, 0}, {0, 0})});
    test::AddKindRows(b, assignments,
                      {NamedRow{{"ID", 1}, {"TargetType", 1}, {"TargetID", 3}},
                       NamedRow{{"ID", 2}, {"TargetType", 1}, {"TargetID", 11}}});
    test::AddKindRows(b, functions,
                      {NamedRow{{"ID", 1}, {"OwnerID", 1}}, NamedRow{{"ID", 2}, {"OwnerID", 2}},
                       NamedRow{{"ID", 3}, {"Scope", 1}, {"OwnerID", 1}}});
    test::AddKindRows(b, variables, {NamedRow{{"ID", 4}, {"OwnerID", 1}}});
    ASSERT_TRUE(test::OpenBuilt(db, b));
  }
  static std::vector<std::int32_t> IDs(const TxCustomList<RxRegistryRecord>& list) {
    std::vector<std::int32_t> ids;
    for (const auto& r : list) ids.push_back(r->ID);
    return ids;
  }

  // The kind codes 16, 17 and 15 for assignments, functions and variables, each with the columns
  // its rows use.
  RowHelper assignments{16, {"TargetType", "TargetID"}};
  RowHelper functions{17, {"Scope", "OwnerID", "ArrayElementID"}};
  RowHelper variables{15, {"Scope", "OwnerID", "ArrayElementID"}};
  KindRegistration assignment_kind{assignments, Row<16>::Class()};
  KindRegistration function_kind{functions, Row<17>::Class()};
  KindRegistration variable_kind{variables, Row<15>::Class()};
  TxProject project{nullptr, false, false};
};

TEST_F(LivePageRegistryTest, EachPageRegistersItsOwnAssignmentsAndStatesOnce) {
  ASSERT_TRUE(active.LoadPage(1));
  // Assignment 1 targets caption 3 on page 1. Function 3 has Scope 1 and is never listed per page.
  EXPECT_EQ(IDs(project.Assignments()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(IDs(project.Functions()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(IDs(project.Variables()), (std::vector<std::int32_t>{4}));
  ASSERT_TRUE(active.LoadPage(2));
  EXPECT_EQ(IDs(project.Assignments()), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(IDs(project.Functions()), (std::vector<std::int32_t>{2}));
  // Variable 4 belongs to page 1, so on page 2 the list is empty rather than kept from the last
  // page.
  EXPECT_TRUE(project.Variables().Empty());
  // Back on page 1 (also again on the same page) nothing stands twice.
  ASSERT_TRUE(active.LoadPage(1));
  ASSERT_TRUE(active.LoadPage(1));
  EXPECT_EQ(IDs(project.Assignments()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(IDs(project.Functions()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(IDs(project.Variables()), (std::vector<std::int32_t>{4}));
}

TEST_F(LivePageTest, BorrowingLendsLiveObjectsAndTemporariesOfOtherPages) {
  ASSERT_TRUE(active.LoadPage(1));
  TxEntity* live = active.FindItem(1, 7);
  {
    // Borrowing a live object lends the live pointer itself, as often as asked. Releasing a loan
    // clears the handle but keeps the live entry.
    BorrowedItem a = active.GetItem(1, 7);
    BorrowedItem b = active.GetItem(1, 7);
    EXPECT_EQ(a.get(), live);
    EXPECT_EQ(b.get(), live);
    EXPECT_FALSE(a.IsTemporary());
    TxActive::ReleaseItem(a);
    EXPECT_FALSE(a);
  }
  // The live entry survived both loans.
  ASSERT_EQ(active.FindItem(1, 7), live);
  EXPECT_EQ(live->GetID(), 7);

  // An object of another page is lent as a fresh temporary on each call, made from its row with
  // its own PageID, and never entered in the live list.
  BorrowedItem t1 = active.GetItem(1, 11);  // caption 11 lies on page 2
  BorrowedItem t2 = active.GetItem(1, 11);
  ASSERT_TRUE(t1);
  EXPECT_TRUE(t1.IsTemporary());
  EXPECT_NE(t1.get(), t2.get());
  EXPECT_EQ(static_cast<TxObject*>(t1.get())->GetPageID(), 2);
  EXPECT_EQ(active.IndexOf(1, 11), -1);  // never entered as live
  TxActive::ReleaseItem(t1);             // freed here (the leak checker sees a miss)
  EXPECT_FALSE(t1);
  // A kind without a class lends nothing.
  EXPECT_FALSE(active.GetItem(3, 1));
}

TEST_F(LivePageTest, AddingAndRemovingKeepsTheKindRangesTrue) {
  ASSERT_TRUE(active.LoadPage(1));
  // Kind 2 gets an ID between; kind 4 (empty, and so is kind 3) its first
  // entry after kind 2.
  active.AddLiveObject(2, 5, TxEntity::CreateByKind(&active, 2, 5));
  active.AddLiveObject(4, 1, std::make_unique<test::StubObject<4>>(1));
  EXPECT_EQ(active.FirstOfKind(2), 2);
  EXPECT_EQ(active.LastOfKind(2), 4);
  EXPECT_EQ(active.IndexOf(2, 5), 3);
  EXPECT_EQ(active.IndexOf(4, 1), 5);
  EXPECT_EQ(active.FirstOfKind(3), -1);
  EXPECT_EQ(active.IndexOf(5, 4), 6);
  // A newly added layered object goes on top of the paint order.
  EXPECT_EQ(Order().back(), (std::pair<int, std::int32_t>{2, 5}));  // on top

  // Removal returns ownership of the object and blits the given rectangle.
  std::unique_ptr<TxEntity> removed = active.RemoveLiveObject(4, 1, gfx::Rect{0, 0, 5, 5});
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(active.FirstOfKind(4), -1);
  EXPECT_EQ(active.LastOfKind(4), -1);
  EXPECT_EQ(view.blits.back(), (gfx::Rect{0, 0, 5, 5}));
  removed = active.RemoveLiveObject(2, 5, gfx::Rect{});
  // With (2, 5) gone the indices close up again, and a second removal of it returns nullptr.
  EXPECT_EQ(active.IndexOf(5, 4), 4);
  EXPECT_EQ(active.IndexOf(2, 9), 3);
  EXPECT_EQ(active.IndexOf(1, 3), 0);
  EXPECT_EQ(Order().size(), 4u);
  EXPECT_EQ(active.RemoveLiveObject(2, 5, gfx::Rect{}), nullptr);
}

TEST_F(LivePageTest, RemovingAGroupLeavesNoPaintOrderEntryBehind) {
  ASSERT_TRUE(active.LoadPage(3));
  std::unique_ptr<TxEntity> group = active.RemoveLiveObject(25, 20, gfx::Rect{});
  ASSERT_NE(group, nullptr);
  // Both group entries leave the paint order together with the group.
  EXPECT_EQ(Order(),
            (std::vector<std::pair<int, std::int32_t>>{{1, 30}, {1, 31}, {1, 32}, {2, 33}}));
  group.reset();
  // The group is already freed, so this repaint must not reach it.
  active.InvalidateAll();  // paints only what is still live
}

TEST_F(LivePageTest, TearingAPageDownStopsTheTimersItsObjectsOwned) {
  // The headless backend's clock is advanced by hand, so timers fire only inside advance.
  auto backend = std::make_unique<ui::HeadlessBackend>();
  ui::HeadlessBackend* headless = backend.get();
  ui::Application app(std::move(backend));
  ui::Form form;
  view.form = &form;

  ASSERT_TRUE(active.LoadPage(1));
  auto* caption = static_cast<PaintedCaption*>(active.FindItem(1, 7));
  caption->SetValue(TxLayeredObjectHelper::kInTypeField, Variant(std::int32_t{1}));
  caption->SetValue(TxLayeredObjectHelper::kInDurationField, Variant(std::int32_t{400}));
  caption->Hide(true);
  caption->Show();
  ASSERT_NE(form.findTimer("Lot7"), nullptr);
  // 25 ms is enough for the transition timer to tick at least once.
  headless->advance(25);
  const int ticks = view.ticks;
  EXPECT_GT(ticks, 0);

  const int clearings = view.clearings;
  ASSERT_TRUE(active.LoadPage(2));
  // Loading page 2 clears the old page once and removes the caption's timer, so further time
  // brings no ticks.
  EXPECT_EQ(view.clearings, clearings + 1);
  EXPECT_EQ(form.findTimer("Lot7"), nullptr);
  headless->advance(200);
  EXPECT_EQ(view.ticks, ticks);
}

TEST_F(LivePageTest, PagesAndObjectsArrivingDuringTheBuildAreRefused) {
  ui::Application app(std::make_unique<ui::HeadlessBackend>());
  // Work posted before the build runs while the build lets events run.
  std::optional<bool> answer;
  // Runs while LoadPage(1) lets events run during its build.
  app.post([&] {
    answer = active.LoadPage(2);
    active.AddLiveObject(20, 1, std::make_unique<test::StubObject<20>>(1));
  });
  ASSERT_TRUE(active.LoadPage(1));
  ASSERT_TRUE(answer.has_value());
  // The nested load is refused and page 1 finishes with its five live entries. The object posted
  // as kind 20 is refused with an error line and not added.
  EXPECT_FALSE(*answer);
  EXPECT_EQ(active.PageID(), 1);
  EXPECT_EQ(active.Live().Count(), 5);
  EXPECT_TRUE(HasErrorStarting("[Active] Page ID=2 requested while page ID=1"));
  EXPECT_TRUE(HasErrorStarting("[Active] Object (20, 1) added while a page is being built"));
  EXPECT_EQ(active.FirstOfKind(20), -1);
}

}  // namespace
}  // namespace kv
