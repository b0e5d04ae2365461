// Filling and copying a 640 by 480 area of a back buffer, beside memcpy of
// the same bytes in the same run (the reference: at least half its speed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/canvas.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// 640 × 480 × 4 = 1,228,800 bytes per call. It is held as int64_t so that iterations times bytes
// stays in range.
constexpr int64_t kBytes = int64_t{kWidth} * kHeight * 4;

void BM_Memcpy640x480(benchmark::State& state) {
  // Both buffers are written at construction, so their pages are touched before the timed loop.
  std::vector<uint32_t> from(kWidth * kHeight, 0x123456), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<size_t>(kBytes));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  // Bytes per second here is the reference the other benchmarks' rates are read against.
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memcpy640x480);

void BM_FillRect640x480(benchmark::State& state) {
  kv::gfx::Bitmap target(kWidth, kHeight);
  kv::gfx::Canvas canvas(target);
  canvas.brush().colour = 0x8000000F;
  for (auto _ : state) {
    // This fillRect takes no colour, so it fills with the brush colour set above.
    canvas.fillRect(kv::gfx::Rect{0, 0, kWidth, kHeight});
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_FillRect640x480);

void BM_FillRect640x480Clipped(benchmark::State& state) {
  // A repaint clipped to the area being repainted, as the window does.
  kv::gfx::Bitmap target(kWidth, kHeight);
  kv::gfx::Canvas canvas(target);
  // The clip covers the whole target, so the clipped path runs but cuts nothing away.
  canvas.setClipRect(kv::gfx::Rect{0, 0, kWidth, kHeight});
  for (auto _ : state) {
    canvas.fillRect(kv::gfx::Rect{0, 0, kWidth, kHeight}, 0x00336699);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_FillRect640x480Clipped);

void BM_CopyRect640x480(benchmark::State& state) {
  kv::gfx::Bitmap source(kWidth, kHeight, 0x123456), target(kWidth, kHeight);
  kv::gfx::Canvas canvas(target);
  const kv::gfx::Rect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    canvas.copyRect(all, source, all);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_CopyRect640x480);

void BM_StretchDraw320x240To640x480(benchmark::State& state) {
  // The source is half the target on each side, so every source pixel is stretched over 2 × 2
  // target pixels.
  kv::gfx::Bitmap source(kWidth / 2, kHeight / 2, 0x123456), target(kWidth, kHeight);
  kv::gfx::Canvas canvas(target);
  for (auto _ : state) {
    canvas.stretchDraw(kv::gfx::Rect{0, 0, kWidth, kHeight}, source);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  // Counts the target's bytes, not the source's quarter of them, so the rate compares with the
  // fills and copies.
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_StretchDraw320x240To640x480);

}  // namespace

BENCHMARK_MAIN();
