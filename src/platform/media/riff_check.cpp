#include "platform/media/riff_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::media {
namespace {

// Frames a second beyond which a video stream's rate means nothing, and
// sound units a second beyond which a sound stream's does (eight channels
// of 32-bit samples at the highest sample rate, counted in bytes).
constexpr double kMaxVideoRate = 1000.0;
constexpr double kMaxSoundRate = 384000.0 * 8 * 4;

// The block read where the walk jumps to; it doubles, up to kMaxRiffBlock,
// while the walk goes on from where the last block ended.
constexpr size_t kFirstBlock = size_t{16} << 10;

// A chunk tag as the file's four bytes read little-endian.
constexpr uint32_t FourCc(const char (&name)[5]) {
  return uint32_t{static_cast<uint8_t>(name[0])} | (uint32_t{static_cast<uint8_t>(name[1])} << 8) |
         (uint32_t{static_cast<uint8_t>(name[2])} << 16) |
         (uint32_t{static_cast<uint8_t>(name[3])} << 24);
}

uint32_t Le32(const uint8_t* b) {
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// The stream number of a movi chunk's tag ("01wb": 1), or -1.
int StreamNumber(uint32_t tag) {
  const int tens = static_cast<int>(tag & 0xFF) - '0';
  const int ones = static_cast<int>((tag >> 8) & 0xFF) - '0';
  return tens >= 0 && tens <= 9 && ones >= 0 && ones <= 9 ? tens * 10 + ones : -1;
}

// The file's bytes as the walk asks for them, a few at a time, served from
// the one block last read whole. A walk through many small chunks reads the
// file once in large blocks; one that jumps over large chunks reads a small
// block at each chunk header.
class BlockReader {
 public:
  BlockReader(const ByteReader& read, uint64_t size) : read_(read), size_(size) {}

  // The file's size; after a read that came short, where it stopped: the
  // file is taken to end where it can be read no further.
  uint64_t size() const { return size_; }
  bool has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
  // The n bytes at offset at (n at most kFirstBlock), or nullptr when the
  // file does not hold them all.
  const uint8_t* bytes(uint64_t at, size_t n);

 private:
  const ByteReader& read_;
  uint64_t size_;
  std::vector<uint8_t> block_;
  uint64_t start_ = 0;  // the offset of block_'s first byte
  size_t next_ = kFirstBlock;
};

const uint8_t* BlockReader::bytes(uint64_t at, size_t n) {
  if (!has(at, n)) return nullptr;
  if (at >= start_ && at - start_ <= block_.size() && n <= block_.size() - (at - start_))
    return block_.data() + (at - start_);
  const bool onward = !block_.empty() && at >= start_ && at - start_ <= block_.size() + next_;
  next_ = onward ? std::min(next_ * 2, kMaxRiffBlock) : kFirstBlock;
  const auto length = static_cast<size_t>(std::min<uint64_t>(next_, size_ - at));
  block_.resize(length);
  const size_t got = std::min(read_(at, block_.data(), length), length);
  block_.resize(got);
  start_ = at;
  if (got < length) size_ = at + got;
  if (got < n) return nullptr;
  return block_.data();
}

// One chunk met on the walk: its tag, its data of length bytes (as its
// header gives them) at data, inside the list of type in (0 at the file's
// top level).
struct Chunk {
  uint32_t tag = 0;
  uint64_t data = 0;
  uint64_t length = 0;
  uint32_t in = 0;
};

// What the walk does after a chunk: goes on to the next one, goes into the
// chunk (a list), or stops.
enum class Step { Next, Enter, Stop };

// One walk through a file's chunks and the bounds it met on the way.
class ChunkWalk {
 public:
  ChunkWalk(const ByteReader& read, uint64_t size) : in_(read, size) {}

  bool has(uint64_t at, uint64_t n) const { return in_.has(at, n); }
  uint64_t size() const { return in_.size(); }
  // A field of the file, 0 where it does not hold it.
  uint32_t u32(uint64_t at) {
    const uint8_t* b = in_.bytes(at, 4);
    return b != nullptr ? Le32(b) : 0;
  }

  // Calls each(chunk) on the chunks from offset from to the file's end, in
  // the file's order, and on the chunks of every list it answers Enter for
  // (after the list's type), where they lie; a list ends at its own end or
  // its parent's, whichever comes first, and at a chunk that runs past the
  // file's end. The lists are kept on a stack of their own, kMaxRiffDepth
  // at most: the walk stops at a list nested deeper and at the chunk past
  // kMaxRiffChunks, and pastBounds() then says which.
  template <typename Each>
  void walk(uint64_t from, Each each) {
    struct List {
      uint64_t at;
      uint64_t end;
      uint32_t type;
    };
    std::vector<List> lists{{from, size(), 0}};
    while (!lists.empty()) {
      List& list = lists.back();
      if (list.at > list.end || list.end - list.at < 8) {
        lists.pop_back();
        continue;
      }
      if (chunksLeft_ <= 0) {
        tooMany_ = true;
        return;
      }
      --chunksLeft_;
      // The header is read whole: the walk's reads go on forward only.
      const uint8_t* header = in_.bytes(list.at, 8);
      const Chunk chunk{header != nullptr ? Le32(header) : 0, list.at + 8,
                        header != nullptr ? Le32(header + 4) : 0, list.type};
      const uint64_t end = list.end;
      const bool whole = has(chunk.data, chunk.length);
      cut_ |= !whole;
      list.at = whole ? chunk.data + chunk.length + (chunk.length & 1) : end;
      const Step step = each(chunk);
      if (step == Step::Stop) return;
      if (step == Step::Next) continue;
      if (lists.size() > static_cast<size_t>(kMaxRiffDepth)) {
        tooDeep_ = true;
        return;
      }
      lists.push_back({chunk.data + 4, std::min(chunk.data + chunk.length, end), u32(chunk.data)});
    }
  }

  // Some chunk runs past the file's end.
  bool cut() const { return cut_; }
  // Why the walk stopped at one of its bounds, what is said of file ("The
  // AVI"); empty when it did not.
  std::string pastBounds(const std::string& file) const {
    if (tooMany_) return file + " holds more than " + std::to_string(kMaxRiffChunks) + " chunks";
    if (tooDeep_)
      return file + "'s chunks are nested more than " + std::to_string(kMaxRiffDepth) +
             " lists deep";
    return {};
  }

 private:
  BlockReader in_;
  int64_t chunksLeft_ = kMaxRiffChunks;
  bool cut_ = false;
  bool tooMany_ = false;
  bool tooDeep_ = false;
};

std::string Ms(double ms) { return std::to_string(std::llround(ms)) + " ms"; }

struct WavFacts {
  uint32_t byteRate = 0;
  uint64_t declared = 0;
  uint64_t present = 0;
  bool haveData = false;
};

// What a sound's data chunk promises: the walk ends at it.
RiffCheck CheckWav(ChunkWalk& w) {
  RiffCheck check;
  WavFacts f;
  w.walk(12, [&](const Chunk& c) {
    if (c.tag == FourCc("fmt ")) f.byteRate = w.u32(c.data + 8);
    if (c.tag != FourCc("data")) return Step::Next;
    f.haveData = true;
    f.declared = c.length;
    f.present = std::min<uint64_t>(c.length, w.size() - std::min(c.data, w.size()));
    return Step::Stop;
  });
  check.refusal = w.pastBounds("The sound");
  if (!check.refusal.empty() || !f.haveData || f.present >= f.declared) return check;
  if (f.byteRate == 0) {
    check.warning = "The sound is cut short: its data chunk gives " + std::to_string(f.declared) +
                    " bytes, the file holds " + std::to_string(f.present);
    return check;
  }
  const double declaredMs = 1000.0 * static_cast<double>(f.declared) / f.byteRate;
  const double presentMs = 1000.0 * static_cast<double>(f.present) / f.byteRate;
  check.presentMs = static_cast<int64_t>(presentMs);
  if (f.present == 0)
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

// The streams an AVI's headers give, with their chunks counted in its movi
// list (and the "rec " lists in it); empty with refusal set when the file
// is past a bound of the walk.
std::vector<AviStream> WalkAvi(ChunkWalk& w, std::string& refusal) {
  std::vector<AviStream> streams;
  bool tooManyStreams = false;
  w.walk(12, [&](const Chunk& c) {
    const uint32_t type = c.tag == FourCc("LIST") ? w.u32(c.data) : 0;
    switch (c.in) {
      case 0:
        return type == FourCc("hdrl") || type == FourCc("movi") ? Step::Enter : Step::Next;
      case FourCc("hdrl"):
        if (type != FourCc("strl")) return Step::Next;
        if (streams.size() >= static_cast<size_t>(kMaxAviStreams)) {
          tooManyStreams = true;
          return Step::Stop;
        }
        streams.emplace_back();
        return Step::Enter;
      case FourCc("strl"):
        if (c.tag == FourCc("strh")) {
          AviStream& s = streams.back();
          s.video = w.u32(c.data) == FourCc("vids");
          s.sound = w.u32(c.data) == FourCc("auds");
          s.scale = w.u32(c.data + 20);
          s.rate = w.u32(c.data + 24);
          s.length = w.u32(c.data + 32);
          s.sampleSize = w.u32(c.data + 44);
        }
        return Step::Next;
      default: {  // the movi list and the "rec " lists in it
        if (type == FourCc("rec ")) return Step::Enter;
        if (c.tag == FourCc("LIST")) return Step::Next;
        const int n = StreamNumber(c.tag);
        if (n < 0 || n >= static_cast<int>(streams.size()) || !w.has(c.data, c.length))
          return Step::Next;
        ++streams[static_cast<size_t>(n)].chunks;
        streams[static_cast<size_t>(n)].bytes += c.length;
        return Step::Next;
      }
    }
  });
  refusal = tooManyStreams
                ? "The AVI gives more than " + std::to_string(kMaxAviStreams) + " streams"
                : w.pastBounds("The AVI");
  if (!refusal.empty()) streams.clear();
  return streams;
}

RiffCheck CheckAvi(ChunkWalk& w) {
  RiffCheck check;
  const std::vector<AviStream> streams = WalkAvi(w, check.refusal);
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
    check.warning = std::string("The AVI is ") +
                    (w.cut() ? "cut short" : "shorter than its header") + ": " + shortfall;
    if (presentMs < promisedMs) check.presentMs = static_cast<int64_t>(presentMs);
  } else {
    check.refusal = "The AVI holds none of its media: " + shortfall;
  }
  return check;
}

}  // namespace

RiffCheck CheckRiff(const ByteReader& read, uint64_t size, bool namedAsSound) {
  ChunkWalk w(read, size);
  if (w.u32(0) != FourCc("RIFF")) return {};
  const uint32_t form = w.u32(8);
  if (form == FourCc("WAVE")) return CheckWav(w);
  if (form != FourCc("AVI ")) return {};
  if (namedAsSound) {
    RiffCheck check;
    check.refusal = "The file is named as a sound but holds an AVI";
    return check;
  }
  return CheckAvi(w);
}

}  // namespace kv::media
