/*
 * Writes the demo's two media files: a mono 22050 Hz WAV built note by note from the note table,
 * and an AVI whose frames come from a drawing callback and whose sound track is a steady 220 Hz
 * tone. VideoFrame maps a frame index to a time from 0 to 1, which sets the sky's colours, the
 * sun's arc and the bar's length. Both writers answer an empty string on success, else an error
 * text.
 */
#include "demo_media.h"

#include <cmath>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/media/media_writer.h"
#include "support/wav_maker.h"

namespace kv::demo {
namespace {

constexpr int kRate = 22050;

// Frame i of the video: a sun crossing a sky that darkens towards dusk, over
// green hills, with a bar along the bottom that grows with the time.
gfx::Bitmap VideoFrame(int i) {
  const int frames = kDemoVideoMs * kDemoVideoFps / 1000;
  // The first frame gets t = 0 and the last gets t = 1: 2000 ms at 15 fps is 30 frames, so frame
  // 29 gives 29/29. The guard avoids dividing by zero when there is a single frame.
  const double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0;
  gfx::Bitmap frame(kDemoVideoWidth, kDemoVideoHeight);
  gfx::Canvas canvas(frame);
  // Stored colours are 0x00BBGGRR.
  for (int y = 0; y < kDemoVideoHeight; ++y) {
    const int half = y / 2;  // whole steps of the gradient
    const int third = y / 3;
    // The channels stay positive at the bottom row and t = 1: blue is 240 - 120 - 59 = 61 and
    // green is 200 - 120 - 39 = 41.
    const auto blue = static_cast<std::uint32_t>(240 - 120 * t - half);
    const auto green = static_cast<std::uint32_t>(200 - 120 * t - third);
    const auto red = static_cast<std::uint32_t>(120 + 100 * t);
    canvas.fillRect(gfx::Rect{0, y, kDemoVideoWidth, y + 1}, (blue << 16) | (green << 8) | red);
  }
  const double pi = std::acos(-1.0);
  const int x = static_cast<int>(10 + t * (kDemoVideoWidth - 40));
  // The sun starts at y = 70, reaches y = 20 at t = 0.5 and sinks back to 70.
  const int y = static_cast<int>(70 - 50 * std::sin(pi * t));
  canvas.pen().style = gfx::PenStyle::Clear;
  canvas.brush().colour = 0x0030D0FF;  // the sun
  canvas.ellipse(gfx::Rect{x, y, x + 22, y + 22});
  canvas.brush().colour = 0x00309040;  // the hills
  canvas.ellipse(gfx::Rect{-40, 84, 90, 160});
  canvas.ellipse(gfx::Rect{60, 90, 200, 170});
  canvas.fillRect(gfx::Rect{0, kDemoVideoHeight - 6, kDemoVideoWidth, kDemoVideoHeight},
                  0x00202020);
  canvas.fillRect(
      gfx::Rect{0, kDemoVideoHeight - 6, static_cast<int>(t * kDemoVideoWidth), kDemoVideoHeight},
      0x00F0F0F0);
  return frame;
}

}  // namespace

std::string WriteDemoSound(const std::string& path) {
  test::WavSound sound;
  sound.rate = kRate;
  sound.channels = 1;
  int at = 0;
  for (const DemoNote& note : kDemoNotes) {
    // The silence fills the gap since the previous note ended: 200 ms before the first note, and
    // 700 - 700 = 0 ms before the second.
    test::appendSilence(sound, note.start_ms - at);
    test::appendTone(sound, note.hz, note.length_ms, 9000);
    at = note.start_ms + note.length_ms;
  }
  // The trailing silence pads the tune to 2500 ms: 2500 - 2400 = 100 ms after the last note.
  test::appendSilence(sound, kDemoSoundMs - at);
  return test::writeWavFile(path, sound) ? std::string() : "cannot write " + path;
}

std::string WriteDemoVideo(const std::string& path) {
  media::VideoTrack video;
  video.width = kDemoVideoWidth;
  video.height = kDemoVideoHeight;
  video.framesPerSecond = kDemoVideoFps;
  video.frameCount = kDemoVideoMs * kDemoVideoFps / 1000;
  video.codec = media::VideoCodec::Cinepak;
  video.frame = &VideoFrame;
  test::WavSound hum;
  hum.rate = kRate;
  test::appendTone(hum, 220.0, kDemoVideoMs, 2500);
  media::SoundTrack sound;
  sound.rate = hum.rate;
  sound.channels = 1;
  sound.samples = std::move(hum.samples);
  return media::writeAvi(path, video, &sound);
}

}  // namespace kv::demo
