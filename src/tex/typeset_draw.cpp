// Drawing the items: glyphs from strips or system fonts, overlines and
// stretched delimiters of formulae, the placed images and the link tints.
#include <algorithm>
#include <limits>

#include "store/utils.h"
#include "tex/project_kinds.h"
#include "tex/typeset.h"

namespace kv {
namespace {

// Pieces of stretched delimiters.
constexpr int kLeftParenTop = 230;
constexpr int kLeftParenExtension = 231;
constexpr int kLeftParenBottom = 232;
constexpr int kRightParenTop = 246;
constexpr int kRightParenExtension = 247;
constexpr int kRightParenBottom = 248;
constexpr int kBarPiece = 189;
// A span's bottom lies this far above the lowest strip row it covers.
constexpr int kDelimiterTrim = 15;
// System-font delimiter pieces sit this far below the piece's top.
constexpr int kSystemPieceBaseline = 10;

// Marker codes are taken as the range from kMarkOverlineStart to kMarkRightBar, and delimiters as
// its upper part from kMarkLeftParen; none of them is drawn as a glyph.
bool IsMarker(std::uint8_t code) { return code >= kMarkOverlineStart && code <= kMarkRightBar; }
bool IsDelimiter(std::uint8_t code) { return code >= kMarkLeftParen && code <= kMarkRightBar; }
bool OpensDelimiter(std::uint8_t code) { return code == kMarkLeftParen || code == kMarkLeftBar; }

// Clamps to half the int range so that a width or a small offset added afterwards cannot overflow
// int; for example, 3000000000 becomes 1073741823.
int ClampDrawOffset(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                   std::numeric_limits<int>::max() / 2));
}

// Copies the strip rectangle of code's glyph, rows from top to top + rows
// of it, to the canvas with its top-left at (x, y); the rectangle is
// clipped to the strip first, so a glyph that runs outside it draws only
// what the strip holds.
void CopyFromStrip(gfx::Canvas& canvas, const RxFontRecord& font, int code, std::int64_t src_top,
                   std::int64_t rows, std::int64_t x, std::int64_t y) {
  const RxGlyphMetric* metric = font.Glyph(code);
  if (metric == nullptr || !font.Strip) return;
  const gfx::Bitmap& strip = *font.Strip;
  // Each code has a cell CellWidth wide in the strip, counted from kFirstCode: code kFirstCode + 3
  // with CellWidth 20 starts at column 60. Only Advance columns of the cell are copied.
  const std::int64_t src_left = std::int64_t{code - RxFontRecord::kFirstCode} * font.CellWidth;
  std::int64_t left = std::max<std::int64_t>(src_left, 0);
  std::int64_t top = std::max<std::int64_t>(src_top, 0);
  const std::int64_t right = std::min<std::int64_t>(src_left + metric->Advance, strip.width());
  const std::int64_t bottom = std::min<std::int64_t>(src_top + rows, strip.height());
  if (right <= left || bottom <= top) return;
  // The destination moves by whatever the clipping cut off at the left or top, so the visible part
  // stays in place: a src_top of -2 becomes row 0, drawn at y + 2.
  const std::int64_t dx = x + (left - src_left);
  const std::int64_t dy = y + (top - src_top);
  const gfx::Rect src{ClampDrawOffset(left), ClampDrawOffset(top), ClampDrawOffset(right),
                      ClampDrawOffset(bottom)};
  canvas.copyRect(
      gfx::Rect::ofSize(ClampDrawOffset(dx), ClampDrawOffset(dy), src.width(), src.height()), strip,
      src);
}

gfx::Colour StoredColour(const std::optional<RxBlendColour>& colour) {
  // With no colour, the components of a default-constructed RxBlendColour are used.
  const RxBlendColour c = colour.value_or(RxBlendColour{});
  return gfx::rgbColour(c.Red, c.Green, c.Blue);
}

}  // namespace

