// The table store on Paradox tables of 10,000 rows (the columns of a page
// object with a memo): reading a table's file, listing a page's rows and
// reading one field by ID (both from the kept table), and appending a row
// (which writes the whole file).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "baseline.h"
#include "platform/db/paradox_table.h"
#include "store/packed_file.h"
#include "store/utils.h"

namespace {

constexpr int kRows = 10000;

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string f = (std::filesystem::temp_directory_path() / "kvbench_tables/").string();
    std::filesystem::create_directories(f);
    kv::db::Table t({{"ID", kv::db::ColumnType::kAutoInc, 0},
                     {"Name", kv::db::ColumnType::kString, 50},
                     {"ParentID", kv::db::ColumnType::kInteger, 0},
                     {"PageID", kv::db::ColumnType::kInteger, 0},
                     {"Width", kv::db::ColumnType::kInteger, 0},
                     {"Height", kv::db::ColumnType::kInteger, 0},
                     {"Visible", kv::db::ColumnType::kBoolean, 0},
                     {"ClickAction", kv::db::ColumnType::kSmallInt, 0},
                     {"Text", kv::db::ColumnType::kMemo, 1}});
    for (int i = 1; i <= kRows; ++i)
      t.rows().push_back({i, "Item " + std::to_string(i), 0, i % 100, 400, 100, true, 3,
                          std::string("Some caption text of item ") + std::to_string(i)});
    t.setAutoIncrement(kRows);
    std::string error;
    t.save(f + "data10.db", error);
    return f;
  }();
  return folder;
}

void BM_ReadTableFile(benchmark::State& state) {
  const std::string path = Folder() + "data10.db";
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    kv::db::Table t;
    std::string error;
    benchmark::DoNotOptimize(t.load(path, error));
  }
  cpu.Report(state, [&] { return kv::bench::ReadSeconds({path, kv::db::MemoPathOf(path)}); });
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadTableFile)->Unit(benchmark::kMillisecond);

void BM_ListPageRows(benchmark::State& state) {
  kv::TUtils utils;
  kv::TxDb db;
  db.SetPacked(false);
  db.OpenSession(Folder());
  kv::LxList warm;
  db.ListAll("data10", warm);  // the table's file is read once, then kept
  for (auto _ : state) {
    kv::LxList list;
    db.ListWhere1("data10", "PageID", 42, list);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_ListPageRows)->Unit(benchmark::kMicrosecond);

void BM_ReadFieldById(benchmark::State& state) {
  kv::TUtils utils;
  kv::TxDb db;
  db.SetPacked(false);
  db.OpenSession(Folder());
  db.ReadField("data10", 1, "Width");  // the table's file is read once, then kept
  std::int32_t id = 0;
  for (auto _ : state) {
    id = id % kRows + 1;
    benchmark::DoNotOptimize(db.ReadField("data10", id, "Width"));
  }
}
BENCHMARK(BM_ReadFieldById)->Unit(benchmark::kMicrosecond);

void BM_AppendRow(benchmark::State& state) {
  kv::TUtils utils;
  kv::TxDb db;
  db.SetPacked(false);
  db.OpenSession(Folder());
  for (auto _ : state) {
    auto t = db.AppendRecord("data10");
    const std::int32_t id = db.PostRecord(t);
    state.PauseTiming();
    db.DeleteRecord("data10", id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendRow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
