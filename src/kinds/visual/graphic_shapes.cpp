/*
 * Gives rule boxes, lines, conics and graphs their column lists and their drawing. Each Columns
 * builds its list once, in a function-local static, with the ID and name columns first. Lines,
 * conics and graphs share one path. A TxPenStamps is made on the canvas's clip box. Affords checks
 * the count of pen positions the loop will take before the loop starts. Each point along the curve
 * is stamped, and the coverage is blended in the row's colour only when every stamp stayed within
 * the budget. The rule box does not use this path: it sets the canvas's pen and brush and draws
 * with them.
 */
#include "kinds/visual/graphic_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/event.h"
#include "core/helper.h"
#include "kinds/visual/colour.h"
#include "platform/gfx/canvas.h"
#include "store/number_text.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Pen positions per pixel of a curve's length.
constexpr int kStampsPerPixel = 16;

// The ID and name always come first, so a kind's own columns start at index 2, which is where
// every kXxxField constant in the header starts.
LxFieldRecord ColumnsOf(std::initializer_list<RxFieldRecord> own) {
  LxFieldRecord fields;
  fields.Add(TxHelper::IDFieldDef());
  fields.Add(TxHelper::NameFieldDef());
  for (const RxFieldRecord& f : own) fields.Add(f);
  return fields;
}

// Inverse hyperbolic functions in single precision; the cosine's inverse
// of a value of at most 1 is 0.
float ArcCosh(float v) { return v <= 1 ? 0.0f : std::acosh(v); }
float ArcSinh(float v) { return std::asinh(v); }

// Differs from LogOverBudget: used when the row's values give no drawable shape, not when the work
// would be too much.
void LogUndrawn(const TxGraphicItem& item, const std::string& why) {
  LogError("[Graphic] " + item.TableTag() + " ID=" + std::to_string(item.ID()) + ": " + why +
           ", not drawn");
}

}  // namespace

// ---- Rule boxes ----

const LxFieldRecord& TxRuleBox::Columns() {
  // Built on the first call only; later calls return the same list.
  static const LxFieldRecord columns =
      ColumnsOf({SmallColumn("Style"), SmallColumn("PenWidth"), IntColumn("Width"),
                 IntColumn("Height"), IntColumn("LineColourID"), IntColumn("FillColourID")});
  return columns;
}

void TxRuleBox::Draw(gfx::Canvas& canvas, ui::Label*, std::int32_t x, std::int32_t y) {
  // The platform's pen draws the rule box: no stamping loop runs, so the
  // pen and span limits of the other kinds do not apply. The corners are
  // summed in 64 bits and pulled in to the coordinate limit.
  const std::int32_t style = GetInt(kStyleField) & 0xFF;
  const std::int32_t pen_width = GetInt(kPenWidthField);
  const auto at = [](std::int64_t a, std::int64_t b) { return gfx::clampCoordinate(a + b); };
  const std::int64_t width = GetInt(kWidthField);
  const std::int64_t height = GetInt(kHeightField);
  // Held until the function returns, so every style, including the ones that draw nothing, leaves
  // the canvas's pen and brush as they were.
  const gfx::CanvasStateSaver saved(canvas);
  // Style 3 gets a clear pen of width 1, so its filled box has no outline.
  const bool outlined = style == 0 || style == 1 || style == 2 || style == 4;
  canvas.pen() = outlined
                     ? gfx::Pen{gfx::PenStyle::Solid,
                                TxColourHelper::ColourOf(GetInt(kLineColourIDField)), pen_width}
                     : gfx::Pen{gfx::PenStyle::Clear, 0, 1};
  canvas.brush() =
      style == 3 || style == 4
          ? gfx::Brush{gfx::BrushStyle::Solid, TxColourHelper::ColourOf(GetInt(kFillColourIDField))}
          : gfx::Brush{gfx::BrushStyle::Clear, 0};
  switch (style) {
    case 0:
      canvas.moveTo(x, y);
      canvas.lineTo(x, at(y, height));
      break;
    case 1:
      canvas.moveTo(x, y);
      canvas.lineTo(at(x, width), y);
      break;
    case 2:
    case 3:
    case 4: {
      // Integer halving: a pen of width 5 gives an inset of 2, so the corners are (x + 2, y + 2)
      // and (x + width - 2, y + height - 2). A clear pen gives no inset.
      const std::int64_t inset = outlined ? pen_width / 2 : 0;
      canvas.rectangle(
          gfx::Rect{at(x, inset), at(y, inset), at(x, width - inset), at(y, height - inset)});
      break;
    }
    default:
      break;
  }
}

