// The page structure end to end: multiple actions, positions, moves,
// groups and tab stops in projects played by the player shell on the
// headless backend. What ran is read from the trace, what shows from the
// pixels the form presents (the picture a snapshot writes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/visible_object.h"
#include "kinds/logic/group.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/tab.h"
#include "kinds/visual/shape.h"
#include "platform/ui/input.h"
#include "played_rows.h"
#include "stepped_shell.h"
#include "stored_colours.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/structure_rows.h"

namespace kv::test {
namespace {

constexpr std::int32_t kPageA = 11;
constexpr std::int32_t kPageB = 12;

LayerItem GroupOf(std::int32_t id, std::vector<LayerItem> members, NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "g" + std::to_string(id);
  if (!more.count("Visible")) more["Visible"] = true;
  return LayerItem{kKindGroup, std::move(more), std::move(members)};
}

NamedRow Position(std::int32_t id, std::int32_t page, std::int32_t left, std::int32_t top,
                  NamedRow more = {}) {
  more["ID"] = id;
  more["PageID"] = page;
  more["Left"] = left;
  more["Top"] = top;
  return more;
}

NamedRow Move(std::int32_t id, std::int32_t page, std::int32_t shape, std::int32_t position,
              std::int32_t duration, RxActionRef finish = {}) {
  return {{"ID", id},
          {"PageID", page},
          {"SourceType", std::int32_t{kKindShape}},
          {"SourceID", shape},
          {"TargetType", std::int32_t{kKindPosition}},
          {"TargetID", position},
          {"Duration", duration},
          {"FinishAction", finish.Action},
          {"FinishID", finish.ID}};
}

// A project of one window (client 400 by 300) and its pages.
class StructureProject {
 public:
  // A page of window 1 with its layered objects, bottom first. Layers that
  // are not linked keep the link columns their rows give (instances that
  // take their place from their prototypes).
  void Page(std::int32_t id, NamedRow columns, std::vector<LayerItem> layers, bool link = true) {
    pages_.push_back({id, std::move(columns), std::move(layers), link});
  }
  // The page's tab chain: (kind, ID) per stop, kind 0 for the parent page's.
  void Tabs(std::int32_t page, const std::vector<std::pair<std::int32_t, std::int32_t>>& stops) {
    first_tab_[page] = next_tab_;
    for (std::size_t i = 0; i < stops.size(); ++i, ++next_tab_) {
      tabs.push_back({{"ID", next_tab_},
                      {"PageID", page},
                      {"ItemType", stops[i].first},
                      {"ItemID", stops[i].second},
                      {"NextTab", i + 1 < stops.size() ? next_tab_ + 1 : 0}});
    }
  }

  std::vector<NamedRow> positions, moves, multiples, items, tabs;

  // Writes the project and its packs into folder; answers the project's path.
  std::string Write(const std::string& folder) {
    const auto shapes = RegisterShapeKind();
    const auto groups = RegisterGroupKind();
    const auto position_kind = RegisterPositionKind();
    const auto move_kind = RegisterMoveKind();
    const auto multiple_kind = RegisterMultipleActionKind();
    const auto tab_kind = RegisterTabKind();
    ProjectRows rows;
    auto layered = AddPlayedPages(rows, pages_, kPaper, [&](const PlayedPage& page, NamedRow& row) {
      if (first_tab_.count(page.id)) row["FirstTab"] = first_tab_[page.id];
      if (!row.count("FirstTab")) row["FirstTab"] = 0;
    });
    rows.project["Version"] = kPlayedVersion;
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kPlayedVersion);
    AddKindRows(builder, shapes->Helper(), ById(layered[kKindShape]));
    AddKindRows(builder, groups->Helper(), ById(layered[kKindGroup]));
    AddKindRows(builder, position_kind->Helper(), ById(positions));
    AddKindRows(builder, move_kind->Helper(), ById(moves));
    AddKindRows(builder, multiple_kind->Helper(), ById(multiples));
    AddRows(builder, TxMultipleAction::kItemTable, multiple_kind->Helper().ItemFields(),
            ById(items));
    AddKindRows(builder, tab_kind->Helper(), ById(tabs));
    return WritePlayedProject(folder, "structure.kvq", builder.Build(), pages_, kPlayedVersion);
  }

