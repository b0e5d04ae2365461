// Fuzzes the metafile reader and player: parse the bytes, then replay them at
// their natural size and stretched into a rectangle of another shape, with a
// text painter installed so that text records are followed too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/canvas.h"
#include "platform/gfx/picture.h"
#include "platform/gfx/text_hook.h"

namespace {

class NullPainter : public kv::gfx::TextPainter {
 public:
  void drawText(kv::gfx::Canvas& canvas, int x, int y, std::string_view text,
                const kv::gfx::TextRequest& request) override {
    // Mark the position, so the call's arguments are used.
    canvas.setPixel(x, y, request.colour + static_cast<kv::gfx::Colour>(text.size()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NullPainter painter;
  kv::gfx::setTextPainter(&painter);
  kv::gfx::Picture picture;
  std::string error;
  if (!kv::gfx::loadPicture(std::span<const std::uint8_t>(data, size), picture, error)) return 0;
  kv::gfx::Bitmap target(48, 32);
  kv::gfx::Canvas canvas(target);
  const int w = picture.width() > 0 && picture.width() < 64 ? picture.width() : 40;
  const int h = picture.height() > 0 && picture.height() < 64 ? picture.height() : 24;
  picture.stretchDraw(canvas, kv::gfx::Rect{2, 2, 2 + w, 2 + h});
  picture.stretchDraw(canvas, kv::gfx::Rect{-5, 3, 30, 9});
  return 0;
}
