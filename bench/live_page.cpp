// Showing a page of 300 layered objects (150 captions under 150 shapes in
// one layer chain) in a 632 by 453 client area: build every object through
// the kind registry, walk the layer links, prepare the background and paint
// everything; and repainting a 100 by 100 rectangle over that page.
//
// The page's show is set against a memset of every pixel its paint writes:
// the client area for the background, then each shown object's rectangle
// within it, as memsets of the client area's buffer. The objects overlap,
// 3.6 times the client area in all, so one memset of the client area would
// hold the show to a paint that writes a fifth of what it must.
#include "core/live_page.h"

#include <benchmark/benchmark.h>

#include <cstddef>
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

// The pixels a paint of the whole client area writes: the background's,
// then each shown object's within the client area.
std::size_t PaintedPixels(const kv::TxActive& active, int width, int height) {
  const kv::gfx::Rect client{0, 0, width, height};
  std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (const kv::RxLiveItem* entry : active.PaintOrder()) {
    auto* object = static_cast<kv::TxLayeredObject*>(entry->Item.get());
    if (!object->GetState().Shown()) continue;
    const kv::gfx::Rect painted = object->PaintRect().intersect(client);
    if (!painted.empty())
      pixels +=
          static_cast<std::size_t>(painted.width()) * static_cast<std::size_t>(painted.height());
  }
  return pixels;
}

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
  const std::size_t pixels = PaintedPixels(f.active, f.view.ClientWidth(), f.view.ClientHeight());
  state.counters["painted_pixels"] = static_cast<double>(pixels);
  // The memset goes over the client area's buffer as the paint does (a
  // buffer of every painted pixel would not stay in the cache).
  const int width = f.view.ClientWidth();
  const int height = f.view.ClientHeight();
  const double times = static_cast<double>(pixels) / (static_cast<double>(width) * height);
  cpu.Report(state, [&] { return kv::bench::MemsetSeconds(width, height) * times; });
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