// ---- Lines ----

const LxFieldRecord& TxLine::Columns() {
  static const LxFieldRecord columns = ColumnsOf(
      {IntColumn("Length"), IntColumn("Angle"), SmallColumn("PenWidth"), IntColumn("ColourID")});
  return columns;
}

void TxLine::Draw(gfx::Canvas& canvas, ui::Label*, std::int32_t x, std::int32_t y) {
  const std::int32_t length = GetInt(kLengthField);
  // Sixteen positions per pixel. A length of 10 gives steps = 160, and the loop stamps 161
  // positions with u = 0, 1/16, ..., 10.
  const std::int64_t steps = kStampsPerPixel * std::int64_t{length};
  TxPenStamps pen(canvas.clipBox(), GetInt(kPenWidthField));
  // A negative length has no pen position: nothing is drawn, and nothing
  // went wrong.
  if (!pen.Affords(std::max<std::int64_t>(steps + 1, 0))) return LogOverBudget();
  // C++ % keeps the dividend's sign, so a negative angle stays negative (down to -1799) and so
  // takes the a < 900 branch.
  const std::int32_t a = GetInt(kAngleField) % 1800;
  const float t = static_cast<float>(a) * kPi / 1800;
  const float c = std::cos(t);
  const float s = std::sin(t);
  for (std::int64_t step = 0; step <= steps; ++step) {
    const float u = static_cast<float>(step) / kStampsPerPixel;
    // Below 900 the walk runs backwards along the length. At a = 450 it goes from (x + L cos t, y)
    // to (x, y + L sin t), so both ends lie right of and below (x, y). From 900 on cos t is 0 or
    // less, and the line runs from (x, y) to the left.
    const float along = a < 900 ? static_cast<float>(length) - u : u;
    // A failed stamp stops the loop, and RenderCoverage is never reached, so nothing partial is
    // drawn.
    if (!pen.Stamp(x + along * c, y + u * s)) return LogOverBudget();
  }
  RenderCoverage(canvas, pen.Pixels(), TxColourHelper::ColourOf(GetInt(kColourIDField)));
}

// ---- Conics ----

const LxFieldRecord& TxConic::Columns() {
  static const LxFieldRecord columns = ColumnsOf(
      {IntColumn("AxisA"), IntColumn("AxisB"), IntColumn("Angle"), SmallColumn("PenWidth"),
       IntColumn("ColourID"), IntColumn("HalfX"), IntColumn("HalfY")});
  return columns;
}

void TxConic::Draw(gfx::Canvas& canvas, ui::Label*, std::int32_t x, std::int32_t y) {
  const std::int64_t a = GetInt(kAxisAField);
  const std::int64_t b = GetInt(kAxisBField);
  // Each axis is a 32-bit value held in 64 bits, so the product cannot overflow. A zero axis
  // returns quietly, with no error line.
  if (a * b == 0) return;
  const float t = static_cast<float>(GetInt(kAngleField) % 3600) * kPi / 1800;
  const float c = std::cos(t);
  const float s = std::sin(t);
  TxPenStamps pen(canvas.clipBox(), GetInt(kPenWidthField));
  // The sign of the product picks the shape, so two negative axes take the ellipse path.
  const bool drawn = a * b > 0 ? DrawEllipse(pen, x, y, c, s) : DrawHyperbola(pen, x, y, c, s);
  if (!drawn) return;
  RenderCoverage(canvas, pen.Pixels(), TxColourHelper::ColourOf(GetInt(kColourIDField)));
}