void TxTexTypeset::DrawWords(gfx::Canvas& canvas, LxWord& items, const RxLinkStyle* link_style,
                             LxTexRenderRecord* render_records) {
  // Break items have nothing to draw, and image items are drawn by DrawImages from the render
  // records at the positions LayoutLines gave them.
  for (const std::unique_ptr<RxWord>& item : items)
    if (!item->IsBreak && item->ImageOrdinal <= 0) DrawItem(canvas, *item);
  if (render_records != nullptr) {
    DrawImages(canvas, *render_records);
    // The tints come after the images so that the tint copies include the image pixels.
    TintLinks(canvas, items, link_style != nullptr ? *link_style : RxLinkStyle{}, *render_records);
  }
  // The items are emptied once drawn, so a second DrawWords on the same list draws nothing.
  items.ClearAll();
}

void TxTexTypeset::DrawItem(gfx::Canvas& canvas, const RxWord& item) {
  std::vector<Span> spans;
  const RxChar* start = nullptr;
  bool open = false;
  // q is the highest ink top (the smallest Y minus Height) of the glyphs inside the open overline
  // group. The line goes 2 pixels above it: a glyph at Y 12 with Height 9 gives q 3 and a line at
  // Top + 1. A group with no measured glyph uses q 1, which puts the line at Top - 1.
  std::int64_t q = std::numeric_limits<std::int64_t>::max();
  const std::vector<RxChar>& glyphs = item.Glyphs;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const RxChar& glyph = glyphs[i];
    if (glyph.Code == kMarkOverlineStart) {
      start = i + 1 < glyphs.size() ? &glyphs[i + 1] : nullptr;
      open = true;
      q = std::numeric_limits<std::int64_t>::max();
    } else if (glyph.Code == kMarkOverlineEnd) {
      // A marker at either end of the group, or at the edge of the glyph list, leaves start or end
      // null or pointing at a marker. DrawOverline then draws nothing.
      const RxChar* end = i > 0 ? &glyphs[i - 1] : nullptr;
      if (q == std::numeric_limits<std::int64_t>::max()) q = 1;
      DrawOverline(canvas, start, end, item.Left, ClampDrawOffset(std::int64_t{item.Top} + q - 2));
      open = false;
    } else if (IsDelimiter(glyph.Code)) {
      DrawDelimiter(canvas, item, i, spans);
    } else {
      if (open && glyph.Font != nullptr) {
        if (const RxGlyphMetric* m = glyph.Font->Glyph(glyph.Code))
          q = std::min<std::int64_t>(q, std::int64_t{glyph.Y} - m->Height);
      }
      DrawGlyph(canvas, item, glyph);
    }
  }
}

void TxTexTypeset::DrawGlyph(gfx::Canvas& canvas, const RxWord& item, const RxChar& glyph) {
  const RxFontRecord* font = glyph.Font;
  // Codes below kFirstCode have no cell in the strip.
  if (font == nullptr || glyph.Code < RxFontRecord::kFirstCode) return;
  const std::int64_t x = std::int64_t{item.Left} + glyph.X;
  const std::int64_t y = std::int64_t{item.Top} + glyph.Y;
  if (font->IsSystemFont) {
    if (TxTexSystemFont* system = TexSystemFont(font->SysFontID))
      system->DrawTexGlyph(glyph.Code, canvas, ClampDrawOffset(x),
                           ClampDrawOffset(y + kSystemGlyphDrop), glyph.Colour);
    return;
  }
  const RxGlyphMetric* metric = font->Glyph(glyph.Code);
  if (metric == nullptr) return;
  // The glyph's rows are taken from Height above BaselineRow to Depth below it, and drawn so its
  // baseline lands on y. With BaselineRow 20, Height 9 and Depth 3, rows 11 to 23 are drawn
  // starting at y - 9.
  CopyFromStrip(canvas, *font, glyph.Code, std::int64_t{font->BaselineRow} - metric->Height,
                std::int64_t{metric->Height} + metric->Depth, x, y - metric->Height);
}

