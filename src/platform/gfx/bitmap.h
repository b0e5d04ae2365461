#pragma once
// A 32-bit bitmap: pixels stored top row first, one uint32_t per pixel in the
// form 0x00RRGGBB (alpha byte unused). Colours of the system (0x00BBGGRR) are
// converted by the canvas, never stored in that order here.
#include <cstdint>
#include <vector>

namespace kv::gfx {

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, uint32_t fill = 0x00FFFFFF) { resize(width, height, fill); }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Resizes to width x height (negative sizes count as 0) and fills every pixel.
    void resize(int width, int height, uint32_t fill = 0x00FFFFFF) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
    }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t pixel(int x, int y) const { return contains(x, y) ? pixels_[index(x, y)] : 0; }
    void setPixel(int x, int y, uint32_t rgb) {
        if (contains(x, y)) pixels_[index(x, y)] = rgb;
    }

    uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace kv::gfx
