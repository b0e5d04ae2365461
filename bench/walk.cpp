// The headless walk of the demo with examples/walk.script, as `make play`
// runs it without a display: its snapshots written at the fast compression
// level, beside the same walk in the same run with them written at the
// small (default) level. The time is the process's user+sys CPU time of one
// walk (every thread counts); x_baseline is the fast walk's over the small
// walk's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/standard_window.h"
#include "demo_project.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "platform/gfx/png_writer.h"
#include "platform/text/metafile_text.h"
#include "platform/ui/headless/snapshot.h"
#include "support/project_builder.h"

namespace {

// The user+sys CPU time of the process so far, in seconds.
double UserSysSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Demo {
  std::string folder = kv::test::TestFolder() + "/bench_walk/";
  std::string project;
  std::string snapshots = folder + "snapshots/";
  bool ok = false;

  Demo() {
    std::filesystem::remove_all(folder);
    ok = kv::demo::WriteDemoProject(folder).empty();
    project = folder + kv::demo::kProjectFile;
  }
};

const Demo& TheDemo() {
  static const Demo demo;
  return demo;
}

// One walk with the snapshots at the compression given: its user+sys
// seconds, negative when the walk failed.
double Walk(kv::gfx::PngCompression compression) {
  const Demo& demo = TheDemo();
  std::filesystem::remove_all(demo.snapshots);
  kv::ui::setSnapshotCompression(compression);
  auto state = std::make_shared<kv::PlayerRunState>();
  kv::TStandardWindowFactory forms;
  std::ostringstream out, err;
  const double start = UserSysSeconds();
  const int status = kv::RunPlayerCommand(
      {"--headless", "--snapshots", demo.snapshots, "--script", KVPLAY_WALK_SCRIPT, demo.project},
      false, kv::MakePlayerShells(state, out, err, &forms, nullptr), out, err);
  const double spent = UserSysSeconds() - start;
  kv::ui::setSnapshotCompression(kv::gfx::PngCompression::kFast);
  return kv::PlayerExitStatus(status, *state) == 0 ? spent : -1.0;
}

void BM_HeadlessDemoWalk(benchmark::State& state) {
  if (!TheDemo().ok) {
    state.SkipWithError("the demo was not written");
    return;
  }
  kv::text::installMetafileTextPainter();
  double fast = 0;
  for (auto _ : state) {
    const double spent = Walk(kv::gfx::PngCompression::kFast);
    if (spent < 0) state.SkipWithError("the walk failed");
    fast += spent;
    state.SetIterationTime(spent);
  }
  double small = 0;
  for (std::int64_t i = 0; i < state.iterations(); ++i)
    small += Walk(kv::gfx::PngCompression::kSmall);
  state.counters["baseline_s"] = small / static_cast<double>(state.iterations());
  state.counters["x_baseline"] = small > 0 ? fast / small : 0.0;
}
BENCHMARK(BM_HeadlessDemoWalk)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
