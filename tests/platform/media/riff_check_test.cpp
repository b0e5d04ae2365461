// The walk of a WAV or AVI file's chunks before it opens: lists inside one
// another, files of millions of small chunks or of a few huge ones, and the
// bounds past which a file is refused with a line that says why.
#include "platform/media/riff_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/media/media_source.h"

namespace kv::test {
namespace {

using media::CheckRiff;
using media::kMaxRiffChunks;
using media::RiffCheck;

// A reader that counts what it is asked for and fails the test when it is
// asked for bytes the file does not hold.
struct CountingReader {
  uint64_t reads = 0;
  uint64_t bytes = 0;

  template <typename Fill>
  media::ByteReader over(uint64_t size, Fill fill) {
    return [this, size, fill](uint64_t at, uint8_t* out, size_t n) {
      EXPECT_TRUE(at <= size && n <= size - at) << "asked for " << n << " bytes at " << at;
      if (at > size || n > size - at) return size_t{0};
      ++reads;
      bytes += n;
      fill(at, out, n);
      return n;
    };
  }
  media::ByteReader over(const RiffBytes& file) {
    return over(file.size(), [&file](uint64_t at, uint8_t* out, size_t n) {
      std::memcpy(out, file.data() + at, n);
    });
  }
};

// A file too large to hold: head, then count copies of a chunk (unit, then
// gap bytes of zeros), then tail. Its bytes are made as they are read.
struct RepeatedFile {
  RiffBytes head;
  RiffBytes unit;
  uint64_t gap = 0;
  uint64_t count = 0;
  RiffBytes tail;

