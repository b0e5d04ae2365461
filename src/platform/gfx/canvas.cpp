#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kv::gfx {
namespace {

// Largest pen the canvas draws; wider pens are drawn this wide.
constexpr int kMaxPenWidth = 4096;

int penWidth(const Pen& pen) { return std::clamp(pen.width, 1, kMaxPenWidth); }

// Coordinates far beyond any surface are pulled in to the coordinate limit,
// so that widths, centres and pen insets never overflow.
Rect bounded(const Rect& r) {
  return Rect{clampCoordinate(r.left), clampCoordinate(r.top), clampCoordinate(r.right),
              clampCoordinate(r.bottom)};
}

// Row spans of the three outlines inside a box (right/bottom exclusive). A
// span [x0, x1) is answered for a row inside the shape.
bool rectSpan(const Rect& box, int, int, int y, int& x0, int& x1) {
  if (box.empty() || y < box.top || y >= box.bottom) return false;
  x0 = box.left;
  x1 = box.right;
  return true;
}

// A pixel belongs to the ellipse inscribed in box when its centre lies on or
// inside it. Spans are made symmetric about the box's centre so that shapes
// do not lean to one side through rounding.
bool ellipseSpan(const Rect& box, int, int, int y, int& x0, int& x1) {
  if (box.empty() || y < box.top || y >= box.bottom) return false;
  const double rx = box.width() / 2.0;
  const double ry = box.height() / 2.0;
  const double dy = (y + 0.5) - (box.top + ry);
  const double t = 1.0 - (dy / ry) * (dy / ry);
  const double hx = t > 0 ? rx * std::sqrt(t) : 0.0;
  const double cx = box.left + rx;
  int left = static_cast<int>(std::ceil(cx - hx - 0.5 - 1e-9));
  // Rows near the poles of a narrow ellipse keep at least the centre pixel.
  left = std::clamp(left, box.left, box.left + (box.width() - 1) / 2);
  x0 = left;
  x1 = box.left + box.right - left;
  return true;
}

bool roundSpan(const Rect& box, int ew, int eh, int y, int& x0, int& x1) {
  if (box.empty() || y < box.top || y >= box.bottom) return false;
  ew = std::min(ew, box.width());
  eh = std::min(eh, box.height());
  if (ew < 2 || eh < 2) return rectSpan(box, 0, 0, y, x0, x1);
  int inset = 0;
  int c0 = 0;
  int c1 = 0;
  if (y < box.top + eh / 2) {
    ellipseSpan(Rect{box.left, box.top, box.left + ew, box.top + eh}, 0, 0, y, c0, c1);
    inset = c0 - box.left;
  } else if (y >= box.bottom - eh / 2) {
    ellipseSpan(Rect{box.left, box.bottom - eh, box.left + ew, box.bottom}, 0, 0, y, c0, c1);
    inset = c0 - box.left;
  }
  x0 = box.left + inset;
  x1 = box.right - inset;
  return true;
}

uint8_t blendChannel(int oldValue, int newValue, int level, int maxLevel) {
  return static_cast<uint8_t>((newValue * level + oldValue * (maxLevel - level)) / maxLevel);
}

uint32_t blendPixelValue(uint32_t old, uint32_t colour, int level, int maxLevel) {
  const uint32_t r = blendChannel((old >> 16) & 0xFF, (colour >> 16) & 0xFF, level, maxLevel);
  const uint32_t g = blendChannel((old >> 8) & 0xFF, (colour >> 8) & 0xFF, level, maxLevel);
  const uint32_t b = blendChannel(old & 0xFF, colour & 0xFF, level, maxLevel);
  return (r << 16) | (g << 8) | b;
}

// The same rule for 64 levels without a division: red and blue are blended
// together in one word (each product stays below 2^14, so the channels cannot
// reach each other). Pixels without ink and fully inked ones, most of a
// glyph's box, take no arithmetic.
void blendRow64(uint32_t* pixels, const uint8_t* levels, int count, uint32_t colour) {
  const uint32_t colourRedBlue = colour & 0x00FF00FFu;
  const uint32_t colourGreen = colour & 0x0000FF00u;
  for (int i = 0; i < count; ++i) {
    const uint32_t level = levels[i];
    if (level == 0) continue;
    if (level >= 64) {
      pixels[i] = colour;
      continue;
    }
    const uint32_t rest = 64 - level;
    const uint32_t old = pixels[i];
    const uint32_t redBlue =
        ((colourRedBlue * level + (old & 0x00FF00FFu) * rest) >> 6) & 0x00FF00FFu;
    const uint32_t green = ((colourGreen * level + (old & 0x0000FF00u) * rest) >> 6) & 0x0000FF00u;
    pixels[i] = redBlue | green;
  }
}

}  // namespace

