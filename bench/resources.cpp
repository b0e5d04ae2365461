// Extracting a 1 MiB entry from a pack already in memory, against a plain
// memcpy of the same bytes measured in the same run (the target: within 2x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "store/resource.h"
#include "support/pack_builder.h"

namespace {

constexpr std::size_t kEntryBytes = 1 << 20;

// Fills the entry with the low byte of i * 31, for example i = 9 gives 279, stored as 23; because
// 31 is odd, each run of 256 bytes holds every byte value once.
std::vector<std::uint8_t> EntryBytes() {
  std::vector<std::uint8_t> bytes(kEntryBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  return bytes;
}

// Two small entries sit in the pack beside "12.bmp", so the extraction has to pick the named entry
// among several.
void BM_ExtractFromPack(benchmark::State& state) {
  kv::TxResource resources(kv::ResourceContext{});
  resources.LoadPackBytes(kv::test::PackBuilder()
                              .AddFile("1.txt", {1, 2, 3})
                              .AddFile("12.bmp", EntryBytes())
                              .AddFile("2.kfm", {4})
                              .Build());
  kv::MemoryStream target;
  for (auto _ : state) {
    // Rewinding before each extraction makes every iteration write the entry from offset 0 of the
    // same stream.
    target.Seek(0);
    const bool found = resources.ExtractFromPack("12.bmp", target);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(target.Data());
    benchmark::ClobberMemory();
  }
  // Counting iterations times 1,048,576 bytes gives a rate directly comparable with the memcpy
  // benchmark below.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kEntryBytes));
}
BENCHMARK(BM_ExtractFromPack);

void BM_MemcpyOfTheEntry(benchmark::State& state) {
  const std::vector<std::uint8_t> source = EntryBytes();
  std::vector<std::uint8_t> target(kEntryBytes);
  for (auto _ : state) {
    // The same 1 MiB copied between two buffers allocated before the loop is the reference the
    // extraction is held against.
    std::memcpy(target.data(), source.data(), kEntryBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kEntryBytes));
}
BENCHMARK(BM_MemcpyOfTheEntry);

}  // namespace

BENCHMARK_MAIN();
