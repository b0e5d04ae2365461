// Values: an integer function of two variable operands through the
// evaluator, the answer checker on a ten-term sum against its reordering,
// and a conditional action on a comparison of two variables run through
// the dispatcher on the shown page of a runtime window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "kinds/logic/answer_checker.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace {

using kv::test::NamedRow;

// A project whose window 1 shows page 1, with 20 project variables and 20
// project functions (the registries are walked from the start); function
// 20 adds variables 19 and 20, function 19 compares them, and conditional
// action 40 on page 1 branches on function 19.
struct Fixture {
  // Members are built in declaration order, so the application, utilities, database and kind
  // registrations all exist before the constructor body opens the project. The project, declared
  // last, is destroyed first.
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::WindowAndPageKinds kinds;
  std::unique_ptr<kv::VariableKind> variables = kv::RegisterVariableKind();
  std::unique_ptr<kv::FunctionKind> functions = kv::RegisterFunctionKind();
  std::unique_ptr<kv::ConditionalActionKind> conditionals = kv::RegisterConditionalActionKind();
  kv::TStandardWindowFactory forms;
  kv::test::RecordingShell shell;
  std::unique_ptr<kv::TxProject> project;

  Fixture() {
    kv::test::ProjectRows rows;
    rows.Window(1, 1).Page(1, 1, "Page");
    kv::test::ProjectBuilder builder = rows.Builder();
    std::vector<NamedRow> vars, fns;
    // Each variable's default is its own ID, so variable 19 starts at 19 and variable 20 at 20.
    // Every function reads those two as its sources, and only function 19 takes a different Type
    // and FunctionType from the rest.
    for (std::int32_t id = 1; id <= 20; ++id) {
      vars.push_back(
          {{"ID", id}, {"Scope", std::int32_t{2}}, {"Type", std::int32_t{1}}, {"Default", id}});
      const bool compare = id == 19;
      fns.push_back({{"ID", id},
                     {"Scope", std::int32_t{2}},
                     {"Type", std::int32_t{compare ? 0 : 1}},
                     {"FunctionType", std::int32_t{compare ? 6 : 0}},
                     {"Source1Type", std::int32_t{1}},
                     {"Source1ID", std::int32_t{19}},
                     {"Source2Type", std::int32_t{1}},
                     {"Source2ID", std::int32_t{20}}});
    }
    kv::test::AddKindRows(builder, variables->Helper(), vars);
    kv::test::AddKindRows(builder, functions->Helper(), fns);
    // Conditional action 40 sits on page 1 and names function 19 by ConditionID, which ties the
    // dispatcher benchmark to the comparison.
    kv::test::AddKindRows(builder, conditionals->Helper(),
                          {{{"ID", std::int32_t{40}},
                            {"PageID", std::int32_t{1}},
                            {"ConditionValue", std::int32_t{2}},
                            {"ConditionID", std::int32_t{19}}}});
    const std::string path = builder.WriteFile("bench_values.kvq");
    // Keeps the path up to and including its last slash, so "/t/bench_values.kvq" gives "/t/". A
    // path with no slash gives an empty folder, since npos + 1 wraps to 0.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    // The page pack is written beside the project file, and the shell's two folders point there so
    // the project finds it.
    kv::test::PackBuilder().WriteTo(folder, "1.kvp");
    shell.folder_url = folder;
    shell.local_folder = folder;
    project = std::make_unique<kv::TxProject>(&shell, true, false);
    project->SetWindowFormFactory(&forms);
    // A failed open leaves project null, and each benchmark checks for that before using it.
    if (!project->Open(path, true)) project.reset();
  }
  ~Fixture() {
    // Windows are closed here, before any member is destroyed.
    if (project) project->CloseAllWindows();
  }
};

void BM_IntegerFunctionOfTwoVariables(benchmark::State& state) {
  Fixture f;
  kv::TxEvent event;
  const kv::RxSourceRef sum{kv::kOperandFunction, 20, 0};
  // The short circuit keeps EvalInteger from running without a project. The expected 39 is 19 +
  // 20, the two defaults added, so a wrong answer skips the benchmark instead of timing a broken
  // path.
  if (!f.project || event.EvalInteger(sum) != 39) {
    state.SkipWithError("the function did not compute");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(event.EvalInteger(sum));
}
BENCHMARK(BM_IntegerFunctionOfTwoVariables);

void BM_AnswerCheckerTenTermSum(benchmark::State& state) {
  const std::string a = "3a^2-2ab+b^2-7c+4d-e+12f-g^3+5h-9";
  const std::string b = "-9+5h-g^3+12f-e+4d-7c+b^2-2ab+3a^2";
  // String b holds a's ten terms in reverse order. Checking once up front means the loop only
  // times the matching case.
  if (!kv::TxMaths::SumsEquivalent(a, b)) {
    state.SkipWithError("the sums do not match");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(kv::TxMaths::SumsEquivalent(a, b));
}
BENCHMARK(BM_AnswerCheckerTenTermSum);

void BM_ConditionalActionOnAComparisonThroughTheDispatcher(benchmark::State& state) {
  Fixture f;
  kv::TxEvent event;
  const kv::RxActionRef conditional{21, 40, 0, 0};
  // The first run doubles as the check, so the loop only times an action that has already
  // succeeded.
  if (!f.project || !event.RunAction(conditional)) {
    state.SkipWithError("the conditional action did not run");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(event.RunAction(conditional));
}
BENCHMARK(BM_ConditionalActionOnAComparisonThroughTheDispatcher);

}  // namespace

BENCHMARK_MAIN();
