/*
 * Parses a Windows metafile, with or without the placeable header, into a list of records of
 * 16-bit parameter words, and later replays those records onto a Canvas inside a destination
 * rectangle. Metafile::parse checks every size against the data and records the natural size.
 * Metafile::play creates a fresh MetafilePlayer for each playback. The player holds the device
 * context: the window and viewport mapping, the selected pen, brush and font, the object table and
 * the saved-state stack. Each drawing record is mapped from logical units to canvas pixels and
 * clipped to the destination.
 */
#include "platform/gfx/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/decode_error.h"
#include "platform/gfx/text_hook.h"

namespace kv::gfx {
namespace {

// Only the first four bytes are compared with this key; a match means a placeable header comes
// before the standard header.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint64_t kPlaceableSize = 22;
constexpr uint64_t kHeaderSize = 18;
constexpr int kDefaultUnitsPerInch = 1440;
// SaveDc records beyond this depth are dropped, so a hostile file cannot grow the stack without
// bound.
constexpr size_t kMaxSavedStates = 64;

// Record functions that are replayed.
enum Function : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kRealizePalette = 0x0035,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetTextAlign = 0x012E,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetViewportOrg = 0x020D,
  kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F,
  kOffsetViewportOrg = 0x0211,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kCreateRegion = 0x06FF,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
};

// Little-endian reads with no bounds check, so every caller checks the size first.
uint32_t le16(std::span<const uint8_t> b, uint64_t at) {
  return b[at] | (uint32_t{b[at + 1]} << 8);
}
uint32_t le32(std::span<const uint8_t> b, uint64_t at) {
  return le16(b, at) | (le16(b, at + 2) << 16);
}

}  // namespace

// The reset before parsing clears any earlier picture. The reset after a failure throws away
// records and sizes that were read before the bad record.
bool Metafile::parse(std::span<const uint8_t> bytes, std::string& error) {
  *this = Metafile{};
  if (parseRecords(bytes, error)) return true;
  *this = Metafile{};
  return false;
}

bool Metafile::parseRecords(std::span<const uint8_t> bytes, std::string& error) {
  uint64_t at = 0;
  // Fewer than four bytes cannot hold the key, so the data is treated as a plain metafile and the
  // header check below rejects it.
  if (bytes.size() >= 4 && le32(bytes, 0) == kPlaceableKey) {
    if (bytes.size() < kPlaceableSize) return fail(error, "truncated placeable header");
    auto s16 = [&](uint64_t o) { return static_cast<int16_t>(le16(bytes, o)); };
    // The bounds are signed 16-bit values at offsets 6, 8, 10 and 12, in the order left, top,
    // right, bottom.
    bounds_ = Rect{s16(6), s16(8), s16(10), s16(12)};
    const int inch = static_cast<int>(le16(bytes, 14));
    // Zero units per inch would divide by zero, so it falls back to 1440.
    const int unitsPerInch = inch > 0 ? inch : kDefaultUnitsPerInch;
    placeable_ = true;
    // Pixels at 96 dpi, rounded to the nearest. For example, 1000 units at 1440 per inch gives
    // (96000 + 720) / 1440 = 67.
    width_ = static_cast<int>(
        (std::abs(static_cast<int64_t>(bounds_.width())) * 96 + unitsPerInch / 2) / unitsPerInch);
    height_ = static_cast<int>(
        (std::abs(static_cast<int64_t>(bounds_.height())) * 96 + unitsPerInch / 2) / unitsPerInch);
    at = kPlaceableSize;
  }
  // at is 0 or 22 here and never exceeds the size, so this unsigned subtraction cannot wrap.
  if (bytes.size() - at < kHeaderSize) return fail(error, "truncated metafile header");
  const uint32_t type = le16(bytes, at);
  const uint32_t headerWords = le16(bytes, at + 2);
  // The standard header is 9 words, which is the 18 bytes skipped below.
  if ((type != 1 && type != 2) || headerWords != 9) return fail(error, "not a metafile");
  // The object-table size comes from the header and is clamped, so the player's table stays
  // bounded.
  objectCount_ =
      static_cast<uint16_t>(std::min<uint32_t>(le16(bytes, at + 10), kMaxMetafileObjects));
  at += kHeaderSize;

  std::optional<Rect> windowExtent;
  while (at < bytes.size()) {
    if (bytes.size() - at < 6) return fail(error, "truncated metafile record");
    const uint64_t words = le32(bytes, at);
    const uint16_t function = static_cast<uint16_t>(le16(bytes, at + 4));
    // The size counts the record's own 6-byte prefix of 3 words, so anything smaller is malformed.
    if (words < 3) return fail(error, "bad metafile record size");
    // Together with the check above, this guarantees that every parameter word read below lies
    // inside the data. The parameters end exactly at at + words * 2.
    if (words * 2 > bytes.size() - at) return fail(error, "truncated metafile record");
    // Any bytes after the end record are ignored.
    if (function == kEof) break;
    Record r;
    r.function = function;
    r.params.resize(words - 3);
    for (uint64_t i = 0; i < words - 3; ++i)
      r.params[i] = static_cast<uint16_t>(le16(bytes, at + 6 + 2 * i));
    // Parameters are stored last argument first, so params[1] is the x extent and params[0] the y
    // extent. Only the first SetWindowExt sets the natural size.
    if (function == kSetWindowExt && r.params.size() >= 2 && !windowExtent)
      windowExtent =
          Rect{0, 0, static_cast<int16_t>(r.params[1]), static_cast<int16_t>(r.params[0])};
    records_.push_back(std::move(r));
    at += words * 2;
  }
  // A placeable header takes priority. Without one and without a window extent, the size stays 0.
  if (!placeable_ && windowExtent) {
    width_ = std::abs(windowExtent->right);
    height_ = std::abs(windowExtent->bottom);
  }
  if (records_.empty()) {
    // A metafile that draws nothing is still a valid (blank) picture.
    records_.push_back(Record{kSetBkMode, {2}});
  }
  return true;
}

