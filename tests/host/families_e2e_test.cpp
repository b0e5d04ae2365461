// Array families, repeated actions and page sequences end to end: projects
// played by the player shell on the headless backend. What ran is read
// from the trace, what shows from the pixels the form presents (the
// picture a snapshot writes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/assignment_rule.h"
#include "core/evaluator.h"
#include "core/event.h"
#include "core/page_sequence.h"
#include "core/visible_object.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/repeated_action.h"
#include "kinds/logic/state.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/shape.h"
#include "played_rows.h"
#include "stepped_shell.h"
#include "stored_colours.h"
#include "support/layer_plan.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/structure_rows.h"

namespace kv::test {
namespace {

constexpr std::int32_t kFamily = 70;
constexpr std::int32_t kArray = 71;

// A visible block (the shared rectangle, Visible unless more says).
LayerItem Shown(std::int32_t id, int left, int top, int width, int height, std::int32_t colour,
                RxActionRef click = {}, NamedRow more = {}) {
  if (!more.count("Visible")) more["Visible"] = true;
  return Block(id, left, top, width, height, colour, click, std::move(more));
}

// A family whose cell pitch is its Width and Height, its members bottom first.
LayerItem FamilyOf(std::int32_t id, std::vector<LayerItem> members, NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "f" + std::to_string(id);
  return LayerItem{kKindArrayFamily, std::move(more), std::move(members)};
}

NamedRow Loop(std::int32_t id, std::int32_t page, std::int32_t family, RxActionRef action,
              RxSourceRef stop, bool at_start) {
  return {{"ID", id},
          {"PageID", page},
          {"ArrayID", family},
          {"ActionType", action.Action},
          {"ActionID", action.ID},
          {"ActionModifier", action.Modifier},
          {"BreakValue", stop.Type},
          {"BreakID", stop.ID},
          {"BreakModifier", stop.Modifier},
          {"SpecifyCheckAtStart", at_start}};
}

// A project of one window (client 400 by 300), its pages, families and sequences.
class FamilyProject {
 public:
  void Page(std::int32_t id, NamedRow columns, std::vector<LayerItem> layers) {
    pages_.push_back({id, std::move(columns), std::move(layers), true});
  }
  // A family's arrays, indices and elements; each element's item is a shape
  // member of the family given to Page.
  void Array(std::int32_t id, std::int32_t family, std::int32_t use_grid, std::int32_t parent = 0,
             std::int32_t item_type = kKindShape) {
    arrays.push_back({{"ID", id},
                      {"OwnerID", family},
                      {"Name", "a" + std::to_string(id)},
                      {"ItemType", item_type},
                      {"UseGrid", use_grid},
                      {"ParentID", parent}});
  }
  void Index(std::int32_t id, std::int32_t family, std::int32_t value) {
    indices.push_back({{"ID", id}, {"OwnerID", family}, {"Index", value}});
  }
  void Element(std::int32_t id, std::int32_t family, std::int32_t array, std::int32_t index,
               std::int32_t item) {
    elements.push_back({{"ID", id},
                        {"OwnerID", family},
                        {"ArrayID", array},
                        {"IndexID", index},
                        {"ItemID", item}});
    element_of_[item] = id;
  }
  // A sequence of window 1 through pages, items numbered from first_item.
  void Sequence(std::int32_t id, std::int32_t first_item, const std::vector<std::int32_t>& pages,
                std::int32_t window = 1) {
    sequences.push_back({{"ID", id},
                         {"Name", "q" + std::to_string(id)},
                         {"WindowID", window},
                         {"FirstItemID", pages.empty() ? 0 : first_item}});
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::int32_t item = first_item + static_cast<std::int32_t>(i);
      sequence_items.push_back({{"ID", item},
                                {"Name", "i" + std::to_string(item)},
                                {"OwnerID", id},
                                {"PageID", pages[i]},
                                {"NextID", i + 1 < pages.size() ? item + 1 : 0}});
    }
  }

  std::vector<NamedRow> arrays, indices, elements, loops, variables, assignments, multiples, items,
      sequences, sequence_items;

