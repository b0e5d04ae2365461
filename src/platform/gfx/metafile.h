#pragma once
// Windows-metafile pictures of our own: the placeable header gives the
// natural size; the common records (window and viewport origin and extent,
// pens, brushes and fonts created, selected and deleted, lines, polylines,
// polygons, rectangles, rounded rectangles, ellipses, text out, embedded
// device-independent bitmaps stretched into place, background mode and
// colour, text colour) are replayed through a Canvas; unknown records are
// skipped. Parsing checks every record's size against the data.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/geometry.h"

namespace kv::gfx {

class Metafile {
 public:
  // Reads a metafile (with or without the placeable header). On failure the
  // metafile is left empty.
  bool parse(std::span<const uint8_t> bytes, std::string& error);
  bool empty() const { return records_.empty(); }

  // Natural size in pixels at 96 dots per inch (from the placeable
  // header's bounds and units per inch; without it, the window extent of
  // the records, else 0).
  int width() const { return width_; }
  int height() const { return height_; }

  // Replays the records mapped into dest.
  void play(Canvas& canvas, const Rect& dest) const;

 private:
  bool parseRecords(std::span<const uint8_t> bytes, std::string& error);

  struct Record {
    uint16_t function = 0;
    std::vector<uint16_t> params;  // the record's parameter words
  };
  std::vector<Record> records_;
  Rect bounds_;  // placeable bounds in metafile units
  bool placeable_ = false;
  int width_ = 0;
  int height_ = 0;
  uint16_t objectCount_ = 0;

  friend class MetafilePlayer;
};

// The largest metafile object table and record count accepted.
inline constexpr int kMaxMetafileObjects = 4096;

}  // namespace kv::gfx
