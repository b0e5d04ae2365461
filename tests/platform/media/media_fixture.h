#pragma once
// Media files for the media tests, written by our own code: PCM WAV files
// with the WAV maker, compressed WAV and AVI files with FFmpeg's encoders
// (media_writer.h). Video frames are solid colours that change every frame,
// so a decoded frame tells which one it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/media/media_writer.h"
#include "support/pack_builder.h"
#include "support/wav_maker.h"

namespace kv::test {

// The colour of frame i (0x00RRGGBB).
inline uint32_t FrameColour(int i) {
  static constexpr uint32_t kColours[] = {0x00E02020, 0x0020C040, 0x002040E0, 0x00F0E040};
  return kColours[i % 4];
}

inline gfx::Bitmap SolidFrame(int width, int height, uint32_t colour) {
  return gfx::Bitmap(width, height, colour);
}

// Whether two colours are within tolerance per channel (lossy codecs).
inline bool CloseColour(uint32_t a, uint32_t b, int tolerance = 40) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// A ramp the samples can be told apart by: sample k of channel c.
inline int16_t RampSample(int64_t k, int c) {
  return static_cast<int16_t>(((k * 37 + c * 1000) % 20000) - 10000);
}

inline WavSound RampSound(int rate, int channels, int ms) {
  WavSound sound;
  sound.rate = rate;
  sound.channels = channels;
  const int64_t frames = int64_t{rate} * ms / 1000;
  for (int64_t k = 0; k < frames; ++k)
    for (int c = 0; c < channels; ++c) sound.samples.push_back(RampSample(k, c));
  return sound;
}

inline media::SoundTrack Track(const WavSound& sound, media::AudioCodec codec) {
  media::SoundTrack track;
  track.rate = sound.rate;
  track.channels = sound.channels;
  track.samples = sound.samples;
  track.codec = codec;
  return track;
}

// An AVI of frames solid colours, frame i FrameColour(i).
inline std::string WriteColourAvi(const std::string& path, media::VideoCodec codec, int frames,
                                  int fps = 10, int width = 64, int height = 48,
                                  const media::SoundTrack* sound = nullptr) {
  media::VideoTrack video;
  video.width = width;
  video.height = height;
  video.framesPerSecond = fps;
  video.frameCount = frames;
  video.codec = codec;
  video.frame = [width, height](int i) { return SolidFrame(width, height, FrameColour(i)); };
  return media::writeAvi(path, video, sound);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
// The offset of the data of the first chunk tagged tag (after its size),
// looking from offset from on.
inline size_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag, size_t from = 0) {
  for (size_t i = from; i + 8 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i + 8;
  ADD_FAILURE() << "no chunk " << tag;
  return 0;
}

// RIFF files put together chunk by chunk, for the walk of their chunks.
using RiffBytes = std::vector<uint8_t>;

inline void AppendTag(RiffBytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
inline void Append32(RiffBytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// A chunk: its tag, the length of data, data and a pad byte when it is odd.
inline RiffBytes RiffChunk(const char* tag, const RiffBytes& data) {
  RiffBytes out;
  AppendTag(out, tag);
  Append32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}
// A chunk of the tag (LIST or RIFF) whose data is type and the chunks.
inline RiffBytes RiffList(const char* type, const std::vector<RiffBytes>& chunks,
                          const char* tag = "LIST") {
  RiffBytes data;
  AppendTag(data, type);
  for (const RiffBytes& c : chunks) data.insert(data.end(), c.begin(), c.end());
  return RiffChunk(tag, data);
}
inline RiffBytes RiffFile(const char* form, const std::vector<RiffBytes>& chunks) {
  return RiffList(form, chunks, "RIFF");
}
// An AVI stream header ("strh") of kind "vids" or "auds": rate units a
// second (scale 1), length units.
inline RiffBytes StreamHeader(const char* kind, uint32_t rate, uint32_t length) {
  RiffBytes data(56, 0);
  std::memcpy(data.data(), kind, 4);
  data[20] = 1;
  for (int i = 0; i < 4; ++i) {
    data[24 + i] = static_cast<uint8_t>(rate >> (8 * i));
    data[32 + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  return RiffChunk("strh", data);
}
// A WAV format chunk of 16-bit mono PCM sound of byteRate bytes a second.
inline RiffBytes WavFormat(uint32_t byteRate) {
  RiffBytes fmt(16, 0);
  fmt[0] = 1;
  fmt[2] = 1;
  for (int i = 0; i < 4; ++i) {
    fmt[4 + i] = static_cast<uint8_t>((byteRate / 2) >> (8 * i));
    fmt[8 + i] = static_cast<uint8_t>(byteRate >> (8 * i));
  }
  fmt[12] = 2;
  fmt[14] = 16;
  return RiffChunk("fmt ", fmt);
}
// The headers of an AVI of one video stream of frames at 10 a second.
inline RiffBytes VideoHeaders(uint32_t frames) {
  return RiffList("hdrl", {RiffChunk("avih", RiffBytes(56, 0)),
                           RiffList("strl", {StreamHeader("vids", 10, frames)})});
}
// depth "rec " lists one inside the other, the innermost holding inner.
inline RiffBytes NestedRecLists(int depth, const RiffBytes& inner) {
  RiffBytes out;
  out.reserve(static_cast<size_t>(depth) * 12 + inner.size());
  for (int i = 0; i < depth; ++i) {
    AppendTag(out, "LIST");
    Append32(out,
             static_cast<uint32_t>(4 + 12 * static_cast<size_t>(depth - 1 - i) + inner.size()));
    AppendTag(out, "rec ");
  }
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}
// An AVI of one frame, the frame inside depth nested "rec " lists of its
// movi list.
inline RiffBytes NestedAvi(int depth) {
  const RiffBytes nested = NestedRecLists(depth, RiffChunk("00db", RiffBytes(16, 0x40)));
  RiffBytes movi;
  AppendTag(movi, "movi");
  movi.insert(movi.end(), nested.begin(), nested.end());
  return RiffFile("AVI ", {VideoHeaders(1), RiffChunk("LIST", movi)});
}

// Files whose headers promise more than they hold, or what makes no sense,
// written into folder: each opens with a warning (and the length of what
// it holds) or does not open, and both say `says`.
struct DamagedMedia {
  std::string name;
  std::string path;
  bool opens = false;
  std::string says;
  int64_t lengthMs = -1;  // the length it opens with (-1: not checked)
};

inline std::vector<DamagedMedia> WriteDamagedMedia(const std::string& folder) {
  std::vector<DamagedMedia> cases;
  auto add = [&](DamagedMedia c, const std::vector<uint8_t>& bytes) {
    c.path = folder + c.path;
    EXPECT_TRUE(WriteBytes(c.path, bytes)) << c.path;
    cases.push_back(std::move(c));
  };
  // A tune of 2500 ms (8000 16-bit samples a second) cut after 682 ms.
  const std::vector<uint8_t> tune = makeWav(RampSound(8000, 1, 2500));
  const size_t data = ChunkData(tune, "data");
  add({"a WAV cut short", "cut.wav", true,
       "The sound is cut short: its data chunk gives 2500 ms, the file holds 682 ms", 682},
      std::vector<uint8_t>(tune.begin(), tune.begin() + static_cast<std::ptrdiff_t>(data + 10912)));
  add({"a WAV of its header alone", "header.wav", false, "the file holds none of it"},
      std::vector<uint8_t>(tune.begin(), tune.begin() + static_cast<std::ptrdiff_t>(data)));

  // 20 raw frames of 16 by 16 at 10 a second.
  const std::string whole = folder + "whole.avi";
  EXPECT_EQ(WriteColourAvi(whole, media::VideoCodec::Raw, 20, 10, 16, 16), "");
  const std::vector<uint8_t> avi = ReadBytes(whole);
  const size_t strh = ChunkData(avi, "strh");
  add({"an AVI cut short", "cut.avi", true,
       "The AVI is cut short: its header gives 20 frames, the file holds "},
      std::vector<uint8_t>(avi.begin(), avi.begin() + static_cast<std::ptrdiff_t>(avi.size() / 2)));
  std::vector<uint8_t> longer = avi;
  Put32(longer, strh + 32, 1000);
  add({"an AVI whose header gives more frames than it holds", "longer.avi", true,
       "The AVI is shorter than its header: its header gives 1000 frames, the file holds 20", 2000},
      longer);
  std::vector<uint8_t> absurd = avi;
  Put32(absurd, strh + 24, 0xFFFFFFFF);
  add({"an AVI of rate 0xFFFFFFFF", "absurd.avi", false,
       "The AVI's video stream gives an absurd rate (4294967295 / "},
      absurd);
  add({"a video in place of a sound", "video.wav", false,
       "The file is named as a sound but holds an AVI"},
      avi);
  add({"an AVI of 50000 lists one inside the other", "nested.avi", false,
       "The AVI's chunks are nested more than 16 lists deep"},
      NestedAvi(50000));
  return cases;
}

}  // namespace kv::test
