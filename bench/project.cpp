// Opening a project of 1,000 pages, 50 windows and 10,000 page objects,
// headless: load and check the file, read the project row and the globals,
// open the start window and load its first page: with a stand-in window
// form that loads the page row only, and with the runtime window form up to
// the first page shown.
#include "core/project.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/standard_window.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace {

struct Fixture {
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::WindowAndPageKinds kinds;
  kv::test::StubLayeredHelper loader{1, "data10"};
  kv::KindRegistration registration{loader, kv::test::StubObject<1>::Class()};
  std::string path;

  Fixture() {
    kv::test::ProjectRows rows;
    for (std::int32_t w = 1; w <= 50; ++w) rows.Window(w, w * 20);
    for (std::int32_t p = 1; p <= 1000; ++p)
      rows.Page(p, (p + 19) / 20, "Page " + std::to_string(p));
    kv::test::ProjectBuilder builder = rows.Builder();
    std::vector<kv::test::NamedRow> objects;
    for (std::int32_t id = 1; id <= 10000; ++id)
      objects.push_back({{"ID", id}, {"Name", "Object"}, {"PageID", id % 1000 + 1}});
    kv::test::AddKindRows(builder, loader, objects);
    path = builder.WriteFile("bench_project.kvq");
    // The start window's first page (page 20) has its pack beside the file.
    folder = path.substr(0, path.find_last_of('/') + 1);
    kv::test::PackBuilder().WriteTo(folder, "20.kvp");
  }
  std::string folder;
};

void BM_OpenProjectToItsStartWindow(benchmark::State& state) {
  Fixture f;
  kv::test::FakeFormFactory forms;
  kv::test::RecordingShell shell;
  for (auto _ : state) {
    kv::TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    const bool opened = project.Open(f.path, true);
    benchmark::DoNotOptimize(opened);
    if (!opened || project.Windows().Empty()) state.SkipWithError("the project did not open");
    forms.log.clear();
  }
}
BENCHMARK(BM_OpenProjectToItsStartWindow)->Unit(benchmark::kMillisecond);

// The same with the runtime window form: up to the first page shown, its
// objects built and painted.
void BM_OpenProjectToItsFirstPageShown(benchmark::State& state) {
  Fixture f;
  kv::TStandardWindowFactory forms;
  kv::test::RecordingShell shell;
  shell.folder_url = f.folder;
  shell.local_folder = f.folder;
  std::ostringstream trace;
  f.app.trace().setOutput(&trace);
  {
    kv::TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    if (!project.Open(f.path, true) || trace.str().find("page 1 20") == std::string::npos) {
      state.SkipWithError("the first page was not shown");
      return;
    }
    project.CloseAllWindows();
  }
  f.app.trace().setOutput(nullptr);
  for (auto _ : state) {
    kv::TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    const bool opened = project.Open(f.path, true);
    benchmark::DoNotOptimize(opened);
    if (!opened || project.Windows().Empty()) state.SkipWithError("the project did not open");
    project.CloseAllWindows();
  }
}
BENCHMARK(BM_OpenProjectToItsFirstPageShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
