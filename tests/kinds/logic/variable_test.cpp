// Variables: typed values from the default columns and text rows, the
// state queries and their misuse lines, registration by scope through the
// project and its windows, and "Set return value as" through the dispatcher.
#include "kinds/logic/variable.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/project.h"
#include "kinds/logic/state.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/number_text.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/error_lines.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

// Unlike the logic base's Var, this one takes scope and owner before type. more carries extra
// columns such as ArrayElementID; the fixed columns overwrite any of the same name in it.
NamedRow Var(std::int32_t id, std::int32_t scope, std::int32_t owner, std::int32_t type,
             std::int32_t def, NamedRow more = {}) {
  more["ID"] = id;
  more["Name"] = "v" + std::to_string(id);
  more["Scope"] = scope;
  more["OwnerID"] = owner;
  more["Type"] = type;
  more["Default"] = def;
  return more;
}

// owner is the variable's ID, and id is the value that variable's Default names.
NamedRow Text(std::int32_t id, std::int32_t owner, const std::string& value) {
  return {{"ID", id}, {"OwnerID", owner}, {"Value", value}};
}

// The value with its type, for failure messages.
std::string Shown(const Variant& v) {
  // Null is tested first. Anything that is not null, bool, int or real is shown as text.
  const char* type = v.IsNull()   ? "null"
                     : v.IsBool() ? "bool"
                     : v.IsInt()  ? "int"
                     : v.IsReal() ? "real"
                                  : "text";
  return std::string(type) + " '" + v.AsString() + "'";
}

// Loads variables straight from a packed store, with no project or window. Each Load builds a
// fresh object from the rows.
class VariableTest : public ::testing::Test {
 protected:
  // The separator setting outlives a test unless it is set back, so the destructor restores '.'.
  ~VariableTest() override { SetDecimalSeparator('.'); }

  void Open(const std::vector<NamedRow>& variables, const std::vector<NamedRow>& texts = {}) {
    ProjectBuilder b;
    AddKindRows(b, kind->Helper(), variables);
    if (!texts.empty()) AddRows(b, TxVariable::kTextTable, kind->Helper().TextFields(), texts);
    ASSERT_TRUE(OpenBuilt(db, b));
    // Marked as packed after building, which is why a missing text row stays silent, as the first
    // test expects.
    db.SetPacked(true);
  }
  std::unique_ptr<TxVariable> Load(std::int32_t id) {
    // A null owner makes a free-standing entity.
    std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, TxVariable::kKind, id);
    auto* v = dynamic_cast<TxVariable*>(e.get());
    // If the kind gives something that is not a TxVariable, e still owns it and deletes it on
    // return.
    if (v == nullptr) return nullptr;
    // Ownership moves from e to the returned pointer, so release must come after the cast has
    // succeeded.
    e.release();
    return std::unique_ptr<TxVariable>(v);
  }

  TUtils utils;
  TxDb db;
  std::unique_ptr<VariableKind> kind = RegisterVariableKind();
};

TEST_F(VariableTest, StartsAtTheDefaultOfItsValueType) {
  // Variable 10's Default 11 names Text(11, 10, "-1.5e2"), giving -150. Variable 11 has only ID
  // and Name columns.
  Open({Var(1, 2, 0, kValueBoolean, 2), Var(2, 2, 0, kValueBoolean, 1),
        Var(3, 2, 0, kValueInteger, -42), Var(4, 2, 0, kValueFraction, 0x00030004),
        Var(5, 2, 0, kValueString, 10), Var(6, 2, 0, kValueString, 0),
        Var(7, 2, 0, kValueString, 99), Var(8, 2, 0, kValueString | 128, 10), Var(9, 2, 0, 9, 5),
        Var(10, 2, 0, kValueReal, 11), NamedRow{{"ID", 11}, {"Name", "bare"}}},
       {Text(10, 5, "hello"), Text(11, 10, "-1.5e2")});
  const struct {
    std::int32_t id;
    Variant value;
  } cases[] = {
      {1, Variant(false)},  // only 1 is true
      {2, Variant(true)},
      {3, Variant(std::int32_t{-42})},
      {4, Variant(std::int32_t{0x00030004})},  // the packed fraction as stored
      {5, Variant("hello")},
      {6, Variant("")},               // no text row
      {7, Variant("")},               // a text row that is missing
      {8, Variant("hello")},          // the flag bit above the type is ignored
      {9, Variant(std::int32_t{0})},  // no such type
      {10, Variant(-150.0)},          // a real, held as one
      {11, Variant(false)},           // every column at its default: a Boolean
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("variable " + std::to_string(c.id));
    std::unique_ptr<TxVariable> v = Load(c.id);
    ASSERT_NE(v, nullptr);
    // Shown adds the types, since two values can print alike yet differ in type.
    EXPECT_EQ(v->CurrentValue(), c.value) << Shown(v->CurrentValue()) << " != " << Shown(c.value);
  }
  // The packed file leaves a missing text row silent; a type outside the
  // table is said.
  EXPECT_EQ(ErrorLines(utils),
            std::vector<std::string>{"[Variables] Variable ID=9 has the unknown value type 9"});
}

