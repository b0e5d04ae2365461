// Dragging an object over a crowded page on the runtime window: 150
// captions under 150 shapes (one layer chain, bench/crowded_page.h, the
// shapes of the shape kind), 50 drop sites on a grid of positions, and a
// drag set whose source is the topmost shape and whose targets are the 50
// sites. The mouse was pressed on the shape; each iteration is one mouse
// move through the loop's hit testing and the window's input to the drag:
// the shape moves (its old and new rectangles repainted over the page),
// the sites are tested, and the highlight follows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/live_page.h"
#include "core/standard_window.h"
#include "core/visible_object.h"
#include "core/window_input.h"
#include "crowded_page.h"
#include "kinds/interactive/drag_set.h"
#include "kinds/interactive/drop_site.h"
#include "kinds/logic/position.h"
#include "kinds/visual/shape.h"
#include "opened_project.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/headless/headless_backend.h"

namespace {

using kv::test::NamedRow;

constexpr std::int32_t kSet = 1;
constexpr std::int32_t kSites = 50;
constexpr std::int32_t kDragged = kv::bench::kCrowdedPerKind;  // the topmost shape

// A caption stand-in that paints its rectangle and keeps no note of it.
class PaintedCaption : public kv::bench::ShownStub<1> {
 public:
  using ShownStub::ShownStub;
  static std::unique_ptr<kv::TxEntity> CreateByID(kv::TxEntityOwner* owner, std::int32_t id) {
    return kv::CreateEntityByID<PaintedCaption>(owner, id);
  }
  static kv::KindClass Class() { return kv::KindClass{&PaintedCaption::CreateByID, nullptr}; }
  void PaintClipped(kv::gfx::Canvas& canvas, const kv::gfx::Rect& rect) override {
    if (GetState().Shown()) canvas.fillRect(GetRect().intersect(rect), PaintColour());
  }
};

// Site n (1 to 50) sits on position n, a point of a 10 by 5 grid.
kv::gfx::Point SitePoint(std::int32_t n) {
  return {20 + 60 * ((n - 1) % 10), 20 + 80 * ((n - 1) / 10)};
}

struct Fixture {
  kv::bench::OpenedProject opened;
  kv::test::StubLayeredHelper captions{1, "data10"};
  kv::KindRegistration caption_kind{captions, PaintedCaption::Class()};
  std::unique_ptr<kv::ShapeKind> shapes = kv::RegisterShapeKind();
  std::unique_ptr<kv::PositionKind> positions = kv::RegisterPositionKind();
  std::unique_ptr<kv::DropSiteKind> sites = kv::RegisterDropSiteKind();
  std::unique_ptr<kv::DragSetKind> sets = kv::RegisterDragSetKind();
  kv::TStandardWindow* window = nullptr;
  kv::TxVisibleObject* dragged = nullptr;
  bool ok = false;