// Replays records onto a canvas: the device context of one playback.
class MetafilePlayer {
 public:
  // The player keeps a reference to the metafile, so it must not outlive it; Metafile::play keeps
  // it local.
  MetafilePlayer(const Metafile& mf, Canvas& canvas, const Rect& dest)
      : mf_(mf), canvas_(canvas), dest_(dest) {
    // Records name objects by slot index, so the table has the header's size from the start.
    objects_.resize(mf.objectCount_);
    if (mf.placeable_) {
      // The placeable bounds become the logical window. With the viewport at the natural size, the
      // whole bounds map onto dest.
      state_.winOrg = Point{mf.bounds_.left, mf.bounds_.top};
      state_.winExt = Point{mf.bounds_.width(), mf.bounds_.height()};
    } else {
      state_.winExt = Point{std::max(1, mf.width_), std::max(1, mf.height_)};
    }
    // The viewport named by the records is in pixels of the natural size;
    // playback scales it onto dest.
    natural_ = Point{std::max(1, mf.width_ ? mf.width_ : dest.width()),
                     std::max(1, mf.height_ ? mf.height_ : dest.height())};
    state_.vpExt = natural_;
  }

  // Playback changes the canvas clip, tools and pen position. All three are saved first and
  // restored afterwards, so the caller's canvas is unchanged apart from the pixels drawn.
  void play() {
    const bool hadClip = canvas_.hasClip();
    const Region saved = canvas_.clipRegion();
    const CanvasState savedTools = canvas_.save();
    const Point savedPos = canvas_.penPosition();
    // Drawing is confined to dest, and also to any clip the caller already set.
    Region clip = hadClip ? saved : Region(Rect{0, 0, canvas_.width(), canvas_.height()});
    clip.intersect(dest_);
    canvas_.setClipRegion(clip);
    for (const auto& r : mf_.records_) run(r);
    if (hadClip)
      canvas_.setClipRegion(saved);
    else
      canvas_.clearClip();
    canvas_.restore(savedTools);
    canvas_.moveTo(savedPos.x, savedPos.y);
  }