TEST_F(VariableTest, RealDefaultsReadInTheUsersDecimalFormatOnly) {
  Open({Var(1, 2, 0, kValueReal, 1)}, {Text(1, 1, "2,5")});
  SetDecimalSeparator(',');
  // Each Load reads the default again under the current separator. "2,5" parses only while ',' is
  // set, and with '.' it gives 0.0.
  EXPECT_EQ(Load(1)->CurrentValue(), Variant(2.5));
  EXPECT_EQ(Load(1)->CurrentValue().AsString(), "2,5");
  SetDecimalSeparator('.');
  EXPECT_EQ(Load(1)->CurrentValue(), Variant(0.0));
}

TEST_F(VariableTest, SetValueStoresTheDefaultByTypeAndChangesTheValue) {
  Open({Var(1, 2, 0, kValueBoolean, 0), Var(2, 2, 0, kValueInteger, 0),
        Var(3, 2, 0, kValueString, 4), Var(4, 2, 0, kValueReal, 0)},
       {Text(4, 3, "old")});
  // Field index of the Default column. Reading it shows what SetValue stored in the row.
  const int def = kind->Helper().DefaultIndex();
  auto boolean = Load(1);
  boolean->SetValue(Variant(true));
  EXPECT_EQ(boolean->CurrentValue(), Variant(true));
  // A Boolean true is stored in Default as 1.
  EXPECT_EQ(boolean->GetValue(def).AsInt(), 1);
  auto integer = Load(2);
  integer->SetValue(Variant(std::int32_t{9}));
  EXPECT_EQ(integer->GetValue(def).AsInt(), 9);
  EXPECT_EQ(integer->CurrentValue(), Variant(std::int32_t{9}));
  auto text = Load(3);
  text->SetValue(Variant("new"));
  EXPECT_EQ(text->DefaultText(), "new");
  // A String keeps its Default as the text row's ID and changes only the text.
  EXPECT_EQ(text->GetValue(def).AsInt(), 4);  // still names its text row
  auto real = Load(4);
  // The Real is given as text and parsed under the current separator, '.'.
  real->SetValue(Variant("3.25"));
  EXPECT_EQ(real->CurrentValue(), Variant(3.25));
  EXPECT_EQ(real->DefaultText(), "3.25");
}

TEST_F(VariableTest, MarkingAStringDefaultInheritedDropsItsTextRow) {
  Open({Var(1, 2, 0, kValueString, 4)}, {Text(4, 1, "t")});
  auto v = Load(1);
  ASSERT_EQ(v->DefaultTextID(), 4);
  // Marking the default inherited puts its text row, ID 4, in the dropped list.
  v->MarkValueModified(true);
  ASSERT_EQ(v->DroppedTexts().Count(), 1);
  EXPECT_EQ(v->DroppedTexts().Get(0).ID, 4);
  // Own again after being inherited: the next save makes a text row of its own.
  v->OwnAllValues();
  // The text row ID goes to 0 while the dropped list keeps row 4.
  EXPECT_EQ(v->DefaultTextID(), 0);
  EXPECT_EQ(v->DroppedTexts().Count(), 1);
}

