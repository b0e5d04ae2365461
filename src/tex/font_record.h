// The metrics record of a font as the typesetter measures it: bitmap TeX
// fonts fill it from their metrics entry and glyph strip, system fonts from
// their glyph outlines (without a strip).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "store/record_list.h"

namespace kv {

// The metrics of one glyph, in pixels.
struct RxGlyphMetric {
  std::int32_t Advance = 0;  // from this glyph's origin to the next glyph's
  std::int32_t Depth = 0;    // rows below the baseline
  std::int32_t Height = 0;   // rows above the baseline
};
using LxGlyphMetric = TxCustomList<RxGlyphMetric>;

struct RxFontRecord {
  static constexpr int kFirstCode = 32;
  static constexpr int kLastCode = 255;
  static constexpr int kGlyphCount = 224;  // codes 32 to 255; code c is element c - 32

  // The glyph strip of a bitmap font: the glyphs side by side on white;
  // null for system fonts and for a bitmap font whose strip did not load.
  std::unique_ptr<gfx::Bitmap> Strip;
  LxGlyphMetric Glyphs;
  std::int32_t Spare = 0;
  std::int32_t CellWidth = 0;
  std::int32_t StripHeight = 0;
  std::int32_t BaselineRow = 0;
  std::int32_t MaxHeight = 0;
  std::int32_t MaxDepth = 0;
  std::string Path;
  bool IsSystemFont = false;
  std::int32_t SysFontID = 0;

  // The metrics of code; null for a code outside 32..255 or one the record
  // holds no metrics for.
  const RxGlyphMetric* Glyph(int code) const {
    const int index = code - kFirstCode;
    if (index < 0 || index >= Glyphs.Count()) return nullptr;
    return &Glyphs.Get(index);
  }
};

}  // namespace kv
