#pragma once
// Media files for the media tests, written by our own code: PCM WAV files
// with the WAV maker, compressed WAV and AVI files with FFmpeg's encoders
// (media_writer.h). Video frames are solid colours that change every frame,
// so a decoded frame tells which one it is.
#include <cstdint>
#include <cstdlib>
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

}  // namespace kv::test
