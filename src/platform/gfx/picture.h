#pragma once
// A picture: empty, a bitmap or a metafile, drawn at its natural size or
// stretched into a rectangle. Loading sniffs the format from the bytes.
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/metafile.h"

namespace kv::gfx {

class Picture {
 public:
  Picture() = default;
  explicit Picture(Bitmap bitmap) : content_(std::move(bitmap)) {}
  explicit Picture(Metafile metafile) : content_(std::move(metafile)) {}

  // Whether there is a graphic at all, and whether it has pixels to show.
  bool hasGraphic() const { return !std::holds_alternative<std::monostate>(content_); }
  bool empty() const { return width() <= 0 || height() <= 0; }
  int width() const;
  int height() const;

  // The bitmap when the picture is one, else null.
  const Bitmap* bitmap() const { return std::get_if<Bitmap>(&content_); }
  Bitmap* bitmap() { return std::get_if<Bitmap>(&content_); }
  const Metafile* metafile() const { return std::get_if<Metafile>(&content_); }

  void clear() { content_ = std::monostate{}; }
  void assign(Bitmap bitmap) { content_ = std::move(bitmap); }

  // Natural size with the top-left corner at (x, y); stretched into r.
  void draw(Canvas& canvas, int x, int y) const;
  void stretchDraw(Canvas& canvas, const Rect& r) const;

 private:
  std::variant<std::monostate, Bitmap, Metafile> content_;
};

// Loads a bitmap ("BM") or a metafile (placeable or plain) from bytes or a
// file. On failure the picture is left without a graphic.
bool loadPicture(std::span<const uint8_t> bytes, Picture& out, std::string& error);
// The same with a bitmap decoded within budget (see decodeBmp); a metafile
// is not charged, it holds no pixels until it is played.
DecodeResult loadPicture(std::span<const uint8_t> bytes, Picture& out, std::string& error,
                         PixelBudget& budget);
bool loadPictureFile(const std::string& path, Picture& out, std::string& error);

}  // namespace kv::gfx
