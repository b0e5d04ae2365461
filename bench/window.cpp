// One 20 ms step of a timed move: a 100 by 100 object in the middle of a
// page of 300 layered objects (one layer chain) on the runtime window form,
// moving across the page; each step copies the snapshot of the path and
// repaints the objects above the moving one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/live_page.h"
#include "core/page.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace {

using kv::test::NamedRow;

// A layered stub with a mouse catcher on the form that shows it.
template <kv::KindCode K>
class Shown : public kv::test::StubLayered<K> {
 public:
  using kv::test::StubLayered<K>::StubLayered;
  static std::unique_ptr<kv::TxEntity> CreateByID(kv::TxEntityOwner* owner, std::int32_t id) {
    return kv::CreateEntityByID<Shown>(owner, id);
  }
  static kv::KindClass Class() { return kv::KindClass{&Shown::CreateByID, nullptr}; }
  void SetupControl() override {
    kv::ui::Form* form = this->Host() != nullptr ? this->Host()->CurrentForm() : nullptr;
    if (form != nullptr) this->SetControl(std::make_unique<kv::ui::MouseCatcher>(*form));
    this->ApplyToControl();
    this->GetState().ContainerVisible = true;
  }
};

struct Fixture {
  static constexpr std::int32_t kPerKind = 150;
  static constexpr std::int32_t kMoving = 75;  // shape 75: 225 objects below, 75 above
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::StubLayeredHelper captions{1, "data10"};
  kv::test::StubLayeredHelper shapes{2, "data11"};
  kv::TxPageHelper pages;
  kv::TxWindowHelper windows;
  kv::KindRegistration caption_kind{captions, Shown<1>::Class()};
  kv::KindRegistration shape_kind{shapes, Shown<2>::Class()};
  kv::KindRegistration page_kind{pages, kv::TxPage::Class()};
  kv::KindRegistration window_kind{windows, kv::TxWindow::Class()};
  std::unique_ptr<kv::TStandardWindow> form;
  bool ok = false;

  Fixture() {
    auto row = [](int kind, std::int32_t id) {
      const int n = (kind - 1) * kPerKind + (id - 1);
      const int below_kind = id > 1 ? kind : (kind == 2 ? 1 : 0);
      const std::int32_t below_id = id > 1 ? id - 1 : (kind == 2 ? kPerKind : 0);
      const int above_kind = id < kPerKind ? kind : (kind == 1 ? 2 : 0);
      const std::int32_t above_id = id < kPerKind ? id + 1 : (kind == 1 ? 1 : 0);
      const bool moving = kind == 2 && id == kMoving;
      return NamedRow{{"ID", id},
                      {"PageID", 1},
                      {"NextLayerType", below_kind},
                      {"NextLayerID", below_id},
                      {"LastLayerType", above_kind},
                      {"LastLayerID", above_id},
                      {"Left", moving ? 0 : (n * 37) % 560},
                      {"Top", moving ? 150 : (n * 53) % 400},
                      {"Width", moving ? 100 : 40 + n % 60},
                      {"Height", moving ? 100 : 30 + n % 40},
                      {"Colour", static_cast<std::int32_t>((n * 0x10305u) & 0xFFFFFFu)}};
    };
    std::vector<NamedRow> caption_rows, shape_rows;
    for (std::int32_t id = 1; id <= kPerKind; ++id) {
      caption_rows.push_back(row(1, id));
      shape_rows.push_back(row(2, id));
    }
    kv::test::ProjectBuilder b;
    kv::test::AddKindRows(b, pages, {NamedRow{{"ID", 1}, {"Colour", 0x00C0C0C0}}});
    kv::test::AddKindRows(b, captions, caption_rows);
    kv::test::AddKindRows(b, shapes, shape_rows);
    if (!kv::test::OpenBuilt(db, b)) return;
    kv::TxWindow window(1);
    form = std::make_unique<kv::TStandardWindow>(window);
    ok = form->ShowPage(1) && form->Active()->PaintOrder().size() == 300;
  }
  kv::ui::HeadlessBackend& backend() { return static_cast<kv::ui::HeadlessBackend&>(app.backend()); }
};

void BM_MoveStep100x100Over300Layered(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  auto* moving = dynamic_cast<kv::TxVisibleObject*>(f.form->Active()->FindItem(2, Fixture::kMoving));
  kv::ui::Timer timer(&f.form->PlatformForm(), "Mov1", 20);
  // Back and forth across the page: 500 px in 50 steps of 20 ms.
  std::int64_t moved = 0;
  std::size_t above = 0;
  for (auto _ : state) {
    if (!timer.enabled()) {
      state.PauseTiming();
      const std::int32_t to = moving->GetState().Left > 0 ? 0 : 500;
      f.form->StartMove(*moving, 1000, to, 150, 0, timer);
      above = f.form->Moves().Get(f.form->Moves().Count() - 1).Above.size();
      state.ResumeTiming();
    }
    const std::int32_t before = moving->GetState().Left;
    f.backend().stall(20);
    f.form->MoveTimerTick(timer);
    moved += std::abs(moving->GetState().Left - before);
    benchmark::DoNotOptimize(f.form->BackBuffer().data());
  }
  if (moved == 0) state.SkipWithError("the object did not move");
  // The moving object and those above it that meet its path.
  state.counters["repainted_objects"] = static_cast<double>(above);
}
BENCHMARK(BM_MoveStep100x100Over300Layered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