TEST_F(VariableTest, StateQueriesSelectByScopeOwnerAndElement) {
  // Variable 2 is an array element's state on page 11, variable 3 lives on page 12, and variables
  // 5 and 6 are project-scoped with different owners.
  Open({Var(1, kScopePage, 11, kValueInteger, 0),
        Var(2, kScopePage, 11, kValueString, 0, {{"ArrayElementID", 3}}),
        Var(3, kScopePage, 12, kValueInteger, 0), Var(4, kScopeWindow, 5, kValueInteger, 0),
        Var(5, kScopeProject, 5, kValueReal, 0), Var(6, kScopeProject, 0, kValueInteger, 0)});
  // Collects the ID of each entry for comparison.
  auto ids = [](const LxList& list) {
    std::vector<std::int32_t> out;
    for (const auto& r : list) out.push_back(r->ID);
    return out;
  };
  LxList list;
  TxState::FillOnPage(TxVariable::kKind, 11, list);
  EXPECT_EQ(ids(list), (std::vector<std::int32_t>{1}));  // the element's state is left out
  // Emptied between queries so each check sees one query's rows.
  list.ClearAll();
  TxState::FillByOwner(TxVariable::kKind, kScopeWindow, 5, list);
  EXPECT_EQ(ids(list), (std::vector<std::int32_t>{4}));
  list.ClearAll();
  TxState::FillByScope(TxVariable::kKind, kScopeProject, list);
  // Scope alone decides, so both owners 5 and 0 are listed, in ID order.
  EXPECT_EQ(ids(list), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(TxState::FindOwnerID(TxVariable::kKind, 3), 12);
  // An unknown ID gives -1.
  EXPECT_EQ(TxState::FindOwnerID(TxVariable::kKind, 77), -1);
  EXPECT_EQ(TxStateHelper::ValueTypeOf(TxVariable::kKind, 5), kValueReal);
  // An unknown ID, or a kind code that is not a state, gives kValueInteger.
  EXPECT_EQ(TxStateHelper::ValueTypeOf(TxVariable::kKind, 77), kValueInteger);
  EXPECT_EQ(TxStateHelper::ValueTypeOf(1, 5), kValueInteger);
  EXPECT_TRUE(ErrorLines(utils).empty());

  auto v = Load(4);
  EXPECT_EQ(v->ScopeAndOwner().Scope, kScopeWindow);
  EXPECT_EQ(v->ScopeAndOwner().OwnerID, 5);
  EXPECT_EQ(v->ValueType(), kValueInteger);
}

TEST_F(VariableTest, StateQueriesAndPageCreationRefuseWithTheirLines) {
  Open({Var(1, 2, 0, kValueInteger, 0)});
  LxList list;
  // Kind codes 1, 2 and 3 are not states. Each query adds its own "non-state" line and leaves the
  // list empty.
  EXPECT_EQ(TxState::FindOwnerID(1, 1), -1);
  TxState::FillOnPage(1, 11, list);
  TxState::FillByOwner(2, 1, 5, list);
  TxState::FillByScope(3, 2, list);
  EXPECT_EQ(list.Count(), 0);
  // Making a state with a PageID still gives an entity, with ID 0, and adds the last line.
  std::unique_ptr<TxEntity> made = TxState::CreateNew(nullptr, "x", 0, 11);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetID(), 0);
  EXPECT_EQ(
      ErrorLines(utils),
      (std::vector<std::string>{
          "Using TxState.FindOwnerID for non-state", "Using TxState.FillOnPage for non-state",
          "Using TxState.FillByOwner for non-state", "Using TxState.FillByScope for non-state",
          "Trying to make new state, name x, with PageID rather than Scope"}));
}

TEST_F(VariableTest, AnElementOwnerMakesItAPageStateOfTheFamilysPage) {
  // A negative owner names an array element: -3 is element 3. INT32_MIN is the case whose element
  // number does not fit.
  Open({Var(1, kScopePage, -3, kValueInteger, 0), Var(2, kScopePage, INT32_MIN, kValueInteger, 0)});
  // Maps element 3 to page 40, so variable 1 becomes a page state of page 40.
  TxState::SetElementPageFinder([](std::int32_t element) { return element == 3 ? 40 : 0; });
  auto v = Load(1);
  auto odd = Load(2);
  // Cleared before the checks, so the final Load runs with no finder.
  TxState::SetElementPageFinder({});
  EXPECT_EQ(v->GetArrayElementID(), 3);
  EXPECT_EQ(v->ScopeAndOwner().OwnerID, 40);
  // An owner whose element number does not fit names no element.
  EXPECT_EQ(odd->GetArrayElementID(), 0);
  EXPECT_EQ(odd->ScopeAndOwner().OwnerID, INT32_MIN);
  // Without the family kind the row stays as stored.
  EXPECT_EQ(Load(1)->ScopeAndOwner().OwnerID, -3);
}

// ---- Through the project and the dispatcher ----

class VariableProjectTest : public ::testing::Test {
 protected:
  // The factory is set before any window opens, so windows get fake forms.
  VariableProjectTest() { project.SetWindowFormFactory(&forms); }

  bool OpenProject(const std::vector<NamedRow>& variables,
                   const std::vector<NamedRow>& texts = {}) {
    ProjectRows rows;
    // Window 1 starts on page 11 and window 2 on page 21, so window and page scopes have owners to
    // match.
    rows.Window(1, 11).Window(2, 21).Page(11, 1, "One").Page(21, 2, "Two");
    ProjectBuilder b = rows.Builder();
    AddKindRows(b, kind->Helper(), variables);
    if (!texts.empty()) AddRows(b, TxVariable::kTextTable, kind->Helper().TextFields(), texts);
    const std::vector<std::uint8_t> bytes = b.Build();
    const std::string path = folder.Path() + "project.kvq";
    // The bytes are written to a file and opened through TxProject::Open, the same way a project
    // file on disk is opened.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return project.Open(path, true);
  }

