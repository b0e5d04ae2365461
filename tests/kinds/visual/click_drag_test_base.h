// What the click-drag and caption tests share: a host that records the
// repaints its objects ask for and hands out a form, a surface for test
// controls, and helpers to build an object of a registered kind and find
// the ink a paint left on a plain background.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/object_host.h"
#include "core/page_object.h"
#include "core/visible_object.h"
#include "platform/gfx/bitmap.h"
#include "platform/ui/control.h"
#include "store/utils.h"

namespace kv::test {

class RepaintHost : public ObjectHost {
 public:
  void Invalidate(const gfx::Rect& rect) override { invalidated.push_back(rect); }
  ui::Form* CurrentForm() override { return form; }

  std::vector<gfx::Rect> invalidated;
  ui::Form* form = nullptr;
};

// Holds test controls; it is on no form.
class ControlSurface : public ui::Container {
 public:
  ~ControlSurface() override { releaseChildren(); }
  ui::Form* form() override { return nullptr; }
  ui::Point originInForm() const override { return {}; }
};

// Builds (code, id) as the kind's registered class, with host as its host.
template <class T>
std::unique_ptr<T> BuildObject(KindCode code, std::int32_t id, ObjectHost* host) {
  std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, code, id);
  auto* t = dynamic_cast<T*>(e.get());
  if (t == nullptr) return nullptr;
  e.release();
  t->SetHost(host);
  return std::unique_ptr<T>(t);
}

// Gives object a plain control on surface.
inline ui::Control& GiveControl(TxVisibleObject& object, ui::Container& surface) {
  auto control = std::make_unique<ui::Control>(surface);
  ui::Control& ref = *control;
  object.SetControl(std::move(control));
  return ref;
}

inline bool ErrorListHas(const TUtils& utils, const std::string& start) {
  const LxList& errors = utils.ErrorList();
  return std::any_of(errors.begin(), errors.end(),
                     [&](const auto& r) { return r->Name.rfind(start, 0) == 0; });
}

// The smallest rectangle holding every pixel that differs from background;
// empty when there is none.
inline gfx::Rect InkBounds(const gfx::Bitmap& bitmap, std::uint32_t background) {
  gfx::Rect ink{bitmap.width(), bitmap.height(), 0, 0};
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      if (bitmap.pixel(x, y) != background) {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink.empty() ? gfx::Rect{} : ink;
}

}  // namespace kv::test
