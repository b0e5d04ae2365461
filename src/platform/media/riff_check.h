#pragma once
// What a WAV or AVI file's own headers promise, set against what the file
// holds: our own reading of the RIFF chunks (no decoder), bounded by the
// file's size, by kMaxRiffChunks, by kMaxRiffDepth lists inside one another
// and by kMaxAviStreams. It finds what the demuxer lets pass: a sound's data
// chunk larger than the file holds, an AVI stream whose length is more than
// its chunks present, an AVI stream of an absurd rate, a file of video named
// as a sound, and a file past one of those bounds.
//
// The walk asks the reader for large blocks, never for a field at a time,
// and holds one block at most (kMaxRiffBlock bytes): a file of millions of
// small chunks is read through once, one of large chunks only where its
// chunk headers lie.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::media {

// Reads up to n bytes at offset into out and answers how many it read:
// fewer than n only where the file ends or can be read no further.
using ByteReader = std::function<size_t(uint64_t offset, uint8_t* out, size_t n)>;

struct RiffCheck {
  // A contradiction the file does not open with; empty when there is none.
  std::string refusal;
  // The file is cut short but still plays what it holds; empty when whole.
  std::string warning;
  // The length in ms of what the file holds, when that is shorter than its
  // headers give; -1 otherwise.
  int64_t presentMs = -1;
};

// Chunks a file may hold, lists and what lies in them counted alike.
inline constexpr int64_t kMaxRiffChunks = int64_t{1} << 22;
// Lists a chunk may lie in, one inside another (an AVI's "movi" list and
// the "rec " lists in it).
inline constexpr int kMaxRiffDepth = 16;
// Streams an AVI may give: its chunks name them with two digits.
inline constexpr int kMaxAviStreams = 100;
// The largest block the walk reads at once.
inline constexpr size_t kMaxRiffBlock = size_t{1} << 20;

// size is the file's size; namedAsSound: the file's name says it is a WAV.
// A file that is neither RIFF WAVE nor RIFF AVI gives an empty check (the
// demuxer says what it is).
RiffCheck CheckRiff(const ByteReader& read, uint64_t size, bool namedAsSound);

}  // namespace kv::media
