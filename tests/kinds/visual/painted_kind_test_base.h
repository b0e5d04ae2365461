// For the painted kinds (shapes, images). PaintedKindTest: a headless
// application with a virtual clock, a form for controls and effect timers,
// a host that hands out that form and records repaints, a fresh utilities
// object recording boxes, a table store, and a white back buffer to paint
// on. LiveWindowTest: a real project whose window 1 shows page 11 through
// the runtime window, on the same kind of clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/live_page.h"
#include "core/object_host.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"

namespace kv::test {

class FormHost : public ObjectHost {
 public:
  explicit FormHost(ui::Form* form) : form_(form) {}
  void Invalidate(const gfx::Rect& rect) override { invalidated.push_back(rect); }
  ui::Form* CurrentForm() override { return form_; }

  std::vector<gfx::Rect> invalidated;

 private:
  ui::Form* form_;
};

class PaintedKindTest : public ::testing::Test {
 protected:
  static constexpr gfx::Colour kWhite = 0x00FFFFFF;

  PaintedKindTest() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    form = std::make_unique<ui::Form>();
    host = std::make_unique<FormHost>(form.get());
  }

  // Builds (code, id) as the kind's registered class, on the host.
  template <class T>
  std::unique_ptr<T> Build(KindCode code, std::int32_t id) {
    std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, code, id);
    auto* t = dynamic_cast<T*>(e.get());
    if (t == nullptr) return nullptr;
    e.release();
    t->SetHost(host.get());
    return std::unique_ptr<T>(t);
  }

  // Paints object alone onto a fresh white buffer.
  template <class T>
  void PaintAlone(T& object) {
    buffer = gfx::Bitmap(width, height, 0x00FFFFFF);
    gfx::Canvas canvas(buffer);
    object.Paint(canvas);
  }
  // The stored colour (0x00BBGGRR) of a pixel of the buffer.
  gfx::Colour At(int x, int y) {
    gfx::Canvas canvas(buffer);
    return canvas.pixel(x, y);
  }

  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Form> form;
  std::unique_ptr<FormHost> host;
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  int width = 40;
  int height = 40;
  gfx::Bitmap buffer;
};

class LiveWindowTest : public ::testing::Test {
 protected:
  LiveWindowTest() { project.SetWindowFormFactory(&forms); }

  // Writes the project (window 1 whose start page 11 is white, with the
  // further page columns given, and the tables add_tables puts in) and page
  // 11's pack, opens the project and lets the first page show.
  void OpenProject(const std::function<void(ProjectBuilder&)>& add_tables,
                   const PackBuilder& pack = PackBuilder(), NamedRow page = {}) {
    ProjectRows rows;
    page["Colour"] = std::int32_t{0x00FFFFFF};
    rows.Window(1, 11).Page(11, 1, "A", std::move(page));
    pack.WriteTo(folder.Path(), "11.kvp");
    ProjectBuilder b = rows.Builder();
    add_tables(b);
    ASSERT_TRUE(OpenPackedProject(db, project, b, folder.Path()));
    project.OpenStartWindow();
    ASSERT_GT(project.Windows().Count(), 0);
    window = TStandardWindow::OfForm(&project.Windows().Get(0).Window->Form()->PlatformForm());
    ASSERT_NE(window, nullptr);
    Advance(5);
  }
  // The live object (kind, id) of the shown page as T.
  template <class T>
  T* Live(KindCode kind, std::int32_t id) {
    return dynamic_cast<T*>(window->Active()->FindItem(kind, id));
  }
  void Advance(std::int64_t ms) { backend().advance(ms); }
  ui::HeadlessBackend& backend() { return static_cast<ui::HeadlessBackend&>(app.backend()); }
  // What the window shows at (x, y), as a stored colour.
  gfx::Colour Shows(int x, int y) {
    gfx::Canvas canvas(window->BackBuffer());
    return canvas.pixel(x, y);
  }

  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  ScratchFolder folder;
  WindowAndPageKinds kinds;
  TStandardWindowFactory forms;
  RecordingShell shell;
  TxProject project{&shell, true, false};
  TStandardWindow* window = nullptr;
};

}  // namespace kv::test
