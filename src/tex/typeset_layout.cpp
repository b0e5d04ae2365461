// Line layout: one greedy pass over the items.
#include <algorithm>

#include "tex/project_kinds.h"
#include "tex/typeset.h"

namespace kv {

// Returns the first record whose Ordinal matches, or null when none does; CloseLine then leaves
// that image's position alone.
RxTexRenderRecord* FindRenderRecord(LxTexRenderRecord& render_records, std::int32_t ordinal) {
  for (const std::unique_ptr<RxTexRenderRecord>& record : render_records)
    if (record->Ordinal == ordinal) return record.get();
  return nullptr;
}

// Chooses the font whose MaxHeight and MaxDepth seed every line. That is the system font of the
// first glyph of the first item when that glyph has one, otherwise bitmap font type 0; LayoutLines
// gives up on null.
const RxFontRecord* TxTexTypeset::LineMetricsFont(const LxWord& items) const {
  if (!items.Empty()) {
    const RxWord& first = items.Get(0);
    if (!first.Glyphs.empty() && first.Glyphs.front().Font != nullptr &&
        first.Glyphs.front().Font->IsSystemFont)
      return SystemFontMetrics(first.Glyphs.front().Font->SysFontID);
  }
  return FontRecord(0, false);
}

// Aligns the baselines of items [first, end) at top + ascent; for example, top 20, line ascent 12
// and item ascent 8 give Top 24. An image item's render record takes its Left and Top minus one.
void TxTexTypeset::CloseLine(LxWord& items, int first, int end, std::int64_t top,
                             std::int64_t ascent, LxTexRenderRecord* render_records) {
  for (int k = first; k < end; ++k) {
    RxWord& item = items.Get(k);
    item.Top = static_cast<std::int32_t>(top + ascent - item.Ascent);
    if (item.ImageOrdinal > 0 && render_records != nullptr) {
      if (RxTexRenderRecord* record = FindRenderRecord(*render_records, item.ImageOrdinal)) {
        record->X = item.Left;
        record->Y = item.Top - 1;
      }
    }
  }
}

// On entry width is the room available; on exit it holds the widest line. Returns the total
// height, or 0 with width untouched when no metrics font exists.
std::int32_t TxTexTypeset::LayoutLines(std::int32_t& width, LxWord& items,
                                       LxTexRenderRecord* render_records) {
  const RxFontRecord* font = LineMetricsFont(items);
  if (font == nullptr) return 0;
  const std::int64_t limit = std::int64_t{width} - 2;
  std::int64_t ascent = font->MaxHeight;
  std::int64_t descent = font->MaxDepth;
  std::int64_t top = 0;
  std::int64_t x = 0;
  std::int64_t widest = 0;
  int line = 0;
  const auto too_large = [] { throw TexError("text too large to lay out"); };
  for (int j = 0; j < items.Count(); ++j) {
    RxWord& item = items.Get(j);
    // An item that alone is too wide still closes the line before it, even
    // an empty one.
    if (x + item.Width > limit || item.IsBreak) {
      CloseLine(items, line, j, top, ascent, render_records);
      // One pixel separates lines; a newline break takes it back below.
      top += ascent + descent + 1;
      ascent = font->MaxHeight;
      descent = font->MaxDepth;
      x = 0;
      line = j;
    }
    if (item.IsBreak) {
      top += item.IsParagraph ? kParagraphSkip : -1;
    } else {
      ascent = std::max<std::int64_t>(ascent, item.Ascent);
      descent = std::max<std::int64_t>(descent, item.Descent);
      item.Left = static_cast<std::int32_t>(x);
      widest = std::max(widest, x + item.Width);
      // The spacing after the word goes into x but not into widest, so the last word's trailing
      // gap never widens the result.
      x += item.Width + (item.Glued ? 0 : item.EndsWithPeriod ? kPeriodSpace : kWordSpace);
      if (widest > kMaxExtent || x > kMaxExtent) too_large();
    }
    if (top > kMaxExtent) too_large();
  }
  CloseLine(items, line, items.Count(), top, ascent, render_records);
  const std::int64_t height = top + ascent + descent;
  if (height > kMaxExtent) too_large();
  width = static_cast<std::int32_t>(widest);
  return static_cast<std::int32_t>(height);
}

}  // namespace kv
