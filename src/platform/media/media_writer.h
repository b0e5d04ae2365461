#pragma once
// Writes media files with FFmpeg's encoders, from pictures and samples that
// our own code makes: an AVI of frames with an optional sound track, or a
// WAV of a sound in a compressed form (plain PCM WAV files are simple enough
// that the tools write them themselves). The tools that make the demo's
// media and the tests that need media of every kind an old project holds
// use it; the player never writes media.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace kv::media {

enum class VideoCodec { Raw, Cinepak, MsVideo1, Mjpeg };
enum class AudioCodec { Pcm16, Pcm8, MsAdpcm, ImaAdpcm };

struct SoundTrack {
  int rate = 22050;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  AudioCodec codec = AudioCodec::Pcm16;
};

struct VideoTrack {
  int width = 160;
  int height = 120;
  int framesPerSecond = 15;
  int frameCount = 15;
  VideoCodec codec = VideoCodec::Mjpeg;
  // Frame i of the video, drawn at width by height.
  std::function<gfx::Bitmap(int index)> frame;
};

// Both answer an empty string on success, else what went wrong.
std::string writeAvi(const std::string& path, const VideoTrack& video,
                     const SoundTrack* sound = nullptr);
std::string writeWav(const std::string& path, const SoundTrack& sound);

}  // namespace kv::media
