// An unpacked project against the same project packed, in one run: 18
// kinds' tables, the pages and the windows, 10,000 rows each (20 tables),
// one object of every kind on each page but the first, which has no list
// box (a list box lists the window's 10,000 pages: its fill would stand for
// the open). Opening each to its first page with the player (headless, the
// shell's whole run to a short time limit): the packed open beside a read()
// of the packed file, the unpacked open beside the packed open; and
// compiling the unpacked one into a packed file beside a copy of what the
// compile reads and writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baseline.h"
#include "core/page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/project_compile.h"
#include "kinds/interactive/input_box.h"
#include "kinds/interactive/video_screen.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/assignment.h"
#include "kinds/logic/conditional_action.h"
#include "kinds/logic/function.h"
#include "kinds/logic/move.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/logic/position.h"
#include "kinds/logic/repeated_action.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/image.h"
#include "kinds/visual/list_box.h"
#include "kinds/visual/scroll_box.h"
#include "kinds/visual/shape.h"
#include "kinds/visual/text_box.h"
#include "store/resource.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "tex/tex_object.h"

namespace {

constexpr std::int32_t kRows = 10000;

struct Files {
  std::string folder;  // the tables, the packed file and page 1's pack
  std::string packed;

  Files() {
    folder = kv::test::TestFolder() + "/bench_unpacked/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    packed = folder + "packed.kvq";
    kv::test::ProjectBuilder builder;
    {
      // The kinds whose column lists the tables take, for as long as they are written.
      const auto k1 = kv::RegisterCaptionKind();
      const auto k2 = kv::RegisterShapeKind();
      const auto k3 = kv::RegisterImageKind();
      const auto k5 = kv::RegisterTextBoxKind();
      const auto k6 = kv::RegisterInputBoxKind();
      const auto k8 = kv::RegisterMultipleActionKind();
      const auto k9 = kv::RegisterConditionalActionKind();
      const auto k11 = kv::RegisterPositionKind();
      const auto k12 = kv::RegisterArrayFamilyKind();
      const auto k13 = kv::RegisterMoveKind();
      const auto k15 = kv::RegisterVariableKind();
      const auto k16 = kv::RegisterAssignmentKind();
      const auto k17 = kv::RegisterFunctionKind();
      const auto k20 = kv::RegisterVideoScreenKind();
      const auto k21 = kv::RegisterTexObjectKind();
      const auto k22 = kv::RegisterListBoxKind();
      const auto k23 = kv::RegisterScrollBoxKind();
      const auto k28 = kv::RegisterRepeatedActionKind();
      kv::TxWindowHelper windows;
      kv::TxPageHelper pages;
      kv::TxResourceHelper resources;
      kv::LxFieldRecord project_columns;
      kv::TxProject::BuildFieldList(project_columns);
      kv::test::AddRows(
          builder, kv::TxProject::kTable, project_columns,
          {{{"ID", std::int32_t{1}}, {"Name", "Bench"}, {"StartWindowID", std::int32_t{1}}}});
      kv::test::AddRows(builder, kv::TxResourceHelper::kTable, resources.Fields(), {});
      std::vector<kv::test::NamedRow> window_rows, page_rows;
      for (std::int32_t id = 1; id <= kRows; ++id) {
        window_rows.push_back({{"ID", id}, {"Name", "Window"}, {"StartPageID", std::int32_t{1}}});
        page_rows.push_back({{"ID", id}, {"Name", "Page"}, {"WindowID", std::int32_t{1}}});
      }
      kv::test::AddKindRows(builder, windows, window_rows);
      kv::test::AddKindRows(builder, pages, page_rows);
      for (const int code : {1, 2, 3, 5, 6, 8, 9, 11, 12, 13, 15, 16, 17, 20, 21, 22, 23, 28}) {
        const kv::TxHelper* loader = kv::TxHelper::HelperOfKind(static_cast<kv::KindCode>(code));
        std::vector<kv::test::NamedRow> rows;
        for (std::int32_t id = 1; id <= kRows; ++id) {
          const std::int32_t page = code == 22 ? id % (kRows - 1) + 2 : id % kRows + 1;
          rows.push_back({{"ID", id}, {"Name", "Object"}, {"PageID", page}});
        }
        kv::test::AddKindRows(builder, *loader, rows);
      }
    }
    builder.WriteFolder(folder);
    const std::vector<std::uint8_t> bytes = builder.Build();
    kv::test::WriteTestFile("bench_unpacked/packed.kvq", bytes);
    kv::test::PackBuilder().WriteTo(folder, "1.kvp");
    // A run with a script takes no snapshot of its own: the open is timed
    // without a PNG encoder, and nothing is written into the working folder.
    script = folder + "first_page.script";
    std::ofstream(script) << "wait 50\n";
  }
  std::string script;  // 50 ms of the virtual clock
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The player's whole run of the project to its first page (headless, a
// script that lets 50 ms of the virtual clock run).
bool PlayToFirstPage(const std::string& project) {
  auto state = std::make_shared<kv::PlayerRunState>();
  kv::TStandardWindowFactory forms;
  std::ostringstream out, err;
  kv::RunPlayerCommand({"--headless", "--trace", "--script", TheFiles().script, project}, false,
                       kv::MakePlayerShells(state, out, err, &forms, nullptr), out, err);
  return out.str().find("page 1 1") != std::string::npos;
}

// Every table file of the unpacked project: what a compile reads.
std::vector<std::string> TableFiles(const Files& files) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(files.folder)) {
    const std::string path = entry.path().string();
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && ext != ".kvq" && ext != ".kvp") paths.push_back(path);
  }
  return paths;
}

void BM_OpenToFirstPage(benchmark::State& state, bool unpacked) {
  const Files& files = TheFiles();
  const std::string project = unpacked ? files.folder : files.packed;
  if (!PlayToFirstPage(project)) {
    state.SkipWithError("the first page was not shown");
    return;
  }
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) benchmark::DoNotOptimize(PlayToFirstPage(project));
  // The packed open's limit is a read() of its file; the unpacked open's
  // target is a multiple of the packed open.
  cpu.Report(state, [&] {
    return unpacked ? kv::bench::CpuSecondsPerCall([&] { PlayToFirstPage(files.packed); })
                    : kv::bench::ReadSeconds({files.packed});
  });
}
BENCHMARK_CAPTURE(BM_OpenToFirstPage, packed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenToFirstPage, unpacked, true)->Unit(benchmark::kMillisecond);

void BM_CompileUnpackedProject(benchmark::State& state) {
  const Files& files = TheFiles();
  const std::string output = files.folder + "compiled.kvq";
  std::ostringstream lines;
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    kv::StreamCompileProgress progress(lines);
    const kv::CompileReport report = kv::CompileUnpackedProject(files.folder, output, progress);
    if (report.outcome != kv::CompileOutcome::kCompiled)
      state.SkipWithError(report.problem.c_str());
    lines.str("");
  }
  // The limit: every table file read, and a file of the output's size written.
  const auto output_bytes = static_cast<std::size_t>(kv::bench::FileBytes(output));
  cpu.Report(state, [&] {
    return kv::bench::CopySeconds(TableFiles(files), output_bytes, files.folder + "copy.out");
  });
}
BENCHMARK(BM_CompileUnpackedProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