 private:
  // A slot in the object table. Only the member that matches kind holds meaningful values.
  struct Object {
    enum class Kind { Empty, Pen, Brush, Font, Other } kind = Kind::Empty;
    Pen pen;
    Brush brush;
    TextRequest font;
  };
  // The device context that SaveDc and RestoreDc copy. The pen position stays in logical units.
  struct State {
    Point winOrg{0, 0};
    Point winExt{1, 1};
    Point vpOrg{0, 0};
    Point vpExt{1, 1};
    Pen pen{PenStyle::Solid, 0, 1};
    Brush brush{BrushStyle::Solid, 0x00FFFFFF};
    TextRequest font;
    Colour textColour = 0;
    Colour bkColour = 0x00FFFFFF;
    bool opaque = true;
    unsigned textAlign = 0;
    Point pos{0, 0};
  };

  // Out-of-range indexes read as 0, so a short record draws with zeros instead of reading past its
  // parameters.
  static int s(const std::vector<uint16_t>& p, size_t i) {
    return i < p.size() ? static_cast<int16_t>(p[i]) : 0;
  }
  static uint32_t u(const std::vector<uint16_t>& p, size_t i) { return i < p.size() ? p[i] : 0; }
  // Two words, low word first. Masking the top byte drops the system-colour and palette-relative
  // flags, so the plain red, green and blue are kept.
  static Colour colourAt(const std::vector<uint16_t>& p, size_t i) {
    return (u(p, i) | (u(p, i + 1) << 16)) & 0x00FFFFFF;
  }

  // Logical-to-pixel scale. A zero window extent counts as 1, and a negative extent flips the
  // axis. For example, with extent 1440, viewport 96, natural 96 and dest width 192, the scale is
  // 96 / 1440 * 192 / 96, about 0.133.
  double scaleX() const {
    const double w = state_.winExt.x ? state_.winExt.x : 1;
    return static_cast<double>(state_.vpExt.x) / w * dest_.width() / natural_.x;
  }
  double scaleY() const {
    const double h = state_.winExt.y ? state_.winExt.y : 1;
    return static_cast<double>(state_.vpExt.y) / h * dest_.height() / natural_.y;
  }
  // Rounds to the nearest value and clamps to plus or minus 1e9, so the conversion to int is
  // always defined.
  static int toInt(double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
  }
  // The viewport origin is in natural-size pixels and is scaled onto dest like the viewport
  // extent.
  int devX(int x) const {
    return toInt(dest_.left + static_cast<double>(state_.vpOrg.x) * dest_.width() / natural_.x +
                 (x - state_.winOrg.x) * scaleX());
  }
  int devY(int y) const {
    return toInt(dest_.top + static_cast<double>(state_.vpOrg.y) * dest_.height() / natural_.y +
                 (y - state_.winOrg.y) * scaleY());
  }
  Point dev(int x, int y) const { return Point{devX(x), devY(y)}; }
  // Flipped mappings can reverse the edges, so they are swapped back into a normalized rectangle.
  Rect devRect(int l, int t, int r, int b) const {
    Rect d{devX(l), devY(t), devX(r), devY(b)};
    if (d.left > d.right) std::swap(d.left, d.right);
    if (d.top > d.bottom) std::swap(d.top, d.bottom);
    return d;
  }

  // Only pens wider than 1 are scaled with the mapping; a width of 1 stays one pixel at any scale.
  void applyTools() {
    Pen pen = state_.pen;
    if (pen.width > 1) pen.width = std::max(1, toInt(pen.width * std::fabs(scaleX())));
    canvas_.pen() = pen;
    canvas_.brush() = state_.brush;
  }

  // Takes the lowest free slot, which is the index later records use to select or delete the
  // object. When the table is full, the object is dropped without notice.
  void addObject(const Object& o) {
    for (auto& slot : objects_) {
      if (slot.kind == Object::Kind::Empty) {
        slot = o;
        return;
      }
    }
  }

  // The count is clamped to the x, y pairs actually present after first.
  std::vector<Point> points(const std::vector<uint16_t>& p, size_t first, uint64_t count) const {
    std::vector<Point> out;
    count = std::min<uint64_t>(count, p.size() > first ? (p.size() - first) / 2 : 0);
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
      out.push_back(dev(s(p, first + 2 * i), s(p, first + 2 * i + 1)));
    return out;
  }

