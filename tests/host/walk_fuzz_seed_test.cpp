// The seeds of the player walk fuzz target (fuzz/player_walk.cpp): the demo
// project and a small project for each kind the player shows, written by
// our own writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/action_codes.h"
#include "demo_project.h"
#include "kinds/logic/group.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/tab.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/image.h"
#include "kinds/visual/shape.h"
#include "support/fuzz_seeds.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "tex/tex_object.h"

namespace kv::test {
namespace {

// Rows store action codes as 32-bit integers, so every ClickAction, StartAction, ActionType and
// ClickID-paired code in these seeds goes through this cast.
std::int32_t Code(ActionCode code) { return static_cast<std::int32_t>(code); }

// A window of two pages, the first showing `object` (the only layer) of
// `kind`; a second window of one page.
std::vector<std::uint8_t> SmallProject(const TxHelper& loader, NamedRow object,
                                       NamedRow first_page = {}) {
  ProjectRows rows;
  // The page's layer chain starts at the object of the loader's kind with ID 1, which is the ID
  // the object row is given below; the two must agree for the page to name its object.
  first_page["FirstLayerType"] = std::int32_t{loader.Kind()};
  first_page["FirstLayerID"] = std::int32_t{1};
  // Each window is paired with the page whose window ID names it: window 1 with page 11 and window
  // 2 with page 21. Page 12 and window 2 are the targets of the caption's go-to-page and the
  // shape's open-window clicks.
  rows.Window(1, 11).Window(2, 21).Page(11, 1, "First", first_page).Page(12, 1, "Second");
  rows.Page(21, 2, "Other");
  // These are assigned with operator[], so they override any field of the same name in the
  // caller's row. The caller only adds what is particular to its kind (text, click action, file).
  object["ID"] = std::int32_t{1};
  object["Name"] = "Object";
  object["PageID"] = std::int32_t{11};
  object["Left"] = std::int32_t{20};
  object["Top"] = std::int32_t{20};
  object["Width"] = std::int32_t{120};
  object["Height"] = std::int32_t{40};
  object["Style"] = std::int32_t{1};
  object["Highlight"] = true;
  // The builder starts from the window and page rows; the kind's own table is added to it before
  // the bytes are built.
  ProjectBuilder builder = rows.Builder();
  AddKindRows(builder, loader, {object});
  return builder.Build();
}

// A page whose shape runs a multiple action: a timed move of the shape to
// a position relative to another shape, then a hidden group (holding a
// group) shown with a wipe; two tab stops.
std::vector<std::uint8_t> StructureProject() {
  // Each registered kind is held in a local for the whole function; its Helper() gives the table
  // layout for that kind's rows.
  const auto shapes = RegisterShapeKind();
  const auto groups = RegisterGroupKind();
  const auto positions = RegisterPositionKind();
  const auto moves = RegisterMoveKind();
  const auto multiples = RegisterMultipleActionKind();
  const auto tabs = RegisterTabKind();
  // Builds a visible 40 by 40 shape on page 11 at the given left edge, with `more` carrying any
  // extra fields such as a click action. The returned layer has no children.
  auto shape = [](std::int32_t id, std::int32_t left, NamedRow more = {}) {
    more.insert({{"ID", id},
                 {"PageID", std::int32_t{11}},
                 {"Left", left},
                 {"Top", std::int32_t{20}},
                 {"Width", std::int32_t{40}},
                 {"Height", std::int32_t{40}},
                 {"Visible", true},
                 {"InteriorVisible", true},
                 {"Style", std::int32_t{1}},
                 {"Highlight", true}});
    return LayerItem{kKindShape, std::move(more), {}};
  };
  // The tree is group 1 (with no Visible field, and an InType 2 / InDuration 200 entrance) holding
  // shape 2 and group 3, which holds shape 9. Shape 4 follows at the top level, and its click runs
  // multiple action 5.
  std::vector<LayerItem> layers{
      LayerItem{
          kKindGroup,
          {{"ID", std::int32_t{1}},
           {"PageID", std::int32_t{11}},
           {"InType", std::int32_t{2}},
           {"InDuration", std::int32_t{200}}},
          {shape(2, 20),
           LayerItem{kKindGroup,
                     {{"ID", std::int32_t{3}}, {"PageID", std::int32_t{11}}, {"Visible", true}},
                     {shape(9, 70)}}}},
      shape(4, 150,
            {{"ClickAction", Code(ActionCode::kMultipleAction)}, {"ClickID", std::int32_t{5}}})};
  ProjectRows rows;
  // LinkLayers gives the (kind, ID) pair at which the page's layer chain starts; the page row
  // takes it as FirstLayerType and FirstLayerID.
  const LayerPair top = LinkLayers(layers);
  rows.Window(1, 11).Page(
      11, 1, "First",
      {{"FirstLayerType", top.first}, {"FirstLayerID", top.second}, {"FirstTab", std::int32_t{1}}});
  // CollectLayerRows flattens the layer tree into one row list per kind code, so groups and shapes
  // can each be added as a single table.
  std::map<std::uint8_t, std::vector<NamedRow>> objects;
  CollectLayerRows(layers, objects);
  // Sorting by ID puts the shape rows in the order 2, 4, 9, whatever order the tree walk collected
  // them in.
  std::sort(
      objects[kKindShape].begin(), objects[kKindShape].end(),
      [](const NamedRow& a, const NamedRow& b) { return a.at("ID").AsInt() < b.at("ID").AsInt(); });
  ProjectBuilder builder = rows.Builder();
  AddKindRows(builder, shapes->Helper(), objects[kKindShape]);
  AddKindRows(builder, groups->Helper(), objects[kKindGroup]);
  // Position 7 lies at (10, 60) relative to shape 2. Move 6 takes shape 4 there over a duration of
  // 300.
  AddKindRows(builder, positions->Helper(),
              {{{"ID", std::int32_t{7}},
                {"PageID", std::int32_t{11}},
                {"Left", std::int32_t{10}},
                {"Top", std::int32_t{60}},
                {"ObjectType", std::int32_t{kKindShape}},
                {"ObjectID", std::int32_t{2}}}});
  AddKindRows(builder, moves->Helper(),
              {{{"ID", std::int32_t{6}},
                {"PageID", std::int32_t{11}},
                {"SourceType", std::int32_t{kKindShape}},
                {"SourceID", std::int32_t{4}},
                {"TargetID", std::int32_t{7}},
                {"Duration", std::int32_t{300}}}});
  // Multiple action 5 starts at item 1, which runs move 6 and links through NextID to item 2. Item
  // 2 has no NextID and shows object 1, whose kind is given by ActionModifier as a group.
  AddKindRows(
      builder, multiples->Helper(),
      {{{"ID", std::int32_t{5}}, {"PageID", std::int32_t{11}}, {"FirstItemID", std::int32_t{1}}}});
  AddRows(builder, TxMultipleAction::kItemTable, multiples->Helper().ItemFields(),
          {{{"ID", std::int32_t{1}},
            {"OwnerID", std::int32_t{5}},
            {"NextID", std::int32_t{2}},
            {"ActionType", Code(ActionCode::kMove)},
            {"ActionID", std::int32_t{6}}},
           {{"ID", std::int32_t{2}},
            {"OwnerID", std::int32_t{5}},
            {"ActionType", Code(ActionCode::kShowObject)},
            {"ActionID", std::int32_t{1}},
            {"ActionModifier", std::int32_t{kKindGroup}}}});
  // The page's FirstTab 1 starts the chain at shape 4, and NextTab 2 leads on to shape 2, where
  // the chain ends.
  AddKindRows(builder, tabs->Helper(),
              {{{"ID", std::int32_t{1}},
                {"PageID", std::int32_t{11}},
                {"ItemType", std::int32_t{kKindShape}},
                {"ItemID", std::int32_t{4}},
                {"NextTab", std::int32_t{2}}},
               {{"ID", std::int32_t{2}},
                {"PageID", std::int32_t{11}},
                {"ItemType", std::int32_t{kKindShape}},
                {"ItemID", std::int32_t{2}}}});
  return builder.Build();
}

// The seeds listed here are checked against the committed corpus of the player walk target, so any
// change to a writer or to a seed shows up as a difference.
TEST(PlayerWalkFuzzSeeds, AreTheDemoAndASmallProjectPerKind) {
  const auto captions = RegisterCaptionKind();
  const auto shapes = RegisterShapeKind();
  const auto images = RegisterImageKind();
  const auto variables = RegisterVariableKind();
  const auto tex = RegisterTexObjectKind();

  ScratchFolder folder;
  // The demo project is written into the scratch folder, and the test stops unless the returned
  // text is empty.
  ASSERT_EQ(demo::WriteDemoProject(folder.Path()), "");
  // The whole demo file is read byte for byte through istreambuf_iterator and becomes the first
  // seed unchanged.
  std::ifstream demo(folder.Path() + demo::kProjectFile, std::ios::binary);
  FuzzSeeds seeds{
      {"demo.kvq", {std::istreambuf_iterator<char>(demo), std::istreambuf_iterator<char>()}}};

  // The caption's click goes to page 12, the second page of window 1.
  seeds.push_back({"caption.kvq",
                   SmallProject(captions->Helper(), {{"Text", "Next page"},
                                                     {"ClickAction", Code(ActionCode::kGoToPage)},
                                                     {"ClickID", std::int32_t{12}}})});
  // The shape's click opens window 2, whose only page is 21.
  seeds.push_back(
      {"shape.kvq", SmallProject(shapes->Helper(), {{"Options", std::int32_t{1}},
                                                    {"InteriorVisible", true},
                                                    {"ClickAction", Code(ActionCode::kOpenWindow)},
                                                    {"ClickID", std::int32_t{2}}})});
  {
    // An image whose picture is in no pack, on a page whose start action
    // names a variable that does not exist.
    std::vector<std::uint8_t> bytes = SmallProject(
        images->Helper(), {{"MainFileID", std::int32_t{7}}},
        {{"StartAction", Code(ActionCode::kSetReturnValueAs)}, {"StartID", std::int32_t{3}}});
    seeds.push_back({"image.kvq", std::move(bytes)});
  }
  {
    // A page variable that gives the return value; a click closes the project.
    ProjectRows rows;
    // Page 11's start action sets the return value from variable 3, defined below with OwnerID 11
    // so that it belongs to this page. The page's click closes the project.
    rows.Window(1, 11).Page(11, 1, "Only",
                            {{"StartAction", Code(ActionCode::kSetReturnValueAs)},
                             {"StartID", std::int32_t{3}},
                             {"ClickAction", Code(ActionCode::kCloseProject)}});
    ProjectBuilder builder = rows.Builder();
    AddKindRows(builder, variables->Helper(),
                {{{"ID", std::int32_t{3}},
                  {"Name", "Answer"},
                  {"Scope", std::int32_t{0}},
                  {"OwnerID", std::int32_t{11}},
                  {"Type", std::int32_t{1}},
                  {"Default", std::int32_t{42}}}});
    seeds.push_back({"variable.kvq", builder.Build()});
  }
  seeds.push_back({"structure.kvq", StructureProject()});
  {
    // A TeX object with a formula and a link to the second page (its fonts
    // and its image's picture are missing).
    ProjectRows rows;
    // The page's first layer is object 1 of layer type 21, the ID given to the TeX row below.
    rows.Window(1, 11).Window(2, 21).Page(
        11, 1, "First", {{"FirstLayerType", std::int32_t{21}}, {"FirstLayerID", std::int32_t{1}}});
    rows.Page(12, 1, "Second").Page(21, 2, "Other");
    ProjectBuilder builder = rows.Builder();
    AddKindRows(builder, tex->Helper(),
                {{{"ID", std::int32_t{1}},
                  {"Name", "Object"},
                  {"PageID", std::int32_t{11}},
                  {"Left", std::int32_t{20}},
                  {"Top", std::int32_t{20}},
                  {"Width", std::int32_t{200}},
                  {"Text", "\\link next \\image{arrow} $x^2_i \\left(a\\right)$"}}});
    // OwnerID 1 ties this image row to TeX object 1, and its Name "arrow" matches the
    // \image{arrow} in the object's text. Clicking it goes to page 12.
    AddRows(builder, TxTex::kImageTable, tex->Helper().ImageFields(),
            {{{"ID", std::int32_t{1}},
              {"OwnerID", std::int32_t{1}},
              {"Name", "arrow"},
              {"ClickAction", Code(ActionCode::kGoToPage)},
              {"ClickID", std::int32_t{12}}}});
    seeds.push_back({"tex.kvq", builder.Build()});
  }
  // Each name and byte vector must match the committed player_walk seeds.
  ExpectCommittedSeeds("player_walk", seeds);
}

}  // namespace
}  // namespace kv::test
