// A fresh utilities object and table store for each test, with stub kinds
// registered as captions (1, "data10") and shapes (2, "data11"), both
// layered, text boxes (5, "data17", windowed) and the real page kind (33);
// a host that records what objects ask of their window, and a surface to
// put controls on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/object_host.h"
#include "core/page.h"
#include "core/windowed_object.h"
#include "platform/ui/control.h"
#include "platform/ui/timer.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv::test {

class RecordingHost : public ObjectHost {
 public:
  struct Queued {
    TxLayeredObject* object;
    std::int32_t duration;
    int type;
    bool showing;
    std::string timer_name;
  };

  gfx::Point ElementGridOffset(std::int32_t element_id) override {
    return element_id == grid_element ? grid_offset : gfx::Point{};
  }
  void Invalidate(const gfx::Rect& rect) override { invalidated.push_back(rect); }
  void RepaintOnCanvas(const gfx::Rect& rect, const LayeredList& objects, gfx::Canvas&) override {
    repainted.push_back(rect);
    repainted_objects = objects;
  }
  int WindowWidth() override { return 632; }
  int WindowHeight() override { return 453; }
  void QueueTransition(TxLayeredObject& object, std::int32_t duration, int type, bool showing,
                       ui::Timer& timer) override {
    queued.push_back(Queued{&object, duration, type, showing, timer.name()});
  }

  std::int32_t grid_element = 0;
  gfx::Point grid_offset;
  std::vector<gfx::Rect> invalidated;
  std::vector<gfx::Rect> repainted;
  LayeredList repainted_objects;
  std::vector<Queued> queued;
};

// Holds test controls; it is on no form.
class Surface : public ui::Container {
 public:
  ~Surface() override { releaseChildren(); }
  ui::Form* form() override { return nullptr; }
  ui::Point originInForm() const override { return {}; }
};

using Caption = StubLayered<1>;
using Shape = StubLayered<2>;
using TextBox = StubWindowed<5>;

class VisibleTest : public ::testing::Test {
 protected:
  bool Open(const ProjectBuilder& builder) { return OpenBuilt(db, builder); }

  bool HasError(const std::string& line) const {
    const LxList& errors = utils.ErrorList();
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name == line; });
  }
  bool HasErrorStarting(const std::string& start) const {
    const LxList& errors = utils.ErrorList();
    return std::any_of(errors.begin(), errors.end(),
                       [&](const auto& r) { return r->Name.rfind(start, 0) == 0; });
  }

  // Builds (code, id) with no owner, as the kind's registered class.
  template <class T>
  std::unique_ptr<T> Build(KindCode code, std::int32_t id, ObjectHost* host = nullptr) {
    std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, code, id);
    auto* t = dynamic_cast<T*>(e.get());
    if (t == nullptr) return nullptr;
    e.release();
    t->SetHost(host);
    return std::unique_ptr<T>(t);
  }

  // Gives object a control on the surface.
  ui::Control& AttachControl(TxVisibleObject& object) {
    auto control = std::make_unique<ui::Control>(surface);
    ui::Control& ref = *control;
    object.SetControl(std::move(control));
    return ref;
  }

  Surface surface;
  TUtils utils;
  TxDb db;
  RecordingHost host;
  StubLayeredHelper captions{1, "data10"};
  StubLayeredHelper shapes{2, "data11"};
  StubWindowedHelper text_boxes{5, "data17"};
  TxPageHelper pages;
  KindRegistration caption_kind{captions, Caption::Class()};
  KindRegistration shape_kind{shapes, Shape::Class()};
  KindRegistration text_box_kind{text_boxes, TextBox::Class()};
  KindRegistration page_kind{pages, TxPage::Class()};
};

}  // namespace kv::test
