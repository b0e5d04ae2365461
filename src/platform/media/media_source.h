#pragma once
// One media file opened through FFmpeg and decoded a step at a time: its
// length, its sound as 16-bit interleaved samples at the rate and channel
// count the caller asks for, its video as 32-bit bitmaps at the size the
// caller asks for. Both players read their files through it, and so does
// the fuzz target: this is where outside media bytes meet our code.
//
// Only the WAV and AVI containers are opened (the kinds of media files a
// project holds), from a file or from bytes in memory. A file is outside
// input, so everything it says is checked: a frame larger than
// kMaxFrameSide or kMaxFramePixels, a length beyond kMaxLengthMs, a sound
// with no usable rate or channel count, a header that contradicts its data
// (PCM whose bits or block size do not fit its format and channels, ADPCM
// that is not 4 bits a sample, an AVI stream of length 0 with frames in its
// index, an AVI stream of an absurd rate, a file that holds none of the
// media its headers give, an AVI file named ".wav", a file past the
// bounds of the walk of its chunks, riff_check.h), a file with neither
// sound nor video do not open, and error() says why. A file cut short (a
// WAV data chunk larger than the file holds, an AVI stream longer than its
// chunks present) opens with the length of what it holds, and warning()
// says what is missing (riff_check.h). While decoding, a bad packet is skipped; a run of
// kMaxBadPackets bad packets in a row, or kMaxPacketsPerStep packets that
// give nothing, ends decoding with an error. Frames without a time stamp
// are timed from the frame rate (kDefaultFrameRate when the file gives none
// or an absurd one). Every allocation is bounded by those limits.
//
// Not thread-safe: one thread at a time uses a source (a player's worker
// while it plays, the loop otherwise).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::media {

struct SourceInfo {
  int64_t lengthMs = 0;
  bool audio = false;
  int sampleRate = 0;  // of the file's sound
  int channels = 0;
  bool video = false;
  int width = 0;  // of the file's frames
  int height = 0;
  double frameRate = 0;  // frames a second used for timing (never 0 with video)
};

// What one decoding step gives: a run of samples or one frame.
struct DecodedUnit {
  enum class Kind { None, Audio, Video };
  Kind kind = Kind::None;
  int64_t ptsMs = 0;             // where it begins on the clip's time line
  std::vector<int16_t> samples;  // sound: interleaved, at the output form
  gfx::Bitmap frame;             // video: at the output size
};

class MediaSource {
 public:
  static constexpr int kMaxFrameSide = 4096;
  static constexpr int64_t kMaxFramePixels = int64_t{1} << 23;
  static constexpr int64_t kMaxLengthMs = int64_t{24} * 60 * 60 * 1000;
  static constexpr int kMaxChannels = 8;
  static constexpr int kMinSampleRate = 1000;
  static constexpr int kMaxSampleRate = 384000;
  static constexpr int kMaxBadPackets = 64;
  static constexpr int kMaxPacketsPerStep = 4096;
  static constexpr double kDefaultFrameRate = 15.0;

  MediaSource();
  ~MediaSource();
  MediaSource(const MediaSource&) = delete;
  MediaSource& operator=(const MediaSource&) = delete;

  // Opens a file (a path of this machine) or a copy of bytes; false with
  // error() when the media cannot be played. Opening again closes first.
  bool openFile(const std::string& path);
  bool openBytes(std::span<const uint8_t> bytes);
  void close();
  bool isOpen() const;

  const SourceInfo& info() const { return info_; }
  // Why the last open or step failed; empty after a clean end.
  const std::string& error() const { return error_; }
  // What is wrong with a file that opened all the same (one cut short
  // plays what it holds, and its length is what it holds); empty when
  // nothing is. Opening a file, the error and the warning begin with its
  // path.
  const std::string& warning() const { return warning_; }

  // What the caller wants out: the sound at rate and channels (1 or 2),
  // the frames at width by height (0 by 0: the file's own size). A stream
  // that is not wanted is skipped without decoding.
  void setAudioOutput(int rate, int channels);
  void setVideoOutput(int width, int height);
  void setWanted(bool audio, bool video);
  int outputRate() const { return outRate_; }
  int outputChannels() const { return outChannels_; }

  // The next unit in the file's order; false at the end (error() empty) or
  // when decoding cannot go on (error() says why).
  bool next(DecodedUnit& unit);
  bool atEnd() const { return ended_; }

  // Repositions so that the next units begin at ms: sound before it is cut
  // off, and the frame showing at ms comes first.
  bool seek(int64_t ms);

 private:
  struct State;
  bool finishOpen(int64_t presentMs);
  bool fail(std::string text);
  std::unique_ptr<State> s_;
  SourceInfo info_;
  std::string error_;
  std::string warning_;
  int outRate_ = 44100;
  int outChannels_ = 2;
  int outWidth_ = 0;
  int outHeight_ = 0;
  bool wantAudio_ = true;
  bool wantVideo_ = true;
  bool ended_ = false;
};

}  // namespace kv::media
