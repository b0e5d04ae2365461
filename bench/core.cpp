// Loading an entity of 25 columns from a packed file in memory: build the
// object through the kind registry, select its table and record, read every
// column by name and map Null to the defaults.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/entity.h"
#include "core/kind_registry.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace {

// The fixture: the stub kind's 25-column table among 20 others, as in a
// project (the reader walks the table list), with 2000 rows.
struct Fixture {
  static constexpr std::int32_t kRows = 2000;
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::StubLayeredHelper loader{1, "data10"};
  kv::KindRegistration registration{loader, kv::test::StubObject<1>::Class()};
  bool ok = false;

  Fixture() {
    kv::test::ProjectBuilder builder;
    for (int t = 0; t < 20; ++t)
      kv::test::AddRows(builder, "data9" + std::to_string(t), loader.Fields(),
                        {kv::test::NamedRow{{"ID", std::int32_t{1}}}});
    std::vector<kv::test::NamedRow> captions;
    for (std::int32_t id = 1; id <= kRows; ++id)
      captions.push_back({{"ID", id},
                          {"Name", "Caption"},
                          {"PageID", id % 50},
                          {"Width", id},
                          {"Caption", "Some text"}});
    kv::test::AddKindRows(builder, loader, captions);
    ok = kv::test::OpenBuilt(db, builder);
  }
};

std::int32_t NextID(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<std::int32_t>(seed % Fixture::kRows) + 1;
}

// The object: built through the registry, loaded with the loader's columns.
void BM_LoadEntity25Columns(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture did not open");
    return;
  }
  std::uint32_t seed = 12345;
  for (auto _ : state) {
    auto entity = kv::TxEntity::CreateByKind(nullptr, 1, NextID(seed));
    benchmark::DoNotOptimize(entity->GetValue(24));
  }
}
BENCHMARK(BM_LoadEntity25Columns);

// Reference in the same run: the store's reads alone (select table, select
// record, one read by name per column), without building an object.
void BM_StoreReads25Columns(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture did not open");
    return;
  }
  std::uint32_t seed = 12345;
  for (auto _ : state) {
    f.db.SelectTable("data10");
    f.db.SelectRecord(NextID(seed));
    for (const auto& column : f.loader.Fields())
      benchmark::DoNotOptimize(f.db.ReadPackedField(column->Name));
  }
}
BENCHMARK(BM_StoreReads25Columns);

}  // namespace

BENCHMARK_MAIN();
