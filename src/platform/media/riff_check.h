#pragma once
// What a WAV or AVI file's own headers promise, set against what the file
// holds: our own reading of the RIFF chunks (no decoder), bounded by the
// file's size and by kMaxChunks. It finds what the demuxer lets pass: a
// sound's data chunk larger than the file holds, an AVI stream whose length
// is more than its chunks present, an AVI stream of an absurd rate, and a
// file of video named as a sound.
#include <cstdint>
#include <functional>
#include <string>

namespace kv::media {

// Reads n bytes at offset into out; false when they are not all there.
using ByteReader = std::function<bool(uint64_t offset, uint8_t* out, size_t n)>;

struct RiffCheck {
  // A contradiction the file does not open with; empty when there is none.
  std::string refusal;
  // The file is cut short but still plays what it holds; empty when whole.
  std::string warning;
  // The length in ms of what the file holds, when that is shorter than its
  // headers give; -1 otherwise.
  int64_t presentMs = -1;
};

inline constexpr int64_t kMaxRiffChunks = int64_t{1} << 22;

// size is the file's size; namedAsSound: the file's name says it is a WAV.
// A file that is neither RIFF WAVE nor RIFF AVI gives an empty check (the
// demuxer says what it is).
RiffCheck CheckRiff(const ByteReader& read, uint64_t size, bool namedAsSound);

}  // namespace kv::media
