/*
 * Anti-aliased pen drawing for graphic items. Each pen position marks the pixels its disc covers
 * in a coverage map kept sorted by position, at whole-pixel, quarter-pixel and sixteenth-pixel
 * resolution. The map is then blended onto the canvas in the pen colour. TxPenStamps wraps
 * stamping in one shared budget of positions and examined pixels, and refuses every later stamp
 * once one would exceed it. Items also load and save their own row using their column list.
 */
#include "kinds/visual/graphic_item.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "kinds/visual/colour.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"
#include "store/utils.h"

namespace kv {
namespace {

// The limit a squared distance is compared with: (n + 1)^2 div 4 + 1.001
// for a pen n units wide (in reals for pens too wide for whole numbers,
// where the fraction no longer matters).
double Limit(std::int64_t n) {
  // Below 2^31, (n+1)^2 fits in 64 bits and whole division applies. For example, n = 3 gives 16/4
  // = 4 and a limit of 5.001; n = 4 gives 25/4 = 6 and a limit of 7.001.
  if (n < (std::int64_t{1} << 31)) {
    const std::int64_t quarter = (n + 1) * (n + 1) / 4;  // whole division, as the limit wants
    return static_cast<double>(quarter) + 1.001;
  }
  // Above that bound the square is taken in doubles, and floor keeps the whole-division form.
  const double side = static_cast<double>(n) + 1;
  return std::floor(side * side / 4) + 1.001;
}

// Each coordinate is offset by one before squaring, so the test uses (a+1)^2 + (b+1)^2 rather than
// the plain squared distance.
float Squares(float a, float b) { return (a + 1) * (a + 1) + (b + 1) * (b + 1); }

}  // namespace

RxPixel& LxPixel::CoverageCell(std::int32_t x, std::int32_t y) {
  // A binary search by row, then column, matching the order in which cells are inserted, keeps
  // pixels_ sorted by (Y, X) with one cell per position.
  const auto at =
      std::lower_bound(pixels_.begin(), pixels_.end(), std::pair{y, x},
                       [](const RxPixel& p, const std::pair<std::int32_t, std::int32_t>& k) {
                         return p.Y != k.first ? p.Y < k.first : p.X < k.second;
                       });
  if (at != pixels_.end() && at->X == x && at->Y == y) return *at;
  RxPixel cell;
  cell.X = x;
  cell.Y = y;
  return *pixels_.insert(at, cell);
}

void TxGraphicItem::Reload() { LoadRecord(Fields(), -1); }

void TxGraphicItem::Save() { SaveRecord(Fields()); }

void TxGraphicItem::LogOverBudget() const {
  LogError("[Graphic] " + TableTag() + " ID=" + std::to_string(ID()) + ": more than " +
           std::to_string(TxPenStamps::kBudget) + " pen positions and pixels to draw, not drawn");
}

TxPenStamps::TxPenStamps(const gfx::Rect& box, std::int32_t pen_width)
    : box_(box), pen_width_(pen_width) {}

bool TxPenStamps::Affords(std::int64_t positions) const {
  // Also false after a stamp has overrun, and for a negative count. Any count up to the unused
  // remainder passes.
  return !spent_ && positions >= 0 && positions <= kBudget - used_;
}

bool TxPenStamps::Stamp(double px, double py) {
  if (spent_) return false;
  // The position itself costs one unit of budget before its pixels are counted.
  ++used_;
  const std::int64_t looked =
      TxGraphicItem::StampPenIn(pixels_, pen_width_, px, py, box_, kBudget - used_);
  // A negative answer means the disc's cell window exceeds the remainder. That stamp draws
  // nothing, and every later stamp is refused.
  if (looked < 0) {
    spent_ = true;
    return false;
  }
  used_ += looked;
  return true;
}

void TxGraphicItem::StampPen(LxPixel& pixels, std::int32_t w, double px, double py) {
  // A box covering the full coordinate range and an unlimited budget, so StampPen never refuses
  // and ignores the returned count.
  const gfx::Rect everywhere{-gfx::kCoordinateLimit, -gfx::kCoordinateLimit, gfx::kCoordinateLimit,
                             gfx::kCoordinateLimit};
  StampPenIn(pixels, w, px, py, everywhere, INT64_MAX);
}

std::int64_t TxGraphicItem::StampPenIn(LxPixel& pixels, std::int32_t w, double px, double py,
                                       const gfx::Rect& box, std::int64_t most) {
  // A point that is not finite or lies off any canvas stamps nothing.
  if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > gfx::kCoordinateLimit ||
      std::fabs(py) > gfx::kCoordinateLimit)
    return 0;
  // A negative width acts as 0.
  w = std::max(w, 0);
  const std::int64_t r = std::int64_t{w} + 1;
  // The squared radius in whole pixels. Width 3 gives r = 4 and reach 16/4 = 4, so cells within
  // distance 2 of the centre are covered.
  const std::int64_t reach = r * r / 4;
  const auto cx = static_cast<std::int64_t>(std::trunc(px));
  const auto cy = static_cast<std::int64_t>(std::trunc(py));
  // Only the cells of the box: a disc that misses it looks at nothing.
  const std::int64_t top = std::max(cy - r, std::int64_t{box.top});
  // The window spans r cells on each side of the truncated centre, cut to the box, whose right and
  // bottom edges are exclusive.
  const std::int64_t bottom = std::min(cy + r, std::int64_t{box.bottom} - 1);
  const std::int64_t left = std::max(cx - r, std::int64_t{box.left});
  const std::int64_t right = std::min(cx + r, std::int64_t{box.right} - 1);
  if (top > bottom || left > right) return 0;
  // Counted before any cell is touched, so a refused stamp leaves the map unchanged.
  const std::int64_t looked = (bottom - top + 1) * (right - left + 1);
  if (looked > most) return -1;
  for (std::int64_t y = top; y <= bottom; ++y) {
    for (std::int64_t x = left; x <= right; ++x) {
      const double ddx = static_cast<double>(x) - px;
      const double ddy = static_cast<double>(y) - py;
      // Cells outside the disc are skipped; the rest go through CoverAt's finer tests.
      if (ddx * ddx + ddy * ddy > static_cast<double>(reach)) continue;
      RxPixel& cell =
          pixels.CoverageCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      CoverAt(cell, w, static_cast<float>(px - static_cast<double>(x)),
              static_cast<float>(py - static_cast<double>(y)));
    }
  }
  return looked;
}

