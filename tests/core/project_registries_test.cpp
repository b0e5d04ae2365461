// The project's registries with stand-in state kinds registered: the
// project-wide states at open, assignments found through the root of a
// variable's parent chain, window-scoped states entering with their window
// and leaving when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/item.h"
#include "core/project.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/packed_bytes.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

// A state kind's loader: the item columns, then Scope and OwnerID (and, for
// assignments, their target).
class StubStateHelper : public TxItemHelper {
 public:
  // Builds the column list a state kind's loader reads: the shared item columns first, then Scope
  // and OwnerID, and only when assignment is true the two target columns, so kind 16 rows can
  // carry TargetType and TargetID while kinds 15 and 17 cannot.
  StubStateHelper(KindCode code, bool assignment)
      : TxItemHelper(code, std::string(kind::EntityTableTag(code))) {
    TxItemHelper::AddFields();
    AddField(MakeFieldDef("Scope", kFieldSmallInt, 0, false, Variant(std::int32_t{0}), true));
    AddField(MakeFieldDef("OwnerID", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
    if (assignment) {
      AddField(
          MakeFieldDef("TargetType", kFieldSmallInt, 0, false, Variant(std::int32_t{0}), false));
      AddField(MakeFieldDef("TargetID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
    }
  }
};

template <KindCode K>
class StubState : public TxItem {
 public:
  explicit StubState(std::int32_t id) : TxItem(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubState>(owner, id);
  }
  // The second slot is left null, so the registration gives this kind only the creation by ID.
  static KindClass Class() { return KindClass{&StubState::CreateByID, nullptr}; }

 protected:
  // Each instantiation reports its template code K and that code's table tag, so the project files
  // StubState<15>, <16> and <17> under three distinct kinds.
  void SetUpKind() override { SetKind(K, TableTagOfKind(K)); }
};

class ProjectRegistriesTest : public ::testing::Test {
 protected:
  // The form factory is set before any open, so every window the project shows goes through the
  // fake forms.
  ProjectRegistriesTest() {
    app = std::make_unique<ui::Application>(std::make_unique<ui::HeadlessBackend>());
    project.SetWindowFormFactory(&forms);
  }

  // damage, when given, changes the file's bytes before it is opened.
  bool OpenProject(const std::vector<NamedRow>& variables, const std::vector<NamedRow>& functions,
                   const std::vector<NamedRow>& assignments,
                   const std::function<void(std::vector<std::uint8_t>&)>& damage = nullptr) {
    ProjectRows rows;
    // Window 1 with page 11 is the start window and is open after the open; window 5 with page 51
    // stays closed until a test opens it, which is what separates window-scoped states in these
    // tests.
    rows.Window(1, 11).Page(11, 1, "Start").Window(5, 51).Page(51, 5, "Five");
    ProjectBuilder b = rows.Builder();
    AddKindRows(b, variable_loader, variables);
    AddKindRows(b, assignment_loader, assignments);
    AddKindRows(b, function_loader, functions);
    const std::string name =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".kvq";
    // Without damage the builder writes the file directly; otherwise the raw bytes are built,
    // altered in place, then written under the same per-test name.
    if (!damage) return project.Open(b.WriteFile(name), true);
    std::vector<std::uint8_t> bytes = b.Build();
    damage(bytes);
    return project.Open(WriteTestFile(name, bytes), true);
  }

  // Keeps the registry's own order, so the comparisons below also check the order in which entries
  // were added.
  static std::vector<std::int32_t> Ids(const TxCustomList<RxRegistryRecord>& list) {
    std::vector<std::int32_t> ids;
    for (const auto& r : list) ids.push_back(r->ID);
    return ids;
  }

  // rfind with position 0 only matches at the start, so this tests for a prefix.
  bool HasErrorStartingWith(const std::string& prefix) const {
    const LxList& errors = utils.ErrorList();
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name.rfind(prefix, 0) == 0; });
  }

  // Parent defaults to 0, which in these tests means the state starts its own chain.
  static NamedRow State(std::int32_t id, std::int32_t scope, std::int32_t owner,
                        std::int32_t parent = 0) {
    return {{"ID", id},
            {"Name", "s" + std::to_string(id)},
            {"Scope", scope},
            {"OwnerID", owner},
            {"ParentID", parent}};
  }
  static NamedRow Assignment(std::int32_t id, std::int32_t target) {
    return {{"ID", id}, {"TargetType", std::int32_t{0}}, {"TargetID", target}};
  }

  // Members are built in declaration order: the application exists before the project, utils
  // before the recorder that takes it, and each loader before the registration that takes it.
  std::unique_ptr<ui::Application> app;
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  WindowAndPageKinds kinds;
  StubStateHelper variable_loader{15, false};
  KindRegistration variable_registration{variable_loader, StubState<15>::Class()};
  StubStateHelper assignment_loader{16, true};
  KindRegistration assignment_registration{assignment_loader, StubState<16>::Class()};
  StubStateHelper function_loader{17, false};
  KindRegistration function_registration{function_loader, StubState<17>::Class()};
  FakeFormFactory forms;
  RecordingShell shell;
  // Declared last, the project is destroyed first, while the registrations and forms it uses still
  // exist.
  TxProject project{&shell, true, false};
};

TEST_F(ProjectRegistriesTest, ProjectWideStatesAndTheAssignmentsOfTheirRoots) {
  // Only scope 2 with owner 0 is project-wide here; variable 3 (scope 0) is only reachable as
  // variable 2's parent, and variable 4 belongs to window 5, which is closed.
  ASSERT_TRUE(OpenProject({State(1, 2, 0), State(2, 2, 0, 3), State(3, 0, 99), State(4, 1, 5)},
                          {State(7, 2, 0), State(8, 0, 11)},
                          {Assignment(20, 1), Assignment(21, 2), Assignment(22, 3)}));
  EXPECT_EQ(Ids(project.Functions()), std::vector<std::int32_t>{7});
  EXPECT_EQ(Ids(project.Variables()), (std::vector<std::int32_t>{1, 2}));
  // Variable 2 derives from 3: its assignments are those of 3.
  EXPECT_EQ(Ids(project.Assignments()), (std::vector<std::int32_t>{20, 22}));
  // Assignment 21 targets variable 2 itself, yet it is not kept, because variable 2's assignments
  // are looked up through its root 3.
  ASSERT_NE(project.GetEntity(15, 2), nullptr);
  EXPECT_EQ(project.GetEntity(15, 2)->ID(), 2);
  EXPECT_EQ(project.GetEntity(17, 7), project.FindFunction(7));
  // Variable 3 serves as a chain root but is never registered, so no entity is returned for it.
  EXPECT_EQ(project.GetEntity(15, 3), nullptr);
  EXPECT_EQ(project.GetEntity(16, 20), nullptr);  // not a kind GetEntity answers
  EXPECT_NE(project.FindAssignment(20), nullptr);
}

TEST_F(ProjectRegistriesTest, WindowScopedStatesLiveWhileTheirWindowIsOpen) {
  // Variable 6 has scope 1 with owner 1, the start window, so it is present from the open;
  // variable 4 and function 9 wait for window 5.
  ASSERT_TRUE(OpenProject({State(1, 2, 0), State(4, 1, 5), State(6, 1, 1)}, {State(9, 1, 5)},
                          {Assignment(30, 4), Assignment(31, 1)}));
  EXPECT_EQ(Ids(project.Variables()), (std::vector<std::int32_t>{1, 6}));
  // Opening window 5 appends its states after those already present, giving {1, 6, 4}, and
  // assignment 30 (target 4) arrives after 31.
  project.OpenWindow(5, false);
  EXPECT_EQ(Ids(project.Variables()), (std::vector<std::int32_t>{1, 6, 4}));
  EXPECT_EQ(Ids(project.Functions()), std::vector<std::int32_t>{9});
  EXPECT_EQ(Ids(project.Assignments()), (std::vector<std::int32_t>{31, 30}));
  // Closing takes out exactly what window 5 brought in: variable 4, function 9 and assignment 30.
  project.CloseWindow(5);
  EXPECT_EQ(Ids(project.Variables()), (std::vector<std::int32_t>{1, 6}));
  EXPECT_TRUE(project.Functions().Empty());
  EXPECT_EQ(Ids(project.Assignments()), std::vector<std::int32_t>{31});
}

TEST_F(ProjectRegistriesTest, ElementOwnedStatesGoOnlyWhenTheirFamilyIsGiven) {
  ASSERT_TRUE(OpenProject({State(1, 2, -40), State(2, 2, -41), State(3, 2, 8)}, {}, {}));
  // Removes variable 3 (owner 8) and variable 1, whose owner -40 reads as element 40 for which the
  // predicate says yes. Variable 2 (owner -41) is refused and stays.
  project.RemoveVariables(
      2, 8, [](std::int32_t element, KindCode kind) { return kind == 15 && element == 40; });
  EXPECT_EQ(Ids(project.Variables()), std::vector<std::int32_t>{2});
  project.RemoveVariables(2, 0);  // no element owners: element states stay
  EXPECT_EQ(Ids(project.Variables()), std::vector<std::int32_t>{2});
}

TEST_F(ProjectRegistriesTest, ALoopInAParentChainEndsWithAnErrorLine) {
  // Variable 1's chain runs 1→2→1; the open still registers variable 1 and logs the loop.
  ASSERT_TRUE(OpenProject({State(1, 2, 0, 2), State(2, 0, 0, 1)}, {}, {}));
  EXPECT_EQ(Ids(project.Variables()), std::vector<std::int32_t>{1});
  EXPECT_TRUE(HasErrorStartingWith("[Project] Parent chain of variable ID=1"));
}

TEST_F(ProjectRegistriesTest, RemoveEntityHandsTheObjectBack) {
  ASSERT_TRUE(OpenProject({State(1, 2, 0)}, {State(7, 2, 0)}, {}));
  TxEntity* variable = project.FindVariable(1);
  // The returned pointer owns the very object that the registry held.
  std::unique_ptr<TxEntity> taken = project.RemoveEntity(15, 1);
  EXPECT_EQ(taken.get(), variable);
  EXPECT_TRUE(project.Variables().Empty());
  // Asked under a kind code other than 17, the call finds nothing and function 7 stays registered.
  EXPECT_EQ(project.RemoveEntity(35, 7), nullptr);
  EXPECT_EQ(Ids(project.Functions()), std::vector<std::int32_t>{7});
}

// A function table of 60,000 copies of one project-wide function, stored
// one after the other behind the file's tables; with damaged, every other
// table's records cover the whole file as well.
class FunctionCopiesTest : public ProjectRegistriesTest {
 protected:
  static constexpr std::int64_t kCopies = 60000;
  const std::string table{kind::EntityTableTag(17)};

  void OpenCopies(bool damaged) {
    // ASSERT inside this void lambda returns only from the lambda, so a failed load leaves the
    // bytes unaltered and the open still runs.
    ASSERT_TRUE(OpenProject({}, {State(7, 2, 0)}, {}, [&](std::vector<std::uint8_t>& bytes) {
      TxDb reader;
      ASSERT_TRUE(reader.LoadPackedBytes(bytes, "f.kvq").empty());
      reader.SelectTable(table);
      const std::int64_t h = reader.SelectedTable();
      // The function table's header holds the records' start as an int32 at +2, their count at +6
      // and the record size as a 16-bit value at +10.
      const auto record = static_cast<std::size_t>(Int32In(bytes, h + 2));
      const auto size = static_cast<std::size_t>(TUtils::ReadInt16(reader.File(), h + 10));
      const std::vector<std::uint8_t> function(
          bytes.begin() + static_cast<std::ptrdiff_t>(record),
          bytes.begin() + static_cast<std::ptrdiff_t>(record + size));
      // The copies go after every existing byte, so nothing they overwrite can be read by other
      // tables.
      const auto copies_at = static_cast<std::int64_t>(bytes.size());
      for (std::int64_t k = 0; k < kCopies; ++k)
        bytes.insert(bytes.end(), function.begin(), function.end());
      const auto file = static_cast<std::int64_t>(bytes.size());
      // The int32 at offset 7 is set to the new length, copies included.
      bytes = PatchedInt32(bytes, 7, file);
      bytes = PatchedInt32(bytes, h + 2, copies_at);
      bytes = PatchedInt32(bytes, h + 6, kCopies);
      const auto list = static_cast<std::size_t>(TableListAt(bytes));
      // The table count is big-endian in bytes 2 and 3 of the table list.
      const int tables = (bytes[list + 2] << 8) | bytes[list + 3];
      for (int t = 0; damaged && t < tables; ++t) {
        const std::int64_t at = TableHeaderAt(bytes, t);
        if (at == h) continue;
        const auto i = static_cast<std::size_t>(at);
        const std::int64_t record_size = (bytes[i + 10] << 8) | bytes[i + 11];
        // Each other table is pointed at the end of the header, and its count is as many whole
        // records as the rest of the file holds. For example, record size 40 and 4,000 bytes past
        // the header give 100 records.
        bytes = PatchedInt32(bytes, at + 2, TxDb::kHeaderSize);
        bytes = PatchedInt32(bytes, at + 6, (file - TxDb::kHeaderSize) / record_size);
      }
    }));
  }
  // How many times the cut of the function table is said, after built.
  long Cuts() const {
    const LxList& errors = utils.ErrorList();
    // The expected message carries the number actually built, so it matches only when the reported
    // cut agrees with Functions().Count().
    const std::string cut = "Corrupt .kvq file - table " + table + ": its listing is cut after " +
                            std::to_string(project.Functions().Count()) + " of its " +
                            std::to_string(kCopies) + " records, more than its file can hold";
    return std::count_if(errors.begin(), errors.end(),
                         [&](const auto& r) { return r->Name == cut; });
  }
  // The project plays on: its windows open and close.
  void PlaysOn() {
    // Function 7 is project-wide, so opening and closing window 5 must leave the count unchanged.
    const int built = project.Functions().Count();
    project.OpenWindow(5, false);
    project.CloseWindow(5);
    EXPECT_EQ(project.Functions().Count(), built);
  }
};

// The copies are sound: the file stores every record it lists, and the
// open builds every one without a word.
TEST_F(FunctionCopiesTest, ASoundFileIsBuiltWhole) {
  OpenCopies(false);
  // All 60,000 copies carry ID 7 and each one is built; FindFunction still answers for that ID.
  EXPECT_EQ(project.Functions().Count(), kCopies);
  EXPECT_NE(project.FindFunction(7), nullptr);
  // Every logged error line fails the test and is printed.
  for (const auto& r : utils.ErrorList()) ADD_FAILURE() << r->Name;
  PlaysOn();
}

// With every table's records covering the file, it lists far more records
// than its bytes hold: the open builds part of them, says the cut once
// naming the table, and plays on.
TEST_F(FunctionCopiesTest, FromADamagedFileAnOpenBuildsWhatItsBytesHold) {
  OpenCopies(true);
  EXPECT_GT(project.Functions().Count(), 0);
  EXPECT_LT(project.Functions().Count(), kCopies);
  // The cut is reported exactly once, even though every other table is damaged as well.
  EXPECT_EQ(Cuts(), 1);
  PlaysOn();
}

}  // namespace
}  // namespace kv::test
