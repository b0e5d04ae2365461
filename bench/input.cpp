// Hovering over a page of 300 layered objects (150 captions under 150
// shapes, each with a hover highlight and a mouse catcher) in a 632 by 453
// client area: one mouse move through the loop's hit testing to the
// window's input, which moves the highlight from one object to another
// (two clipped repaints of the page), and a move that stays over the hot
// object.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/live_page.h"
#include "core/page.h"
#include "core/window_input.h"
#include "crowded_page.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace {

using kv::test::NamedRow;

kv::WindowInput* g_input = nullptr;

// A layered stub with a hover highlight: its control is a mouse catcher
// named as the kind names it, and highlighting repaints its rectangle
// through its host, as a click-drag object does.
template <kv::KindCode K>
class Hoverable : public kv::test::StubLayered<K> {
 public:
  using kv::test::StubLayered<K>::StubLayered;
  static std::unique_ptr<kv::TxEntity> CreateByID(kv::TxEntityOwner* owner, std::int32_t id) {
    return kv::CreateEntityByID<Hoverable>(owner, id);
  }
  static kv::KindClass Class() { return kv::KindClass{&Hoverable::CreateByID, nullptr}; }
  void SetupControl() override {
    kv::ui::Form* form = this->Host() != nullptr ? this->Host()->CurrentForm() : nullptr;
    if (form == nullptr) return;
    auto control = std::make_unique<kv::ui::MouseCatcher>(*form);
    control->setName(std::string(K == 1 ? "Cap" : "Shc") + std::to_string(this->ID()));
    if (g_input != nullptr) g_input->AttachControl(*control);
    this->SetControl(std::move(control));
    this->ApplyToControl();
    this->GetState().ContainerVisible = true;
    this->GetState().Enabled = true;
  }
  void Paint(kv::gfx::Canvas& canvas) override {
    if (this->GetState().Shown()) canvas.fillRect(this->GetRect(), Colour());
  }
  void PaintClipped(kv::gfx::Canvas& canvas, const kv::gfx::Rect& rect) override {
    if (this->GetState().Shown()) canvas.fillRect(this->GetRect().intersect(rect), Colour());
  }
  void HighlightOn(bool) override { SetHighlight(true); }
  void HighlightOff(bool) override { SetHighlight(false); }
  bool IsHoverHighlight() const override { return true; }
  std::int32_t GetStyle() const override { return 1; }

 private:
  kv::gfx::Colour Colour() {
    return this->GetState().Highlighted ? 0x0000FFFFu : this->PaintColour();
  }
  void SetHighlight(bool on) {
    this->GetState().Highlighted = on;
    if (this->Host() != nullptr) this->Host()->Invalidate(this->PaintRect());
  }
};

class Window : public kv::TxActiveView, public kv::TxInputHost {
 public:
  Window() {
    form.setClientSize(632, 453);
    form.onMouseMove = [this](kv::ui::Form&, kv::ui::ShiftState s, int x, int y) {
      input.FormMouseMove(s, x, y);
    };
    form.show();
    g_input = &input;
  }
  ~Window() override { g_input = nullptr; }

  kv::gfx::Bitmap& BackBuffer() override { return back; }
  int ClientWidth() override { return 632; }
  int ClientHeight() override { return 453; }
  kv::ui::Form* Form() override { return &form; }

  bool Live() const override { return true; }
  std::int32_t PageID() const override { return 1; }
  kv::TxPage* Page() const override { return nullptr; }
  kv::TxActive* Active() const override { return const_cast<kv::TxActive*>(&active); }
  void RunAction(const kv::RxActionRef&) override {}

  kv::ui::Form form;
  kv::gfx::Bitmap back{632, 453};
  kv::TxActive active{*this};
  kv::WindowInput input{*this};
};

struct Fixture {
  kv::ui::HeadlessBackend* backend = new kv::ui::HeadlessBackend();
  kv::ui::Application app{std::unique_ptr<kv::ui::HeadlessBackend>(backend)};
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::StubLayeredHelper captions{1, "data10"};
  kv::test::StubLayeredHelper shapes{2, "data11"};
  kv::TxPageHelper pages;
  kv::KindRegistration caption_kind{captions, Hoverable<1>::Class()};
  kv::KindRegistration shape_kind{shapes, Hoverable<2>::Class()};
  kv::KindRegistration page_kind{pages, kv::TxPage::Class()};
  std::unique_ptr<Window> window;
  bool ok = false;

  Fixture() {
    kv::test::ProjectBuilder b;
    kv::bench::AddCrowdedPage(b, pages, captions, shapes,
                              [](int, std::int32_t, NamedRow& row) { row["Visible"] = true; });
    if (!kv::test::OpenBuilt(db, b)) return;
    window = std::make_unique<Window>();
    ok = window->active.LoadPage(1) && window->active.PaintOrder().size() == 300;
    if (ok) window->active.InvalidateAll();
  }

  // The centre of the topmost object's control under which the hover lands.
  kv::ui::Control* ControlOf(kv::KindCode kind, std::int32_t id) {
    auto* object = dynamic_cast<kv::TxVisibleObject*>(window->active.FindItem(kind, id));
    return object != nullptr ? object->Control() : nullptr;
  }
  void MoveTo(const kv::ui::Control& control) {
    const kv::ui::Rect r = control.rectInForm();
    backend->move(window->form, r.left + r.width / 2, r.top + r.height / 2);
    app.processPendingEvents();
  }
};

// Alternates between two shapes at opposite corners of the page: every move
// takes the highlight off one object and puts it on another.
void BM_HoverMoveBetweenObjectsOf300(benchmark::State& state) {
  Fixture f;
  kv::ui::Control* a = f.ok ? f.ControlOf(2, 150) : nullptr;
  kv::ui::Control* b = f.ok ? f.ControlOf(2, 75) : nullptr;
  if (a == nullptr || b == nullptr) {
    state.SkipWithError("fixture not built");
    return;
  }
  f.MoveTo(*a);
  const std::int32_t first = f.window->input.HotID();
  f.MoveTo(*b);
  if (first == 0 || f.window->input.HotID() == first) {
    state.SkipWithError("the two moves do not reach two objects");
    return;
  }
  bool to_a = true;
  for (auto _ : state) {
    f.MoveTo(to_a ? *a : *b);
    to_a = !to_a;
  }
  if (f.window->input.HotKind() != 2) state.SkipWithError("hover did not reach the shapes");
}
BENCHMARK(BM_HoverMoveBetweenObjectsOf300)->Unit(benchmark::kMicrosecond);

// Moves that stay over the hot object.
void BM_HoverMoveOverHotObjectOf300(benchmark::State& state) {
  Fixture f;
  kv::ui::Control* a = f.ok ? f.ControlOf(2, 150) : nullptr;
  if (a == nullptr) {
    state.SkipWithError("fixture not built");
    return;
  }
  f.MoveTo(*a);
  for (auto _ : state) f.MoveTo(*a);
  if (f.window->input.HotKind() != 2) state.SkipWithError("hover did not reach the shapes");
}
BENCHMARK(BM_HoverMoveOverHotObjectOf300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
