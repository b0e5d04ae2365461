// Fuzzes the evaluator over random operand rows: the bytes become project-
// wide functions, variables and assignments (support/value_rows.h), written
// into a packed project with the loaders' own columns and opened on a live
// stand-in form. Every function is then computed by each of the five
// evaluators, every assignment runs by both forms of the assignment rule,
// and the string buffer takes operands of every type. Operands that reach
// their own function, error actions that compute it again, unknown types
// and texts that are no numbers must all end in a value, never a crash, an
// undefined operation or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/project.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/project_fixture.h"
#include "support/value_rows.h"

namespace {

using namespace kv;

class NoBoxes : public BoxPresenter {
 public:
  void Show(const std::string&, const std::string&) override {}
};

struct Kinds {
  test::WindowAndPageKinds windows;
  std::unique_ptr<VariableKind> variables = RegisterVariableKind();
  std::unique_ptr<FunctionKind> functions = RegisterFunctionKind();
  std::unique_ptr<AssignmentKind> assignments = RegisterAssignmentKind();
  std::unique_ptr<ConditionalActionKind> conditionals = RegisterConditionalActionKind();
};

std::vector<std::uint8_t> BuildProject(const test::ValueRows& rows, const Kinds& kinds) {
  test::ProjectRows project;
  // A small window: its form's surface is allocated on every run.
  project.Window(1, 1, {{"Width", std::int32_t{16}}, {"Height", std::int32_t{40}}})
      .Page(1, 1, "Page");
  test::ProjectBuilder b = project.Builder();
  test::AddKindRows(b, kinds.variables->Helper(), rows.variables);
  test::AddRows(b, TxVariable::kTextTable, kinds.variables->Helper().TextFields(), rows.texts);
  test::AddKindRows(b, kinds.functions->Helper(), rows.functions);
  test::AddKindRows(b, kinds.assignments->Helper(), rows.assignments);
  return b.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::Application* app = new ui::Application(std::make_unique<ui::HeadlessBackend>());
  static Kinds* kinds = new Kinds();
  static os::SettingsStore* settings = new os::SettingsStore("/nonexistent/kvplay-fuzz");
  (void)app;
  TxEvent::SetOpener([](std::string_view) { return false; });
  TxEvent::SetSettings(settings);

  const test::ValueRows rows = test::DecodeValueRows(data, size);
  std::vector<std::uint8_t> bytes = BuildProject(rows, *kinds);
  if (bytes.empty()) return 0;

  TUtils utils;
  NoBoxes boxes;
  utils.SetBoxPresenter(&boxes);
  TxDb db;
  if (!db.LoadPackedBytes(std::move(bytes), "fuzz.kvq").empty()) return 0;
  db.SetPacked(true);
  test::LiveFakeFormFactory forms;
  test::RecordingShell shell;
  TxProject project(&shell, true, false);
  project.SetWindowFormFactory(&forms);
  project.ReadProjectRow();  // registers the functions, then the variables
  project.OpenStartWindow();
  project.SeedRandom(1);

  TxEvent event;
  const auto count = [](const std::vector<test::NamedRow>& list) {
    return static_cast<std::int32_t>(list.size());
  };
  for (std::int32_t id = 1; id <= count(rows.functions); ++id) {
    const RxSourceRef f{kOperandFunction, id, 0};
    event.EvalBoolean(f);
    event.EvalInteger(f);
    event.EvalString(f);
    event.EvalRational(f);
    event.EvalReal(f);
    event.RealOperand(kKindFunction, id);
    utils.ClearErrors();
  }
  for (std::int32_t id = 1; id <= count(rows.assignments); ++id) {
    event.RunAction(RxActionRef{29, id, 0, 0});
    event.RunAction(RxActionRef{58, id % 7, id, 0});
    utils.ClearErrors();
  }
  for (std::int32_t type = 0; type <= 17; ++type) {
    event.RunAction(RxActionRef{60, 1, 0, type});
    event.RunAction(RxActionRef{51, type, 0, 0});
  }
  return 0;
}
