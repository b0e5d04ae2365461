// Graphic items: the base of the drawn mathematical kinds (system text 37,
// rule box 38, graphic 39, line 40, conic 41, graph 43). They have data
// classes and drawing but no loader, so no page shows them: each class
// reads its own row with a column list of its own (Fields) and draws itself
// at a corner of a canvas; a graphic (kind 39) draws them as its items.
//
// The anti-aliased pen: a pen disc is stamped at many points along a curve
// into a list of partly covered pixels (whole pixels, quarter pixels and
// sixteenth pixels), and the list is then blended onto the canvas in the
// pen's colour. Pixel centres lie on whole coordinates; quarters and
// sixteenths are measured from their centres, so a pen covers the pixels
// on either side of it alike. Coverage only grows, so stamping a pixel
// again never lightens it.
//
// Rows are outside input, and any pen and any size are drawn: the stamps
// are clipped to what the canvas can show, so a pen position whose disc
// misses it costs next to nothing. What bounds the work is a budget
// (TxPenStamps::kBudget): one unit a pen position and one a pixel looked at
// inside the canvas. A drawing that would spend more gives an error-list
// line and draws nothing. Points that are not finite or lie beyond the
// coordinate limit are not stamped. The rule box stamps nothing (the
// platform's pen draws it), so the budget is not its.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"

namespace kv {

namespace gfx {
class Canvas;
}
namespace ui {
class Label;
}

// One partly covered pixel of a curve.
struct RxPixel {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool Full = false;
  // Sub-pixel (i, j), i across and j down, is bit 4j + i.
  std::uint16_t Sub = 0;
  // Sample (k, l) of sub-pixel (i, j) is bit 4l + k of Fine[4j + i].
  std::array<std::uint16_t, 16> Fine{};
};

// Partly covered pixels, sorted by Y, then X.
class LxPixel {
 public:
  // The cell of (x, y), inserted in its sorted place when it is missing.
  RxPixel& CoverageCell(std::int32_t x, std::int32_t y);
  const std::vector<RxPixel>& Pixels() const { return pixels_; }
  int Count() const { return static_cast<int>(pixels_.size()); }

 private:
  std::vector<RxPixel> pixels_;
};

// The pen of one drawing, stamped into a coverage list: clipped to the
// canvas's drawable box and within the budget of work.
class TxPenStamps {
 public:
  // Units of work one drawing may spend: a unit a pen position, and one
  // for every pixel a position looks at inside the box.
  static constexpr std::int64_t kBudget = std::int64_t{1} << 26;

  TxPenStamps(const gfx::Rect& box, std::int32_t pen_width);
  // Stamps the pen at (px, py); false once the budget is spent, and then
  // nothing more is stamped.
  bool Stamp(double px, double py);
  // Whether at least this many more pen positions are within the budget
  // (asked before a loop whose count is known, so that a hopeless one
  // does not start).
  bool Affords(std::int64_t positions) const;
  bool Spent() const { return spent_; }
  const LxPixel& Pixels() const { return pixels_; }

 private:
  LxPixel pixels_;
  gfx::Rect box_;
  std::int32_t pen_width_;
  std::int64_t used_ = 0;
  bool spent_ = false;
};

class TxGraphicItem : public TxEntity {
 public:
  explicit TxGraphicItem(std::int32_t id) : TxEntity(id) {}

  // Draws the item with its top-left corner at (x, y); progress, when
  // given, shows what is being drawn.
  virtual void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) = 0;

  // The row again, with the kind's own columns.
  void Reload() override;
  // Writes the row with the kind's columns (nothing while packed).
  void Save() override;
  // The kind's columns, in order.
  virtual const LxFieldRecord& Fields() const = 0;

  // The coverage of a pen disc of width w centred at the real point (px, py).
  static void StampPen(LxPixel& pixels, std::int32_t w, double px, double py);
  // The same, only for the cells inside box; answers how many cells it
  // looked at (none when the disc misses the box), or -1, stamping nothing,
  // when that would be more than most.
  static std::int64_t StampPenIn(LxPixel& pixels, std::int32_t w, double px, double py,
                                 const gfx::Rect& box, std::int64_t most);
  // Marks what a pen of width w whose centre lies at (cell.X + dx,
  // cell.Y + dy) covers of the cell.
  static void CoverAt(RxPixel& cell, std::int32_t w, float dx, float dy);
  // The coverage of a cell, 0 to 255.
  static int Coverage(const RxPixel& cell);
  // Blends every pixel of the list onto the canvas in colour (a stored
  // colour; its red, green and blue are used).
  static void RenderCoverage(gfx::Canvas& canvas, const LxPixel& pixels, gfx::Colour colour);

 protected:
  // The error-list line of a drawing over the budget.
  void LogOverBudget() const;
  // The phased constructor of a graphic item without a registered class:
  // the kind's set-up, then the load with its own columns.
  template <class T>
  static std::unique_ptr<T> Make(std::int32_t id) {
    auto item = std::make_unique<T>(id);
    TxGraphicItem& base = *item;
    base.SetUpKind();
    base.Reload();
    return item;
  }
  // Table store only: a new row named name; while packed the defaults.
  template <class T>
  static std::unique_ptr<T> MakeNamed(const std::string& name) {
    auto item = std::make_unique<T>(0);
    TxGraphicItem& base = *item;
    base.SetUpKind();
    base.CreateRecord(name, base.Fields());
    base.Reload();
    return item;
  }
};

// The graphic item of a kind (37 to 41, 43) for row id; none for any other
// kind, or when the kind's table holds no such row.
std::unique_ptr<TxGraphicItem> CreateGraphicItemOfKind(KindCode kind, std::int32_t id);

}  // namespace kv
