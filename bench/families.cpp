// Array families and repeated actions: building and painting a page whose
// family lays out 400 shapes on a 20 by 20 grid, and a repeated action of
// 1,000 passes over "(do nothing)" run through the dispatcher on the shown
// page of a runtime window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baseline.h"
#include "core/event.h"
#include "core/live_page.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/repeated_action.h"
#include "kinds/visual/shape.h"
#include "opened_project.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/project_fixture.h"

namespace {

using kv::test::NamedRow;

// With a side of 20 the grid holds 20 × 20 = 400 cells, the count used for shapes, indices,
// elements and the expected paint order.
constexpr std::int32_t kSide = 20;
constexpr std::int32_t kCells = kSide * kSide;
constexpr std::int32_t kPasses = 1000;

// Family 1 on page 1: array 1 of shapes on the grid, indices 1 to 400 of
// values 0 to 399, element i holding shape i, 20 rows to a column from
// (10, 10), cells 22 by 14; the shapes are linked as the family's members.
void AddGridFamily(kv::test::ProjectBuilder& b, const kv::TxArrayFamilyHelper& families,
                   const kv::TxShapeHelper& shapes) {
  std::vector<NamedRow> shape_rows, indices, elements;
  // Shape i links down to shape i - 1 and up to shape i + 1, so the 400 shapes form one layer
  // chain. Both ends point at type 12 with id 0, the type the page names as its first layer.
  for (std::int32_t i = 1; i <= kCells; ++i) {
    shape_rows.push_back({{"ID", i},
                          {"PageID", 1},
                          {"ArrayElementID", i},
                          {"Width", 20},
                          {"Height", 12},
                          {"Visible", true},
                          {"InteriorVisible", true},
                          {"InteriorColour", 0x00C08040 + i},
                          {"NextLayerType", i > 1 ? 2 : 12},
                          {"NextLayerID", i > 1 ? i - 1 : 0},
                          {"LastLayerType", i < kCells ? 2 : 12},
                          {"LastLayerID", i < kCells ? i + 1 : 0}});
    // Index i holds value i - 1, so the values run 0 to 399 while the ids run 1 to 400.
    indices.push_back({{"ID", i}, {"OwnerID", 1}, {"Index", i - 1}});
    // Element i joins array 1, index i and shape i, one shape for each cell.
    elements.push_back({{"ID", i}, {"OwnerID", 1}, {"ArrayID", 1}, {"IndexID", i}, {"ItemID", i}});
  }
  kv::test::AddKindRows(b, shapes, shape_rows);
  // GridLimit of kSide puts 20 cells to a column. The member links run from shape 400 at one end
  // to shape 1 at the other.
  kv::test::AddKindRows(b, families,
                        {{{"ID", 1},
                          {"PageID", 1},
                          {"Left", 10},
                          {"Top", 10},
                          {"Width", 22},
                          {"Height", 14},
                          {"GridLimit", kSide},
                          {"DefaultIndexID", 1},
                          {"NextMemberType", 2},
                          {"NextMemberID", kCells},
                          {"LastMemberType", 2},
                          {"LastMemberID", 1}}});
  // ItemType 2 is the type the shapes' layer links use. UseGrid 1 has the array laid out on the
  // family's grid.
  kv::test::AddRows(b, kv::TxArrayFamily::kArrayTable, families.ArrayFields(),
                    {{{"ID", 1}, {"OwnerID", 1}, {"ItemType", 2}, {"UseGrid", 1}}});
  kv::test::AddRows(b, kv::TxArrayFamily::kIndexTable, families.IndexFields(), indices);
  kv::test::AddRows(b, kv::TxArrayFamily::kElementTable, families.ElementFields(), elements);
}

// Gives the page its own headless application, store and window, so nothing is shared with another
// benchmark's fixture.
struct GridFixture {
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::WindowAndPageKinds kinds;
  std::unique_ptr<kv::ShapeKind> shapes = kv::RegisterShapeKind();
  std::unique_ptr<kv::ArrayFamilyKind> families = kv::RegisterArrayFamilyKind();
  std::unique_ptr<kv::TStandardWindow> form;
  bool ok = false;