  std::string Write(const std::string& folder) {
    const auto shapes = RegisterShapeKind();
    const auto families = RegisterArrayFamilyKind();
    const auto repeated = RegisterRepeatedActionKind();
    const auto variable_kind = RegisterVariableKind();
    const auto assignment_kind = RegisterAssignmentKind();
    const auto multiple_kind = RegisterMultipleActionKind();
    ProjectRows rows;
    auto layered =
        AddPlayedPages(rows, pages_, kPaper, {}, [&](std::uint8_t kind, NamedRow& object) {
          const auto element = element_of_.find(object.at("ID").AsInt());
          if (kind == kKindShape && element != element_of_.end())
            object["ArrayElementID"] = element->second;
        });
    rows.project["Version"] = kPlayedVersion;
    ProjectBuilder builder = rows.Builder();
    builder.ContentVersion(kPlayedVersion);
    AddKindRows(builder, shapes->Helper(), ById(layered[kKindShape]));
    const TxArrayFamilyHelper& f = families->Helper();
    AddKindRows(builder, f, ById(layered[kKindArrayFamily]));
    AddRows(builder, TxArrayFamily::kArrayTable, f.ArrayFields(), ById(arrays));
    AddRows(builder, TxArrayFamily::kIndexTable, f.IndexFields(), ById(indices));
    AddRows(builder, TxArrayFamily::kElementTable, f.ElementFields(), ById(elements));
    AddKindRows(builder, repeated->Helper(), ById(loops));
    AddKindRows(builder, variable_kind->Helper(), ById(variables));
    AddKindRows(builder, assignment_kind->Helper(), ById(assignments));
    AddKindRows(builder, multiple_kind->Helper(), ById(multiples));
    AddRows(builder, TxMultipleAction::kItemTable, multiple_kind->Helper().ItemFields(),
            ById(items));
    AddRows(builder, TxPageSequence::kTable, TxPageSequenceHelper::SequenceFields(),
            ById(sequences));
    AddRows(builder, TxPageSequence::kItemTable, TxPageSequenceHelper::ItemFields(),
            ById(sequence_items));
    return WritePlayedProject(folder, "families.kvq", builder.Build(), pages_, kPlayedVersion);
  }

 private:
  std::vector<PlayedPage> pages_;
  std::map<std::int32_t, std::int32_t> element_of_;
};

class FamiliesPlayed : public ::testing::Test, public SteppedShell {
 protected:
  void Play(std::vector<Step> steps) {
    SteppedShell::Play(project.Write(folder.Path()), folder.Path(), std::move(steps));
  }
  RxObjectState& State(std::int32_t id) {
    auto* object = dynamic_cast<TxVisibleObject*>(Window().Active()->FindItem(kKindShape, id));
    if (object == nullptr) throw std::runtime_error("shape not on the page: " + std::to_string(id));
    return object->GetState();
  }
  TxArrayFamily& Family(std::int32_t id = kFamily) {
    auto* family = dynamic_cast<TxArrayFamily*>(Window().Active()->FindItem(kKindArrayFamily, id));
    if (family == nullptr) throw std::runtime_error("family not on the page");
    return *family;
  }
  void Click(const std::string& control) { SteppedShell::Click(control, 5); }

  // Family 70 on page 11: array 71 of shapes on a grid of three rows per
  // column, corner (20, 40), cells 50 by 30; indices of values 0 (the
  // default), 4, 1, 3, 2 in list order; the element of value v holds shape
  // 30 + v, whose click hides the array's current item.
  void GridFamily(std::vector<LayerItem> more, NamedRow family = {}) {
    const std::int32_t values[] = {0, 4, 1, 3, 2};
    std::vector<LayerItem> members;
    for (int i = 0; i < 5; ++i) {
      project.Index(80 + i, kFamily, values[i]);
      project.Element(90 + i, kFamily, kArray, 80 + i, 30 + values[i]);
    }
    for (int v = 0; v < 5; ++v)
      members.push_back(Shown(30 + v, 0, 0, 40, 20, kGreen, Act(12, -kArray, kKindShape)));
    project.Array(kArray, kFamily, 1);
    family.insert({{"Left", 20}, {"Top", 40}, {"Width", 50}, {"Height", 30}, {"GridLimit", 3}});
    family["DefaultIndexID"] = 80;
    std::vector<LayerItem> layers{FamilyOf(kFamily, std::move(members), family)};
    for (LayerItem& item : more) layers.push_back(std::move(item));
    project.Page(11, {}, std::move(layers));
  }

