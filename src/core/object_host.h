// What the objects of a shown page ask of the live page container that owns
// them and of the window form that shows them: borrowing another object,
// the grid offset of an array element, repaints, the form that holds the
// controls and effect timers, and the queue of show and hide transitions.
// The live page container implements it; an object with no host (a
// temporary, a test) gets the neutral answers of ObjectHost itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/kind_registry.h"
#include "platform/gfx/geometry.h"

namespace kv {

namespace gfx {
class Canvas;
}
namespace ui {
class Control;
class Form;
class Timer;
}  // namespace ui

class TxEntity;
class TxLayeredObject;

// One object on loan: either a live object that its container keeps, or a
// temporary built for the loan, which the handle frees when it goes. So a
// temporary is freed exactly when it is handed back, and a live object never.
class BorrowedItem {
 public:
  BorrowedItem() = default;
  static BorrowedItem Live(TxEntity* item) { return BorrowedItem(item, nullptr); }
  static BorrowedItem Temporary(std::unique_ptr<TxEntity> item) {
    TxEntity* raw = item.get();
    return BorrowedItem(raw, std::move(item));
  }

  TxEntity* get() const { return item_; }
  TxEntity* operator->() const { return item_; }
  explicit operator bool() const { return item_ != nullptr; }
  bool IsTemporary() const { return temporary_ != nullptr; }

 private:
  BorrowedItem(TxEntity* item, std::unique_ptr<TxEntity> temporary)
      : item_(item), temporary_(std::move(temporary)) {}
  TxEntity* item_ = nullptr;
  std::unique_ptr<TxEntity> temporary_;
};

// A temporary object of (code, id) with no owner; empty for a kind without a class.
BorrowedItem LendTemporary(KindCode code, std::int32_t id);

// Layered objects listed for a repaint, bottom first (a paint order or the
// objects above a moving one). The list never owns them.
using LayeredList = std::vector<TxLayeredObject*>;

class ObjectHost {
 public:
  virtual ~ObjectHost() = default;

  // The live object of (code, id), or a temporary built for the loan.
  virtual BorrowedItem GetItem(KindCode code, std::int32_t id) { return LendTemporary(code, id); }
  // The top-left corner of an array element's cell on its family's grid;
  // (0, 0) when the family does not lay the element out on a grid.
  virtual gfx::Point ElementGridOffset(std::int32_t /*element_id*/) { return {}; }
  // Repaints a rectangle of the window: background, then the paint order.
  virtual void Invalidate(const gfx::Rect& /*rect*/) {}
  // Repaints a rectangle from a prepared snapshot: rect of canvas into the
  // back buffer, then each listed object clipped to rect, then the blit.
  virtual void RepaintOnCanvas(const gfx::Rect& /*rect*/, const LayeredList& /*objects*/,
                               gfx::Canvas& /*canvas*/) {}
  // The form of the current window: parent of the controls and owner of
  // the effect timers; none when no window is shown.
  virtual ui::Form* CurrentForm() { return nullptr; }
  // The current window's size (its stored Width and Height).
  virtual int WindowWidth() { return 0; }
  virtual int WindowHeight() { return 0; }
  // Queues a show (showing) or hide of object on the current form; the form
  // starts it at its next repaint and drives it with timer.
  virtual void QueueTransition(TxLayeredObject& /*object*/, std::int32_t /*duration_ms*/,
                               int /*type*/, bool /*showing*/, ui::Timer& /*timer*/) {}
};

}  // namespace kv
