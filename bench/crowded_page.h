// The crowded page that the page benchmarks share: 150 captions under 150
// shapes in one layer chain, spread over a 632 by 453 client area so that
// many overlap, on page 1 with a grey background; and that page shown by
// the runtime form.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "baseline.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv::bench {

inline constexpr std::int32_t kCrowdedPerKind = 150;

// A layered stub with a mouse catcher on the form that shows it, shown
// once its control is set up, as a real kind is.
template <KindCode K>
class ShownStub : public test::StubLayered<K> {
 public:
  using test::StubLayered<K>::StubLayered;
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<ShownStub>(owner, id);
  }
  static KindClass Class() { return KindClass{&ShownStub::CreateByID, nullptr}; }
  void SetupControl() override {
    ui::Form* form = this->Host() != nullptr ? this->Host()->CurrentForm() : nullptr;
    if (form != nullptr) this->SetControl(std::make_unique<ui::MouseCatcher>(*form));
    this->ApplyToControl();
    this->GetState().ContainerVisible = true;
  }
};

// The kinds the crowded page is written and shown with: captions and
// shapes as stubs that show themselves, pages and windows.
struct CrowdedKinds {
  test::StubLayeredHelper captions{1, "data10"};
  test::StubLayeredHelper shapes{2, "data11"};
  TxPageHelper pages;
  TxWindowHelper windows;
  KindRegistration caption_kind{captions, ShownStub<1>::Class()};
  KindRegistration shape_kind{shapes, ShownStub<2>::Class()};
  KindRegistration page_kind{pages, TxPage::Class()};
  KindRegistration window_kind{windows, TxWindow::Class()};
};

// The row of caption (kind 1) or shape (kind 2) id on the chain of
// per_kind captions under per_kind shapes.
inline test::NamedRow CrowdedRow(int kind, std::int32_t id,
                                 std::int32_t per_kind = kCrowdedPerKind) {
  const int n = (kind - 1) * per_kind + (id - 1);  // position in the chain
  const int below_kind = id > 1 ? kind : (kind == 2 ? 1 : 0);
  const std::int32_t below_id = id > 1 ? id - 1 : (kind == 2 ? per_kind : 0);
  const int above_kind = id < per_kind ? kind : (kind == 1 ? 2 : 0);
  const std::int32_t above_id = id < per_kind ? id + 1 : (kind == 1 ? 1 : 0);
  return test::NamedRow{{"ID", id},
                        {"PageID", 1},
                        {"NextLayerType", below_kind},
                        {"NextLayerID", below_id},
                        {"LastLayerType", above_kind},
                        {"LastLayerID", above_id},
                        {"Left", (n * 37) % 560},
                        {"Top", (n * 53) % 400},
                        {"Width", 40 + n % 60},
                        {"Height", 30 + n % 40},
                        {"Colour", static_cast<std::int32_t>((n * 0x10305u) & 0xFFFFFFu)}};
}

// Adds the page and its objects (per_kind of each kind, 300 in all unless
// given) to b; adjust (if given) may change a row before it is added.
template <class Adjust>
void AddCrowdedPage(test::ProjectBuilder& b, const TxPageHelper& pages, const TxHelper& captions,
                    const TxHelper& shapes, Adjust adjust,
                    std::int32_t per_kind = kCrowdedPerKind) {
  std::vector<test::NamedRow> caption_rows, shape_rows;
  for (std::int32_t id = 1; id <= per_kind; ++id) {
    caption_rows.push_back(CrowdedRow(1, id, per_kind));
    shape_rows.push_back(CrowdedRow(2, id, per_kind));
    adjust(1, id, caption_rows.back());
    adjust(2, id, shape_rows.back());
  }
  test::AddKindRows(b, pages, {test::NamedRow{{"ID", 1}, {"Colour", 0x00C0C0C0}}});
  test::AddKindRows(b, captions, caption_rows);
  test::AddKindRows(b, shapes, shape_rows);
}

inline void AddCrowdedPage(test::ProjectBuilder& b, const TxPageHelper& pages,
                           const TxHelper& captions, const TxHelper& shapes) {
  AddCrowdedPage(b, pages, captions, shapes, [](int, std::int32_t, test::NamedRow&) {});
}

// The crowded page (per_kind objects of each kind) shown by a runtime form,
// with the application on the headless backend and a store of its own; ok
// once the form shows every object. adjust (if given) may change a row.
struct CrowdedForm {
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TUtils utils;
  TxDb db;
  CrowdedKinds kinds;
  std::unique_ptr<TStandardWindow> form;
  bool ok = false;

  template <class Adjust>
  CrowdedForm(std::int32_t per_kind, Adjust adjust) {
    {
      test::ProjectBuilder b;
      AddCrowdedPage(b, kinds.pages, kinds.captions, kinds.shapes, adjust, per_kind);
      if (!test::OpenBuilt(db, b)) return;
    }
    TxWindow window(1);
    form = std::make_unique<TStandardWindow>(window);
    ok = form->ShowPage(1) &&
         form->Active()->PaintOrder().size() == static_cast<std::size_t>(2 * per_kind);
  }
  explicit CrowdedForm(std::int32_t per_kind = kCrowdedPerKind)
      : CrowdedForm(per_kind, [](int, std::int32_t, test::NamedRow&) {}) {}

  ui::HeadlessBackend& backend() { return static_cast<ui::HeadlessBackend&>(app.backend()); }
  // Shows the page again and paints it onto the form.
  void Show() {
    form->ShowPage(1);
    form->PaintTimerTimer();
  }
};

// The pixels a paint of the whole client area writes: the background's,
// then each shown object's within the client area.
inline std::size_t PaintedPixels(TxActive& active, int width, int height) {
  const gfx::Rect client{0, 0, width, height};
  std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (const RxLiveItem* entry : active.PaintOrder()) {
    auto* object = static_cast<TxLayeredObject*>(entry->Item.get());
    if (!object->GetState().Shown()) continue;
    const gfx::Rect painted = object->PaintRect().intersect(client);
    if (!painted.empty())
      pixels +=
          static_cast<std::size_t>(painted.width()) * static_cast<std::size_t>(painted.height());
  }
  return pixels;
}

// Reports a show of the crowded page against a memset of every pixel its
// paint writes, as memsets of the client area's buffer (a buffer of every
// painted pixel would not stay in the cache as the client area does). The
// objects overlap, 3.6 times the client area in all, so one memset of the
// client area would hold the show to a paint that writes a fifth of what it
// must.
inline void ReportOverPaintedPixels(benchmark::State& state, const LoopCpu& cpu, TxActive& active,
                                    int width, int height) {
  const std::size_t pixels = PaintedPixels(active, width, height);
  state.counters["painted_pixels"] = static_cast<double>(pixels);
  const double times = static_cast<double>(pixels) / (static_cast<double>(width) * height);
  cpu.Report(state, [&] { return MemsetSeconds(width, height) * times; });
}

}  // namespace kv::bench
