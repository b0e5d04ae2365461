// Values end to end: projects with variables, functions, assignments and
// conditional actions, played headless by the `kvplay` command, checked by
// their trace (the actions run, the return value).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "player_project.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

// Builds the columns every logic row here shares: ID, a name "s<id>", scope, owner and value type.
// Variable, Function and the test's assignment row all start from it.
NamedRow State(std::int32_t id, std::int32_t scope, std::int32_t owner, std::int32_t type) {
  return {{"ID", id},
          {"Name", "s" + std::to_string(id)},
          {"Scope", scope},
          {"OwnerID", owner},
          {"Type", type}};
}
// Adds the Default column to a State row.
NamedRow Variable(std::int32_t id, std::int32_t scope, std::int32_t owner, std::int32_t type,
                  std::int32_t def) {
  NamedRow row = State(id, scope, owner, type);
  row["Default"] = def;
  return row;
}
// Function rows are page-scoped integers whose two operands are both variables, s1 and s2. The
// type column selects the operation, so Function(20, 12, 2, 2, 3) combines variables 2 and 3 on
// page 12.
NamedRow Function(std::int32_t id, std::int32_t owner_page, std::int32_t type, std::int32_t s1,
                  std::int32_t s2) {
  NamedRow row = State(id, kScopePage, owner_page, kValueInteger);
  row["FunctionType"] = type;
  row["Source1Type"] = kOperandVariable;
  row["Source1ID"] = s1;
  row["Source2Type"] = kOperandVariable;
  row["Source2ID"] = s2;
  return row;
}
// Only the condition's Type and ID are stored. Each branch is an action code with the ID it acts
// on.
NamedRow Conditional(std::int32_t id, std::int32_t page, RxSourceRef condition, int true_code,
                     std::int32_t true_id, int false_code, std::int32_t false_id) {
  return {{"ID", id},
          {"PageID", page},
          {"ConditionValue", condition.Type},
          {"ConditionID", condition.ID},
          {"TrueAction", std::int32_t{true_code}},
          {"TrueID", true_id},
          {"FalseAction", std::int32_t{false_code}},
          {"FalseID", false_id}};
}
// The column names come from the prefix: "Start" gives StartAction/StartID, "Click" gives
// ClickAction/ClickID. This is how a page row gets its start or click action.
NamedRow Action(const char* prefix, int code, std::int32_t id) {
  return {{std::string(prefix) + "Action", std::int32_t{code}}, {std::string(prefix) + "ID", id}};
}
// Combines two rows into a copy of a, such as a page's Start and Click columns, whose keys do not
// collide.
NamedRow Merged(NamedRow a, const NamedRow& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A project of window 1 and its pages, with the logic tables.
struct ValuesProject {
  // Window and page rows, written through the builder Write takes from them.
  ProjectRows rows;
  // Logic tables, each added with its kind's loader. Texts holds the variables' text values.
  std::vector<NamedRow> variables, texts, functions, assignments, conditionals;

  // The folder must end with a separator, because the file names are appended to it directly.
  std::string Write(const std::string& folder) const {
    ProjectBuilder b = rows.Builder();
    TxVariableHelper variable_loader;
    AddKindRows(b, variable_loader, variables);
    // Texts goes into the variable text table with the columns of the same variable loader.
    AddRows(b, TxVariable::kTextTable, variable_loader.TextFields(), texts);
    AddKindRows(b, TxFunctionHelper(), functions);
    AddKindRows(b, TxAssignmentHelper(), assignments);
    AddKindRows(b, TxConditionalActionHelper(), conditionals);
    const std::string path = folder + "project.kvq";
    const std::vector<std::uint8_t> bytes = b.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Every page gets a pack, empty here, named after its page ID.
    for (const NamedRow& page : rows.pages)
      PackBuilder().WriteTo(folder, std::to_string(page.at("ID").AsInt()) + ".kvp");
    return path;
  }
};

class ValuesPlayed : public ::testing::Test {
 protected:
  // Plays the project headless with the script; the trace lines that start
  // with one of the prefixes.
  Lines Play(const ValuesProject& project, const std::string& script,
             std::initializer_list<const char*> prefixes) {
    // Each Play call gets its own subfolder (run1/, run2/, …), so a test that plays twice never
    // reuses the files of an earlier run.
    const std::string dir = folder.Path() + "run" + std::to_string(++runs) + "/";
    std::filesystem::create_directories(dir);
    const std::string file = project.Write(dir);
    std::ofstream(dir + "run.script") << script;
    // Headless with --trace, so the run's actions and return value can be read back as lines. A
    // nonzero status fails the test and prints stderr, but the filtered lines are still returned.
    const CommandRun run = Kvplay({"--headless", "--trace", "--script", dir + "run.script", file});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.With(prefixes);
  }

  ScratchFolder folder;
  int runs = 0;
};

TEST_F(ValuesPlayed, TheFirstPageStartsBeforeTheWindowsStatesAndBranchesOnWhatExists) {
  // Window 1's Boolean variable 1 is true, but page 11's start action runs
  // before the window registers it: its conditional action takes the False
  // branch to page 12. There the start action assigns variable 5 := 6 x 7
  // (a page variable times a window variable); clicking the page tests
  // variable 5 = 42 and returns it.
  ValuesProject p;
  // Window 1 opens on page 11. Page 12 starts with action 29 on assignment 50 and answers a click
  // with conditional 41. Page 13 is only the True target of conditional 40.
  p.rows.Window(1, 11)
      .Page(11, 1, "Start", Action("Start", 21, 40))
      .Page(12, 1, "Computed", Merged(Action("Start", 29, 50), Action("Click", 21, 41)))
      .Page(13, 1, "Not reached");
  p.variables = {Variable(1, kScopeWindow, 1, kValueBoolean, 1),
                 Variable(2, kScopePage, 12, kValueInteger, 6),
                 Variable(3, kScopeWindow, 1, kValueInteger, 7),
                 Variable(4, kScopePage, 12, kValueInteger, 42),
                 Variable(5, kScopePage, 12, kValueInteger, 0)};
  p.functions = {Function(20, 12, 2, 2, 3),    // 6 x 7
                 Function(21, 12, 10, 5, 4)};  // = 42
  NamedRow assignment = State(50, kScopePage, 12, kValueInteger);
  assignment.insert({{"SourceType", kOperandFunction},
                     {"SourceID", std::int32_t{20}},
                     {"TargetType", kTargetVariable},
                     {"TargetID", std::int32_t{5}}});
  p.assignments = {assignment};
  // Both conditionals branch with code 5 or code 51. Conditional 41 returns variable 5 when true
  // and variable 3 when false, so "Set return value as" 5 in the trace shows the true branch was
  // taken.
  p.conditionals = {Conditional(40, 11, {kOperandVariable, 1, 0}, 5, 13, 5, 12),
                    Conditional(41, 12, {kOperandFunction, 21, 0}, 51, 5, 51, 3)};
  // The click at (5, 5) hits no object, so page 12's Click action runs.
  Lines trace = Play(p, "wait 20\nclick 5,5\nwait 20\n", {"page ", "action ", "return ", "error "});
  std::erase(trace, "action 0 \"(do nothing)\" 0");  // actions the window runs by itself
  EXPECT_EQ(trace,
            (Lines{"page 1 11", "action 21 \"Conditional action\" 40", "action 5 \"Go to page\" 12",
                   "page 1 12", "action 29 \"Set integer variable\" 50",
                   "action 21 \"Conditional action\" 41", "action 51 \"Set return value as\" 5",
                   "return 42"}));
}

TEST_F(ValuesPlayed, ARealVariableReturnsItsRoundedValue) {
  ValuesProject p;
  p.rows.Window(1, 11).Page(11, 1, "Start", Action("Start", 51, 1));
  p.variables = {Variable(1, kScopeProject, 0, kValueReal, 1)};
  // The text row's OwnerID ties "3.7" to variable 1. The expected return is 4, from 3.7, not the
  // Default of 1.
  p.texts = {{{"ID", std::int32_t{1}}, {"OwnerID", std::int32_t{1}}, {"Value", "3.7"}}};
  EXPECT_EQ(Play(p, "wait 20\n", {"return "}), (Lines{"return 4"}));
}

}  // namespace
}  // namespace kv::test
