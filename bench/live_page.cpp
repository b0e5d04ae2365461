// Showing a page of 300 layered objects (150 captions under 150 shapes in
// one layer chain) in a 632 by 453 client area: build every object through
// the kind registry, walk the layer links, prepare the background and paint
// everything; and repainting a 100 by 100 rectangle over that page.
//
// The page's show is set against a memset of every pixel its paint writes
// (kv::bench::ReportOverPaintedPixels).
#include "core/live_page.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "baseline.h"
#include "core/page.h"
#include "crowded_page.h"
#include "platform/gfx/canvas.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace {

// A layered stub that is shown once its control is set up, as a real kind is.
template <kv::KindCode K>
class Shown : public kv::test::StubLayered<K> {
 public:
  using kv::test::StubLayered<K>::StubLayered;
  static std::unique_ptr<kv::TxEntity> CreateByID(kv::TxEntityOwner* owner, std::int32_t id) {
    return kv::CreateEntityByID<Shown>(owner, id);
  }
  static kv::KindClass Class() { return kv::KindClass{&Shown::CreateByID, nullptr}; }
  void SetupControl() override {
    this->ApplyToControl();
    this->GetState().ContainerVisible = true;
  }
};

class View : public kv::TxActiveView {
 public:
  kv::gfx::Bitmap& BackBuffer() override { return back; }
  int ClientWidth() override { return 632; }
  int ClientHeight() override { return 453; }
  kv::gfx::Bitmap back{632, 453};
};

struct Fixture {
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::StubLayeredHelper captions{1, "data10"};
  kv::test::StubLayeredHelper shapes{2, "data11"};
  kv::TxPageHelper pages;
  kv::KindRegistration caption_kind{captions, Shown<1>::Class()};
  kv::KindRegistration shape_kind{shapes, Shown<2>::Class()};
  kv::KindRegistration page_kind{pages, kv::TxPage::Class()};
  View view;
  kv::TxActive active{view};
  bool ok = false;

  Fixture() {
    kv::test::ProjectBuilder b;
    kv::bench::AddCrowdedPage(b, pages, captions, shapes);
    ok = kv::test::OpenBuilt(db, b);
  }
};

void BM_ShowPage300Layered(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.active.LoadPage(1);
    f.active.InvalidateAll();
    benchmark::DoNotOptimize(f.view.back.data());
  }
  if (f.active.PaintOrder().size() != 300) state.SkipWithError("paint order incomplete");
  const int width = f.view.ClientWidth();
  const int height = f.view.ClientHeight();
  kv::bench::ReportOverPaintedPixels(state, cpu, f.active, width, height);
}
BENCHMARK(BM_ShowPage300Layered)->Unit(benchmark::kMillisecond);

void BM_Repaint100x100Over300Layered(benchmark::State& state) {
  Fixture f;
  if (!f.ok || !f.active.LoadPage(1)) {
    state.SkipWithError("fixture not built");
    return;
  }
  f.active.InvalidateAll();
  const kv::gfx::Rect rect{260, 170, 360, 270};
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.active.Invalidate(rect);
    benchmark::DoNotOptimize(f.view.back.data());
  }
  cpu.Report(state, [&] { return kv::bench::MemsetSeconds(rect.width(), rect.height()); });
}
BENCHMARK(BM_Repaint100x100Over300Layered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
