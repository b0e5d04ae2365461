#include "platform/media/riff_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace kv::media {
namespace {

// Frames a second beyond which a video stream's rate means nothing, and
// sound units a second beyond which a sound stream's does (eight channels
// of 32-bit samples at the highest sample rate, counted in bytes).
constexpr double kMaxVideoRate = 1000.0;
constexpr double kMaxSoundRate = 384000.0 * 8 * 4;

struct Reader {
  const ByteReader& read;
  uint64_t size;

  bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
  uint32_t u32(uint64_t at) const {
    std::array<uint8_t, 4> b{};
    if (!has(at, 4) || !read(at, b.data(), 4)) return 0;
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  uint16_t u16(uint64_t at) const {
    std::array<uint8_t, 2> b{};
    if (!has(at, 2) || !read(at, b.data(), 2)) return 0;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  bool tag(uint64_t at, const char* name) const {
    std::array<uint8_t, 4> b{};
    return has(at, 4) && read(at, b.data(), 4) && std::memcmp(b.data(), name, 4) == 0;
  }
};

std::string Ms(double ms) { return std::to_string(std::llround(ms)) + " ms"; }

// Calls each(id offset, data offset, data size) for the chunks from 'from'
// to 'end' (the file's end at most); the walk ends at a chunk header cut
// short or after kMaxRiffChunks. Answers whether some chunk runs past the
// file's end.
template <typename Each>
bool WalkChunks(const Reader& r, uint64_t from, uint64_t end, int64_t& budget, Each each) {
  end = std::min(end, r.size);
  uint64_t at = from;
  while (at + 8 <= end && budget-- > 0) {
    const uint64_t length = r.u32(at + 4);
    each(at, at + 8, length);
    if (!r.has(at + 8, length)) return true;
    at += 8 + length + (length & 1);
  }
  return false;
}

struct WavFacts {
  uint32_t byteRate = 0;
  uint64_t declared = 0;
  uint64_t present = 0;
  bool haveData = false;
};

RiffCheck CheckWav(const Reader& r) {
  RiffCheck check;
  WavFacts w;
  int64_t budget = kMaxRiffChunks;
  WalkChunks(r, 12, r.size, budget, [&](uint64_t id, uint64_t data, uint64_t length) {
    if (w.haveData) return;
    if (r.tag(id, "fmt ")) w.byteRate = r.u32(data + 8);
    if (r.tag(id, "data")) {
      w.haveData = true;
      w.declared = length;
      w.present = std::min<uint64_t>(length, r.size - std::min(data, r.size));
    }
  });
  if (!w.haveData || w.present >= w.declared) return check;
  if (w.byteRate == 0) {
    check.warning = "The sound is cut short: its data chunk gives " + std::to_string(w.declared) +
                    " bytes, the file holds " + std::to_string(w.present);
    return check;
  }
  const double declaredMs = 1000.0 * static_cast<double>(w.declared) / w.byteRate;
  const double presentMs = 1000.0 * static_cast<double>(w.present) / w.byteRate;
  check.presentMs = static_cast<int64_t>(presentMs);
  if (w.present == 0)
    check.refusal =
        "The sound's data chunk gives " + Ms(declaredMs) + " and the file holds none of it";
  else
    check.warning = "The sound is cut short: its data chunk gives " + Ms(declaredMs) +
                    ", the file holds " + Ms(presentMs);
  return check;
}

struct AviStream {
  bool video = false;
  bool sound = false;
  uint32_t scale = 0;
  uint32_t rate = 0;
  uint32_t length = 0;      // in units: frames, or samples of sampleSize bytes
  uint32_t sampleSize = 0;  // 0: one unit a chunk
  uint64_t chunks = 0;      // present whole in the file
  uint64_t bytes = 0;

  uint64_t presentUnits() const { return sampleSize > 0 ? bytes / sampleSize : chunks; }
  // ms a unit; 0 when the stream gives no rate.
  double unitMs() const { return scale > 0 && rate > 0 ? 1000.0 * scale / rate : 0; }
  const char* name() const { return video ? "video" : "sound"; }
};

// The stream number of a movi chunk ("01wb": 1), or -1.
int StreamNumber(const Reader& r, uint64_t id) {
  std::array<uint8_t, 2> b{};
  if (!r.read(id, b.data(), 2)) return -1;
  if (b[0] < '0' || b[0] > '9' || b[1] < '0' || b[1] > '9') return -1;
  return (b[0] - '0') * 10 + (b[1] - '0');
}

RiffCheck CheckAvi(const Reader& r) {
  RiffCheck check;
  std::vector<AviStream> streams;
  int64_t budget = kMaxRiffChunks;
  bool cut = false;
  // The movi list's chunks, the stream's data; "rec " lists nest them.
  std::function<void(uint64_t, uint64_t)> countMovi = [&](uint64_t from, uint64_t end) {
    cut |= WalkChunks(r, from, end, budget, [&](uint64_t id, uint64_t data, uint64_t length) {
      if (r.tag(id, "LIST")) {
        if (r.tag(data, "rec ")) countMovi(data + 4, data + length);
        return;
      }
      const int n = StreamNumber(r, id);
      if (n < 0 || n >= static_cast<int>(streams.size()) || !r.has(data, length)) return;
      ++streams[static_cast<size_t>(n)].chunks;
      streams[static_cast<size_t>(n)].bytes += length;
    });
  };
  cut |= WalkChunks(r, 12, r.size, budget, [&](uint64_t id, uint64_t data, uint64_t length) {
    if (!r.tag(id, "LIST")) return;
    if (r.tag(data, "hdrl")) {
      WalkChunks(r, data + 4, data + length, budget,
                 [&](uint64_t sid, uint64_t sdata, uint64_t slength) {
                   if (!r.tag(sid, "LIST") || !r.tag(sdata, "strl")) return;
                   AviStream s;
                   WalkChunks(r, sdata + 4, sdata + slength, budget,
                              [&](uint64_t hid, uint64_t h, uint64_t) {
                                if (!r.tag(hid, "strh")) return;
                                s.video = r.tag(h, "vids");
                                s.sound = r.tag(h, "auds");
                                s.scale = r.u32(h + 20);
                                s.rate = r.u32(h + 24);
                                s.length = r.u32(h + 32);
                                s.sampleSize = r.u32(h + 44);
                              });
                   streams.push_back(s);
                 });
    } else if (r.tag(data, "movi")) {
      countMovi(data + 4, data + length);
    }
  });

  double promisedMs = 0;
  double presentMs = 0;
  std::string shortfall;
  for (const AviStream& s : streams) {
    if (!s.video && !s.sound) continue;
    if (s.scale > 0 && s.rate > 0) {
      const double rate = static_cast<double>(s.rate) / s.scale;
      if (rate > (s.video ? kMaxVideoRate : kMaxSoundRate)) {
        check.refusal = std::string("The AVI's ") + s.name() + " stream gives an absurd rate (" +
                        std::to_string(s.rate) + " / " + std::to_string(s.scale) + " a second)";
        return check;
      }
    }
    const uint64_t present = s.presentUnits();
    const double unit = s.unitMs();
    promisedMs = std::max(promisedMs, unit * s.length);
    presentMs =
        std::max(presentMs, unit * static_cast<double>(std::min<uint64_t>(present, s.length)));
    if (present >= s.length || !shortfall.empty()) continue;
    if (s.video)
      shortfall = "its header gives " + std::to_string(s.length) + " frames, the file holds " +
                  std::to_string(present);
    else if (unit > 0)
      shortfall = "its sound stream gives " + Ms(unit * s.length) + ", the file holds " +
                  Ms(unit * static_cast<double>(present));
    else
      shortfall = "its sound stream gives " + std::to_string(s.length) + " units, the file holds " +
                  std::to_string(present);
  }
  if (shortfall.empty()) return check;
  if (presentMs > 0 || promisedMs == 0) {
    check.warning = std::string("The AVI is ") + (cut ? "cut short" : "shorter than its header") +
                    ": " + shortfall;
    if (presentMs < promisedMs) check.presentMs = static_cast<int64_t>(presentMs);
  } else {
    check.refusal = "The AVI holds none of its media: " + shortfall;
  }
  return check;
}

}  // namespace

RiffCheck CheckRiff(const ByteReader& read, uint64_t size, bool namedAsSound) {
  const Reader r{read, size};
  if (!r.tag(0, "RIFF")) return {};
  if (r.tag(8, "WAVE")) return CheckWav(r);
  if (!r.tag(8, "AVI ")) return {};
  if (namedAsSound) {
    RiffCheck check;
    check.refusal = "The file is named as a sound but holds an AVI";
    return check;
  }
  return CheckAvi(r);
}

}  // namespace kv::media
