// The page structure: a multiple action of 100 items, each "(do nothing)",
// run through the dispatcher on the shown page of a runtime window; and a
// group of 20 members hiding with a wipe over a page of 300 layered
// objects, one 20 ms step of the wipe.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "crowded_page.h"
#include "kinds/logic/group.h"
#include "kinds/logic/multiple_action.h"
#include "opened_project.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/timer.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace {

using kv::test::NamedRow;

constexpr std::int32_t kItems = 100;

// Window 1 shows page 1, whose multiple action 1 chains items 1 to 100.
struct ChainFixture {
  kv::bench::OpenedProject opened;
  std::unique_ptr<kv::MultipleActionKind> multiples = kv::RegisterMultipleActionKind();
  bool ok = false;

  ChainFixture() {
    kv::test::ProjectRows rows;
    rows.Window(1, 1).Page(1, 1, "Page");
    kv::test::ProjectBuilder builder = rows.Builder();
    kv::test::AddKindRows(builder, multiples->Helper(),
                          {{{"ID", 1}, {"PageID", 1}, {"FirstItemID", 1}}});
    std::vector<NamedRow> items;
    for (std::int32_t id = 1; id <= kItems; ++id)
      items.push_back({{"ID", id}, {"OwnerID", 1}, {"NextID", id < kItems ? id + 1 : 0}});
    kv::test::AddRows(builder, kv::TxMultipleAction::kItemTable, multiples->Helper().ItemFields(),
                      items);
    ok = opened.Open(builder, "bench_structure.kvq");
  }
  ~ChainFixture() { opened.Close(); }
};

void BM_MultipleActionOf100CheapItems(benchmark::State& state) {
  ChainFixture f;
  kv::TxEvent event;
  const kv::RxActionRef chain{20, 1, 0, 0};
  if (!f.ok || !event.RunAction(chain)) {
    state.SkipWithError("the chain did not run");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(event.RunAction(chain));
  state.counters["items"] = kItems;
}
BENCHMARK(BM_MultipleActionOf100CheapItems)->Unit(benchmark::kMicrosecond);

// The crowded page (150 captions under 150 shapes) whose top 20 shapes
// form group 1, at the top of the page, with a 100 ms wipe out from the
// left (five steps).
struct GroupFixture {
  static constexpr std::int32_t kFirstMember = kv::bench::kCrowdedPerKind - 19;
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::bench::CrowdedKinds kinds;
  std::unique_ptr<kv::GroupKind> groups = kv::RegisterGroupKind();
  std::unique_ptr<kv::TStandardWindow> form;
  kv::TxGroup* group = nullptr;
  bool ok = false;

  GroupFixture() {
    constexpr std::int32_t kLast = kv::bench::kCrowdedPerKind;
    kv::test::ProjectBuilder b;
    kv::bench::AddCrowdedPage(b, kinds.pages, kinds.captions, kinds.shapes,
                              [](int kind, std::int32_t id, NamedRow& row) {
                                if (kind != 2 || id < kFirstMember - 1) return;
                                if (id == kFirstMember - 1) {
                                  row["LastLayerType"] = 25;  // the group lies above it
                                  row["LastLayerID"] = 1;
                                  return;
                                }
                                row["GroupID"] = 1;
                                if (id == kFirstMember) {
                                  row["NextLayerType"] = 25;
                                  row["NextLayerID"] = 0;
                                }
                                if (id == kLast) {
                                  row["LastLayerType"] = 25;
                                  row["LastLayerID"] = 0;
                                }
                              });
    kv::test::AddKindRows(b, groups->Helper(),
                          {{{"ID", 1},
                            {"PageID", 1},
                            {"Visible", true},
                            {"NextLayerType", 2},
                            {"NextLayerID", kFirstMember - 1},
                            {"NextMemberType", 2},
                            {"NextMemberID", kLast},
                            {"LastMemberType", 2},
                            {"LastMemberID", kFirstMember},
                            {"OutType", 1},
                            {"OutDuration", 100}}});
    if (!kv::test::OpenBuilt(db, b)) return;
    kv::TxWindow window(1);
    form = std::make_unique<kv::TStandardWindow>(window);
    if (!form->ShowPage(1)) return;
    group = dynamic_cast<kv::TxGroup*>(form->Active()->FindItem(25, 1));
    ok = group != nullptr && form->Active()->PaintOrder().size() == 302;
  }
  kv::ui::HeadlessBackend& backend() {
    return static_cast<kv::ui::HeadlessBackend&>(app.backend());
  }
  // Hides the group with its wipe and starts the wipe as the next repaint
  // does; answers its timer.
  kv::ui::Timer* StartHiding() {
    group->Show(true);
    group->Hide(false);
    form->PaintTimerTimer();
    if (form->Transitions().Empty()) return nullptr;
    return form->Transitions().Get(form->Transitions().Count() - 1).Timer;
  }
};

void BM_GroupOf20WipeStepOver300Layered(benchmark::State& state) {
  GroupFixture f;
  kv::ui::Timer* timer = f.ok ? f.StartHiding() : nullptr;
  if (timer == nullptr) {
    state.SkipWithError("the wipe did not start");
    return;
  }
  // One step in: every tick then draws step 1 of 5 again, the members
  // gone, the wipe's picture cut and the objects above repainted.
  f.backend().stall(20);
  for (auto _ : state) {
    f.form->TransitionTimerTick(*timer);
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  if (f.form->Transitions().Get(f.form->Transitions().Count() - 1).Step != 1)
    state.SkipWithError("the wipe is not at its first step");
  state.counters["members"] = 20;
}
BENCHMARK(BM_GroupOf20WipeStepOver300Layered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