  // The opaque box is filled even when there is no text or no painter.
  void text(int x, int y, std::string_view bytes, const std::optional<Rect>& opaqueBox) {
    if (opaqueBox) canvas_.fillRect(*opaqueBox, state_.bkColour);
    TextPainter* painter = textPainter();
    if (!painter || bytes.empty()) return;
    TextRequest req = state_.font;
    // Fonts scale with the vertical mapping.
    req.height = toInt(req.height * std::fabs(scaleY()));
    req.colour = state_.textColour;
    // When a box was filled, the text itself is drawn without a background.
    req.opaque = state_.opaque && !opaqueBox;
    req.background = state_.bkColour;
    // Bits 2 and 4 of the alignment select the horizontal placement, and bits 8 and 16 the
    // vertical one.
    const unsigned h = state_.textAlign & 6;
    req.horizontal = h == 6   ? TextRequest::Horizontal::Centre
                     : h == 2 ? TextRequest::Horizontal::Right
                              : TextRequest::Horizontal::Left;
    const unsigned v = state_.textAlign & 24;
    req.vertical = v == 24  ? TextRequest::Vertical::Baseline
                   : v == 8 ? TextRequest::Vertical::Bottom
                            : TextRequest::Vertical::Top;
    painter->drawText(canvas_, devX(x), devY(y), bytes, req);
  }

