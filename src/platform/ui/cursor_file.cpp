// The .cur reader: an icon directory (type 2) whose entries carry hot
// spots, each naming a device-independent bitmap with its AND mask.
#include <cstring>

#include "platform/ui/cursor.h"

namespace kv::ui {

namespace {

// Reads little-endian values from a byte span. Only has() checks bounds, so each read must be
// preceded by a has() check that covers it.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> d) : data_(d) {}
  bool has(uint64_t offset, uint64_t count) const {
    // Comparing count with size minus offset, after offset <= size, avoids computing offset +
    // count. With size 10, offset 8 and count 4, 4 <= 2 fails.
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  uint32_t u8(uint64_t o) const { return data_[o]; }
  uint32_t u16(uint64_t o) const { return data_[o] | (uint32_t(data_[o + 1]) << 8); }
  uint32_t u32(uint64_t o) const { return u16(o) | (u16(o + 2) << 16); }
  int32_t i32(uint64_t o) const {
    uint32_t v = u32(o);
    int32_t r;
    // memcpy reinterprets the bits as signed, so 0xFFFFFFFF reads as -1.
    std::memcpy(&r, &v, sizeof r);
    return r;
  }
  const uint8_t* at(uint64_t o) const { return data_.data() + o; }

 private:
  std::span<const uint8_t> data_;
};

std::optional<CursorImage> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<CursorImage> parseCursorFile(std::span<const uint8_t> data, std::string* error) {
  Reader r(data);
  if (!r.has(0, 6)) return fail(error, "file too short");
  // The first word must be 0 and the type must be 2 (cursor) or 1 (icon).
  if (r.u16(0) != 0 || (r.u16(2) != 2 && r.u16(2) != 1)) return fail(error, "not a cursor file");
  const bool isCursor = r.u16(2) == 2;
  if (r.u16(4) == 0) return fail(error, "no images");
  // Only the first 16-byte directory entry is read: hot spot at +4 and +6, size at +8, data offset
  // at +12.
  if (!r.has(6, 16)) return fail(error, "directory truncated");

  const uint64_t entry = 6;
  // Icon entries carry no hot spot, so an icon gets (0, 0).
  uint64_t hotX = isCursor ? r.u16(entry + 4) : 0;
  uint64_t hotY = isCursor ? r.u16(entry + 6) : 0;
  const uint64_t size = r.u32(entry + 8);
  const uint64_t offset = r.u32(entry + 12);
  if (!r.has(offset, size)) return fail(error, "image outside the file");
  // From here on, offsets are relative to the start of the image data.
  Reader img(std::span<const uint8_t>(r.at(offset), size));

  if (img.has(0, 8) && std::memcmp(img.at(0), "\x89PNG\r\n\x1a\n", 8) == 0)
    return fail(error, "compressed images are not supported");
  if (!img.has(0, 40)) return fail(error, "bitmap header truncated");
  const uint64_t headerSize = img.u32(0);
  const int64_t width = img.i32(4);
  // The header height covers both the colour rows and the AND mask, so 64 means 32 rows of
  // picture.
  const int64_t doubledHeight = img.i32(8);
  const uint32_t bits = img.u16(14);
  const uint32_t compression = img.u32(16);
  const uint64_t colorsUsed = img.u32(32);
  // The header must be at least 40 bytes and lie wholly inside the image data. The palette starts
  // where the header ends.
  if (headerSize < 40 || !img.has(0, headerSize)) return fail(error, "bad bitmap header size");
  if (width < 1 || width > 256 || doubledHeight < 2 || doubledHeight > 512 ||
      doubledHeight % 2 != 0)
    return fail(error, "bad image size");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return fail(error, "bad bit count");
  if (compression != 0) return fail(error, "compressed bitmaps are not supported");
  const int64_t height = doubledHeight / 2;

  uint64_t paletteCount = 0;
  if (bits <= 8) {
    const uint64_t full = uint64_t(1) << bits;
    // colorsUsed 0 means a full palette: 4 bits gives 16 entries.
    paletteCount = colorsUsed == 0 ? full : colorsUsed;
    if (paletteCount > full) return fail(error, "bad palette size");
  }
  const uint64_t paletteOffset = headerSize;
  const uint64_t xorOffset = paletteOffset + paletteCount * 4;
  // Rows are padded to 4 bytes. Width 20 at 4 bits gives 80 bits, which rounds up to 12 bytes.
  const uint64_t xorStride = ((uint64_t(width) * bits + 31) / 32) * 4;
  const uint64_t andOffset = xorOffset + xorStride * uint64_t(height);
  // The mask has 1 bit per pixel. Width 32 gives 4 bytes per row, width 33 gives 8.
  const uint64_t andStride = ((uint64_t(width) + 31) / 32) * 4;
  if (!img.has(paletteOffset, paletteCount * 4) ||
      !img.has(xorOffset, xorStride * uint64_t(height)))
    return fail(error, "pixels truncated");
  // Some writers leave the AND mask out of 32-bit images.
  const bool hasMask = img.has(andOffset, andStride * uint64_t(height));
  // A missing mask is accepted only for 32-bit images.
  if (!hasMask && bits != 32) return fail(error, "mask truncated");

  CursorImage out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  // An out-of-range hot spot is pulled to the last column or row: hotX 40 with width 32 becomes
  // 31.
  out.hotX = static_cast<int>(hotX < uint64_t(width) ? hotX : uint64_t(width) - 1);
  out.hotY = static_cast<int>(hotY < uint64_t(height) ? hotY : uint64_t(height) - 1);
  out.argb.assign(static_cast<size_t>(width * height), 0);

  bool anyAlpha = false;
  for (int64_t row = 0; row < height; ++row) {
    // Output row 0 comes from the last stored row.
    const uint64_t src = xorOffset + xorStride * uint64_t(height - 1 - row);  // stored bottom-up
    for (int64_t x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 0xFF;
      if (bits == 32) {
        const uint64_t p = src + uint64_t(x) * 4;
        // The bytes are stored blue, green, red, alpha.
        rgb = img.u8(p) | (img.u8(p + 1) << 8) | (img.u8(p + 2) << 16);
        alpha = img.u8(p + 3);
        // If every alpha is 0, the alpha channel is treated as absent and the mask decides
        // instead.
        if (alpha) anyAlpha = true;
      } else if (bits == 24) {
        const uint64_t p = src + uint64_t(x) * 3;
        rgb = (img.u8(p + 2) << 16) | (img.u8(p + 1) << 8) | img.u8(p);
      } else {
        const uint64_t bit = uint64_t(x) * bits;
        const uint32_t byte = img.u8(src + bit / 8);
        // The leftmost pixel sits in the high bits. At 4 bits, x 0 shifts by 4 and x 1 by 0.
        const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
        const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        // An index beyond a short palette stays black.
        if (index < paletteCount) {
          const uint64_t p = paletteOffset + uint64_t(index) * 4;
          rgb = (img.u8(p + 2) << 16) | (img.u8(p + 1) << 8) | img.u8(p);
        }
      }
      // For images below 32 bits, alpha 0xFF is provisional until the mask pass.
      out.argb[static_cast<size_t>(row * width + x)] = (alpha << 24) | rgb;
    }
  }
  // The mask pass runs for every image below 32 bits and for 32-bit images with no nonzero alpha.
  if (bits != 32 || !anyAlpha) {
    for (int64_t row = 0; row < height; ++row) {
      const uint64_t src = andOffset + andStride * uint64_t(height - 1 - row);
      for (int64_t x = 0; x < width; ++x) {
        uint32_t& px = out.argb[static_cast<size_t>(row * width + x)];
        // A mask bit of 1 means transparent, read from the high bit first. Without a mask, no
        // pixel is transparent.
        const bool transparent = hasMask && ((img.u8(src + uint64_t(x) / 8) >> (7 - x % 8)) & 1);
        if (!transparent)
          px |= 0xFF000000u;
        else if ((px & 0xFFFFFF) != 0)
          px = 0xFF000000u;  // an inverting pixel: shown black
        else
          px = 0;
      }
    }
  }
  return out;
}

}  // namespace kv::ui
