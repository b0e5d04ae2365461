// The demo's sound and video, made by our own code: a four-note tune as a
// PCM WAV file (the WAV maker), and a short video of frames drawn here,
// encoded into an AVI by FFmpeg's Cinepak encoder with a quiet tone as its
// sound track (the media layer's writer). The notes' times are the times of
// the sync points that light the words of the sound page.
#pragma once

#include <string>

namespace kv::demo {

struct DemoNote {
  double hz;
  int start_ms;
  int length_ms;
  const char* word;
};

inline constexpr DemoNote kDemoNotes[] = {{523.25, 200, 500, "Do"},
                                          {659.25, 700, 500, "Mi"},
                                          {783.99, 1200, 500, "Sol"},
                                          {1046.5, 1700, 700, "Do!"}};
inline constexpr int kDemoSoundMs = 2500;

inline constexpr int kDemoVideoWidth = 160;
inline constexpr int kDemoVideoHeight = 120;
inline constexpr int kDemoVideoFps = 15;
inline constexpr int kDemoVideoMs = 2000;

// Both answer an empty string on success, else what went wrong.
std::string WriteDemoSound(const std::string& path);
std::string WriteDemoVideo(const std::string& path);

}  // namespace kv::demo