  // Bytes are packed two per word, low byte first. The count is clamped to the bytes present.
  static std::string bytesOf(const std::vector<uint16_t>& p, size_t firstWord, uint64_t count) {
    std::string out;
    const uint64_t have = p.size() > firstWord ? (p.size() - firstWord) * 2 : 0;
    count = std::min(count, have);
    out.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint16_t w = p[firstWord + i / 2];
      out[i] = static_cast<char>((i & 1) ? w >> 8 : w & 0xFF);
    }
    return out;
  }

  // An embedded device-independent bitmap from firstWord on, with source
  // and destination rectangles in its own pixels and in logical units.
  void stretchBitmap(const std::vector<uint16_t>& p, size_t firstWord, int sx, int sy, int sw,
                     int sh, const Rect& d) {
    // The whole parameter tail from firstWord on is handed to the decoder; a bitmap that fails to
    // decode is skipped without drawing.
    const std::string raw = bytesOf(p, firstWord, uint64_t{p.size()} * 2);
    Bitmap bmp;
    std::string ignored;
    if (!decodeDib(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()), bmp,
                   ignored))
      return;
    // A zero or negative source size means the whole bitmap.
    if (sw <= 0 || sh <= 0) {
      sx = sy = 0;
      sw = bmp.width();
      sh = bmp.height();
    }
    // Source rows count from the bottom of the bitmap.
    const Rect src = Rect::ofSize(sx, bmp.height() - sy - sh, sw, sh);
    canvas_.copyRect(d, bmp, src);
  }

  // Reversed parameter order shows throughout: s(p, 1) is x and s(p, 0) is y.
  void run(const Metafile::Record& r) {
    const auto& p = r.params;
    switch (r.function) {
      case kSetWindowOrg:
        state_.winOrg = Point{s(p, 1), s(p, 0)};
        break;
      case kSetWindowExt:
        state_.winExt = Point{s(p, 1), s(p, 0)};
        break;
      case kSetViewportOrg:
        state_.vpOrg = Point{s(p, 1), s(p, 0)};
        break;
      case kSetViewportExt:
        state_.vpExt = Point{s(p, 1), s(p, 0)};
        break;
      case kOffsetWindowOrg:
        state_.winOrg.x += s(p, 1);
        state_.winOrg.y += s(p, 0);
        break;
      case kOffsetViewportOrg:
        state_.vpOrg.x += s(p, 1);
        state_.vpOrg.y += s(p, 0);
        break;
      case kSetBkMode:
        state_.opaque = u(p, 0) == 2;
        break;
      case kSetBkColor:
        state_.bkColour = colourAt(p, 0);
        break;
      case kSetTextColor:
        state_.textColour = colourAt(p, 0);
        break;
      case kSetTextAlign:
        state_.textAlign = u(p, 0);
        break;
      case kSaveDc:
        if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
        break;
      case kRestoreDc: {
        // A negative count restores that many levels back; zero or positive restores one. A
        // request deeper than the stack is ignored. For example, -2 with three saved states
        // restores saved_[1] and leaves one state.
        const int n = s(p, 0);
        const size_t back = n < 0 ? static_cast<size_t>(-n) : 1;
        if (back <= saved_.size()) {
          state_ = saved_[saved_.size() - back];
          saved_.resize(saved_.size() - back);
        }
        break;
      }
      case kCreatePenIndirect: {
        Object o;
        o.kind = Object::Kind::Pen;
        const unsigned style = u(p, 0) & 0xF;
        o.pen = Pen{style == 5 ? PenStyle::Clear : PenStyle::Solid, colourAt(p, 3),
                    std::max(1, s(p, 1))};
        addObject(o);
        break;
      }
      case kCreateBrushIndirect: {
        Object o;
        o.kind = Object::Kind::Brush;
        // Style 1 gives a clear brush; any other style draws solid.
        o.brush = Brush{u(p, 0) == 1 ? BrushStyle::Clear : BrushStyle::Solid, colourAt(p, 1)};
        addObject(o);
        break;
      }
      case kCreateFontIndirect: {
        Object o;
        o.kind = Object::Kind::Font;
        o.font.height = s(p, 0);
        o.font.weight = s(p, 4);
        o.font.italic = (u(p, 5) & 0xFF) != 0;
        o.font.underline = (u(p, 5) >> 8) != 0;
        o.font.strikeout = (u(p, 6) & 0xFF) != 0;
        // The face name starts at word 9, is at most 32 bytes long and ends at its first NUL.
        std::string face = bytesOf(p, 9, 32);
        face = face.substr(0, face.find('\0'));
        o.font.face = face;
        addObject(o);
        break;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      // These objects are not drawn, but they still take a slot so that later indexes line up with
      // the file's table.
      case kCreateRegion: {
        Object o;
        o.kind = Object::Kind::Other;
        addObject(o);
        break;
      }
      case kSelectObject: {
        const uint32_t i = u(p, 0);
        // Selecting an empty or other slot leaves the state unchanged.
        if (i >= objects_.size()) break;
        const Object& o = objects_[i];
        if (o.kind == Object::Kind::Pen) state_.pen = o.pen;
        if (o.kind == Object::Kind::Brush) state_.brush = o.brush;
        if (o.kind == Object::Kind::Font) state_.font = o.font;
        break;
      }
      case kDeleteObject: {
        const uint32_t i = u(p, 0);
        // The freed slot is reused by the next object created.
        if (i < objects_.size()) objects_[i] = Object{};
        break;
      }
      case kMoveTo:
        state_.pos = Point{s(p, 1), s(p, 0)};
        break;
      case kLineTo: {
        applyTools();
        // The position is mapped at draw time, so mapping records between MoveTo and LineTo change
        // where the line starts.
        const Point from = dev(state_.pos.x, state_.pos.y);
        canvas_.moveTo(from.x, from.y);
        const Point to = dev(s(p, 1), s(p, 0));
        canvas_.lineTo(to.x, to.y);
        state_.pos = Point{s(p, 1), s(p, 0)};
        break;
      }
      case kRectangle:
        applyTools();
        canvas_.rectangle(devRect(s(p, 3), s(p, 2), s(p, 1), s(p, 0)));
        break;
      case kEllipse:
        applyTools();
        canvas_.ellipse(devRect(s(p, 3), s(p, 2), s(p, 1), s(p, 0)));
        break;
      case kRoundRect:
        applyTools();
        // The corner width and height are scaled with the mapping, and their signs are dropped.
        canvas_.roundRect(devRect(s(p, 5), s(p, 4), s(p, 3), s(p, 2)),
                          toInt(std::fabs(s(p, 1) * scaleX())),
                          toInt(std::fabs(s(p, 0) * scaleY())));
        break;
      case kPolyline: {
        applyTools();
        const auto pts = points(p, 1, u(p, 0));
        canvas_.polyline(pts);
        break;
      }
      case kPolygon: {
        applyTools();
        const auto pts = points(p, 1, u(p, 0));
        canvas_.polygon(pts);
        break;
      }
      case kPolyPolygon: {
        applyTools();
        // Word 0 is the polygon count, then one point count per polygon, then all the points in
        // order.
        const uint32_t polys = u(p, 0);
        size_t at = 1 + polys;
        // Stops early when the point data runs out.
        for (uint32_t i = 0; i < polys && at < p.size(); ++i) {
          const uint32_t n = u(p, 1 + i);
          canvas_.polygon(points(p, at, n));
          at += 2 * static_cast<size_t>(n);
        }
        break;
      }
      case kTextOut: {
        const uint32_t n = u(p, 0);
        // The text is padded to whole words, and y and x follow it. For example, 5 bytes take 3
        // words, so y is word 4 and x is word 5.
        const size_t after = 1 + (static_cast<size_t>(n) + 1) / 2;
        text(s(p, after + 1), s(p, after), bytesOf(p, 1, n), std::nullopt);
        break;
      }
      case kExtTextOut: {
        const uint32_t n = u(p, 2);
        const uint32_t options = u(p, 3);
        size_t at = 4;
        std::optional<Rect> box;
        std::optional<Rect> cut;
        // The rectangle is present only when option bit 2 or bit 4 is set. Here it is read left,
        // top, right, bottom, in file order.
        if ((options & 0x6) && p.size() >= 8) {
          const Rect r = devRect(s(p, 4), s(p, 5), s(p, 6), s(p, 7));
          if (options & 0x2) box = r;
          if (options & 0x4) cut = r;
          at = 8;
        }
        if (!cut) {
          text(s(p, 1), s(p, 0), bytesOf(p, at, n), box);
          break;
        }
        // Clipped text: narrow the playback clip to the rectangle for this record.
        const Region before = canvas_.clipRegion();
        Region narrowed = before;
        narrowed.intersect(*cut);
        canvas_.setClipRegion(narrowed);
        text(s(p, 1), s(p, 0), bytesOf(p, at, n), box);
        canvas_.setClipRegion(before);
        break;
      }
      case kStretchDib:
        // rop(2) usage srcH srcW ySrc xSrc destH destW yDest xDest, bitmap
        if (p.size() > 11)
          stretchBitmap(p, 11, s(p, 6), s(p, 5), s(p, 4), s(p, 3),
                        devRect(s(p, 10), s(p, 9), s(p, 10) + s(p, 8), s(p, 9) + s(p, 7)));
        break;
      case kDibStretchBlt:
        // rop(2) srcH srcW ySrc xSrc destH destW yDest xDest, bitmap
        if (p.size() > 10)
          stretchBitmap(p, 10, s(p, 5), s(p, 4), s(p, 3), s(p, 2),
                        devRect(s(p, 9), s(p, 8), s(p, 9) + s(p, 7), s(p, 8) + s(p, 6)));
        break;
      case kDibBitBlt:
        // rop(2) ySrc xSrc height width yDest xDest, bitmap
        if (p.size() > 8)
          stretchBitmap(p, 8, s(p, 3), s(p, 2), s(p, 5), s(p, 4),
                        devRect(s(p, 7), s(p, 6), s(p, 7) + s(p, 5), s(p, 6) + s(p, 4)));
        break;
      default:
        break;  // records without drawing here are skipped
    }
  }

  const Metafile& mf_;
  Canvas& canvas_;
  Rect dest_;
  Point natural_{1, 1};
  State state_;
  // At most kMaxSavedStates entries.
  std::vector<State> saved_;
  std::vector<Object> objects_;
};

// A new player for each call means no mapping or selected object carries over between playbacks.
void Metafile::play(Canvas& canvas, const Rect& dest) const {
  if (records_.empty() || dest.empty()) return;
  MetafilePlayer player(*this, canvas, dest);
  player.play();
}

}  // namespace kv::gfx
