// Fuzzes the .cur reader: any input must give an image that fits its size
// or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ui/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto img = kv::ui::parseCursorFile(std::span<const uint8_t>(data, size), &why);
  if (img) {
    if (img->width < 1 || img->height < 1 || img->width > 256 || img->height > 256) std::abort();
    if (img->argb.size() != static_cast<size_t>(img->width) * static_cast<size_t>(img->height))
      std::abort();
    if (img->hotX < 0 || img->hotY < 0 || img->hotX >= img->width || img->hotY >= img->height)
      std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