void TxTexTypeset::DrawOverline(gfx::Canvas& canvas, const RxChar* start, const RxChar* end,
                                int left, int y) {
  if (start == nullptr || end == nullptr || IsMarker(start->Code) || IsMarker(end->Code) ||
      start->Font == nullptr || end->Font == nullptr || end->Code < RxFontRecord::kFirstCode)
    return;
  const RxGlyphMetric* end_metric = end->Font->Glyph(end->Code);
  // The line runs from the first glyph's left edge to the right edge (X plus advance) of the last
  // glyph.
  const int advance = end_metric != nullptr ? end_metric->Advance : 0;
  // System glyphs are drawn kSystemGlyphDrop lower, so their overline moves down with them.
  if (start->Font->IsSystemFont) y += kSystemGlyphDrop;
  gfx::CanvasStateSaver saved(canvas);
  canvas.pen() = gfx::Pen{gfx::PenStyle::Solid, StoredColour(start->Colour), 1};
  canvas.moveTo(ClampDrawOffset(std::int64_t{left} + start->X), y);
  canvas.lineTo(ClampDrawOffset(std::int64_t{left} + end->X + advance), y);
}

void TxTexTypeset::DrawDelimiter(gfx::Canvas& canvas, const RxWord& item, std::size_t index,
                                 std::vector<Span>& spans) {
  const RxChar& delimiter = item.Glyphs[index];
  const RxFontRecord* font = delimiter.Font;
  const std::int64_t item_top = item.Top;
  const std::int64_t item_bottom = item_top + item.Ascent + item.Descent;
  // A closer with no opener on the stack uses the item's whole height.
  Span span{item_top, item_bottom};
  // An opener scans forward to its matching closer, counting nested openers, and covers the glyphs
  // in between. It pushes that span, and its closer pops it, so both halves of the pair get the
  // same height.
  if (OpensDelimiter(delimiter.Code)) {
    int depth = 0;
    for (std::size_t k = index + 1; k < item.Glyphs.size(); ++k) {
      const RxChar& g = item.Glyphs[k];
      if (IsDelimiter(g.Code)) {
        if (OpensDelimiter(g.Code)) {
          ++depth;
        } else if (depth-- == 0) {
          break;
        }
        continue;
      }
      // Glyph Y values can be negative, which lifts the span's top above the item's top.
      span.Top = std::min(span.Top, item_top + g.Y);
      if (g.Font != nullptr)
        span.Bottom = std::max(span.Bottom, item_top + g.Y + g.Font->StripHeight);
    }
    span.Bottom -= kDelimiterTrim;
    spans.push_back(span);
  } else if (!spans.empty()) {
    span = spans.back();
    spans.pop_back();
  }
  if (font == nullptr) return;

  const bool bar = delimiter.Code == kMarkLeftBar || delimiter.Code == kMarkRightBar;
  const bool left_paren = delimiter.Code == kMarkLeftParen;
  int piece = bar ? kBarPiece : left_paren ? kLeftParenTop : kRightParenTop;
  const std::int64_t x = std::int64_t{item.Left} + delimiter.X;
  std::int64_t y = span.Top;
  std::int64_t offset = 0;
  bool last = false;
  // Every piece moves down by its own height; a piece without height ends
  // the delimiter with a "TeX error" line, and a span taller than any text
  // can be ends it too.
  for (int pieces = 0; pieces <= kMaxExtent; ++pieces) {
    const RxGlyphMetric* metric = font->Glyph(piece);
    const std::int64_t h = metric != nullptr ? std::int64_t{metric->Height} + metric->Depth : 0;
    if (font->IsSystemFont) {
      if (TxTexSystemFont* system = TexSystemFont(font->SysFontID))
        system->DrawTexGlyph(static_cast<std::uint8_t>(piece), canvas,
                             ClampDrawOffset(x + std::min<std::int64_t>(offset, 1)),
                             ClampDrawOffset(y + kSystemPieceBaseline), delimiter.Colour);
    } else if (metric != nullptr) {
      CopyFromStrip(canvas, *font, piece, std::int64_t{font->BaselineRow} - metric->Height, h,
                    x + offset, y);
    }
    std::int64_t next = y + h;
    // Once another piece would reach the bottom, the bottom piece is drawn so that it ends exactly
    // at span.Bottom, overlapping the piece above. With span 0 to 50 and pieces of height 12,
    // pieces go at 0, 12, 24 and 36, then the bottom piece at 38.
    if (next + h >= span.Bottom && !last) {
      piece = bar ? kBarPiece : left_paren ? kLeftParenBottom : kRightParenBottom;
      last = true;
      offset = 0;
      next = span.Bottom - h;
    } else if (piece == kLeftParenTop) {
      piece = kLeftParenExtension;
    } else if (piece == kRightParenTop) {
      const RxGlyphMetric* top_metric = font->Glyph(kRightParenTop);
      piece = kRightParenExtension;
      // The right parenthesis's extension shifts right by the top piece's advance minus one; the
      // bottom piece resets the shift to 0.
      offset = top_metric != nullptr ? top_metric->Advance - 1 : 0;
    }
    if (h <= 0) {
      // A piece without height would never reach the span's bottom.
      LogError("TeX error");
      break;
    }
    if (next + h > span.Bottom) break;
    y = next;
  }
}

