// Timer bookkeeping, the loop's idle cost, event dispatch and filling a
// sorted list box, on the headless backend.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/headless/script_runner.h"
#include "platform/ui/list_box.h"

namespace {

using namespace kv::ui;

struct Headless {
  Headless() {
    auto b = std::make_unique<HeadlessBackend>();
    backend = b.get();
    app = std::make_unique<Application>(std::move(b));
  }
  HeadlessBackend* backend;
  std::unique_ptr<Application> app;
};

// Creating, enabling, firing once and destroying 10,000 timers.
void BM_TenThousandTimers(benchmark::State& state) {
  Headless h;
  int64_t ticks = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Timer>> timers;
    timers.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      auto t = std::make_unique<Timer>(nullptr, "", 1 + i % 20);
      t->setOnTick([&ticks](Timer& self) {
        ticks++;
        self.setEnabled(false);
      });
      t->setEnabled(true);
      timers.push_back(std::move(t));
    }
    h.backend->advance(20);
    timers.clear();
  }
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_TenThousandTimers)->Unit(benchmark::kMillisecond);

// One second of the loop with 100 idle timers (1 s interval, all due within
// the second): real time spent per virtual second, so 10 ms = 1% of a core.
void BM_IdleSecondWithHundredTimers(benchmark::State& state) {
  Headless h;
  std::vector<std::unique_ptr<Timer>> timers;
  for (int i = 0; i < 100; ++i) {
    auto t = std::make_unique<Timer>(nullptr, "", 1000);
    t->setOnTick([](Timer&) {});
    t->setEnabled(true);
    timers.push_back(std::move(t));
    h.backend->advance(10);
  }
  for (auto _ : state) h.backend->advance(1000);
}
BENCHMARK(BM_IdleSecondWithHundredTimers)->Unit(benchmark::kMicrosecond);

// A mouse move from the backend to a control's handler, over a form with
// 200 mouse catchers.
void BM_DispatchMouseMove(benchmark::State& state) {
  Headless h;
  Form form;
  form.setClientSize(640, 480);
  form.show();
  std::vector<std::unique_ptr<MouseCatcher>> catchers;
  int64_t moves = 0;
  for (int i = 0; i < 200; ++i) {
    auto c = std::make_unique<MouseCatcher>(form);
    c->setBounds({(i % 20) * 30, (i / 20) * 30, 28, 28});
    c->onMouseMove = [&moves](Control&, ShiftState, int, int) { moves++; };
    catchers.push_back(std::move(c));
  }
  int x = 0;
  for (auto _ : state) {
    h.backend->move(form, x, 15);
    h.app->processPendingEvents();
    x = (x + 7) % 600;
  }
  benchmark::DoNotOptimize(moves);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchMouseMove);

// A click (press and release) from the backend to a control's click handler.
void BM_DispatchClick(benchmark::State& state) {
  Headless h;
  Form form;
  form.show();
  MouseCatcher c(form);
  c.setBounds({0, 0, 50, 50});
  int64_t clicks = 0;
  c.onClick = [&clicks](Control&) { clicks++; };
  for (auto _ : state) {
    h.backend->click(form, 10, 10);
    h.app->processPendingEvents();
  }
  benchmark::DoNotOptimize(clicks);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DispatchClick);

// Loading a script whose one key line has n "ctrl+" prefixes: linear in the
// script's size (the complexity fit says so).
void BM_ScriptWithALongKeyName(benchmark::State& state) {
  Headless h;
  std::string script = "key ";
  for (int64_t i = 0; i < state.range(0); ++i) script += "ctrl+";
  script += "a\n";
  ScriptRunner runner(*h.app, *h.backend, "");
  for (auto _ : state) {
    runner.load(script);
    benchmark::DoNotOptimize(runner.problems().size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptWithALongKeyName)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

// n page names ("Page 1" to "Page n", some in lower case) in a shuffled order.
std::vector<std::string> ShuffledPageNames(std::int64_t n) {
  std::vector<std::string> names;
  for (std::int64_t i = 1; i <= n; ++i)
    names.push_back((i % 3 == 0 ? "page " : "Page ") + std::to_string(i));
  std::mt19937 rng(31);
  std::shuffle(names.begin(), names.end(), rng);
  return names;
}

// A sorted list box of 150 by 200 filled with n names in no order, as the
// list box of a window's pages fills (all at once), then painted once.
void BM_FillSortedListBox(benchmark::State& state) {
  Headless h;
  Form form;
  form.setClientSize(640, 480);
  const std::vector<std::string> names = ShuffledPageNames(state.range(0));
  for (auto _ : state) {
    ListBox list(form);
    list.setBounds({10, 10, 150, 200});
    list.setSorted(true);
    list.addAll(names);
    list.setSelectedIndex(0);
    form.present();
    benchmark::DoNotOptimize(list.count());
  }
}
BENCHMARK(BM_FillSortedListBox)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

// The same names added one by one, in the list's order.
void BM_AddInOrderToSortedListBox(benchmark::State& state) {
  Headless h;
  Form form;
  form.setClientSize(640, 480);
  std::vector<std::string> names = ShuffledPageNames(state.range(0));
  {
    ListBox sorter(form);
    sorter.setSorted(true);
    sorter.addAll(names);
    for (int i = 0; i < sorter.count(); ++i) names[static_cast<std::size_t>(i)] = sorter.item(i);
  }
  for (auto _ : state) {
    ListBox list(form);
    list.setBounds({10, 10, 150, 200});
    list.setSorted(true);
    for (const std::string& name : names) list.add(name);
    list.setSelectedIndex(0);
    form.present();
    benchmark::DoNotOptimize(list.count());
  }
}
BENCHMARK(BM_AddInOrderToSortedListBox)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