bool TxConic::DrawEllipse(TxPenStamps& pen, std::int32_t x, std::int32_t y, float c, float s) {
  const auto a = static_cast<float>(GetInt(kAxisAField));
  const auto b = static_cast<float>(GetInt(kAxisBField));
  const float m = std::max(a, b);
  // n is about the circumference of a circle whose radius is the larger axis. For a = 10 and b =
  // 5, m = 10 and n = trunc(62.83) + 1 = 63, giving steps = 1008 and 1009 positions.
  const std::int64_t n = static_cast<std::int64_t>(std::trunc(2 * kPi * m)) + 1;
  const std::int64_t steps = kStampsPerPixel * n;
  // Two negative axes have no pen position: nothing is drawn, and nothing
  // went wrong.
  if (!pen.Affords(std::max<std::int64_t>(steps + 1, 0))) {
    LogOverBudget();
    return false;
  }
  for (std::int64_t k = 0; k <= steps; ++k) {
    // k = steps gives f = 2π, the same point as k = 0, so the curve closes.
    const float f = 2 * kPi * static_cast<float>(k) / static_cast<float>(steps);
    const float u = a * std::cos(f);
    const float v = b * std::sin(f);
    if (!pen.Stamp(x + m + c * u + s * v, y + m - s * u + c * v)) {
      LogOverBudget();
      return false;
    }
  }
  return true;
}

bool TxConic::DrawHyperbola(TxPenStamps& pen, std::int32_t x, std::int32_t y, float c, float s) {
  const auto a = static_cast<float>(GetInt(kAxisAField));
  const auto b = static_cast<float>(GetInt(kAxisBField));
  const auto p = static_cast<float>(GetInt(kHalfXField));
  const auto q = static_cast<float>(GetInt(kHalfYField));
  // The parameter at which u reaches p (through ArcCosh) or v reaches q (through ArcSinh),
  // whichever is larger. ArcCosh gives 0 when p / a is 1 or less.
  const float top = std::max(ArcCosh(p / a), ArcSinh(q / b));
  // d1 and d2 are how much the parameter moves at top when u changes by 1 / a or v by 1 / b. The
  // smaller one sets the step. For a = 10, b = -10 and p = q = 100, top ≈ 2.993 and both come to
  // about 0.01, so count is about 100.
  const float d1 = std::fabs(ArcCosh(std::cosh(top) + 1 / a) - top);
  const float d2 = std::fabs(ArcSinh(std::sinh(top) + 1 / b) - top);
  const float step = std::min(d1, d2);
  // A step of 0 (or one lost to rounding) would take for ever.
  const double count = 1.0 / static_cast<double>(step);
  // Also catches a step that is NaN, because then count is not finite either.
  if (!std::isfinite(top) || !std::isfinite(count) || count >= kMaxSteps) {
    LogUndrawn(*this, "the hyperbola's parameter step is too small");
    return false;
  }
  const std::int64_t n = static_cast<std::int64_t>(count) + 1;
  const std::int64_t steps = kStampsPerPixel * n;
  // The loop takes 2·steps + 1 values of k and stamps twice for each: the point and its mirror.
  if (!pen.Affords(2 * (2 * steps + 1))) {
    LogOverBudget();
    return false;
  }
  for (std::int64_t k = -steps; k <= steps; ++k) {
    const float parameter = static_cast<float>(k) * top / static_cast<float>(steps);
    const float u = a * std::cosh(parameter);
    const float v = b * std::sinh(parameter);
    const float rx = c * u + s * v;
    const float ry = -s * u + c * v;
    // Points outside the half box are skipped before Stamp, so they spend no budget.
    if (std::fabs(rx) > p || std::fabs(ry) > q) continue;
    // The second stamp is the first point mirrored through the centre (x + p, y + q), which draws
    // the other branch.
    if (!pen.Stamp(x + p + rx, y + q + ry) || !pen.Stamp(x + p - rx, y + q - ry)) {
      LogOverBudget();
      return false;
    }
  }
  return true;
}

// ---- Graphs ----

const LxFieldRecord& TxGraph::Columns() {
  const auto real = [](const char* name) {
    // A text column, 30 wide, whose default is "0".
    return MakeFieldDef(name, kFieldString, 30, false, Variant("0"), true);
  };
  static const LxFieldRecord columns =
      ColumnsOf({IntColumn("FunctionID"), IntColumn("VariableID"), SmallColumn("PenWidth"),
                 IntColumn("ColourID"), real("XMin"), real("XMax"), real("YMin"), real("YMax"),
                 IntColumn("HalfX"), IntColumn("HalfY")});
  return columns;
}

float TxGraph::Range(int field) const {
  // The ranges are numbers the project stores, with a '.', not texts in
  // the user's format.
  const std::optional<double> v = ReadRealText(TrimBlanks(GetValue(field).AsString()), '.');
  // Text that does not parse becomes NaN, which Draw's isfinite check then rejects.
  return v ? static_cast<float>(*v) : std::numeric_limits<float>::quiet_NaN();
}