// --- clip ---

void Canvas::setClipRegion(const Region& region) {
  clip_ = region;
  clipped_ = true;
}

Rect Canvas::clipBox() const {
  const Rect surface{0, 0, width(), height()};
  return clipped_ ? clip_.bounds().intersect(surface) : surface;
}

bool Canvas::visible(int x, int y) const {
  return target_->contains(x, y) && (!clipped_ || clip_.contains(x, y));
}

template <typename Fn>
void Canvas::forEachClip(const Rect& area, Fn&& fn) const {
  const Rect a = area.intersect(Rect{0, 0, width(), height()});
  if (a.empty()) return;
  if (!clipped_) {
    fn(a);
    return;
  }
  for (const Rect& c : clip_.rects()) {
    const Rect part = c.intersect(a);
    if (!part.empty()) fn(part);
  }
}

// --- filling ---

void Canvas::fillSpan(int y, int x0, int x1, uint32_t pixel) {
  forEachClip(Rect{x0, y, x1, y + 1}, [&](const Rect& c) {
    uint32_t* row = target_->row(c.top);
    std::fill(row + c.left, row + c.right, pixel);
  });
}

void Canvas::fillRect(const Rect& r) {
  if (brush_.style == BrushStyle::Clear) return;
  fillRect(r, brush_.colour);
}

void Canvas::fillRect(const Rect& r, Colour colour) {
  const uint32_t pixel = resolveColour(colour);
  forEachClip(r, [&](const Rect& c) {
    for (int y = c.top; y < c.bottom; ++y) {
      uint32_t* row = target_->row(y);
      std::fill(row + c.left, row + c.right, pixel);
    }
  });
}

void Canvas::fillShape(const Rect& box, int ew, int eh, RowSpan span, uint32_t pixel) {
  const Rect rows = box.intersect(clipBox());
  for (int y = rows.top; y < rows.bottom; ++y) {
    int x0 = 0;
    int x1 = 0;
    if (span(box, ew, eh, y, x0, x1)) fillSpan(y, x0, x1, pixel);
  }
}

