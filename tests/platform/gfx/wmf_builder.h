/*
 * Builds metafile bytes in memory. The setters and each record call only store fields or append
 * one record to body_, which holds its size in 16-bit words, its function and its parameter words,
 * all little-endian. build puts together an optional placeable header, the 18-byte standard header
 * and a copy of the body, with an end record unless withEnd is false. Since build leaves the
 * builder unchanged, it can be called again after more records are added. colour, words and join
 * turn colours, bytes and pieces into parameter words.
 */
#pragma once
// Builds metafile bytes record by record for tests and fuzz seeds.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kv::gfx::testing {

class WmfBuilder {
 public:
  // With bounds, a placeable header with those bounds and units per inch.
  WmfBuilder& placeable(int16_t left, int16_t top, int16_t right, int16_t bottom,
                        uint16_t unitsPerInch) {
    placeable_ = true;
    bounds_[0] = left;
    bounds_[1] = top;
    bounds_[2] = right;
    bounds_[3] = bottom;
    inch_ = unitsPerInch;
    return *this;
  }
  WmfBuilder& objects(uint16_t count) {
    objects_ = count;
    return *this;
  }
  WmfBuilder& record(uint16_t function, std::initializer_list<int> params) {
    return record(function, std::vector<int>(params));
  }
  WmfBuilder& record(uint16_t function, const std::vector<int>& params) {
    // The size counts 16-bit words: two for the size, one for the function and one per parameter,
    // so two parameters give 5.
    put32(body_, static_cast<uint32_t>(3 + params.size()));
    put16(body_, function);
    // Each parameter is cut to 16 bits, so a negative coordinate such as -1 goes in as 0xFFFF.
    for (int p : params) put16(body_, static_cast<uint16_t>(p));
    return *this;
  }
  // Parameter words of a colour 0x00BBGGRR.
  static std::vector<int> colour(uint32_t c) {
    // Low word first: red 0x0000FF gives {0x00FF, 0x0000}.
    return {static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16)};
  }
  // Parameter words of bytes (padded to a word).
  static std::vector<int> words(const std::vector<uint8_t>& bytes) {
    std::vector<int> out;
    for (size_t i = 0; i < bytes.size(); i += 2)
      out.push_back(bytes[i] | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8));
    return out;
  }
  static std::vector<int> words(const std::string& s) {
    return words(std::vector<uint8_t>(s.begin(), s.end()));
  }

  std::vector<uint8_t> build(bool withEnd = true) const {
    std::vector<uint8_t> body = body_;
    if (withEnd) {
      // The end record is 3 words with function 0.
      put32(body, 3);
      put16(body, 0);
    }
    std::vector<uint8_t> out;
    if (placeable_) {
      put32(out, 0x9AC6CDD7u);
      put16(out, 0);
      for (int16_t b : bounds_) put16(out, static_cast<uint16_t>(b));
      put16(out, inch_);
      put32(out, 0);
      uint16_t sum = 0;
      // The checksum XORs the ten words written so far (key, handle, four bounds, units per inch
      // and the reserved field).
      for (size_t i = 0; i + 1 < out.size(); i += 2)
        sum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
      put16(out, sum);
    }
    put16(out, 1);  // in memory
    put16(out, 9);  // header words
    put16(out, 0x300);
    // The total size in words counts the 18-byte standard header and the body but not the
    // placeable header; the body length is always even because every write adds whole words.
    put32(out, static_cast<uint32_t>((18 + body.size()) / 2));
    put16(out, objects_);
    put32(out, 0);
    put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  static void put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void put32(std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
  }
  bool placeable_ = false;
  int16_t bounds_[4] = {0, 0, 0, 0};
  uint16_t inch_ = 1440;
  uint16_t objects_ = 8;
  std::vector<uint8_t> body_;
};

// The parameter words of one record, put together from pieces.
inline std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Record functions the tests write.
namespace wmf {
inline constexpr uint16_t kSetBkMode = 0x0102;
inline constexpr uint16_t kSetTextAlign = 0x012E;
inline constexpr uint16_t kSelectObject = 0x012D;
inline constexpr uint16_t kDeleteObject = 0x01F0;
inline constexpr uint16_t kSetBkColor = 0x0201;
inline constexpr uint16_t kSetTextColor = 0x0209;
inline constexpr uint16_t kSetWindowOrg = 0x020B;
inline constexpr uint16_t kSetWindowExt = 0x020C;
inline constexpr uint16_t kSetViewportOrg = 0x020D;
inline constexpr uint16_t kSetViewportExt = 0x020E;
inline constexpr uint16_t kLineTo = 0x0213;
inline constexpr uint16_t kMoveTo = 0x0214;
inline constexpr uint16_t kCreatePen = 0x02FA;
inline constexpr uint16_t kCreateFont = 0x02FB;
inline constexpr uint16_t kCreateBrush = 0x02FC;
inline constexpr uint16_t kPolygon = 0x0324;
inline constexpr uint16_t kPolyline = 0x0325;
inline constexpr uint16_t kEllipse = 0x0418;
inline constexpr uint16_t kRectangle = 0x041B;
inline constexpr uint16_t kTextOut = 0x0521;
inline constexpr uint16_t kRoundRect = 0x061C;
inline constexpr uint16_t kExtTextOut = 0x0A32;
inline constexpr uint16_t kStretchDib = 0x0F43;
}  // namespace wmf

}  // namespace kv::gfx::testing
