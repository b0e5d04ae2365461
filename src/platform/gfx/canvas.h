#pragma once
// A canvas draws on a Bitmap (a picture or a window's back buffer) with a pen
// and a brush, in the classic desktop geometry:
// - right and bottom edges are exclusive: rectangle(0, 0, 10, 10) touches
//   pixels 0..9;
// - a pen wider than one pixel is centred on the outline (width/2 pixels
//   outside it, (width-1)/2 inside); width 0 draws as 1;
// - with a clear pen a shape is only filled, and the filled area is one
//   pixel smaller on the right and at the bottom (the outline's place);
// - a line's end point is not drawn; nothing is anti-aliased.
// Every operation honours the clip (a rectangle or a region of rectangles)
// and the surface edge. Colours are stored colours (colour.h); pixel() and
// setPixel() speak them too.
#include <cstdint>
#include <span>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"

namespace kv::gfx {

class Picture;

enum class BrushStyle { Solid, Clear };
enum class PenStyle { Solid, Clear };

struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Colour colour = 0x00FFFFFF;
  friend bool operator==(const Brush&, const Brush&) = default;
};

struct Pen {
  PenStyle style = PenStyle::Solid;
  Colour colour = 0x00000000;
  int width = 1;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// What drawing code saves before it changes the pen and brush, and restores
// afterwards.
struct CanvasState {
  Pen pen;
  Brush brush;
};

class Canvas {
 public:
  explicit Canvas(Bitmap& target) : target_(&target) {}

  Bitmap& bitmap() { return *target_; }
  const Bitmap& bitmap() const { return *target_; }
  int width() const { return target_->width(); }
  int height() const { return target_->height(); }

  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }
  Brush& brush() { return brush_; }
  const Brush& brush() const { return brush_; }
  CanvasState save() const { return CanvasState{pen_, brush_}; }
  void restore(const CanvasState& s) {
    pen_ = s.pen;
    brush_ = s.brush;
  }

  // --- clip ---
  // No clip: the whole surface. An empty clip rectangle or region clips
  // everything away.
  void setClipRect(const Rect& r) { setClipRegion(Region(r)); }
  void setClipRegion(const Region& region);
  void clearClip() {
    clipped_ = false;
    clip_.clear();
  }
  bool hasClip() const { return clipped_; }
  const Region& clipRegion() const { return clip_; }
  // The rectangle that bounds what can be drawn: the clip's bounds inside
  // the surface, or the surface.
  Rect clipBox() const;
  // Whether a pixel may be drawn (inside the surface and the clip).
  bool visible(int x, int y) const;

  // --- filling and shapes ---
  // Fills r with the brush (nothing with a clear brush); no pen, no
  // shrinking: every pixel of r inside the clip.
  void fillRect(const Rect& r);
  // Fills r with a colour, whatever the brush.
  void fillRect(const Rect& r, Colour colour);
  void rectangle(const Rect& r);
  // Corner ellipse ellipseWidth by ellipseHeight (the system's shapes use 5 by 5).
  void roundRect(const Rect& r, int ellipseWidth = 5, int ellipseHeight = 5);
  void ellipse(const Rect& r);
  // Filled with the brush (alternate rule), outlined with the pen.
  void polygon(std::span<const Point> points);

  // --- lines (pen colour and width, end point not drawn) ---
  void moveTo(int x, int y) { penPos_ = Point{x, y}; }
  void lineTo(int x, int y);
  Point penPosition() const { return penPos_; }
  void polyline(std::span<const Point> points);

  // --- pixels ---
  // The pixel as a stored colour 0x00BBGGRR (0 outside the surface).
  Colour pixel(int x, int y) const;
  void setPixel(int x, int y, Colour colour);
  // Blends colour into the pixel at alpha 0..255:
  // channel = (new * alpha + old * (255 - alpha)) div 255.
  void blendPixel(int x, int y, int alpha, Colour colour);
  // Blends colour through a mask of coverage levels 0..maxLevel (rows top
  // first, stride bytes apart) with its top-left corner at (x, y):
  // channel = (new * level + old * (maxLevel - level)) div maxLevel.
  // Glyph bitmaps use maxLevel 64 (the fast path: a shift per pixel).
  // Only pixels inside `within` (when given), the clip and the surface change.
  void blendMask(int x, int y, const uint8_t* levels, int maskWidth, int maskHeight, int stride,
                 int maxLevel, Colour colour, const Rect* within = nullptr);

  // --- copies ---
  // Copies srcRect of source into destRect of this canvas, stretched
  // nearest-neighbour when the sizes differ. Source pixels outside the
  // source surface leave the destination unchanged. The source may be this
  // canvas (overlap is handled).
  void copyRect(const Rect& destRect, const Canvas& source, const Rect& srcRect);
  void copyRect(const Rect& destRect, const Bitmap& source, const Rect& srcRect);
  // A bitmap at its own size with its top-left at (x, y).
  void draw(int x, int y, const Bitmap& picture);
  // A bitmap stretched (nearest neighbour) into r.
  void stretchDraw(const Rect& r, const Bitmap& picture);
  // A picture (bitmap or metafile; defined in picture.cpp).
  void draw(int x, int y, const Picture& picture);
  void stretchDraw(const Rect& r, const Picture& picture);

  // Fills the pixels x0..x1-1 of row y with a pixel value 0x00RRGGBB,
  // clipped. The building block of every fill.
  void fillSpan(int y, int x0, int x1, uint32_t pixel);

 private:
  using RowSpan = bool (*)(const Rect& box, int ew, int eh, int y, int& x0, int& x1);
  void drawShape(const Rect& r, int ew, int eh, RowSpan span);
  void fillShape(const Rect& box, int ew, int eh, RowSpan span, uint32_t pixel);
  void penDot(int x, int y, int w, uint32_t pixel);
  void line(Point from, Point to, int w, uint32_t pixel);
  // Clip rectangles within the surface (the surface alone when no clip).
  template <typename Fn>
  void forEachClip(const Rect& area, Fn&& fn) const;

  Bitmap* target_;
  Pen pen_;
  Brush brush_;
  Point penPos_;
  Region clip_;
  bool clipped_ = false;
};

// Saves a canvas's pen and brush and restores them when it goes.
class CanvasStateSaver {
 public:
  explicit CanvasStateSaver(Canvas& canvas) : canvas_(canvas), state_(canvas.save()) {}
  ~CanvasStateSaver() { canvas_.restore(state_); }
  CanvasStateSaver(const CanvasStateSaver&) = delete;
  CanvasStateSaver& operator=(const CanvasStateSaver&) = delete;

 private:
  Canvas& canvas_;
  CanvasState state_;
};

}  // namespace kv::gfx
