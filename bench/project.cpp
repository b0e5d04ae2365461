// Opening a project of 1,000 pages, 50 windows and 10,000 page objects,
// headless: load and check the file, read the project row and the globals,
// open the start window and load its first page: with a stand-in window
// form that loads the page row only, and with the runtime window form up to
// the first page shown. The same project with a text of its own in every
// object (64 MiB) is opened to its first page shown beside a read() of the
// whole file into memory already in use.
#include "core/project.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baseline.h"
#include "core/field_def.h"
#include "core/standard_window.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace {

// The page objects' kind: layered stubs with a text of their own (a memo
// column), as the texts of a large project's objects are.
class TextObjectHelper : public kv::test::StubLayeredHelper {
 public:
  TextObjectHelper() : StubLayeredHelper(1, "data10") {
    AddField(kv::MakeFieldDef("Text", kv::kFieldMemo, 0, false, kv::Variant(""), true));
  }
};

struct Fixture {
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::WindowAndPageKinds kinds;
  TextObjectHelper loader;
  kv::KindRegistration registration{loader, kv::test::StubObject<1>::Class()};
  std::string path;
  std::string folder;

  // Every object's text has text_chars characters; the file is written once
  // per run under name.
  Fixture(const std::string& name, std::size_t text_chars) {
    path = kv::test::TestFolder() + "/" + name;
    folder = path.substr(0, path.find_last_of('/') + 1);
    // The start window's first page (page 20) has its pack beside the file.
    kv::test::PackBuilder().WriteTo(folder, "20.kvp");
    static std::vector<std::string> written;
    for (const std::string& done : written)
      if (done == path) return;
    kv::test::ProjectRows rows;
    for (std::int32_t w = 1; w <= 50; ++w) rows.Window(w, w * 20);
    for (std::int32_t p = 1; p <= 1000; ++p)
      rows.Page(p, (p + 19) / 20, "Page " + std::to_string(p));
    kv::test::ProjectBuilder builder = rows.Builder();
    std::vector<kv::test::NamedRow> objects;
    for (std::int32_t id = 1; id <= 10000; ++id)
      objects.push_back({{"ID", id},
                         {"Name", "Object"},
                         {"PageID", id % 1000 + 1},
                         {"Text", std::string(text_chars, static_cast<char>('a' + id % 26))}});
    kv::test::AddKindRows(builder, loader, objects);
    if (builder.WriteFile(name) == path) written.push_back(path);
  }
};

void BM_OpenProjectToItsStartWindow(benchmark::State& state) {
  Fixture f("bench_project.kvq", 0);
  kv::test::FakeFormFactory forms;
  kv::test::RecordingShell shell;
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    kv::TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    const bool opened = project.Open(f.path, true);
    benchmark::DoNotOptimize(opened);
    if (!opened || project.Windows().Empty()) state.SkipWithError("the project did not open");
    forms.log.clear();
  }
  cpu.Report(state, [&] { return kv::bench::ReadSeconds({f.path}); });
}
BENCHMARK(BM_OpenProjectToItsStartWindow)->Unit(benchmark::kMillisecond);

// The same with the runtime window form: up to the first page shown, its
// objects built and painted.
void OpenToFirstPageShown(benchmark::State& state, Fixture& f) {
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
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    kv::TxProject project(&shell, true, false);
    project.SetWindowFormFactory(&forms);
    const bool opened = project.Open(f.path, true);
    benchmark::DoNotOptimize(opened);
    if (!opened || project.Windows().Empty()) state.SkipWithError("the project did not open");
    project.CloseAllWindows();
  }
  cpu.Report(state, [&] { return kv::bench::ReadSeconds({f.path}); });
  state.counters["file_MiB"] = static_cast<double>(kv::bench::FileBytes(f.path)) / (1 << 20);
}

void BM_OpenProjectToItsFirstPageShown(benchmark::State& state) {
  Fixture f("bench_project.kvq", 0);
  OpenToFirstPageShown(state, f);
}
BENCHMARK(BM_OpenProjectToItsFirstPageShown)->Unit(benchmark::kMillisecond);

// 6,500 characters of text in each of the 10,000 objects: a 64 MiB file.
// Opening it reads the table directory and the rows the first page shows,
// not the whole file.
void BM_Open64MiBProjectToItsFirstPageShown(benchmark::State& state) {
  Fixture f("bench_project_64mib.kvq", 6500);
  OpenToFirstPageShown(state, f);
}
BENCHMARK(BM_Open64MiBProjectToItsFirstPageShown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