  // Members are built in this order and destroyed in reverse, so project, built last from &shell,
  // is destroyed before shell and forms.
  std::unique_ptr<ui::Application> app =
      std::make_unique<ui::Application>(std::make_unique<ui::HeadlessBackend>());
  TUtils utils;
  TxDb db;
  WindowAndPageKinds kinds;
  std::unique_ptr<VariableKind> kind = RegisterVariableKind();
  ScratchFolder folder;
  LiveFakeFormFactory forms;
  RecordingShell shell;
  TxProject project{&shell, true, false};
};

TEST_F(VariableProjectTest, EachScopeRegistersWhenItBegins) {
  ASSERT_TRUE(OpenProject(
      {Var(1, kScopeProject, 5, kValueInteger, 0), Var(2, kScopeWindow, 2, kValueInteger, 0),
       Var(3, kScopeWindow, 1, kValueInteger, 0), Var(4, kScopePage, 11, kValueInteger, 0)}));
  // The opening: project variables whatever their owner, and those of the
  // start window.
  EXPECT_NE(project.FindVariable(1), nullptr);
  EXPECT_NE(project.FindVariable(3), nullptr);
  EXPECT_EQ(project.FindVariable(2), nullptr);
  EXPECT_EQ(project.FindVariable(4), nullptr);  // its page registers it
  // Opening window 2 registers its window variables, and the registered object is a TxVariable.
  project.OpenWindow(2, false);
  EXPECT_NE(project.FindVariable(2), nullptr);
  EXPECT_NE(dynamic_cast<TxVariable*>(project.FindVariable(2)), nullptr);
}

TEST_F(VariableProjectTest, APageVariableStartsAtItsDefaultAtEveryEntry) {
  ASSERT_TRUE(OpenProject({Var(4, kScopePage, 11, kValueInteger, 3)}));
  LxList list;
  // Fill plus AddVariables does what showing page 11 would do.
  TxState::FillOnPage(TxVariable::kKind, 11, list);
  project.AddVariables(list);
  auto* v = dynamic_cast<TxVariable*>(project.FindVariable(4));
  ASSERT_NE(v, nullptr);
  v->SetValue(Variant(std::int32_t{40}));
  // Leaving the page drops it; entering again loads it afresh.
  project.RemoveVariables(kScopePage, 11);
  EXPECT_EQ(project.FindVariable(4), nullptr);
  TxState::FillOnPage(TxVariable::kKind, 11, list);
  project.AddVariables(list);
  v = dynamic_cast<TxVariable*>(project.FindVariable(4));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->CurrentValue(), Variant(std::int32_t{3}));
}

TEST_F(VariableProjectTest, SetReturnValueAsGivesTheVariableAsAnInteger) {
  ASSERT_TRUE(OpenProject(
      {Var(1, kScopeProject, 0, kValueInteger, 7), Var(2, kScopeProject, 0, kValueBoolean, 1),
       Var(3, kScopeProject, 0, kValueString, 1),
       Var(4, kScopeProject, 0, kValueFraction, 0x00010002),
       Var(5, kScopeProject, 0, kValueReal, 5), Var(6, kScopeProject, 0, kValueReal, 6),
       Var(7, kScopeProject, 0, kValueReal, 7), Var(8, kScopeProject, 0, kValueReal, 8)},
      {Text(1, 3, " 12 "), Text(5, 5, "3.7"), Text(6, 6, "2.5"), Text(7, 7, "-3.5"),
       Text(8, 8, "1e20")}));
  // A real is rounded to the nearest integer, a half to the even one; one
  // beyond 32 bits gives 0.
  const struct {
    std::int32_t id;
    std::int32_t expected;
  } cases[] = {{1, 7}, {2, -1}, {3, 12}, {4, 0x00010002}, {5, 4}, {6, 2}, {7, -4}, {8, 0}, {99, 0}};
  TxEvent event;
  for (const auto& c : cases) {
    SCOPED_TRACE("variable " + std::to_string(c.id));
    // Preset so a run that wrote nothing would leave 12345 and fail the check.
    shell.return_value = 12345;
    // Action 51 is "Set return value as", run on variable c.id.
    EXPECT_TRUE(event.RunAction(RxActionRef{51, c.id, 0, 0}));
    EXPECT_EQ(shell.return_value, c.expected);
  }
  EXPECT_TRUE(ErrorLines(utils).empty());
}

}  // namespace
}  // namespace kv::test