void TxTexTypeset::DrawImages(gfx::Canvas& canvas, const LxTexRenderRecord& render_records) {
  for (const std::unique_ptr<RxTexRenderRecord>& record : render_records)
    if (record->Image.MainPicture) record->Image.MainPicture->draw(canvas, record->X, record->Y);
}

std::shared_ptr<const gfx::Picture> TintCopy(const gfx::Canvas& canvas, const gfx::Rect& region,
                                             gfx::Colour colour) {
  auto picture = std::make_shared<gfx::Picture>();
  // An empty region, or one too large for a bitmap, gives an empty picture instead of failing.
  if (region.empty() || !gfx::Bitmap::sizeAllowed(region.width(), region.height())) return picture;
  gfx::Bitmap bitmap(region.width(), region.height());
  gfx::Canvas(bitmap).copyRect(gfx::Rect{0, 0, region.width(), region.height()}, canvas, region);
  const std::uint32_t tint = gfx::resolveColour(colour);  // 0x00RRGGBB
  for (int y = 0; y < bitmap.height(); ++y) {
    std::uint32_t* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t p = row[x];
      // Each channel takes the larger value, so the tint only lightens the pixels: pixel 0x204080
      // under tint 0x8000FF becomes 0x8040FF.
      row[x] = std::max(p & 0xFF0000u, tint & 0xFF0000u) | std::max(p & 0xFF00u, tint & 0xFF00u) |
               std::max(p & 0xFFu, tint & 0xFFu);
    }
  }
  picture->assign(std::move(bitmap));
  return picture;
}

void TxTexTypeset::TintLinks(gfx::Canvas& canvas, const LxWord& items, const RxLinkStyle& style,
                             LxTexRenderRecord& render_records) {
  std::int32_t left = 0;
  std::int32_t top = 0;
  bool in_link = false;
  bool restart = false;
  for (const std::unique_ptr<RxWord>& item : items) {
    // The region starts at the item that starts the link. After a break it restarts at the next
    // item, so a link whose text spans lines covers only the part on the image's line.
    if (item->StartsLink || restart) {
      left = item->Left;
      top = item->Top;
      in_link = true;
      restart = false;
    }
    if (in_link && item->IsBreak) {
      in_link = false;
      restart = true;
    }
    if (in_link && item->ImageOrdinal > 0) {
      // The region runs from the start item's left and top to the image item's left edge and one
      // pixel below the image item's bottom. The max keeps the width from going negative when the
      // image sits left of the start.
      const gfx::Rect region{
          left, top, std::max(item->Left, left),
          ClampDrawOffset(std::int64_t{item->Top} + item->Ascent + item->Descent + 1)};
      if (RxTexRenderRecord* record = FindRenderRecord(render_records, item->ImageOrdinal)) {
        record->RegionX = region.left;
        record->RegionY = region.top;
        // Both tints are copied from the untinted canvas before the link tint is drawn, so the
        // highlight tint does not contain the link tint.
        record->LinkTint = TintCopy(canvas, region, style.LinkColour);
        record->HighlightTint = TintCopy(canvas, region, style.HighlightColour);
        // Only the link tint is painted now; the highlight tint waits in the record for a
        // highlight.
        record->LinkTint->draw(canvas, region.left, region.top);
      }
      // Only the first image after a link start closes the link and gets a region; later images
      // need a new \link.
      in_link = false;
    }
  }
}

}  // namespace kv
