/*
 * Decodes BMP files and headerless DIBs from bytes into a Bitmap of 0x00RRGGBB pixels. decodeFile
 * checks the 14-byte file header and its pixel offset, then decodeAt reads the bitmap header
 * through readHeader, checks its bit count, compression and size, reads the colour table, reserves
 * a pixel charge when a budget is given, sizes the bitmap and passes the pixels to decodeRle or
 * decodeRows. Every read goes through Bytes, and each stage first checks the range it is about to
 * read. A failure while decoding pixels empties the bitmap again.
 */
#include "platform/gfx/bmp_decoder.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/gfx/decode_error.h"

namespace kv::gfx {
namespace {

constexpr uint64_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestHeaderSize = 124;  // V5

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Little-endian reads that answer 0 beyond the data; callers check sizes first.
struct Bytes {
  std::span<const uint8_t> data;
  // Subtracting after the first test keeps offset plus size from overflowing: with 10 bytes,
  // has(8, 4) compares 4 with 2 and answers false.
  bool has(uint64_t offset, uint64_t size) const {
    return offset <= data.size() && size <= data.size() - offset;
  }
  uint32_t u8(uint64_t at) const { return has(at, 1) ? data[at] : 0; }
  uint32_t u16(uint64_t at) const { return u8(at) | (u8(at + 1) << 8); }
  uint32_t u32(uint64_t at) const { return u16(at) | (u16(at + 2) << 16); }
  int32_t s32(uint64_t at) const { return static_cast<int32_t>(u32(at)); }
};

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // shift is the position of the mask's lowest set bit and max is the mask moved down to bit 0.
  // Mask 0x03E0 gives shift 5 and max 31, so a field of 31 scales to 255 and 16 to (4080 + 15) /
  // 31 = 132.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!mask) return;
    while (!((mask >> shift) & 1u)) ++shift;
    max = mask >> shift;
  }
  uint32_t operator()(uint32_t pixel) const {
    if (!max) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) /
                                 max);
  }
};

struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: top-down
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t coloursUsed = 0;
  std::array<uint32_t, 3> masks{};
  // Counted so that the colour table is looked for after these words and not inside them.
  uint64_t masksSize = 0;  // mask words stored after a 40-byte header
  bool core = false;
};

bool readHeader(const Bytes& b, uint64_t at, Header& h, std::string& error) {
  if (!b.has(at, 4)) return fail(error, "truncated bitmap header");
  h.size = b.u32(at);
  // A core header holds unsigned 16-bit sides, so it is never top-down and keeps kRgb compression
  // and no masks.
  if (h.size == kCoreHeaderSize) {
    if (!b.has(at, kCoreHeaderSize)) return fail(error, "truncated bitmap header");
    h.core = true;
    h.width = b.u16(at + 4);
    h.height = b.u16(at + 6);
    h.bits = b.u16(at + 10);
    return true;
  }
  if (h.size < kInfoHeaderSize || h.size > kLargestHeaderSize)
    return fail(error, "unknown bitmap header size");
  if (!b.has(at, h.size)) return fail(error, "truncated bitmap header");
  h.width = b.s32(at + 4);
  h.height = b.s32(at + 8);
  h.bits = b.u16(at + 14);
  h.compression = b.u32(at + 16);
  h.coloursUsed = b.u32(at + 32);
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    // A header of at least 52 bytes holds the three masks itself. A 40-byte header is followed by
    // 12 bytes of masks, or 16 with alpha, whose fourth word is skipped but still counted.
    if (h.size >= kInfoHeaderSize + 12) {
      for (int i = 0; i < 3; ++i)
        h.masks[static_cast<size_t>(i)] = b.u32(at + 40 + 4 * static_cast<uint64_t>(i));
    } else {
      h.masksSize = h.compression == kAlphaBitFields ? 16 : 12;
      if (!b.has(at + h.size, h.masksSize)) return fail(error, "truncated bit-field masks");
      for (int i = 0; i < 3; ++i)
        h.masks[static_cast<size_t>(i)] = b.u32(at + h.size + 4 * static_cast<uint64_t>(i));
    }
  }
  return true;
}

// An index past the palette's end reads as black, so a short colour table never causes a read out
// of range.
uint32_t entry(const std::vector<uint32_t>& palette, uint32_t index) {
  return index < palette.size() ? palette[index] : 0;
}

