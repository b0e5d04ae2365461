// One step of an animation and of a panorama on the runtime window over a
// page of 300 layered objects (one layer chain, bench/crowded_page.h): the
// window repaints the step's rectangle (background, the objects under it,
// the blit) and the kind draws its part: a 320 by 240 frame read from a
// frame file by the player's reader, or the 632 by 300 view of a 4096 by
// 1024 picture at the step's offset.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "baseline.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "crowded_page.h"
#include "kinds/interactive/frame_file.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/stream.h"
#include "store/utils.h"
#include "support/bmp_maker.h"
#include "support/frame_file_maker.h"

namespace {

using Fixture = kv::bench::CrowdedForm;

void BM_AnimationFrame320x240Over300Layered(benchmark::State& state) {
  Fixture f;
  kv::MemoryStream stream;
  const auto bytes = kv::test::makeFrameFile(
      {{"1", kv::test::makeBmp(kv::test::drawBarFrame(1, 2, 320, 240, 0x000000FF))},
       {"2", kv::test::makeBmp(kv::test::drawBarFrame(2, 2, 320, 240, 0x000000FF))}});
  stream.Write(bytes.data(), bytes.size());
  kv::LxPicture frames;
  if (!f.ok || !kv::ReadFrames(stream, frames) || frames.Count() != 2) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::gfx::Rect rect = kv::gfx::Rect::ofSize(150, 100, 321, 241);
  kv::gfx::Canvas canvas(f.form->BackBuffer());
  int frame = 0;
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.form->Active()->Invalidate(rect);
    frames.Get(frame).Picture.draw(canvas, 150, 100);
    frame = 1 - frame;
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  // The frame's pixels copied into place.
  cpu.Report(state, [] { return kv::bench::MemcpySeconds(320, 240); });
}
BENCHMARK(BM_AnimationFrame320x240Over300Layered)->Unit(benchmark::kMicrosecond);

void BM_PanoramaStep4096x1024In632x300(benchmark::State& state) {
  Fixture f;
  kv::gfx::Bitmap picture(4096, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 4096; ++x) picture.setPixel(x, y, static_cast<std::uint32_t>(x ^ y));
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::gfx::Rect view = kv::gfx::Rect::ofSize(0, 80, 632, 300);
  kv::gfx::Canvas canvas(f.form->BackBuffer());
  int left = 0;
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    f.form->Active()->Invalidate(view.grown(0, 0));
    canvas.copyRect(view, picture, kv::gfx::Rect::ofSize(left, 700, 632, 300));
    left = (left + 7) % (4096 - 632);
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  // The view's pixels copied from the picture.
  cpu.Report(state, [] { return kv::bench::MemcpySeconds(632, 300); });
}
BENCHMARK(BM_PanoramaStep4096x1024In632x300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
