#pragma once
// Small drawing helpers for the controls' own pictures (clipped to the
// bitmap).
#include <cstdint>

#include "platform/gfx/bitmap.h"
#include "platform/ui/geometry.h"

namespace kv::ui {

// The pixels of the controls' frames: the face, its lit edge and its shadow.
inline constexpr uint32_t kFace = 0x00C0C0C0;
inline constexpr uint32_t kLight = 0x00FFFFFF;
inline constexpr uint32_t kShadow = 0x00808080;
inline constexpr uint32_t kDarkShadow = 0x00000000;

// The background of selected entries and selected text (a navy pixel).
inline constexpr uint32_t kSelectionPixel = 0x00000080;

void fillRect(gfx::Bitmap& target, Rect r, uint32_t rgb);
// A one-pixel frame: light on the top and left, dark on the bottom and
// right (raised), or the other way round (sunken).
void bevelRect(gfx::Bitmap& target, Rect r, uint32_t light, uint32_t dark);
// Two-pixel edges of two tones each, along the inside of r. Sunken: the
// outer ring shadow above and left, lit below and right; the inner ring
// dark shadow above and left, face below and right. Raised: the outer ring
// face above and left, dark shadow below and right; the inner ring lit
// above and left, shadow below and right.
void sunkenEdge(gfx::Bitmap& target, Rect r);
void raisedEdge(gfx::Bitmap& target, Rect r);

}  // namespace kv::ui