// Run-length data: pixels are palette indexes, rows bottom-up.
bool decodeRle(const Bytes& b, uint64_t at, const Header& h, const std::vector<uint32_t>& palette,
               Bitmap& out, std::string& error) {
  const bool four = h.compression == kRle4;
  const int w = out.width();
  const int ht = out.height();
  int64_t x = 0;
  int64_t row = 0;  // counted from the bottom
  // A pixel outside the bitmap is dropped, but x still advances so that later pixels keep their
  // positions; row counts from the bottom, so the picture row is ht - 1 - row.
  auto put = [&](uint32_t index) {
    if (x < w && row < ht)
      out.setPixel(static_cast<int>(x), static_cast<int>(ht - 1 - row), entry(palette, index));
    ++x;
  };
  while (true) {
    if (!b.has(at, 2)) return fail(error, "truncated run-length data");
    const uint32_t count = b.u8(at);
    const uint32_t value = b.u8(at + 1);
    at += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count && x < w; ++i)
        put(four ? ((i & 1) ? value & 0xF : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      // An end of line after the top row ends the picture successfully. Pixels never written keep
      // the fill given at resize.
      if (++row >= ht) return true;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (!b.has(at, 2)) return fail(error, "truncated run-length data");
      // A delta moves right and up; once it passes the top row, decoding stops successfully.
      x += b.u8(at);
      row += b.u8(at + 1);
      at += 2;
      if (row >= ht) return true;
    } else {  // absolute run of 'value' pixels, padded to a 16-bit boundary
      // A 4-bit absolute run of 5 pixels takes 3 bytes, which the step below pads to 4.
      const uint64_t bytes = four ? (value + 1) / 2 : value;
      if (!b.has(at, bytes)) return fail(error, "truncated run-length data");
      for (uint32_t i = 0; i < value; ++i) {
        const uint32_t byte = b.u8(at + (four ? i / 2 : i));
        put(four ? ((i & 1) ? byte & 0xF : byte >> 4) : byte);
      }
      at += (bytes + 1) & ~uint64_t{1};
    }
  }
}

bool decodeRows(const Bytes& b, uint64_t at, const Header& h, const std::vector<uint32_t>& palette,
                bool topDown, Bitmap& out, std::string& error) {
  const uint64_t w = static_cast<uint64_t>(out.width());
  const uint64_t ht = static_cast<uint64_t>(out.height());
  // Rows are padded to 4 bytes: a width of 5 at 24 bits is 120 bits, giving a stride of 16 and a
  // last row of 15 bytes, which needs no padding. The check below needs only the last row's own
  // bytes; decodeAt has already ensured ht is at least 1.
  const uint64_t stride = (w * h.bits + 31) / 32 * 4;
  const uint64_t lastRow = (w * h.bits + 7) / 8;
  if (!b.has(at, (ht - 1) * stride + lastRow)) return fail(error, "truncated pixel data");

  const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
  std::array<uint32_t, 3> masks = h.masks;
  // Without bit fields, 16 bits are read as 5-5-5 and 32 bits as the low three bytes.
  if (!fields) {
    if (h.bits == 16) masks = {0x7C00, 0x03E0, 0x001F};
    if (h.bits == 32) masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  for (uint64_t r = 0; r < ht; ++r) {
    const uint64_t src = at + r * stride;
    uint32_t* dst = out.row(static_cast<int>(topDown ? r : ht - 1 - r));
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t p = 0;
      switch (h.bits) {
        case 1:
          // The first pixel of a 1-bit row is the byte's most significant bit.
          p = entry(palette, (b.u8(src + x / 8) >> (7 - x % 8)) & 1);
          break;
        case 4:
          p = entry(palette, (b.u8(src + x / 2) >> ((x & 1) ? 0 : 4)) & 0xF);
          break;
        case 8:
          p = entry(palette, b.u8(src + x));
          break;
        case 24:
          // Stored blue, green, red, so the bytes assemble directly into 0x00RRGGBB.
          p = b.u8(src + 3 * x) | (b.u8(src + 3 * x + 1) << 8) | (b.u8(src + 3 * x + 2) << 16);
          break;
        case 16: {
          const uint32_t v = b.u16(src + 2 * x);
          p = (red(v) << 16) | (green(v) << 8) | blue(v);
          break;
        }
        case 32: {
          const uint32_t v = b.u32(src + 4 * x);
          p = (red(v) << 16) | (green(v) << 8) | blue(v);
          break;
        }
      }
      // Drops the top byte, which 32-bit data may carry as alpha.
      dst[x] = p & 0x00FFFFFF;
    }
  }
  return true;
}

