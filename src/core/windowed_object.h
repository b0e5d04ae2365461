// Windowed objects: visible objects shown as native controls on the window
// (text, input, list and scroll boxes, video screens). They repaint
// themselves, and add a background colour pair whose use is the kind's.
#pragma once

#include <cstdint>

#include "core/visible_object.h"

namespace kv {

struct RxBackColours {
  std::int32_t BackgroundColour = 0;  // a direct or system colour
  std::int32_t BackColourID = 0;      // a row of the colour table, -1 for none
};

class TxWindowedObject : public TxVisibleObject {
 public:
  explicit TxWindowedObject(std::int32_t id) : TxVisibleObject(id) {}

  const RxBackColours& GetBackColours();
  void SetBackColoursInherited(bool flag);

  void AllocBuffers() override;
  // Without a control nothing moves; nothing is repainted either way.
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void MoveToOnCanvas(std::int32_t x, std::int32_t y, const LayeredList& objects,
                      gfx::Canvas& canvas) override;

 private:
  RxBackColours colours_;
};

}  // namespace kv