void Canvas::drawShape(const Rect& shape, int ew, int eh, RowSpan span) {
  const Rect r = bounded(shape);
  const bool fill = brush_.style == BrushStyle::Solid;
  const uint32_t brushPixel = resolveColour(brush_.colour);
  if (pen_.style == PenStyle::Clear) {
    // Without an outline the shape gives up the outline's pixels on the
    // right and at the bottom.
    if (fill) fillShape(Rect{r.left, r.top, r.right - 1, r.bottom - 1}, ew, eh, span, brushPixel);
    return;
  }
  const int w = penWidth(pen_);
  const int out = w / 2;
  const int in = (w - 1) / 2;
  const Rect outer{r.left - out, r.top - out, r.right + out, r.bottom + out};
  const Rect inner{r.left + in + 1, r.top + in + 1, r.right - 1 - in, r.bottom - 1 - in};
  const int iew = std::max(0, ew - (outer.width() - inner.width()));
  const int ieh = std::max(0, eh - (outer.height() - inner.height()));
  const uint32_t penPixel = resolveColour(pen_.colour);

  const Rect rows = outer.intersect(clipBox());
  for (int y = rows.top; y < rows.bottom; ++y) {
    int a = 0;
    int b = 0;
    if (!span(outer, ew, eh, y, a, b)) continue;
    // A one-pixel outline is the shape's boundary: the pixels with a
    // neighbour outside it. A wider one is the shape less the shape of
    // the inner box, and still reaches the neighbouring rows' ends, so
    // that it stays connected where the curve is flat.
    int c = a + 1;
    int d = b - 1;
    if (w > 1 && (inner.empty() || !span(inner, iew, ieh, y, c, d) || c >= d)) {
      fillSpan(y, a, b, penPixel);
      continue;
    }
    int nearA = a;
    int nearB = b;
    bool bothNeighbours = true;
    for (int ny : {y - 1, y + 1}) {
      int na = 0;
      int nb = 0;
      if (span(outer, ew, eh, ny, na, nb)) {
        nearA = std::max(nearA, std::min(na, b));
        nearB = std::min(nearB, std::max(nb, a));
      } else {
        bothNeighbours = false;
      }
    }
    if (w == 1 && !bothNeighbours) {
      fillSpan(y, a, b, penPixel);
      continue;
    }
    const int leftEnd = std::max({c, a + 1, nearA});
    const int rightStart = std::min({d, b - 1, nearB});
    if (leftEnd >= rightStart) {
      fillSpan(y, a, b, penPixel);
      continue;
    }
    if (fill) fillSpan(y, leftEnd, rightStart, brushPixel);
    fillSpan(y, a, leftEnd, penPixel);
    fillSpan(y, rightStart, b, penPixel);
  }
}

void Canvas::rectangle(const Rect& r) { drawShape(r, 0, 0, &rectSpan); }

void Canvas::roundRect(const Rect& r, int ellipseWidth, int ellipseHeight) {
  drawShape(r, std::max(0, ellipseWidth), std::max(0, ellipseHeight), &roundSpan);
}

void Canvas::ellipse(const Rect& r) { drawShape(r, 0, 0, &ellipseSpan); }

void Canvas::polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  if (brush_.style == BrushStyle::Solid && points.size() >= 3) {
    const uint32_t pixel = resolveColour(brush_.colour);
    int top = points[0].y;
    int bottom = points[0].y;
    for (const Point& p : points) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    const Rect rows =
        Rect{0, top, 1, bottom}.intersect(Rect{0, clipBox().top, 1, clipBox().bottom});
    std::vector<double> xs;
    for (int y = rows.top; y < rows.bottom; ++y) {
      // Alternate rule, sampled at the pixels' top-left corners, the
      // points the outline passes through, so fill and outline meet.
      const double yc = y;
      xs.clear();
      for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % points.size()];
        if ((p.y <= yc) == (q.y <= yc)) continue;
        xs.push_back(p.x +
                     (yc - p.y) * static_cast<double>(q.x - p.x) / static_cast<double>(q.y - p.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double x0 = std::clamp(std::ceil(xs[i]), -1.0, static_cast<double>(width()) + 1);
        const double x1 = std::clamp(std::ceil(xs[i + 1]), -1.0, static_cast<double>(width()) + 1);
        fillSpan(y, static_cast<int>(x0), static_cast<int>(x1), pixel);
      }
    }
  }
  if (pen_.style == PenStyle::Solid) {
    const int w = penWidth(pen_);
    const uint32_t pixel = resolveColour(pen_.colour);
    for (size_t i = 0; i < points.size(); ++i)
      line(points[i], points[(i + 1) % points.size()], w, pixel);
  }
  penPos_ = points.back();
}

// --- lines ---

void Canvas::penDot(int x, int y, int w, uint32_t pixel) {
  if (w == 1) {
    if (visible(x, y)) target_->row(y)[x] = pixel;
    return;
  }
  const int out = w / 2;
  const Rect rows = Rect{x - out, y - out, x - out + w, y - out + w}.intersect(clipBox());
  for (int yy = rows.top; yy < rows.bottom; ++yy) fillSpan(yy, rows.left, rows.right, pixel);
}