// Decodes a header at 'at' with its colour table and pixels; bitsAt 0 means
// right after the colour table. With a budget the pixels are charged to it
// first, and overBudget says when they would pass it.
bool decodeAt(const Bytes& b, uint64_t at, uint64_t bitsAt, Bitmap& out, std::string& error,
              PixelBudget* budget = nullptr, bool* overBudget = nullptr) {
  Header h;
  if (!readHeader(b, at, h, error)) return false;
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return fail(error, "unsupported bit count");
  }
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
      if (h.bits != 8) return fail(error, "run-length data of the wrong bit count");
      break;
    case kRle4:
      if (h.bits != 4) return fail(error, "run-length data of the wrong bit count");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bits != 16 && h.bits != 32) return fail(error, "bit fields of the wrong bit count");
      break;
    default:
      return fail(error, "unsupported compression");
  }
  const bool topDown = h.height < 0;
  const int64_t height = topDown ? -h.height : h.height;
  if (h.width <= 0 || height <= 0) return fail(error, "bitmap without pixels");
  // Run-length data is only taken bottom-up; a top-down one is refused.
  if (topDown && (h.compression == kRle8 || h.compression == kRle4))
    return fail(error, "top-down run-length bitmap");
  // Checked before anything is allocated, so a damaged header cannot demand a huge buffer.
  if (!Bitmap::sizeAllowed(h.width, height)) return fail(error, "bitmap too large");

  // Colour table.
  const uint64_t tableAt = at + h.size + h.masksSize;
  const uint64_t entrySize = h.core ? 3 : 4;
  uint64_t entries = 0;
  // For up to 8 bits, a count of 0 means the most entries the bit count can index (256 for 8
  // bits), and a larger count is cut to that. A count of 300 then reads 256 entries but skips 1200
  // bytes.
  if (h.bits <= 8) {
    const uint64_t most = uint64_t{1} << h.bits;
    entries = h.coloursUsed == 0 ? most : std::min<uint64_t>(h.coloursUsed, most);
  } else {
    // Above 8 bits the table is not used for pixels; only its length counts, so the pixels can be
    // found after it.
    entries = std::min<uint64_t>(h.coloursUsed, 256);  // optional, unused
  }
  if (!b.has(tableAt, entries * entrySize)) return fail(error, "truncated colour table");
  std::vector<uint32_t> palette;
  if (h.bits <= 8) {
    palette.resize(entries);
    for (uint64_t i = 0; i < entries; ++i) {
      const uint64_t e = tableAt + i * entrySize;
      palette[i] = b.u8(e) | (b.u8(e + 1) << 8) | (b.u8(e + 2) << 16);  // stored blue, green, red
    }
  }
  // A table larger than the most entries a bit count can index is still skipped whole.
  const uint64_t tableBytes = (h.bits <= 8 && h.coloursUsed > entries && h.coloursUsed <= 65536)
                                  ? static_cast<uint64_t>(h.coloursUsed) * entrySize
                                  : entries * entrySize;
  // A usable offset from the caller or the file header takes precedence over the table's end.
  const uint64_t pixelsAt = bitsAt ? bitsAt : tableAt + tableBytes;
  if (!b.has(pixelsAt, 1)) return fail(error, "missing pixel data");

  // The charge is reserved before resize, so a picture over budget allocates nothing, and
  // overBudget lets the caller distinguish a refusal from damage.
  std::optional<PixelCharge> charge;
  if (budget) {
    charge = budget->reserve(h.width * height);
    if (!charge) {
      if (overBudget) *overBudget = true;
      error = budget->refusal(h.width, height);
      return false;
    }
  }
  // Filled with palette entry 0, or black without a palette, which run-length pixels that are
  // skipped keep.
  if (!out.resize(static_cast<int>(h.width), static_cast<int>(height), entry(palette, 0)))
    return fail(error, "bitmap too large");
  // The bitmap holds the charge; the resize on failure below releases it along with the pixels.
  if (charge) out.holdCharge(std::move(*charge));
  const bool ok = (h.compression == kRle8 || h.compression == kRle4)
                      ? decodeRle(b, pixelsAt, h, palette, out, error)
                      : decodeRows(b, pixelsAt, h, palette, topDown, out, error);
  if (!ok) out.resize(0, 0);
  return ok;
}

bool decodeFile(std::span<const uint8_t> bytes, Bitmap& out, std::string& error,
                PixelBudget* budget, bool* overBudget) {
  const Bytes b{bytes};
  if (!b.has(0, kFileHeaderSize) || bytes[0] != 'B' || bytes[1] != 'M')
    return fail(error, "not a bitmap file");
  // The pixel offset stored at byte 10 of the file header.
  const uint64_t bitsAt = b.u32(10);
  // A pixel offset inside the headers is ignored in favour of the table's end.
  const bool usable = bitsAt >= kFileHeaderSize + kCoreHeaderSize && bitsAt < bytes.size();
  return decodeAt(b, kFileHeaderSize, usable ? bitsAt : 0, out, error, budget, overBudget);
}

}  // namespace

bool decodeBmp(std::span<const uint8_t> bytes, Bitmap& out, std::string& error) {
  return decodeFile(bytes, out, error, nullptr, nullptr);
}

// Same decoding within a budget: a failure reports OverBudget when the budget refused the pixels,
// and Damaged for any other cause.
DecodeResult decodeBmp(std::span<const uint8_t> bytes, Bitmap& out, std::string& error,
                       PixelBudget& budget) {
  bool overBudget = false;
  if (decodeFile(bytes, out, error, &budget, &overBudget)) return DecodeResult::Decoded;
  return overBudget ? DecodeResult::OverBudget : DecodeResult::Damaged;
}

// Bytes starting directly with the bitmap header and with no file header; an offset past the data
// is ignored like decodeFile's.
bool decodeDib(std::span<const uint8_t> bytes, Bitmap& out, std::string& error,
               uint64_t bitsOffset) {
  const Bytes b{bytes};
  if (bitsOffset >= bytes.size()) bitsOffset = 0;
  return decodeAt(b, 0, bitsOffset, out, error);
}

// Reads the whole file into memory and decodes it with no budget; an empty or unreadable file
// fails in decodeBmp's header check.
bool loadBmpFile(const std::string& path, Bitmap& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return decodeBmp(bytes, out, error);
}

}  // namespace kv::gfx