void TxGraph::Draw(gfx::Canvas& canvas, ui::Label*, std::int32_t x, std::int32_t y) {
  const std::int32_t half_x = GetInt(kHalfXField);
  const std::int32_t half_y = GetInt(kHalfYField);
  TxEvent event;
  TxEntity* variable_entity = event.FindProjectItem(kKindVariable, GetInt(kVariableIDField));
  TxValueHolder* variable = variable_entity != nullptr ? variable_entity->AsValueHolder() : nullptr;
  if (variable == nullptr) return;
  const float x_min = Range(kXMinField);
  // Units per pixel. When half_x is 0 this float division gives inf or NaN, and the check below
  // catches it. For an x range of -10 to 10 and a half_x of 100, dx = 0.1.
  const float dx = (Range(kXMaxField) - x_min) / static_cast<float>(2 * half_x);
  const float dy = (Range(kYMaxField) - Range(kYMinField)) / static_cast<float>(2 * half_y);
  // A negative half width has no point to plot: nothing is drawn, and
  // nothing went wrong.
  if (half_x < 0) return;
  // No span (or one that is not a number) has no scale.
  if (half_x == 0 || half_y == 0 || !std::isfinite(x_min) || !std::isfinite(dx) ||
      !std::isfinite(dy) || dx == 0 || dy == 0) {
    LogUndrawn(*this, "its range or half size is empty");
    return;
  }
  const std::int32_t function = GetInt(kFunctionIDField);
  TxPenStamps pen(canvas.clipBox(), GetInt(kPenWidthField));
  // Counts only the main loop's samples: four per pixel across 2·half_x pixels, plus one. The
  // filling points are counted by Stamp as they happen, and the loop ends once Spent turns true.
  if (!pen.Affords(8 * std::int64_t{half_x} + 1)) return LogOverBudget();
  const auto plot = [&](float at) {
    // The function may have freed the variable's page; it is asked again.
    if (TxEntity* v = event.FindProjectItem(kKindVariable, GetInt(kVariableIDField)))
      if (TxValueHolder* holder = v->AsValueHolder()) holder->SetCurrentValue(Variant(double{at}));
    const auto value = static_cast<float>(event.RealOperand(kKindFunction, function));
    // x is at / dx pixels from the centre: at = 2.5 with dx = 0.1 is 25 pixels to the right. y is
    // subtracted because the canvas's y grows downwards. Stamp's result is ignored here; the loop
    // reads Spent instead.
    pen.Stamp(x + half_x + at / dx, y + half_y - value / dy);
    return value;
  };
  const Variant kept = variable->CurrentValue();
  float x_prev = 0;
  float y_prev = 0;
  for (std::int64_t i = 0; i <= 8 * std::int64_t{half_x} && !pen.Spent(); ++i) {
    // Quarter-pixel sampling. i = 8·half_x gives x_min + 2·half_x·dx, which is XMax.
    const float at = x_min + static_cast<float>(i) * dx / 4;
    const float value = plot(at);
    // A NaN value fails this comparison, so it gets no filling.
    if (i > 0 && std::fabs(value - y_prev) > dy) {
      const double rows = std::fabs(static_cast<double>(value) - y_prev) / dy;
      if (rows >= 0 && rows < kMaxFill - 1) {
        // A jump of 3.5 rows gives k = 4. The function is evaluated at three x values between the
        // two samples, a quarter, a half and three quarters of the way. The jump must be under
        // kMaxFill - 1 rows, and an infinite jump fails the test.
        const int k = static_cast<int>(rows) + 1;
        for (int j = 1; j < k; ++j)
          plot(x_prev + static_cast<float>(j) * (at - x_prev) / static_cast<float>(k));
      }
    }
    x_prev = at;
    y_prev = value;
  }
  // The old value is put back before the budget check, so a drawing over the budget still restores
  // it. The variable is looked up again for the same reason as in plot.
  if (TxEntity* v = event.FindProjectItem(kKindVariable, GetInt(kVariableIDField)))
    if (TxValueHolder* holder = v->AsValueHolder()) holder->SetCurrentValue(kept);
  if (pen.Spent()) return LogOverBudget();
  RenderCoverage(canvas, pen.Pixels(), TxColourHelper::ColourOf(GetInt(kColourIDField)));
}

}  // namespace kv