void TxGraphicItem::CoverAt(RxPixel& cell, std::int32_t w, float dx, float dy) {
  // A full cell needs no more work, because coverage bits are only ever added.
  if (cell.Full) return;
  // The whole-pixel test comes first; passing it marks the cell full and skips the sub-pixel
  // grids.
  if (Squares(std::fabs(dx), std::fabs(dy)) <= Limit(w)) {
    cell.Full = true;
    return;
  }
  // Offsets and width are scaled by 4 for the quarter-pixel grid and by 16 for the sixteenth grid,
  // so the same Limit formula works at each scale.
  const float ex = 4 * dx;
  const float ey = 4 * dy;
  const double sub_limit = Limit(4 * std::int64_t{w});
  const double fine_limit = Limit(16 * std::int64_t{w});
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const int index = 4 * j + i;
      const auto bit = static_cast<std::uint16_t>(1u << index);
      if ((cell.Sub & bit) != 0) continue;
      // From the pen's centre to the quarter's centre, in quarter pixels.
      const float u = static_cast<float>(i) - ex - 1.5f;
      const float v = static_cast<float>(j) - ey - 1.5f;
      if (Squares(std::fabs(u), std::fabs(v)) <= sub_limit) {
        cell.Sub |= bit;
        continue;
      }
      const float fu = 4 * u;
      const float fv = 4 * v;
      // A quarter that is not covered as a whole gets its own 4-by-4 fine bits, which are likewise
      // only added to.
      for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k)
          if (Squares(std::fabs(static_cast<float>(k) + fu - 1.5f),
                      std::fabs(static_cast<float>(l) + fv - 1.5f)) <= fine_limit)
            cell.Fine[static_cast<std::size_t>(index)] |=
                static_cast<std::uint16_t>(1u << (4 * l + k));
    }
  }
}

int TxGraphicItem::Coverage(const RxPixel& cell) {
  if (cell.Full) return 255;
  // A covered quarter counts 16 and a fine bit counts 1. Fine bits are counted only in uncovered
  // quarters, so 5 quarters and 7 fine bits give 87, and 16 quarters give 256, which is clamped to
  // 255.
  int c = 16 * std::popcount(cell.Sub);
  for (int index = 0; index < 16; ++index)
    if ((cell.Sub & (1u << index)) == 0)
      c += std::popcount(cell.Fine[static_cast<std::size_t>(index)]);
  return std::min(c, 255);
}

void TxGraphicItem::RenderCoverage(gfx::Canvas& canvas, const LxPixel& pixels, gfx::Colour colour) {
  const RxBlendColour pen = TxColourHelper::ChannelsOf(colour);
  for (const RxPixel& cell : pixels.Pixels()) {
    const int c = Coverage(cell);
    // A cell with zero coverage leaves its canvas pixel untouched.
    if (c == 0) continue;
    const RxBlendColour was = TxColourHelper::ChannelsOf(canvas.pixel(cell.X, cell.Y));
    // An integer blend weighted by coverage out of 255: ink 255 over paper 0 at c = 87 gives 87,
    // and c = 255 gives pure ink.
    const auto mix = [c](int ink, int paper) { return (ink * c + paper * (255 - c)) / 255; };
    canvas.setPixel(
        cell.X, cell.Y,
        gfx::rgbColour(mix(pen.Red, was.Red), mix(pen.Green, was.Green), mix(pen.Blue, was.Blue)));
  }
}

}  // namespace kv
