// Packed project store on a generated project of about 64 MiB (20 tables of
// 100,000 records, mixed column types): opening beside a read() of the same
// file into memory already in use, select-and-read, a one-condition scan,
// and resident memory after opening (the whole file is read into memory).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "baseline.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/project_builder.h"

namespace {

constexpr int kTables = 20;
constexpr int kRecords = 100000;
constexpr int kPages = 1000;

std::string TableName(int t) { return "data" + std::to_string(10 + t); }

// Writes the project once per run; answers its path.
const std::string& ProjectPath() {
  static const std::string path = [] {
    kv::TUtils utils;
    kv::TxDb writer;
    kv::LxList tables;
    const kv::LxFieldRecord columns = kv::test::MakeColumns(
        {kv::test::Column("ID", kv::kFieldAutoInc), kv::test::Column("Name", kv::kFieldString, 12),
         kv::test::Column("PageID", kv::kFieldInteger),
         kv::test::Column("Layer", kv::kFieldSmallInt),
         kv::test::Column("Visible", kv::kFieldBoolean), kv::test::Column("Text", kv::kFieldMemo)});
    writer.BeginPackedFile();
    for (int t = 0; t < kTables; ++t) {
      std::vector<kv::test::Row> rows;
      rows.reserve(kRecords);
      for (int k = 0; k < kRecords; ++k) {
        const std::int32_t id = 2 * k + 1;
        rows.push_back(kv::test::Row{id, "Item " + std::to_string(k), k % kPages, (k % 200) - 100,
                                     k % 3 == 0, "t" + std::to_string(k % 1000)});
      }
      writer.WriteTable(TableName(t), columns, rows, tables);
    }
    writer.FinishPackedFile(tables, 1);
    const std::string p = kv::test::TestFolder() + "/bench_store_packed.kvq";
    if (!writer.SavePackedFile(p)) std::fprintf(stderr, "cannot write %s\n", p.c_str());
    return p;
  }();
  return path;
}

std::int64_t FileSize() {
  std::ifstream in(ProjectPath(), std::ios::binary | std::ios::ate);
  return static_cast<std::int64_t>(in.tellg());
}

double ResidentMiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The reference for opening: a read() of the whole file into memory
// already in use (the buffer is reused from one read to the next).
void BM_ReadOfTheFileIntoMemoryInUse(benchmark::State& state) {
  const std::string& path = ProjectPath();
  std::vector<std::uint8_t> buffer;
  kv::bench::ReadWholeFile(path, buffer);
  for (auto _ : state) benchmark::DoNotOptimize(kv::bench::ReadWholeFile(path, buffer));
  state.SetBytesProcessed(state.iterations() * FileSize());
}
BENCHMARK(BM_ReadOfTheFileIntoMemoryInUse)->Unit(benchmark::kMillisecond);

// Opening (the file read whole, into the memory the store kept from the
// open before, and its header checked) and closing, beside that read in the
// same run.
void BM_OpenPacked(benchmark::State& state) {
  const std::string& path = ProjectPath();
  kv::TUtils utils;
  kv::TxDb db;
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    if (!db.LoadPackedFile(path).empty()) state.SkipWithError("cannot open");
    db.ClosePacked();
  }
  cpu.Report(state, [&] { return kv::bench::ReadSeconds({path}); });
}
BENCHMARK(BM_OpenPacked)->Unit(benchmark::kMillisecond);

// Select a random table, select a random stored ID, read one integer column.
void BM_SelectTableRecordAndReadInt(benchmark::State& state) {
  kv::TUtils utils;
  kv::TxDb db;
  if (!db.LoadPackedFile(ProjectPath()).empty()) state.SkipWithError("cannot open");
  std::vector<std::string> names;
  for (int t = 0; t < kTables; ++t) names.push_back(TableName(t));
  std::mt19937 rng(7);
  std::vector<std::pair<int, std::int32_t>> picks(4096);
  for (auto& p : picks)
    p = {static_cast<int>(rng() % kTables), static_cast<std::int32_t>(2 * (rng() % kRecords) + 1)};
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [t, id] = picks[i++ & 4095];
    db.SelectTable(names[static_cast<std::size_t>(t)]);
    db.SelectRecord(id);
    benchmark::DoNotOptimize(db.ReadPackedField("PageID"));
  }
  state.SetItemsProcessed(state.iterations());
  if (!utils.ErrorList().Empty()) state.SkipWithError("error lines while reading");
}
BENCHMARK(BM_SelectTableRecordAndReadInt);

// ListWhere1 on an integer column over one table of 100,000 records (100 match).
void BM_ScanOneIntegerCondition(benchmark::State& state) {
  kv::TUtils utils;
  kv::TxDb db;
  if (!db.LoadPackedFile(ProjectPath()).empty()) state.SkipWithError("cannot open");
  std::int32_t page = 0;
  for (auto _ : state) {
    kv::LxList found;
    db.ListWhere1(TableName(7), "PageID", page++ % kPages, found);
    benchmark::DoNotOptimize(found.Count());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScanOneIntegerCondition)->Unit(benchmark::kMicrosecond);

// Resident memory of the process after opening, beside the file size.
void BM_ResidentMemoryAfterOpen(benchmark::State& state) {
  const std::string& path = ProjectPath();
  for (auto _ : state) {
    kv::TUtils utils;
    kv::TxDb db;
    malloc_trim(0);  // hand back what generating the project left in the heap
    const double before = ResidentMiB();
    if (!db.LoadPackedFile(path).empty()) state.SkipWithError("cannot open");
    const double after = ResidentMiB();
    state.counters["file_MiB"] = static_cast<double>(FileSize()) / (1024.0 * 1024.0);
    state.counters["rss_after_open_MiB"] = after;
    state.counters["rss_growth_MiB"] = after - before;
  }
}
BENCHMARK(BM_ResidentMemoryAfterOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
