/*
 * Holds a picture as empty, a bitmap or a metafile, reports its natural size and draws it
 * stretched to a rectangle. Loading checks whether the bytes start with "BM": if they do, they are
 * decoded as a bitmap, with or without a pixel budget; anything else is parsed as a metafile. The
 * Canvas entry points forward to the same Picture drawing methods.
 */
#include "platform/gfx/picture.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/bmp_decoder.h"

namespace kv::gfx {

int Picture::width() const {
  if (const Bitmap* b = bitmap()) return b->width();
  // A metafile with no natural size reports 0, which makes empty() true.
  if (const Metafile* m = metafile()) return m->width();
  return 0;
}

int Picture::height() const {
  if (const Bitmap* b = bitmap()) return b->height();
  if (const Metafile* m = metafile()) return m->height();
  return 0;
}

void Picture::draw(Canvas& canvas, int x, int y) const {
  // Drawing at natural size is stretching into a rectangle of the same size.
  stretchDraw(canvas, Rect::ofSize(x, y, width(), height()));
}

void Picture::stretchDraw(Canvas& canvas, const Rect& r) const {
  // An empty picture, including a metafile of size 0, draws nothing even when r is not empty.
  if (empty()) return;
  if (const Bitmap* b = bitmap())
    canvas.stretchDraw(r, *b);
  else if (const Metafile* m = metafile())
    m->play(canvas, r);
}

void Canvas::draw(int x, int y, const Picture& picture) { picture.draw(*this, x, y); }
void Canvas::stretchDraw(const Rect& r, const Picture& picture) { picture.stretchDraw(*this, r); }

namespace {

DecodeResult load(std::span<const uint8_t> bytes, Picture& out, std::string& error,
                  PixelBudget* budget) {
  // The picture is cleared first, so any failure leaves it without a graphic.
  out.clear();
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    Bitmap b;
    // With a budget, decodeBmp's own result is passed through; without one, its yes-or-no answer
    // becomes Decoded or Damaged.
    const DecodeResult result = budget                       ? decodeBmp(bytes, b, error, *budget)
                                : decodeBmp(bytes, b, error) ? DecodeResult::Decoded
                                                             : DecodeResult::Damaged;
    if (result == DecodeResult::Decoded) out.assign(std::move(b));
    return result;
  }
  // Any data that does not start with "BM" is tried as a metafile, and the metafile's error text
  // is wrapped.
  Metafile m;
  if (!m.parse(bytes, error)) {
    error = "unknown picture format (" + error + ")";
    return DecodeResult::Damaged;
  }
  out = Picture(std::move(m));
  return DecodeResult::Decoded;
}

}  // namespace

bool loadPicture(std::span<const uint8_t> bytes, Picture& out, std::string& error) {
  return load(bytes, out, error, nullptr) == DecodeResult::Decoded;
}

DecodeResult loadPicture(std::span<const uint8_t> bytes, Picture& out, std::string& error,
                         PixelBudget& budget) {
  return load(bytes, out, error, &budget);
}

bool loadPictureFile(const std::string& path, Picture& out, std::string& error) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open file";
    return false;
  }
  // The whole file is read into memory before sniffing.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return loadPicture(bytes, out, error);
}

}  // namespace kv::gfx
