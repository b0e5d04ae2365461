/*
 * Builds BMP bytes from a gfx::Bitmap for fixtures. makeDib first gathers a colour table for
 * indexed depths and picks the channel masks. It then encodes each row, either run-length or
 * packed and padded to four bytes, and writes the info header, masks, table and pixels. makeBmp
 * prefixes the 14-byte file header and recomputes where the pixels start; writeBmpFile saves that
 * to disk.
 */
#include "support/bmp_maker.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace kv::test {
namespace {

// Little-endian, low byte first: put16(0x1234) appends 0x34 then 0x12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Header sizes in bytes; the fallback after the switch is the 40-byte info header.
uint32_t headerSize(BmpHeader h) {
  switch (h) {
    case BmpHeader::Core:
      return 12;
    case BmpHeader::Info:
      return 40;
    case BmpHeader::V4:
      return 108;
    case BmpHeader::V5:
      return 124;
  }
  return 40;
}

// Index of the lowest set bit, e.g. 5 for 0x07E0; a zero mask gives 0 instead of looping forever.
int shiftOf(uint32_t mask) {
  int s = 0;
  while (mask && !((mask >> s) & 1u)) ++s;
  return s;
}

// Packs an 8-bit channel into a mask (rounded).
uint32_t pack(uint32_t channel, uint32_t mask) {
  if (!mask) return 0;
  const int s = shiftOf(mask);
  // Example for mask 0xF800: s is 11 and max is 31, so channel 255 gives (7905+127)/255 = 31, i.e.
  // 0xF800, and channel 128 gives 4095/255 = 16.
  const uint32_t max = mask >> s;
  return ((channel * max + 127) / 255) << s;
}

// Encodes one row of palette indices in BMP run-length form. Runs of two or more become
// count/value pairs, and stretches of three or more unequal pixels become absolute mode (0, count,
// data). A stretch of one or two is written as runs of one, since 0,1 and 0,2 are escape codes.
// For 4 bits the run byte repeats the index in both nibbles.
void runLengthRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& idx, bool four) {
  const size_t n = idx.size();
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 255 && idx[i + run] == idx[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(four ? static_cast<uint8_t>(idx[i] << 4 | idx[i]) : idx[i]);
      i += run;
      continue;
    }
    // Literal pixels up to the next run of two.
    size_t lit = 1;
    // A literal stops before a pair of equal pixels so the pair can become a run: indices 1,2,3,3
    // give two runs of one, then a run of two 3s.
    while (i + lit < n && lit < 255 && !(i + lit + 1 < n && idx[i + lit] == idx[i + lit + 1]))
      ++lit;
    if (lit >= 3) {
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(lit));
      const size_t start = out.size();
      for (size_t k = 0; k < lit; ++k) {
        if (!four)
          out.push_back(idx[i + k]);
        else if (k % 2 == 0)
          out.push_back(static_cast<uint8_t>(idx[i + k] << 4));
        else
          out.back() |= idx[i + k];
      }
      // Absolute data must end on a 16-bit boundary; for 4 bits the data bytes number (lit+1)/2.
      if ((out.size() - start) % 2) out.push_back(0);
    } else {
      for (size_t k = 0; k < lit; ++k) {
        out.push_back(1);
        out.push_back(four ? static_cast<uint8_t>(idx[i + k] << 4 | idx[i + k]) : idx[i + k]);
      }
    }
    i += lit;
  }
  out.push_back(0);
  out.push_back(0);  // end of line
}

}  // namespace