 private:
  std::vector<PlayedPage> pages_;
  std::map<std::int32_t, std::int32_t> first_tab_;
  std::int32_t next_tab_ = 1;
};

class StructurePlayed : public ::testing::Test, public SteppedShell {
 protected:
  void Play(std::vector<Step> steps) {
    SteppedShell::Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  RxObjectState& State(KindCode kind, std::int32_t id) {
    auto* object = dynamic_cast<TxVisibleObject*>(Window().Active()->FindItem(kind, id));
    if (object == nullptr)
      throw std::runtime_error("object not on the page: " + std::to_string(id));
    return object->GetState();
  }

  ScratchFolder folder;
  StructureProject project;
};

using TraceLines = std::vector<std::string>;

// ---- Multiple actions ----

// A chain runs its items in order and stops at the first that answers
// False; on a derived page a multiple action whose chain starts in its
// prototype's rows runs the same items, and their targets resolve to the
// instances on that page.
TEST_F(StructurePlayed, AChainStopsAtItsFirstFalseAndADerivedActionSharesItsRows) {
  project.Page(kPageA, {},
               {Block(5, 100, 100, 40, 40, kRed, {}, {{"Visible", false}}),
                Block(3, 10, 10, 30, 30, kGreen, Act(20, 30)),
                Block(4, 50, 10, 30, 30, kGreen, Act(5, kPageB))});
  project.Page(kPageB, {{"ParentID", kPageA}},
               {Block(15, 100, 100, 40, 40, kBlue, {}, {{"Visible", false}, {"ParentID", 5}}),
                Block(13, 10, 10, 30, 30, kGreen, Act(20, 31))});
  project.multiples = {MultipleActionRow(30, kPageA, 1), MultipleActionRow(31, kPageB, 1, 30)};
  project.items = {MultipleItemRow(1, 30, 2, Act(38, 1)),
                   MultipleItemRow(2, 30, 3, Act(11, 5, kKindShape)),
                   MultipleItemRow(3, 30, 4, Act(25)), MultipleItemRow(4, 30, 0, Act(38, 4))};
  const TraceLines chain{Mark(1), Traced(11, "Show object", 5), Traced(25, "Undo drag", 0)};
  Play({
      [&] {
        EXPECT_EQ(Pixel(120, 120), Rgb(kPaper));
        Actions();
        Click("Shc3");
      },
      [&] {
        TraceLines expected{Traced(20, "Multiple action", 30)};
        expected.insert(expected.end(), chain.begin(), chain.end());
        EXPECT_EQ(Actions(), expected);
        EXPECT_EQ(Pixel(120, 120), Rgb(kRed));
        Click("Shc4");
        Wait(5);
      },
      [&] {
        ASSERT_EQ(Window().PageID(), kPageB);
        Actions();
        Click("Shc13");
      },
      [&] {
        TraceLines expected{Traced(20, "Multiple action", 31)};
        expected.insert(expected.end(), chain.begin(), chain.end());
        EXPECT_EQ(Actions(), expected);
        EXPECT_EQ(Pixel(120, 120), Rgb(kBlue));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Positions and moves ----

// A move at once onto a position relative to another object's stored
// place runs no finish action; a timed move catches up after a late tick,
// ends exactly on its position under the shape above its path and runs
// its finish action once; a move onto a position relative to where that
// object is now follows it.
TEST_F(StructurePlayed, MovesAtOnceAndTimedReachTheirPositionsAndFinishOnce) {
  project.Page(kPageA, {},
               {Block(1, 10, 10, 20, 20, kGreen), Block(2, 200, 40, 10, 10, kNavy),
                Block(6, 10, 260, 20, 20, kBlue), Block(3, 10, 50, 20, 20, kRed, Act(22, 40)),
                Block(4, 40, 50, 20, 20, kRed, Act(22, 41)),
                Block(9, 70, 50, 20, 20, kRed, Act(22, 42)), Block(7, 320, 220, 30, 30, kRed)});
  project.positions = {
      Position(20, kPageA, 310, 210),
      Position(21, kPageA, 0, 30, {{"ObjectType", std::int32_t{kKindShape}}, {"ObjectID", 2}}),
      Position(
          22, kPageA, 30, 0,
          {{"ObjectType", std::int32_t{kKindShape}}, {"ObjectID", 1}, {"UseCurrentValue", true}})};
  project.moves = {Move(40, kPageA, 1, 21, 0, Act(38, 40)),
                   Move(41, kPageA, 1, 20, 1000, Act(38, 41)), Move(42, kPageA, 6, 22, 0)};
  std::int32_t before = 0;
  Play({
      [&] {
        Actions();
        Click("Shc3");
      },
      [&] {
        EXPECT_EQ(Actions(), TraceLines{Traced(22, "Move", 40)});  // no finish at Duration 0
        EXPECT_EQ(Pixel(205, 75), Rgb(kGreen));
        EXPECT_EQ(Pixel(15, 15), Rgb(kPaper));
        EXPECT_EQ(State(kKindShape, 1).PositionID, 21);
        Click("Shc4");
        Wait(100);
      },
      [&] {
        ASSERT_EQ(Window().Moves().Count(), 1);
        EXPECT_EQ(Window().Moves().Get(0).Steps, 50);
        before = Window().Moves().Get(0).Step;
        EXPECT_EQ(before, 5);
        headless->stall(150);
        Wait(1);
      },
      [&] {
        const std::int32_t step = Window().Moves().Get(0).Step;
        EXPECT_GE(step - before, 7);
        EXPECT_LE(step - before, 8);
        const int left = 200 + step * 110 / 50, top = 70 + step * 140 / 50;
        EXPECT_EQ(State(kKindShape, 1).Left, left);
        EXPECT_EQ(Pixel(left + 10, top + 10), Rgb(kGreen));
        Wait(2000);
      },
      [&] {
        EXPECT_EQ(Actions(), (TraceLines{Traced(22, "Move", 41), Mark(41)}));
        EXPECT_EQ(State(kKindShape, 1).Left, 310);
        EXPECT_EQ(State(kKindShape, 1).Top, 210);
        EXPECT_EQ(State(kKindShape, 1).PositionID, 20);
        EXPECT_EQ(Pixel(311, 211), Rgb(kGreen));
        EXPECT_EQ(Pixel(325, 225), Rgb(kRed));  // the shape above stays on top
        EXPECT_EQ(Pixel(205, 75), Rgb(kPaper));
        Click("Shc9");
      },
      [&] {
        EXPECT_EQ(State(kKindShape, 6).Left, 340);
        EXPECT_EQ(Pixel(345, 215), Rgb(kBlue));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Groups ----

// A group with a nested group hides with a wipe from the left and shows
// again with one: half way the wipe has covered (or uncovered) the left
// part of the group's box, then every member is gone (or back) at once; a
// shape above the group stays on top, and a position relative to the
// group takes its box.
TEST_F(StructurePlayed, AGroupWipesAwayWithItsNestedGroupAndBack) {
  const NamedRow wipes{{"OutType", 1}, {"OutDuration", 100}, {"InType", 1}, {"InDuration", 100}};
  project.Page(kPageA, {},
               {GroupOf(50,
                        {Block(51, 200, 100, 50, 50, kBlue),
                         GroupOf(52, {Block(53, 250, 100, 50, 50, kRed)})},
                        wipes),
                Block(7, 280, 90, 40, 20, kGreen), Block(8, 10, 200, 20, 20, kNavy),
                Block(3, 10, 10, 30, 30, kGreen, Act(12, 50, kKindGroup)),
                Block(4, 50, 10, 30, 30, kGreen, Act(11, 50, kKindGroup)),
                Block(9, 90, 10, 30, 30, kGreen, Act(22, 43))});
  project.positions = {Position(
      23, kPageA, 0, -30,
      {{"ObjectType", std::int32_t{kKindGroup}}, {"ObjectID", 50}, {"UseCurrentValue", true}})};
  project.moves = {Move(43, kPageA, 8, 23, 0)};
  auto halves = [&] {
    EXPECT_EQ(Pixel(290, 95), Rgb(kGreen));
    return std::pair{Pixel(210, 125), Pixel(290, 125)};
  };
  const auto paper = Rgb(kPaper), blue = Rgb(kBlue), red = Rgb(kRed);
  Play({
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, red));
        Click("Shc9");
      },
      [&] {
        EXPECT_EQ(Pixel(205, 75), Rgb(kNavy));  // 30 above the group's box
        Actions();
        Click("Shc3");
        Wait(51);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(paper, red));
        Wait(100);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(paper, paper));
        EXPECT_FALSE(State(kKindShape, 51).ContainerVisible);
        EXPECT_FALSE(State(kKindShape, 53).ContainerVisible);
        Click("Shc4");
        Wait(51);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, paper));
        EXPECT_FALSE(State(kKindShape, 51).ContainerVisible);  // members come at the end
        Wait(100);
      },
      [&] {
        EXPECT_EQ(halves(), std::pair(blue, red));
        EXPECT_TRUE(State(kKindShape, 53).ContainerVisible);
        EXPECT_EQ(Actions(),
                  (TraceLines{Traced(12, "Hide object", 50), Traced(11, "Show object", 50)}));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// A copy group on a derived page has the instances of its prototype's
// members: hiding it (by the prototype's ID, resolved onto the page) hides
// them; the instances take their places in the layers from their
// prototypes.
TEST_F(StructurePlayed, ACopyGroupOnADerivedPageActsOnTheInstancesOfItsPrototypesMembers) {
  auto instance = [&](LayerItem item, std::int32_t parent) {
    item.row["ParentID"] = parent;
    item.row["NextLayerID"] = -1;
    return item;
  };
  project.Page(kPageB, {{"ParentID", kPageA}},
               {instance(GroupOf(60, {}, {{"NextMemberID", -1}}), 50),
                instance(Block(61, 200, 100, 50, 50, kGreen), 51),
                instance(Block(62, 250, 100, 50, 50, kNavy), 52),
                instance(Block(13, 10, 10, 30, 30, kGreen, Act(12, 50, kKindGroup)), 3)},
               false);
  project.Page(
      kPageA, {},
      {GroupOf(50, {Block(51, 200, 100, 50, 50, kBlue), Block(52, 250, 100, 50, 50, kRed)}),
       Block(3, 10, 10, 30, 30, kGreen, Act(12, 50, kKindGroup))});
  Play({
      [&] {
        ASSERT_EQ(Window().PageID(), kPageB);
        EXPECT_EQ(Pixel(210, 125), Rgb(kGreen));
        EXPECT_EQ(Pixel(290, 125), Rgb(kNavy));
        Click("Shc13");
        Wait(2);
      },
      [&] {
        EXPECT_EQ(Pixel(210, 125), Rgb(kPaper));
        EXPECT_EQ(Pixel(290, 125), Rgb(kPaper));
        EXPECT_FALSE(State(kKindGroup, 60).Visible);
        EXPECT_FALSE(State(kKindShape, 62).ContainerVisible);
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Tab stops ----

// Tab walks a derived page's chain with its parent page's chain spliced in
// where a stop of kind 0 stands (the parent's stop reaching its instance),
// round to the first stop again; Shift+Tab goes back.
TEST_F(StructurePlayed, TabWalksThePagesStopsWithItsParentsChainSplicedIn) {
  const NamedRow lit{{"Style", 1}, {"Highlight", true}, {"HighlightColour", kGold}};
  project.Page(kPageB, {{"ParentID", kPageA}},
               {Block(21, 10, 10, 40, 40, kRed, {}, lit),
                Block(13, 60, 10, 40, 40, kRed, {},
                      [&] {
                        NamedRow row = lit;
                        row["ParentID"] = 3;
                        return row;
                      }()),
                Block(22, 110, 10, 40, 40, kRed, {}, lit)});
  project.Page(kPageA, {}, {Block(3, 60, 10, 40, 40, kRed, {}, lit)});
  project.Tabs(kPageA, {{kKindShape, 3}});
  project.Tabs(kPageB, {{kKindShape, 21}, {0, 0}, {kKindShape, 22}});
  auto lit_ones = [&] {
    std::vector<int> on;
    for (int x : {30, 80, 130})
      if (Pixel(x, 30) == Rgb(kGold)) on.push_back(x);
    return on;
  };
  const struct {
    ui::ShiftState shift;
    std::vector<int> lit;
  } keys[] = {{0, {30}}, {0, {80}}, {0, {130}}, {0, {30}}, {ui::kShift, {130}}};
  std::vector<Step> steps{[&] { EXPECT_TRUE(lit_ones().empty()); }};
  for (const auto& k : keys) {
    steps.push_back([&, k] {
      headless->pressKey(Form(), ui::key::kTab, k.shift);
      Wait(1);
    });
    steps.push_back([&, k] { EXPECT_EQ(lit_ones(), k.lit); });
  }
  Play(std::move(steps));
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Chains that do not end ----

// Every kind of stored chain that leads back into itself: the walk ends
// with an error line, the page is built and painted, and the project goes
// on taking clicks.
TEST_F(StructurePlayed, EveryChainThatLoopsEndsWithAnErrorLine) {
  std::vector<LayerItem> layers{
      GroupOf(50, {Block(51, 200, 100, 20, 20, kBlue), Block(52, 230, 100, 20, 20, kBlue)}),
      GroupOf(55, {Block(56, 260, 100, 20, 20, kBlue)}),
      GroupOf(60, {}, {{"ParentID", 61}}),
      GroupOf(61, {}, {{"ParentID", 60}}),
      Block(3, 10, 10, 30, 30, kGreen, Act(20, 30)),
      Block(4, 50, 10, 30, 30, kGreen, Act(20, 31)),
      Block(9, 90, 10, 30, 30, kNavy, Act(1))};
  LinkLayers(layers);
  // 50: the bottom member's link below leads back to the top one; 55 holds
  // itself at its top; 60 and 61 are copies of each other.
  layers[0].members[0].row["NextLayerType"] = std::int32_t{kKindShape};
  layers[0].members[0].row["NextLayerID"] = 52;
  layers[1].row["NextMemberType"] = std::int32_t{kKindGroup};
  layers[1].row["NextMemberID"] = 55;
  layers[2].row["NextMemberID"] = TxGroup::kCopyOfPrototype;
  layers[3].row["NextMemberID"] = TxGroup::kCopyOfPrototype;
  project.Page(kPageA, {{"FirstTab", 1}}, layers, false);
  project.multiples = {MultipleActionRow(30, kPageA, 1), MultipleActionRow(31, kPageA, 0, 32),
                       MultipleActionRow(32, kPageA, 0, 31)};
  project.items = {MultipleItemRow(1, 30, 2, Act(38, 1)), MultipleItemRow(2, 30, 1, Act(38, 2))};
  project.tabs = {{{"ID", 1},
                   {"PageID", kPageA},
                   {"ItemType", std::int32_t{kKindShape}},
                   {"ItemID", 3},
                   {"NextTab", 2}},
                  {{"ID", 2},
                   {"PageID", kPageA},
                   {"ItemType", std::int32_t{kKindShape}},
                   {"ItemID", 4},
                   {"NextTab", 1}}};
  Play({
      [&] {
        // The build met the loops of the groups, the tab chain and the
        // prototypes of multiple action 31.
        for (const char* line : {"Members of group ID=50: the chain loops at (2, 52)",
                                 "Members of group ID=55: the chain holds the group itself",
                                 "Copy group ID=60: its prototypes do not end",
                                 "Tab chain of page 11 loops at tab item 1",
                                 "Multiple action ID=31: its prototypes lead back to ID=31"})
          EXPECT_TRUE(HasError(line)) << line << "\n" << trace.str();
        EXPECT_EQ(Pixel(210, 110), Rgb(kBlue));
        Actions();
        Click("Shc3");
      },
      [&] {
        EXPECT_EQ(Actions(), (TraceLines{Traced(20, "Multiple action", 30), Mark(1), Mark(2)}));
        EXPECT_TRUE(HasError("Multiple action ID=30: its items lead back to item ID=1"));
        Click("Shc4");
      },
      [&] {
        EXPECT_EQ(Actions(), TraceLines{Traced(20, "Multiple action", 31)});
        headless->pressKey(Form(), ui::key::kTab);
        Wait(1);
      },
      [&] { Click("Shc9"); },
  });
  EXPECT_EQ(Lines("return "), TraceLines{"return 0"});
}

}  // namespace
}  // namespace kv::test