  GridFixture() {
    kv::test::ProjectRows rows;
    rows.Window(1, 1).Page(1, 1, "Grid", {{"FirstLayerType", 12}, {"FirstLayerID", 1}});
    kv::test::ProjectBuilder b = rows.Builder();
    AddGridFamily(b, families->Helper(), shapes->Helper());
    // A failed open returns with ok still false, and the benchmark then skips.
    if (!kv::test::OpenBuilt(db, b)) return;
    kv::TxWindow window(1);
    form = std::make_unique<kv::TStandardWindow>(window);
    // The family stands twice in the paint order, its 400 members between.
    ok = form->ShowPage(1) && form->Active()->PaintOrder().size() == kCells + 2 &&
         utils.ErrorList().Empty();
  }
};

void BM_PageWithA20By20GridFamily(benchmark::State& state) {
  GridFixture f;
  if (!f.ok) {
    state.SkipWithError("the grid page did not build");
    return;
  }
  // Started after the fixture is built, so the page's first build stays out of the loop's CPU
  // time.
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    // Each iteration rebuilds the shown page and then paints it, so both the layout of the 400
    // members and their paint are timed.
    f.form->ShowPage(1);
    f.form->PaintTimerTimer();
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  // The baseline is one memset of the back buffer's full size, not the sum of painted pixels that
  // the crowded page uses.
  cpu.Report(state, [&] {
    return kv::bench::MemsetSeconds(f.form->BackBuffer().width(), f.form->BackBuffer().height());
  });
  // Lets the time per iteration be read per object: divided by 400.
  state.counters["objects"] = kCells;
}
BENCHMARK(BM_PageWithA20By20GridFamily)->Unit(benchmark::kMillisecond);

// Window 1 shows page 1, whose repeated action 1 runs "(do nothing)" over
// family 1's 1,000 indices.
struct LoopFixture {
  kv::bench::OpenedProject opened;
  std::unique_ptr<kv::ArrayFamilyKind> families = kv::RegisterArrayFamilyKind();
  std::unique_ptr<kv::RepeatedActionKind> repeated = kv::RegisterRepeatedActionKind();
  bool ok = false;

  LoopFixture() {
    kv::test::ProjectRows rows;
    rows.Window(1, 1).Page(1, 1, "Page");
    kv::test::ProjectBuilder builder = rows.Builder();
    kv::test::AddKindRows(builder, families->Helper(), {{{"ID", 1}, {"PageID", 1}}});
    std::vector<NamedRow> indices;
    // Here the index values are 1 to 1000, matching the ids, where the grid's started at 0.
    for (std::int32_t id = 1; id <= kPasses; ++id)
      indices.push_back({{"ID", id}, {"OwnerID", 1}, {"Index", id}});
    kv::test::AddRows(builder, kv::TxArrayFamily::kIndexTable, families->Helper().IndexFields(),
                      indices);
    kv::test::AddKindRows(builder, repeated->Helper(),
                          {{{"ID", 1}, {"PageID", 1}, {"ArrayID", 1}, {"ActionType", 0}}});
    ok = opened.Open(builder, "bench_families.kvq");
  }
  // Closes the opened project when the benchmark returns, including after a skip.
  ~LoopFixture() { opened.Close(); }
};

void BM_RepeatedActionOf1000CheapPasses(benchmark::State& state) {
  LoopFixture f;
  kv::TxEvent event;
  const kv::RxActionRef loop{59, 1, 0, 0};
  // The first RunAction runs only when the fixture opened. It checks that the loop runs at all and
  // keeps that first run out of the timing.
  if (!f.ok || !event.RunAction(loop)) {
    state.SkipWithError("the loop did not run");
    return;
  }
  // Passing the result to DoNotOptimize keeps each run of the action in the loop.
  for (auto _ : state) benchmark::DoNotOptimize(event.RunAction(loop));
  // Reported so the time per iteration can be divided by 1000 passes.
  state.counters["passes"] = kPasses;
}
BENCHMARK(BM_RepeatedActionOf1000CheapPasses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
