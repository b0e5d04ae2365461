// Large sound projects open whole: tens of thousands of variables, colours,
// captions on one page and multiple actions with their items, from the
// packed file and from the file kvpack compiles from their folder. Every
// record the file lists is built and the last of each can be read; no line
// calls the file corrupt or cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/helper.h"
#include "core/kind_registry.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "host/player_shell.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/state.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/colour.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "player_process.h"
#include "player_project.h"
#include "store/utils.h"
#include "support/file_listing.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv {
namespace {

using test::NamedRow;

constexpr std::int32_t kStartPage = 10;

// Builds one integer variable record whose name and default both come from its ID, so a check can
// read the ID back as the current value: for example, id 120000 gives name "v120000" with default
// 120000.
NamedRow VariableRow(std::int32_t id, std::int32_t scope, std::int32_t owner) {
  return {{"ID", id},
          {"Name", "v" + std::to_string(id)},
          {"Scope", scope},
          {"OwnerID", owner},
          {"Type", kValueInteger},
          {"Default", id}};
}

// Scans the registered loaders for the first whose Kind matches. If none matches, it records a
// non-fatal failure and returns the first loader, so the caller still gets a reference and the
// test goes on. This relies on KindLoaders being non-empty.
const TxHelper& SoundLoader(KindCode kind) {
  for (const TxHelper* loader : TxHelper::KindLoaders())
    if (loader->Kind() == kind) return *loader;
  ADD_FAILURE() << "no loader of kind " << kind;
  return *TxHelper::KindLoaders().front();
}

// The live page container of the start window's page.
TxActive* SoundStartPage(const TxProject& project) {
  // Returns null when no window opened. Only the first window is looked at, and only when its form
  // is a TxDispatchForm.
  if (project.Windows().Empty()) return nullptr;
  auto* form = dynamic_cast<TxDispatchForm*>(project.Windows()[0].Window->Form());
  return form != nullptr ? form->Active() : nullptr;
}

class SoundProject : public ::testing::TestWithParam<int> {
 protected:
  SoundProject() {
    // Every kind of the player, without the player's own project object:
    // the test opens its own.
    std::vector<SingletonSpec> specs = PlayerSingletons();
    // The player's own TxProject singleton is dropped by name; every other spec is created with
    // the shared forms factory.
    std::erase_if(specs, [](const SingletonSpec& s) { return s.name == "TxProject"; });
    SingletonContext context;
    context.forms = &forms;
    singletons.Create(specs, context);
  }

  // Opens the project file and checks it with check; every error line is a
  // failure.
  void OpenAndCheck(const std::string& dir, const std::string& path,
                    const std::function<void(TxProject&)>& check) {
    SCOPED_TRACE(path);
    // Errors are cleared first, so the loop after Open reports only the lines logged while this
    // file opened.
    Utils()->ClearErrors();
    test::RecordingShell shell;
    shell.folder_url = dir;
    shell.local_folder = dir;
    TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    // An ASSERT in a void helper returns from this helper only, so a failed open skips both the
    // check and the window close.
    ASSERT_TRUE(project.Open(path, true));
    for (const auto& line : Utils()->ErrorList()) ADD_FAILURE() << line->Name;
    check(project);
    // The windows close while the project and shell are still alive in this scope.
    project.CloseAllWindows();
  }