void Canvas::line(Point from, Point to, int w, uint32_t pixel) {
  const Rect reach{-w, -w, width() + w, height() + w};
  const int64_t steps = std::max(std::abs(static_cast<int64_t>(to.x) - from.x),
                                 std::abs(static_cast<int64_t>(to.y) - from.y));
  if (steps > 2 * (static_cast<int64_t>(reach.width()) + reach.height())) {
    // A line much longer than the surface: keep only the part within
    // reach of it, so far-away coordinates cost nothing.
    double t0 = 0.0;
    double t1 = 1.0;
    const double fx = from.x, fy = from.y;
    const double ddx = static_cast<double>(to.x) - from.x, ddy = static_cast<double>(to.y) - from.y;
    auto clipT = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double t = q / p;
      if (p < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
      return t0 <= t1;
    };
    if (!clipT(-ddx, fx - reach.left) || !clipT(ddx, reach.right - 1 - fx) ||
        !clipT(-ddy, fy - reach.top) || !clipT(ddy, reach.bottom - 1 - fy))
      return;
    const Point end = to;
    from = Point{static_cast<int>(std::lround(fx + t0 * ddx)),
                 static_cast<int>(std::lround(fy + t0 * ddy))};
    if (t1 < 1.0) {
      // The cut end lies outside the surface: one step past it changes nothing drawn.
      to = Point{static_cast<int>(std::lround(fx + t1 * ddx)),
                 static_cast<int>(std::lround(fy + t1 * ddy))};
      to.x += to.x < end.x ? 1 : (to.x > end.x ? -1 : 0);
    }
  }
  // Bresenham from 'from' towards 'to'; the end point itself is not drawn.
  int x = from.x;
  int y = from.y;
  const int64_t dx = std::abs(static_cast<int64_t>(to.x) - from.x);
  const int64_t dy = -std::abs(static_cast<int64_t>(to.y) - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int64_t err = dx + dy;
  while (x != to.x || y != to.y) {
    if (reach.contains(x, y)) penDot(x, y, w, pixel);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Canvas::lineTo(int x, int y) {
  if (pen_.style == PenStyle::Solid)
    line(penPos_, Point{x, y}, penWidth(pen_), resolveColour(pen_.colour));
  penPos_ = Point{x, y};
}

void Canvas::polyline(std::span<const Point> points) {
  if (points.empty()) return;
  moveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
}

// --- pixels ---

Colour Canvas::pixel(int x, int y) const { return colourOfPixel(target_->pixel(x, y)); }

void Canvas::setPixel(int x, int y, Colour colour) {
  if (visible(x, y)) target_->row(y)[x] = resolveColour(colour);
}

void Canvas::blendPixel(int x, int y, int alpha, Colour colour) {
  if (!visible(x, y)) return;
  uint32_t& p = target_->row(y)[x];
  p = blendPixelValue(p, resolveColour(colour), std::clamp(alpha, 0, 255), 255);
}

void Canvas::blendMask(int x, int y, const uint8_t* levels, int maskWidth, int maskHeight,
                       int stride, int maxLevel, Colour colour, const Rect* within) {
  if (!levels || maskWidth <= 0 || maskHeight <= 0 || stride < maskWidth || maxLevel <= 0) return;
  // The mask's box, in 64 bits so that far-off positions cannot overflow,
  // cut to `within` and the surface before the clip is applied.
  int64_t x0 = std::max<int64_t>(x, 0);
  int64_t y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t{x} + maskWidth, width());
  int64_t y1 = std::min<int64_t>(int64_t{y} + maskHeight, height());
  if (within) {
    x0 = std::max<int64_t>(x0, within->left);
    y0 = std::max<int64_t>(y0, within->top);
    x1 = std::min<int64_t>(x1, within->right);
    y1 = std::min<int64_t>(y1, within->bottom);
  }
  if (x1 <= x0 || y1 <= y0) return;
  const Rect area{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                  static_cast<int>(y1)};
  const uint32_t pixel = resolveColour(colour);
  forEachClip(area, [&](const Rect& c) {
    for (int yy = c.top; yy < c.bottom; ++yy) {
      const uint8_t* m = levels + static_cast<size_t>(yy - y) * static_cast<size_t>(stride) +
                         static_cast<size_t>(c.left - x);
      uint32_t* row = target_->row(yy) + c.left;
      const int count = c.right - c.left;
      if (maxLevel == 64)
        blendRow64(row, m, count, pixel);
      else
        for (int i = 0; i < count; ++i) {
          const int level = std::min<int>(m[i], maxLevel);
          if (level == 0) continue;
          row[i] = level == maxLevel ? pixel : blendPixelValue(row[i], pixel, level, maxLevel);
        }
    }
  });
}

// --- copies ---

void Canvas::copyRect(const Rect& destRect, const Canvas& source, const Rect& srcRect) {
  copyRect(destRect, source.bitmap(), srcRect);
}

void Canvas::copyRect(const Rect& destArea, const Bitmap& source, const Rect& srcArea) {
  const Rect destRect = bounded(destArea);
  const Rect srcRect = bounded(srcArea);
  if (destRect.empty() || srcRect.empty() || source.empty()) return;
  if (&source == target_) {
    // Copying within one surface: take the source part aside first.
    const Rect part = srcRect.intersect(Rect{0, 0, source.width(), source.height()});
    if (part.empty()) return;
    Bitmap copy(part.width(), part.height());
    for (int y = part.top; y < part.bottom; ++y)
      std::memcpy(copy.row(y - part.top), source.row(y) + part.left,
                  sizeof(uint32_t) * static_cast<size_t>(part.width()));
    copyRect(destRect, copy, srcRect.offset(-part.left, -part.top));
    return;
  }
  const int64_t dw = destRect.width();
  const int64_t dh = destRect.height();
  const int64_t sw = srcRect.width();
  const int64_t sh = srcRect.height();
  if (dw == sw && dh == sh) {
    // Same size: row copies of the part that both surfaces hold.
    const Rect srcHeld = srcRect.intersect(Rect{0, 0, source.width(), source.height()});
    const int dx = destRect.left - srcRect.left;
    const int dy = destRect.top - srcRect.top;
    forEachClip(srcHeld.offset(dx, dy).intersect(destRect), [&](const Rect& c) {
      for (int y = c.top; y < c.bottom; ++y)
        std::memcpy(target_->row(y) + c.left, source.row(y - dy) + (c.left - dx),
                    sizeof(uint32_t) * static_cast<size_t>(c.width()));
    });
    return;
  }
  // Nearest neighbour: destination pixel i takes source pixel i * s / d.
  std::vector<int> columns;
  forEachClip(destRect, [&](const Rect& c) {
    columns.resize(static_cast<size_t>(c.width()));
    for (int x = c.left; x < c.right; ++x)
      columns[static_cast<size_t>(x - c.left)] =
          srcRect.left + static_cast<int>((x - destRect.left) * sw / dw);
    for (int y = c.top; y < c.bottom; ++y) {
      const int sy = srcRect.top + static_cast<int>((y - destRect.top) * sh / dh);
      if (sy < 0 || sy >= source.height()) continue;
      const uint32_t* src = source.row(sy);
      uint32_t* row = target_->row(y);
      for (int x = c.left; x < c.right; ++x) {
        const int sx = columns[static_cast<size_t>(x - c.left)];
        if (sx >= 0 && sx < source.width()) row[x] = src[sx];
      }
    }
  });
}

void Canvas::draw(int x, int y, const Bitmap& picture) {
  copyRect(Rect::ofSize(x, y, picture.width(), picture.height()), picture,
           Rect{0, 0, picture.width(), picture.height()});
}

void Canvas::stretchDraw(const Rect& r, const Bitmap& picture) {
  copyRect(r, picture, Rect{0, 0, picture.width(), picture.height()});
}

}  // namespace kv::gfx
