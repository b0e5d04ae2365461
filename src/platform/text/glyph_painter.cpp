#include "platform/text/glyph_painter.h"

#include <algorithm>
#include <cstdint>

namespace kv::text {

namespace {

// Blends levels (0..64) of a mask row into pixels: each channel becomes
// (colour * level + old * (64 - level)) div 64, the canvas's mask rule.
// Red and blue are blended together in one word: each product stays below
// 2^14, so the channels cannot reach each other. Pixels without ink and
// fully inked ones, most of a glyph's box, take no arithmetic.
void blendRow(uint32_t* pixels, const uint8_t* levels, int count, uint32_t colour) {
    const uint32_t colourRedBlue = colour & 0x00FF00FFu;
    const uint32_t colourGreen = colour & 0x0000FF00u;
    for (int i = 0; i < count; ++i) {
        const uint32_t level = levels[i];
        if (level == 0) continue;
        if (level >= static_cast<uint32_t>(kFullCoverage)) {
            pixels[i] = colour;
            continue;
        }
        const uint32_t rest = kFullCoverage - level;
        const uint32_t old = pixels[i];
        const uint32_t redBlue = ((colourRedBlue * level + (old & 0x00FF00FFu) * rest) >> 6) & 0x00FF00FFu;
        const uint32_t green = ((colourGreen * level + (old & 0x0000FF00u) * rest) >> 6) & 0x0000FF00u;
        pixels[i] = redBlue | green;
    }
}

}  // namespace

void blendGlyph(gfx::Canvas& canvas, const GlyphBitmap& glyph, int left, int top, gfx::Colour colour,
                const gfx::Rect& within) {
    if (!glyph.hasInk()) return;
    // The part of the black box inside `within` and the surface, in 64 bits
    // so that far-off positions cannot overflow.
    const int64_t x0 = std::max<int64_t>({left, within.left, 0});
    const int64_t y0 = std::max<int64_t>({top, within.top, 0});
    const int64_t x1 = std::min<int64_t>({int64_t{left} + glyph.blackBoxWidth, within.right, canvas.width()});
    const int64_t y1 = std::min<int64_t>({int64_t{top} + glyph.blackBoxHeight, within.bottom, canvas.height()});
    if (x1 <= x0 || y1 <= y0) return;
    const gfx::Rect area{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    const uint32_t pixel = gfx::resolveColour(colour);
    gfx::Bitmap& target = canvas.bitmap();
    const auto blendArea = [&](const gfx::Rect& part) {
        for (int y = part.top; y < part.bottom; ++y)
            blendRow(target.row(y) + part.left,
                     glyph.levels.data() + static_cast<size_t>(y - top) * static_cast<size_t>(glyph.pitch) +
                         static_cast<size_t>(part.left - left),
                     part.right - part.left, pixel);
    };
    if (!canvas.hasClip()) {
        blendArea(area);
        return;
    }
    for (const gfx::Rect& clip : canvas.clipRegion().rects()) {
        const gfx::Rect part = clip.intersect(area);
        if (!part.empty()) blendArea(part);
    }
}

}  // namespace kv::text