  uint64_t period() const { return unit.size() + gap; }
  uint64_t size() const { return head.size() + count * period() + tail.size(); }
  void fill(uint64_t from, uint8_t* out, size_t n) const {
    size_t i = 0;
    for (; i < n && from + i < head.size(); ++i) out[i] = head[from + i];
    const uint64_t repeated = head.size() + count * period();
    if (i < n && from + i < repeated) {
      // Through the copies a phase at a time, not a division a byte.
      uint64_t phase = (from + i - head.size()) % period();
      for (; i < n && from + i < repeated; ++i) {
        out[i] = phase < unit.size() ? unit[phase] : 0;
        if (++phase == period()) phase = 0;
      }
    }
    for (; i < n; ++i) out[i] = tail[from + i - repeated];
  }
  RiffCheck check(CountingReader& counter) const {
    return CheckRiff(
        counter.over(size(), [this](uint64_t from, uint8_t* out, size_t n) { fill(from, out, n); }),
        size(), false);
  }
};

// A chunk header: tag and length, the data left out.
RiffBytes Header(const char* tag, uint32_t length) {
  RiffBytes out;
  AppendTag(out, tag);
  Append32(out, length);
  return out;
}
RiffBytes Concat(const std::vector<RiffBytes>& parts) {
  RiffBytes out;
  for (const RiffBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The first twelve bytes of a RIFF file of form whose chunks take length bytes.
RiffBytes RiffHead(const char* form, uint64_t length) {
  return Concat({Header("RIFF", static_cast<uint32_t>(length + 4)), RiffBytes(form, form + 4)});
}
// A WAV of empty chunks between its format and its data chunk, which
// gives 2000 ms and holds 1000: the walk that gets to it says so.
RepeatedFile WavOfEmptyChunks(uint64_t empties) {
  RepeatedFile f;
  f.unit = Header("JUNK", 0);
  f.count = empties;
  f.tail = Concat({Header("data", 2000), RiffBytes(1000, 0)});
  const RiffBytes fmt = WavFormat(1000);
  f.head = Concat({RiffHead("WAVE", fmt.size() + empties * 8 + f.tail.size()), fmt});
  return f;
}

// An AVI of one frame whose movi list holds empty chunks before the frame.
RepeatedFile AviOfEmptyChunks(uint64_t empties) {
  RepeatedFile f;
  const RiffBytes hdrl = VideoHeaders(1);
  f.unit = Header("JUNK", 0);
  f.count = empties;
  f.tail = RiffChunk("00db", RiffBytes(16, 0x40));
  const uint64_t movi = 4 + empties * 8 + f.tail.size();
  f.head = Concat({RiffHead("AVI ", hdrl.size() + 8 + movi), hdrl,
                   Header("LIST", static_cast<uint32_t>(movi)), RiffBytes{'m', 'o', 'v', 'i'}});
  return f;
}

// An AVI whose hdrl list holds empty stream lists.
RepeatedFile AviOfEmptyStreams(uint64_t streams) {
  RepeatedFile f;
  f.unit = RiffList("strl", {});
  f.count = streams;
  const uint64_t hdrl = 4 + streams * f.unit.size();
  f.head = Concat({RiffHead("AVI ", 8 + hdrl), Header("LIST", static_cast<uint32_t>(hdrl)),
                   RiffBytes{'h', 'd', 'r', 'l'}});
  return f;
}

// Files of millions of small chunks: walked to their end in large reads
// (a read per field made them take minutes), up to the chunk bound, past
// which they are refused. The chunks counted besides the empty ones: a
// WAV's format and data chunks; an AVI's hdrl list, avih chunk, strl list,
// strh chunk, movi list and frame.
TEST(RiffWalk, ManySmallChunksAreReadInLargeBlocksUpToTheChunkBound) {
  const std::string many = "holds more than " + std::to_string(kMaxRiffChunks) + " chunks";
  const struct {
    const char* name;
    RepeatedFile file;
    std::string refusal;
    std::string warning;
  } cases[] = {
      {"a WAV of as many chunks as the bound", WavOfEmptyChunks(kMaxRiffChunks - 2), "",
       "The sound is cut short: its data chunk gives 2000 ms, the file holds 1000 ms"},
      {"a WAV of one chunk more", WavOfEmptyChunks(kMaxRiffChunks - 1), "The sound " + many, ""},
      {"an AVI of as many chunks as the bound", AviOfEmptyChunks(kMaxRiffChunks - 6), "", ""},
      {"an AVI of one chunk more", AviOfEmptyChunks(kMaxRiffChunks - 5), "The AVI " + many, ""},
      {"an AVI of 100 empty streams", AviOfEmptyStreams(100), "", ""},
      {"an AVI of a million empty streams", AviOfEmptyStreams(uint64_t{1} << 20),
       "The AVI gives more than 100 streams", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingReader counter;
    const RiffCheck check = c.file.check(counter);
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.warning, c.warning);
    // No more than a read for every 64 KiB of the file, each byte read once
    // or so, never the whole file held.
    EXPECT_LE(counter.reads, c.file.size() / (64 << 10) + 8);
    EXPECT_LE(counter.bytes, c.file.size() + media::kMaxRiffBlock);
  }
}

// Files of a few huge chunks: the walk reads where their chunk headers lie,
// not the chunks' data.
TEST(RiffWalk, HugeChunksAreReadOnlyAtTheirHeaders) {
  // A WAV whose data chunk holds 3.75 GiB.
  RepeatedFile wav;
  const uint32_t data = 0xF0000000;
  wav.unit = Header("data", data);
  wav.gap = data;
  wav.count = 1;
  const RiffBytes fmt = WavFormat(1000);
  wav.head = Concat({RiffHead("WAVE", fmt.size() + 8 + data), fmt});
  // An AVI of 1000 frames of 1 MiB each, 1000 given by its header.
  RepeatedFile avi;
  const uint32_t frame = 1 << 20;
  const RiffBytes hdrl = VideoHeaders(1000);
  avi.unit = Header("00db", frame);
  avi.gap = frame;
  avi.count = 1000;
  const uint64_t movi = 4 + avi.count * avi.period();
  avi.head = Concat({RiffHead("AVI ", hdrl.size() + 8 + movi), hdrl,
                     Header("LIST", static_cast<uint32_t>(movi)), RiffBytes{'m', 'o', 'v', 'i'}});
  // The same AVI cut after its 600th frame and 1000 bytes.
  RepeatedFile cut = avi;
  cut.count = 600;
  cut.tail = Concat({Header("00db", frame), RiffBytes(1000, 0)});
  const struct {
    const char* name;
    const RepeatedFile& file;
    std::string warning;
  } cases[] = {
      {"a WAV of 3.75 GiB", wav, ""},
      {"an AVI of 1000 frames of 1 MiB", avi, ""},
      {"that AVI cut short", cut,
       "The AVI is cut short: its header gives 1000 frames, the file "
       "holds 600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingReader counter;
    const RiffCheck check = c.file.check(counter);
    EXPECT_EQ(check.refusal, "");
    EXPECT_EQ(check.warning, c.warning);
    EXPECT_LE(counter.bytes, c.file.size() / 16);
  }
}

// "rec " lists nest a movi list's chunks; the walk keeps the lists it is in
// on a stack of its own (recursion overflowed the stack at 50000 lists) and
// refuses a file whose chunks lie more than kMaxRiffDepth lists deep. The
// frame inside the innermost list is counted: else the AVI would hold none
// of its media.
TEST(RiffWalk, ListsNestedPastTheDepthBoundAreRefused) {
  const std::string deep = "The AVI's chunks are nested more than " +
                           std::to_string(media::kMaxRiffDepth) + " lists deep";
  const struct {
    int recLists;  // inside the movi list
    std::string refusal;
  } cases[] = {
      {0, ""},
      {media::kMaxRiffDepth - 1, ""},
      {media::kMaxRiffDepth, deep},
      {50000, deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recLists);
    const RiffBytes file = NestedAvi(c.recLists);
    CountingReader counter;
    const RiffCheck check = CheckRiff(counter.over(file), file.size(), false);
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.warning, "");
  }
  // A list that gives more than the list it lies in ends with it: the
  // frame after the movi list is none of its media.
  RiffBytes stray = RiffFile("AVI ", {VideoHeaders(1), RiffList("movi", {RiffList("rec ", {})}),
                                      RiffChunk("00db", RiffBytes(16, 0))});
  Put32(stray, ChunkData(stray, "rec ") - 12, 1000);
  CountingReader counter;
  EXPECT_EQ(CheckRiff(counter.over(stray), stray.size(), false).refusal,
            "The AVI holds none of its media: its header gives 1 frames, the file holds 0");
}

// A file that cannot be read to its end is taken to end where it could not.
TEST(RiffWalk, AFileThatFailsToReadEndsThere) {
  const std::vector<uint8_t> wav = makeWav(RampSound(8000, 1, 1000));
  const media::ByteReader failing = [&wav](uint64_t at, uint8_t* out, size_t n) {
    const size_t got = at >= 100 ? 0 : std::min<size_t>(n, 100 - at);
    std::memcpy(out, wav.data() + at, got);
    return got;
  };
  const RiffCheck check = CheckRiff(failing, wav.size(), false);
  EXPECT_EQ(check.refusal, "");
  EXPECT_EQ(check.warning,
            "The sound is cut short: its data chunk gives 1000 ms, the file holds 4 ms");
  EXPECT_EQ(check.presentMs, 3);
}

// The whole path: a file of 4 Mi empty chunks (32 MiB, written at run
// time) does not open, and the line names it.
TEST(RiffWalk, AFileOfMillionsOfEmptyChunksDoesNotOpenAndSaysWhy) {
  ScratchFolder folder;
  const std::string path = folder.Path() + "empty.wav";
  const RepeatedFile file = WavOfEmptyChunks(kMaxRiffChunks);
  {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 16);
    for (uint64_t at = 0; at < file.size(); at += block.size()) {
      const auto n = static_cast<size_t>(std::min<uint64_t>(block.size(), file.size() - at));
      file.fill(at, reinterpret_cast<uint8_t*>(block.data()), n);
      out.write(block.data(), static_cast<std::streamsize>(n));
    }
    ASSERT_TRUE(out);
  }
  media::MediaSource source;
  EXPECT_FALSE(source.openFile(path));
  EXPECT_EQ(source.error(), path + ": The sound holds more than 4194304 chunks");
}

}  // namespace
}  // namespace kv::test
