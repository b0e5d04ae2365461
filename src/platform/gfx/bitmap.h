#pragma once
// A 32-bit bitmap: pixels stored top row first, one uint32_t per pixel in the
// form 0x00RRGGBB (alpha byte unused). Colours of the system (0x00BBGGRR) are
// converted by the canvas (gfx::resolveColour), never stored in that order here.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gfx/pixel_budget.h"

namespace kv::gfx {

// Largest bitmap the layer makes: decoders refuse pictures beyond these
// limits instead of allocating them.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 25;  // 32 Mi pixels, 128 MiB

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, uint32_t fill = 0x00FFFFFF) { resize(width, height, fill); }

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }

  // Whether a bitmap of that size may be made (sides 0..kMaxBitmapSide,
  // at most kMaxBitmapPixels).
  static bool sizeAllowed(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
  }

  // Resizes to width x height (negative sizes count as 0) and fills every
  // pixel. A size beyond the limits leaves the bitmap empty and answers false.
  // A charge the bitmap held goes: it was for the pixels it had.
  bool resize(int width, int height, uint32_t fill = 0x00FFFFFF) {
    charge_.reset();
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    const bool allowed = sizeAllowed(width, height);
    width_ = allowed ? width : 0;
    height_ = allowed ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
    return allowed;
  }
  // The charge of a picture decoded within a budget, held while the bitmap
  // keeps these pixels (a copy charges the budget again).
  void holdCharge(PixelCharge charge) { charge_ = std::move(charge); }
  int64_t chargedPixels() const { return charge_.pixels(); }

  void fill(uint32_t rgb) { pixels_.assign(pixels_.size(), rgb); }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  uint32_t pixel(int x, int y) const { return contains(x, y) ? pixels_[index(x, y)] : 0; }
  void setPixel(int x, int y, uint32_t rgb) {
    if (contains(x, y)) pixels_[index(x, y)] = rgb;
  }

  uint32_t* row(int y) {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  const uint32_t* row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }

  friend bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  PixelCharge charge_;
};

}  // namespace kv::gfx