  ScratchFolder folder;
  FamilyProject project;
};

using TraceLines = std::vector<std::string>;

// ---- Families on the page ----

// The items of a grid array stand in rows and columns by their Index value;
// clicking one makes its index current before its action runs, so "Hide
// object" of minus the array's ID hides the clicked item.
TEST_F(FamiliesPlayed, GridItemsStandByIndexAndAClickActsOnItsOwnElement) {
  GridFamily({});
  Play({
      [&] {
        // Value v: column v div 3, row v mod 3.
        const std::pair<int, int> cells[] = {{20, 40}, {20, 70}, {20, 100}, {70, 40}, {70, 70}};
        for (int v = 0; v < 5; ++v) {
          EXPECT_EQ(State(30 + v).Left, cells[v].first) << v;
          EXPECT_EQ(State(30 + v).Top, cells[v].second) << v;
          EXPECT_EQ(Pixel(cells[v].first + 5, cells[v].second + 5), Rgb(kGreen)) << v;
        }
        EXPECT_EQ(Pixel(75, 105), Rgb(kPaper));  // no value 5
        EXPECT_EQ(Family().IndexValue(), 0);
        Actions();
        Click("Shc33");
      },
      [&] {
        EXPECT_EQ(Actions(), TraceLines{Traced(12, "Hide object", -kArray)});
        EXPECT_EQ(Family().IndexValue(), 3);
        EXPECT_FALSE(State(33).Visible);
        EXPECT_EQ(Pixel(75, 45), Rgb(kPaper));
        EXPECT_TRUE(State(30).Visible);
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// Hiding the family hides every member with it, and showing it brings them back.
TEST_F(FamiliesPlayed, HidingTheFamilyHidesItsMembers) {
  GridFamily({Shown(1, 300, 10, 20, 20, kRed, Act(12, kFamily, kKindArrayFamily)),
              Shown(2, 330, 10, 20, 20, kRed, Act(11, kFamily, kKindArrayFamily))});
  Play({
      [&] { Click("Shc1"); },
      [&] {
        EXPECT_FALSE(State(31).ContainerVisible);
        EXPECT_EQ(Pixel(25, 75), Rgb(kPaper));
        Click("Shc2");
      },
      [&] {
        EXPECT_TRUE(State(31).ContainerVisible);
        EXPECT_EQ(Pixel(25, 75), Rgb(kGreen));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// A seek that undoes a recorded "Hide object" on the family puts its state
// back and passes it down: the members show again.
TEST_F(FamiliesPlayed, ARestoredFamilyStateIsPassedDownToItsMembers) {
  GridFamily({});
  LxMultimediaStatus recorded;
  Play({
      [&] {
        Window().Event()->RunAction(Act(12, kFamily, kKindArrayFamily), &recorded, 500);
        Wait(5);
      },
      [&] {
        ASSERT_EQ(recorded.Count(), 1);
        ASSERT_FALSE(State(31).ContainerVisible);
        ASSERT_EQ(Pixel(25, 75), Rgb(kPaper));
        Window().Event()->RestoreObjectState(recorded.Get(0));
        EXPECT_TRUE(Family().GetState().Visible);
        EXPECT_TRUE(State(31).ContainerVisible);
        Window().RequestRepaint();
        Wait(5);
      },
      [&] { EXPECT_EQ(Pixel(25, 75), Rgb(kGreen)); },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// ---- Repeated actions ----

// The loop visits the indices in ascending order of value: with a break
// that never holds it hides every item; a break tested after each pass
// stops after the first, one tested before each pass runs nothing; inside
// a multiple action a pass that answers False stops the chain too.
TEST_F(FamiliesPlayed, LoopsBreakBeforeOrAfterAPassAndAnswerTheirLastPass) {
  const RxSourceRef hidden{kOperandVisible, 6, kKindShape};  // never true
  const RxSourceRef shown{kOperandVisible, 7, kKindShape};   // always true
  GridFamily({Shown(6, 300, 200, 10, 10, kNavy, {}, {{"Visible", false}}),
              Shown(7, 320, 200, 10, 10, kNavy), Shown(1, 300, 10, 20, 20, kRed, Act(59, 100)),
              Shown(2, 330, 10, 20, 20, kRed, Act(59, 101)),
              Shown(3, 360, 10, 20, 20, kRed, Act(59, 102)),
              Shown(4, 300, 40, 20, 20, kRed, Act(20, 104))});
  const RxActionRef hide{12, -kArray, 0, kKindShape};
  project.loops = {
      Loop(100, 11, kFamily, hide, hidden, false), Loop(101, 11, kFamily, hide, shown, false),
      Loop(102, 11, kFamily, hide, shown, true), Loop(103, 11, kFamily, Act(25), hidden, true)};
  // A chain whose second item is a loop answering False ("Undo drag").
  project.multiples = {MultipleActionRow(104, 11, 1)};
  project.items = {MultipleItemRow(1, 104, 2, Act(59, 102)),
                   MultipleItemRow(2, 104, 3, Act(59, 103)),
                   MultipleItemRow(3, 104, 0, Act(38, 9))};
  const std::string pass = Traced(12, "Hide object", -kArray);
  Play({
      [&] {
        Actions();
        Click("Shc3");  // tested before: no pass
      },
      [&] {
        EXPECT_EQ(Actions(), TraceLines{Traced(59, "Repeated action", 102)});
        EXPECT_EQ(Family().IndexValue(), 0);
        Click("Shc2");  // tested after: one pass, at the smallest value
      },
      [&] {
        EXPECT_EQ(Actions(), (TraceLines{Traced(59, "Repeated action", 101), pass}));
        EXPECT_FALSE(State(30).Visible);
        EXPECT_TRUE(State(32).Visible);
        Click("Shc1");  // never breaks: every value, the last one current
      },
      [&] {
        EXPECT_EQ(Actions(),
                  (TraceLines{Traced(59, "Repeated action", 100), pass, pass, pass, pass, pass}));
        for (int v = 0; v < 5; ++v) EXPECT_FALSE(State(30 + v).Visible) << v;
        EXPECT_EQ(Family().IndexValue(), 4);
        EXPECT_EQ(Pixel(75, 75), Rgb(kPaper));
        Click("Shc4");
      },
      [&] {
        EXPECT_EQ(
            Actions(),
            (TraceLines{Traced(20, "Multiple action", 104), Traced(59, "Repeated action", 102),
                        Traced(59, "Repeated action", 103), Traced(25, "Undo drag", 0)}));
      },
  });
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// An action that sets the family's index back ("Set array index" from a
// variable holding 1) would loop for ever: the cap on the passes that do
// not move on ends it with an error line, and the player goes on.
TEST_F(FamiliesPlayed, ALoopThatNeverEndsStopsAtTheCap) {
  GridFamily({Shown(1, 300, 10, 20, 20, kRed, Act(59, 100)),
              Shown(2, 330, 10, 20, 20, kRed, Act(12, 30, kKindShape))});
  project.variables = {{{"ID", 110},
                        {"Name", "back"},
                        {"Scope", kScopeWindow},
                        {"OwnerID", 1},
                        {"Type", kValueInteger},
                        {"Default", 1}}};
  project.assignments = {{{"ID", 120},
                          {"Name", "set"},
                          {"Scope", kScopePage},
                          {"OwnerID", 11},
                          {"Type", kValueInteger},
                          {"SourceType", kOperandVariable},
                          {"SourceID", 110},
                          {"TargetType", kTargetFamily},
                          {"TargetID", kFamily}}};
  project.loops = {Loop(100, 11, kFamily, Act(50, 120), {kOperandVisible, 2, kKindShape}, false)};
  project.loops.back()["BreakValue"] = std::int32_t{0};  // no break operand at all
  Play({
      [&] {
        Actions();
        Click("Shc1");
      },
      [&] {
        // The passes at 0 and then at 2 move on; then 65536 passes at 2
        // that do not, the repeated action's own line first.
        const TraceLines run = Actions();
        EXPECT_EQ(run.size(), 1u + 2u + TxEvent::kMaxRepeatPasses);
        EXPECT_EQ(run.back(), Traced(50, "Set array index", 120));
        EXPECT_TRUE(
            HasError("Repeated action ID=100: stopped after 65536 passes that did not move "
                     "to a larger index"))
            << trace.str();
        EXPECT_EQ(Family().IndexValue(), 2);  // set back to 1, then moved on to 2
        Click("Shc2");
      },
      [&] { EXPECT_FALSE(State(30).Visible); },
  });
}

// ---- Page sequences ----

// Pages 11, 12, 13 form sequence 1; page 14 lies in sequence 2. Next and
// previous step from the window's cursor and do nothing beyond the ends;
// a page of the other sequence shown by "Go to page" leaves sequence 1's
// cursor where it was, so "Current page in sequence" goes back to it.
TEST_F(FamiliesPlayed, TheFiveSequenceActionsAndTheCursorOfAnotherSequence) {
  // The buttons of page p are shapes 10p + 1 (first) to 10p + 5 (last),
  // and 10p + 8, "Go to page" 14.
  const auto buttons = [](std::int32_t page, std::int32_t sequence) {
    std::vector<LayerItem> row;
    for (int mode = 0; mode < 5; ++mode)
      row.push_back(
          Shown(page * 10 + mode + 1, 10 + 30 * mode, 10, 20, 20, kRed, Act(6 + mode, sequence)));
    row.push_back(Shown(page * 10 + 8, 160, 10, 20, 20, kBlue, Act(5, 14)));
    return row;
  };
  for (std::int32_t page : {11, 12, 13}) project.Page(page, {{"PageSeqID", 1}}, buttons(page, 0));
  project.Page(14, {{"PageSeqID", 2}}, buttons(14, 1));
  project.Page(15, {{"PageSeqID", 3}}, buttons(15, 3));
  project.Sequence(1, 1, {11, 12, 13});
  project.Sequence(2, 10, {14});
  project.Sequence(3, 20, {15, 99});  // names a page that does not exist
  PackBuilder missing_page_pack;
  missing_page_pack.Version(kPlayedVersion);
  ASSERT_FALSE(missing_page_pack.WriteTo(folder.Path(), "99.kvp").empty());
  const auto at = [&](std::int32_t page) { EXPECT_EQ(Window().PageID(), page); };
  Play({
      [&] { Click("Shc112"); },  // previous on the first page: nothing
      [&] {
        at(11);
        Click("Shc114");
      },
      [&] {
        at(12);
        Click("Shc124");
      },
      [&] {
        at(13);
        Click("Shc134");  // next on the last page: nothing
      },
      [&] {
        at(13);
        Click("Shc132");
      },
      [&] {
        at(12);
        Click("Shc128");  // "Go to page" 14, of sequence 2
      },
      [&] {
        at(14);
        Click("Shc143");  // current of sequence 1: where its cursor stayed
      },
      [&] {
        at(12);
        Click("Shc125");
      },
      [&] {
        at(13);
        Click("Shc131");
      },
      [&] {
        at(11);
        const LxPageSequenceCurrent& cursors = Window().SequenceCursors();
        ASSERT_EQ(cursors.Count(), 3);
        EXPECT_EQ(cursors.Get(0).CurrentPage, 11);
        EXPECT_EQ(cursors.Get(1).CurrentPage, 14);
        EXPECT_EQ(cursors.Get(2).CurrentPage, 15);
        EXPECT_TRUE(Lines("error ").empty()) << trace.str();
        Window().RequestPage(15);
        Wait(5);
      },
      [&] {
        at(15);
        EXPECT_TRUE(Lines("box ").empty()) << trace.str();
        Click("Shc154");  // next names page 99, which has a pack but no row
      },
      [&] {
        // The cursor has moved on to page 99 at once; showing it says the
        // page is missing, and the window is left without a page.
        at(0);
        EXPECT_FALSE(Window().Live());
        EXPECT_EQ(Window().SequenceCursors().Get(2).CurrentPage, 99);
        EXPECT_EQ(
            Lines("box "),
            TraceLines{"box \"Corrupt database\" \"Can't find requested page in the database\""})
            << trace.str();
      },
  });
}

// ---- Damaged links ----

// Each stored chain that leads back ends with an error line and the page
// still plays: the family's prototypes, an array's grid parents, the
// family's member chain, a sequence's items. Elements of arrays or indices
// the family does not hold are kept, and reach nothing; a grid limit of 0
// acts as 1.
TEST_F(FamiliesPlayed, ChainsThatLeadBackEndAndBadElementsAreKeptAndReachNothing) {
  // Family 72 derives from 73 and 73 from 72; array 71 of family 70
  // follows array 75 for its grid, and 75 follows 71.
  std::vector<LayerItem> members{Shown(30, 0, 0, 40, 20, kGreen), Shown(31, 0, 0, 40, 20, kGreen)};
  project.Array(kArray, kFamily, 2, 75);
  project.Array(75, 72, 2, kArray);
  project.Array(76, kFamily, 1);
  project.Index(80, kFamily, 0);
  project.Index(81, kFamily, 1);
  project.Element(90, kFamily, 76, 81, 31);
  project.Element(91, kFamily, kArray, 80, 30);
  project.Element(92, kFamily, 99, 80, 0);  // an array the family does not hold
  project.Element(93, kFamily, 76, 88, 0);  // an index it does not hold
  LayerItem family = FamilyOf(kFamily, std::move(members),
                              {{"DefaultIndexID", 80},
                               {"Left", 100},
                               {"Top", 100},
                               {"Width", 50},
                               {"Height", 30},
                               {"GridLimit", 256}});
  project.Page(11, {{"PageSeqID", 1}},
               {FamilyOf(72, {}, {{"ParentID", 73}}), FamilyOf(73, {}, {{"ParentID", 72}}),
                std::move(family), Shown(1, 10, 10, 20, 20, kRed, Act(9))});
  project.Sequence(1, 1, {11, 12});
  project.sequence_items.back()["NextID"] = 1;  // leads back to the first item
  project.Page(12, {}, {});
  Play({
      [&] {
        EXPECT_TRUE(HasError("Array family ID=72: its prototypes leads back")) << trace.str();
        EXPECT_TRUE(HasError("Array ID=75: its parents leads back")) << trace.str();
        std::vector<std::int32_t> elements;
        for (const auto& e : Family().Elements()) elements.push_back(e->ID);
        EXPECT_EQ(elements, (std::vector<std::int32_t>{90, 91, 92, 93}));
        EXPECT_FALSE(HasError("Array family ID=" + std::to_string(kFamily) + ": element"));
        // Made current, the element of the unknown index reaches no item
        // and reads as value 0; the walk moves on from there.
        ASSERT_TRUE(Family().SelectElement(93));
        EXPECT_EQ(Family().CurrentIndexID(), 88);
        EXPECT_EQ(Family().IndexValue(), 0);
        EXPECT_EQ(Family().CurrentElementItem(76), 0);
        EXPECT_EQ(Family().CurrentElementItem(99), 0);
        ASSERT_TRUE(Family().NextIndex());
        EXPECT_EQ(Family().CurrentElementItem(76), 31);
        // The grid array of limit 256 (low byte 0, acting as 1): value 1 one cell right.
        EXPECT_EQ(State(31).Left, 150);
        EXPECT_EQ(State(31).Top, 100);
        EXPECT_EQ(State(30).Left, 0);  // no grid for the array whose parents lead back
        EXPECT_EQ(Family().GetState().Left, gfx::kCoordinateLimit);
        Click("Shc1");
      },
      [&] {
        EXPECT_EQ(Window().PageID(), 12);
        Window().RequestPage(11);
        Wait(5);
      },
      [&] { EXPECT_EQ(Window().PageID(), 11); },
  });
}

}  // namespace
}  // namespace kv::test
