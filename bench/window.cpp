// The runtime window form over a page of 300 layered objects (one layer
// chain): one 20 ms step of a timed move of a 100 by 100 object in the
// middle of the chain (each step copies the snapshot of the path and
// repaints the objects above the moving one), showing the page, and a
// 100 by 100 repaint.
#include "core/window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "baseline.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/standard_window.h"
#include "crowded_page.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace {

using kv::test::NamedRow;

// The crowded page with shape 75 (225 objects below, 75 above) a 100 by
// 100 square at (0, 150).
struct Fixture : kv::bench::CrowdedForm {
  static constexpr std::int32_t kMoving = 75;
  Fixture()
      : CrowdedForm(kv::bench::kCrowdedPerKind, [](int kind, std::int32_t id, NamedRow& row) {
          if (kind != 2 || id != kMoving) return;
          row["Left"] = 0;
          row["Top"] = 150;
          row["Width"] = 100;
          row["Height"] = 100;
        }) {}
};

void BM_MoveStep100x100Over300Layered(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  auto* moving =
      dynamic_cast<kv::TxVisibleObject*>(f.form->Active()->FindItem(2, Fixture::kMoving));
  kv::ui::Timer timer(&f.form->PlatformForm(), "Mov1", 20);
  // Back and forth across the page: 500 px in 50 steps of 20 ms.
  std::int64_t moved = 0;
  std::size_t above = 0;
  for (auto _ : state) {
    if (!timer.enabled()) {
      state.PauseTiming();
      const std::int32_t to = moving->GetState().Left > 0 ? 0 : 500;
      f.form->StartMove(*moving, 1000, to, 150, 0, timer);
      above = f.form->Moves().Get(f.form->Moves().Count() - 1).Above.size();
      state.ResumeTiming();
    }
    const std::int32_t before = moving->GetState().Left;
    f.backend().stall(20);
    f.form->MoveTimerTick(timer);
    moved += std::abs(moving->GetState().Left - before);
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  if (moved == 0) state.SkipWithError("the object did not move");
  // The moving object and those above it that meet its path.
  state.counters["repainted_objects"] = static_cast<double>(above);
}
BENCHMARK(BM_MoveStep100x100Over300Layered)->Unit(benchmark::kMicrosecond);

// The same page shown by the form: the build, the layer order, the full
// paint of the client area and its copy onto the form.
void BM_ShowPage300LayeredOnTheForm(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.form->ShowPage(1);
    f.form->PaintTimerTimer();
    benchmark::DoNotOptimize(f.form->PlatformForm().surface().data());
  }
  kv::bench::ReportOverPaintedPixels(state, cpu, *f.form->Active(), f.form->ClientWidth(),
                                     f.form->ClientHeight());
}
BENCHMARK(BM_ShowPage300LayeredOnTheForm)->Unit(benchmark::kMillisecond);

// The crowded page of n objects shown by the form as above. us_per_object
// is what each object adds to the show: the time over that of the same
// page without objects (timed after the loop, "empty_page_us"), divided by
// n. It stays the same from 1,000 to 10,000 objects when every part of the
// show grows with n alone.
void BM_ShowPageOnTheFormPerObject(benchmark::State& state) {
  const auto objects = static_cast<std::int32_t>(state.range(0));
  double per_iteration = 0;
  {
    kv::bench::CrowdedForm page(objects / 2);
    if (!page.ok) {
      state.SkipWithError("the page was not shown whole");
      return;
    }
    const kv::bench::LoopCpu cpu;
    for (auto _ : state) {
      page.Show();
      benchmark::DoNotOptimize(page.form->PlatformForm().surface().data());
    }
    per_iteration = cpu.PerIteration(state);
  }
  kv::bench::CrowdedForm empty(0);
  const double empty_show = kv::bench::CpuSecondsPerCall([&] {
    empty.Show();
    benchmark::DoNotOptimize(empty.form->PlatformForm().surface().data());
  });
  state.counters["empty_page_us"] = empty_show * 1e6;
  state.counters["us_per_object"] = (per_iteration - empty_show) * 1e6 / objects;
}
BENCHMARK(BM_ShowPageOnTheFormPerObject)
    ->Arg(30)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// A 100 by 100 repaint over that page, blitted onto the form.
void BM_Repaint100x100OnTheForm(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::gfx::Rect rect{260, 170, 360, 270};
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.form->Active()->Invalidate(rect);
    benchmark::DoNotOptimize(f.form->PlatformForm().surface().data());
  }
  cpu.Report(state, [&] { return kv::bench::MemsetSeconds(rect.width(), rect.height()); });
}
BENCHMARK(BM_Repaint100x100OnTheForm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