  Fixture() {
    kv::test::ProjectRows rows;
    rows.Window(1, 1, {{"Width", 638}, {"Height", 480}, {"Position", 0}})
        .Page(1, 1, "Page",
              {{"Colour", 0x00C0C0C0},
               {"FirstLayerType", 2},
               {"FirstLayerID", kv::bench::kCrowdedPerKind}});
    kv::test::ProjectBuilder b = rows.Builder();
    std::vector<NamedRow> caption_rows, shape_rows, position_rows, site_rows, targets;
    for (std::int32_t id = 1; id <= kv::bench::kCrowdedPerKind; ++id) {
      caption_rows.push_back(kv::bench::CrowdedRow(1, id));
      caption_rows.back()["Visible"] = true;
      NamedRow shape = kv::bench::CrowdedRow(2, id);
      shape["Visible"] = true;
      shape["Options"] = 0;
      shape["InteriorVisible"] = true;
      shape["InteriorColour"] = shape["Colour"];
      if (id == kDragged) {
        shape["Style"] = 2;
        shape["HighlightColour"] = 0x0000D0FF;
      }
      shape_rows.push_back(std::move(shape));
    }
    for (std::int32_t n = 1; n <= kSites; ++n) {
      const kv::gfx::Point p = SitePoint(n);
      position_rows.push_back({{"ID", n}, {"PageID", 1}, {"Left", p.x}, {"Top", p.y}});
      // The dragged shape's centre must fall within 5 pixels of the point.
      site_rows.push_back({{"ID", n},
                           {"PageID", 1},
                           {"TargetType", 11},
                           {"TargetID", n},
                           {"Tolerance", 5},
                           {"AlignLR", 2},
                           {"AlignTB", 2}});
      targets.push_back({{"ID", n}, {"OwnerID", kSet}, {"ObjectID", n}});
    }
    kv::test::AddKindRows(b, captions, caption_rows);
    kv::test::AddKindRows(b, shapes->Helper(), shape_rows);
    kv::test::AddKindRows(b, positions->Helper(), position_rows);
    kv::test::AddKindRows(b, sites->Helper(), site_rows);
    kv::test::AddKindRows(
        b, sets->Helper(),
        {{{"ID", kSet}, {"PageID", 1}, {"SourceOwnerID", kSet}, {"TargetOwnerD", kSet}}});
    kv::test::AddRows(b, kv::TxDrag::kSourceTable, sets->Helper().SourceFields(),
                      {{{"ID", 1}, {"OwnerID", kSet}, {"ObjectType", 2}, {"ObjectID", kDragged}}});
    kv::test::AddRows(b, kv::TxDrag::kTargetTable, sets->Helper().TargetFields(), targets);
    if (!opened.Open(b, "bench_dragging.kvq")) return;
    if (opened.project->Windows().Count() == 0) return;
    window = dynamic_cast<kv::TStandardWindow*>(opened.project->Windows().Get(0).Window->Form());
    if (window == nullptr || window->Active()->PaintOrder().size() != 300) return;
    window->Event()->RunAction({23, kSet, 0, 0});  // Enable drag
    dragged = dynamic_cast<kv::TxVisibleObject*>(window->Active()->FindItem(2, kDragged));
    if (window->DragSetID() != kSet || dragged == nullptr) return;
    // Press on the shape's centre: the drag begins.
    const kv::gfx::Rect r = dragged->GetRect();
    grab = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Backend().press(window->PlatformForm(), grab.x, grab.y);
    opened.app.processPendingEvents();
    ok = window->Input()->Dragging();
  }
  ~Fixture() {
    if (window != nullptr && window->Input()->Dragging()) {
      Backend().release(window->PlatformForm(), grab.x, grab.y);
      opened.app.processPendingEvents();
    }
    opened.Close();
  }

  kv::ui::HeadlessBackend& Backend() {
    return static_cast<kv::ui::HeadlessBackend&>(opened.app.backend());
  }
  // The mouse to the point where the shape's centre lands on (x, y).
  void CentreAt(int x, int y) {
    Backend().move(window->PlatformForm(), x, y);
    opened.app.processPendingEvents();
  }
  bool Lit() const { return dragged->GetState().Highlighted; }

  kv::gfx::Point grab;
};

// The shape jumps between a site and a point between sites: every move
// lights or darkens it, the worst case of a move.
void BM_DragMoveOnAndOffASiteOver300With50Sites(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  const kv::gfx::Point on = SitePoint(25);
  const kv::gfx::Point off{on.x + 30, on.y + 40};
  f.CentreAt(on.x, on.y);
  const bool lit_on = f.Lit();
  f.CentreAt(off.x, off.y);
  if (!lit_on || f.Lit()) {
    state.SkipWithError("the moves do not reach a site and leave it");
    return;
  }
  bool to_site = true;
  for (auto _ : state) {
    const kv::gfx::Point p = to_site ? on : off;
    f.CentreAt(p.x, p.y);
    to_site = !to_site;
  }
}
BENCHMARK(BM_DragMoveOnAndOffASiteOver300With50Sites)->Unit(benchmark::kMicrosecond);

// The shape moves by 3 pixels a move across the page, over sites and
// between them, as a hand moves the mouse.
void BM_DragMoveByStepsOver300With50Sites(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  f.CentreAt(20, 180);
  const std::int32_t left = f.dragged->GetState().Left;
  f.CentreAt(23, 180);
  if (f.dragged->GetState().Left != left + 3) {
    state.SkipWithError("the shape does not follow the mouse");
    return;
  }
  int x = 20;
  for (auto _ : state) {
    f.CentreAt(x, 180);
    x = x >= 560 ? 20 : x + 3;
  }
}
BENCHMARK(BM_DragMoveByStepsOver300With50Sites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