// Returns an empty vector when an indexed depth cannot hold all the bitmap's distinct colours.
std::vector<uint8_t> makeDib(const gfx::Bitmap& bmp, const BmpOptions& o) {
  const int w = bmp.width();
  const int h = bmp.height();
  const bool indexed = o.bits <= 8;
  const bool core = o.header == BmpHeader::Core;
  std::vector<uint32_t> palette;
  std::map<uint32_t, uint8_t> indexOf;
  if (indexed) {
    // Table capacity, 2 to the power of the depth: 256 for 8 bits, 2 for 1 bit.
    const size_t most = size_t{1} << o.bits;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The top byte is dropped, so colours are matched as RGB only.
        const uint32_t p = bmp.pixel(x, y) & 0xFFFFFF;
        if (indexOf.count(p)) continue;
        if (palette.size() == most) return {};
        indexOf[p] = static_cast<uint8_t>(palette.size());
        palette.push_back(p);
      }
    // An empty bitmap still gets one table entry, matching makeBmp's minimum of one.
    if (palette.empty()) palette.push_back(0);
    // A core header has no colour count: its table is always full.
    if (core) palette.resize(most, 0);
  }
  std::array<uint32_t, 3> masks = o.masks;
  if (masks == std::array<uint32_t, 3>{}) {
    masks = o.bits == 16 ? std::array<uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                         : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  }
  // Without bit fields the masks are fixed to the uncompressed layouts, 5-5-5 for 16 bits and
  // 8-8-8 for 32, whatever o.masks holds.
  if (o.bits == 16 && !o.bitFields) masks = {0x7C00, 0x03E0, 0x001F};
  if (o.bits == 32 && !o.bitFields) masks = {0xFF0000, 0x00FF00, 0x0000FF};

  // Pixel data.
  std::vector<uint8_t> pixels;
  // Run-length storage is used only for 4 and 8 bits; otherwise runLength is ignored.
  const bool rle = o.runLength && (o.bits == 8 || o.bits == 4);
  for (int r = 0; r < h; ++r) {
    // Bottom-up storage writes the last bitmap row first.
    const int y = o.topDown ? r : h - 1 - r;
    std::vector<uint8_t> idx;
    if (indexed)
      for (int x = 0; x < w; ++x) idx.push_back(indexOf[bmp.pixel(x, y) & 0xFFFFFF]);
    if (rle) {
      runLengthRow(pixels, idx, o.bits == 4);
      continue;
    }
    // The row's start is remembered so the row can be padded to a multiple of four bytes.
    const size_t start = pixels.size();
    if (indexed) {
      uint32_t acc = 0;
      int used = 0;
      for (int x = 0; x < w; ++x) {
        // Indices fill each byte from the high bits: 1-bit pixels 1,0,1 leave acc 101b with used
        // 3, and the final byte becomes 0xA0.
        acc = (acc << o.bits) | idx[static_cast<size_t>(x)];
        used += o.bits;
        if (used == 8) {
          pixels.push_back(static_cast<uint8_t>(acc));
          acc = 0;
          used = 0;
        }
      }
      if (used) pixels.push_back(static_cast<uint8_t>(acc << (8 - used)));
    } else {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = bmp.pixel(x, y);
        const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        // 24-bit pixels are stored blue, green, red.
        if (o.bits == 24) {
          pixels.push_back(static_cast<uint8_t>(blue));
          pixels.push_back(static_cast<uint8_t>(green));
          pixels.push_back(static_cast<uint8_t>(red));
        } else {
          const uint32_t v = pack(red, masks[0]) | pack(green, masks[1]) | pack(blue, masks[2]);
          if (o.bits == 16)
            put16(pixels, v);
          else
            put32(pixels, v);
        }
      }
    }
    while ((pixels.size() - start) % 4) pixels.push_back(0);
  }
  // End of bitmap follows the last row's end of line.
  if (rle) {
    pixels.push_back(0);
    pixels.push_back(1);  // end of bitmap
  }

  std::vector<uint8_t> out;
  const uint32_t size = headerSize(o.header);
  put32(out, size);
  // The core header stores width and height as 16-bit values, with no sign for top-down rows.
  if (core) {
    put16(out, static_cast<uint32_t>(w));
    put16(out, static_cast<uint32_t>(h));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(o.bits));
  } else {
    // Compression 1 is RLE8, 2 is RLE4, 3 is bit fields and 0 is none.
    const uint32_t compression = rle ? (o.bits == 8 ? 1u : 2u) : (o.bitFields ? 3u : 0u);
    put32(out, static_cast<uint32_t>(w));
    // A negative height marks top-down rows.
    put32(out, static_cast<uint32_t>(o.topDown ? -h : h));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(o.bits));
    put32(out, compression);
    put32(out, static_cast<uint32_t>(pixels.size()));
    put32(out, 3780);  // 96 dots per inch
    put32(out, 3780);
    // Colour count is the table size; it is zero for direct colour.
    put32(out, indexed ? static_cast<uint32_t>(palette.size()) : 0);
    put32(out, 0);
    // V4 and V5 headers carry the masks in the header, zeroed unless bit fields are used, then
    // zero-fill up to the header size.
    if (size > 40) {
      for (uint32_t m : masks) put32(out, o.bitFields ? m : 0);
      put32(out, 0);                            // alpha mask
      while (out.size() < size) put32(out, 0);  // colour space, end points, gamma, V5 fields
    } else if (o.bitFields) {
      for (uint32_t m : masks) put32(out, m);
    }
  }
  // Table entries are blue, green, red, plus a zero byte except in core form.
  for (uint32_t p : palette) {
    out.push_back(static_cast<uint8_t>(p));
    out.push_back(static_cast<uint8_t>(p >> 8));
    out.push_back(static_cast<uint8_t>(p >> 16));
    if (!core) out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<uint8_t> makeBmp(const gfx::Bitmap& bmp, const BmpOptions& o) {
  std::vector<uint8_t> dib = makeDib(bmp, o);
  if (dib.empty()) return {};
  const uint32_t headerAndTable = static_cast<uint32_t>(dib.size());
  // Offset of the pixels: file header + info header + masks + table.
  uint32_t infoEnd = headerSize(o.header);
  // Counts the masks written after a 40-byte header with bit fields.
  if (o.header == BmpHeader::Info && o.bitFields) infoEnd += 12;
  size_t tableEntries = 0;
  if (o.bits <= 8) {
    // The table is the part between the headers and the pixels; recount it.
    std::map<uint32_t, int> seen;
    for (int y = 0; y < bmp.height(); ++y)
      for (int x = 0; x < bmp.width(); ++x) seen[bmp.pixel(x, y) & 0xFFFFFF] = 1;
    // Matches makeDib's table: full capacity for core, otherwise the distinct colours, at least
    // one.
    tableEntries =
        o.header == BmpHeader::Core ? size_t{1} << o.bits : std::max<size_t>(1, seen.size());
  }
  // Example: 8 bits, info header and 3 colours put the pixels at 14 + 40 + 12 = 66.
  const uint32_t bitsAt =
      14 + infoEnd + static_cast<uint32_t>(tableEntries * (o.header == BmpHeader::Core ? 3 : 4));
  std::vector<uint8_t> out{'B', 'M'};
  put32(out, 14 + headerAndTable);
  put32(out, 0);
  put32(out, bitsAt);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// False when makeBmp gives no bytes or when the stream has failed after the write.
bool writeBmpFile(const std::string& path, const gfx::Bitmap& bitmap, const BmpOptions& options) {
  const std::vector<uint8_t> bytes = makeBmp(bitmap, options);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace kv::test