  // Members are destroyed in reverse order, so the application outlives the forms factory, the
  // singletons and the scratch folder.
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TStandardWindowFactory forms;
  SingletonSet singletons;
  test::ScratchFolder folder;
};

struct SoundCase {
  const char* what;
  std::function<void(test::PlayerProject&)> fill;
  std::function<void(TxProject&)> check;
};

// The cases are indexed by the test parameter. Each one fills the project's tables and then checks
// the last record built.
const SoundCase kCases[] = {
    {"120,000 project variables",
     [](test::PlayerProject& p) {
       std::vector<NamedRow> rows;
       for (std::int32_t id = 1; id <= 120000; ++id)
         rows.push_back(VariableRow(id, kScopeProject, 0));
       p.Table(SoundLoader(kKindVariable), rows);
     },
     [](TxProject& project) {
       EXPECT_EQ(project.Variables().Count(), 120000);
       auto* last = dynamic_cast<TxVariable*>(project.FindVariable(120000));
       ASSERT_NE(last, nullptr);
       EXPECT_EQ(last->CurrentValue().AsInt(), 120000);
     }},
    {"30,000 page variables",
     [](test::PlayerProject& p) {
       std::vector<NamedRow> rows;
       for (std::int32_t id = 1; id <= 30000; ++id)
         rows.push_back(VariableRow(id, kScopePage, kStartPage));
       p.Table(SoundLoader(kKindVariable), rows);
     },
     [](TxProject& project) {
       EXPECT_EQ(project.Variables().Count(), 30000);
       auto* last = dynamic_cast<TxVariable*>(project.FindVariable(30000));
       ASSERT_NE(last, nullptr);
       EXPECT_EQ(last->CurrentValue().AsInt(), 30000);
     }},
    {"30,000 colours",
     [](test::PlayerProject& p) {
       std::vector<NamedRow> rows;
       // Each colour value is its own ID, so the last record must compare equal to
       // gfx::Colour{30000}.
       for (std::int32_t id = 1; id <= 30000; ++id)
         rows.push_back({{"ID", id}, {"Name", "c" + std::to_string(id)}, {"Colour", id}});
       p.Table(SoundLoader(kKindColour), rows);
     },
     [](TxProject& project) {
       EXPECT_EQ(project.Colours().Count(), 30000);
       auto* last = dynamic_cast<TxColour*>(project.FindColour(30000));
       ASSERT_NE(last, nullptr);
       EXPECT_EQ(last->GetColour(), gfx::Colour{30000});
     }},
    {"30,000 captions on one page",
     [](test::PlayerProject& p) {
       std::vector<NamedRow> rows;
       // Positions wrap inside the page: id 601 gives Left 1 and Top 201, so all 30,000 captions
       // share one page.
       for (std::int32_t id = 1; id <= 30000; ++id)
         rows.push_back({{"ID", id},
                         {"Name", "Caption"},
                         {"PageID", kStartPage},
                         {"Left", id % 600},
                         {"Top", id % 400},
                         {"Width", 40},
                         {"Height", 20},
                         {"Text", "t" + std::to_string(id)}});
       p.Table(SoundLoader(kKindCaption), rows);
     },
     [](TxProject& project) {
       TxActive* page = SoundStartPage(project);
       ASSERT_NE(page, nullptr);
       EXPECT_NE(page->FindItem(kKindCaption, 30000), nullptr);
       const LxItem& live = page->Live();
       // Only live records of caption kind are counted, so the page's other records do not change
       // the total.
       EXPECT_EQ(std::count_if(live.begin(), live.end(),
                               [](const auto& r) { return r->Kind == kKindCaption; }),
                 30000);
     }},
    {"3,000 multiple actions of 10 items on one page",
     [](test::PlayerProject& p) {
       const auto& loader =
           dynamic_cast<const TxMultipleActionHelper&>(SoundLoader(kKindMultipleAction));
       std::vector<NamedRow> actions, items;
       for (std::int32_t id = 1; id <= 3000; ++id) {
         // Action id owns items first through first+9. For id 3000, first is 29991 and its items
         // run to 30000; the tenth item's NextID of 0 ends the chain.
         const std::int32_t first = 10 * (id - 1) + 1;
         actions.push_back(
             {{"ID", id}, {"Name", "m"}, {"PageID", kStartPage}, {"FirstItemID", first}});
         for (std::int32_t k = 0; k < 10; ++k)
           items.push_back({{"ID", first + k},
                            {"OwnerID", id},
                            {"NextID", k < 9 ? first + k + 1 : 0},
                            {"ActionType", std::int32_t{0}},
                            {"ActionID", first + k}});
       }
       // Action rows go to the loader's own table, and their items go to the separate item table
       // with the loader's item fields.
       p.Table(loader, actions).Rows(TxMultipleAction::kItemTable, loader.ItemFields(), items);
     },
     [](TxProject& project) {
       TxActive* page = SoundStartPage(project);
       ASSERT_NE(page, nullptr);
       auto* last = dynamic_cast<TxMultipleAction*>(page->FindItem(kKindMultipleAction, 3000));
       ASSERT_NE(last, nullptr);
       // This is asserted rather than expected, so back() is never called on a list of the wrong
       // size.
       ASSERT_EQ(last->Items().size(), 10u);
       EXPECT_EQ(last->Items().back().ID, 30000);
     }},
};

TEST_P(SoundProject, EveryRecordItListsIsBuiltPackedAndCompiledFromItsFolder) {
  const SoundCase& c = kCases[GetParam()];
  SCOPED_TRACE(c.what);
  test::PlayerProject project;
  // Window 1 starts on page kStartPage, which is the page every page-owned record in the cases
  // names.
  project.Window(1, kStartPage).Page(kStartPage, 1, "Start");
  c.fill(project);
  // Writing with true gives the path of the packed project file in the scratch folder.
  const std::string packed = project.Write(folder.Path(), true);
  const std::string compiled = folder.Path() + "compiled.kvq";
  // kvpack compiles the same folder into compiled.kvq. A non-zero status fails the test and prints
  // kvpack's stderr.
  ASSERT_EQ(test::RunProgram(KVPLAY_KVPACK_PATH, {folder.Path(), compiled},
                             folder.Path() + "kvpack.out", folder.Path() + "kvpack.err")
                .status,
            0)
      << test::ReadFileText(folder.Path() + "kvpack.err");
  // The same check runs on the packed file and then on the compiled file, so both routes must
  // build every record.
  OpenAndCheck(folder.Path(), packed, c.check);
  OpenAndCheck(folder.Path(), compiled, c.check);
}

// One test instance runs per entry of kCases, with parameters 0 through its size minus one.
INSTANTIATE_TEST_SUITE_P(Cases, SoundProject,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))));

}  // namespace
}  // namespace kv
