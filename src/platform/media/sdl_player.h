#pragma once
// The real player: FFmpeg decodes the file (MediaSource), SDL2 plays its
// sound, and its video frames are drawn into the display panel.
//
// Threads (see media_player.h for the contract):
// - the loop's thread calls every member; the source belongs to it while
//   the player does not play;
// - while the player plays, a worker thread owns the source: it decodes
//   ahead into a sound ring of kRingMs and a queue of frames, and posts to
//   the loop each frame as its time comes, and the notice at the end;
// - the audio device's thread takes sound from the ring and counts what
//   it took: that count is the clock.
// Pause, stop, a new position and close park the worker (it is joined)
// before anything it owns is touched; the device is paused first, so the
// clock stands still from that moment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/media_player.h"

namespace kv::media {

class SdlMediaEngine;

class SdlPlayer : public Player {
 public:
  static constexpr int kRingMs = 500;     // the sound decoded ahead, at most
  static constexpr int kAheadMs = 300;    // the worker keeps at least this much
  static constexpr int kFramesAhead = 4;  // frames decoded ahead

  explicit SdlPlayer(SdlMediaEngine& engine);
  ~SdlPlayer() override;

  bool open(const std::string& path) override;
  void close() override;
  bool isOpen() const override;
  bool play() override;
  bool pause() override;
  bool resume() override;
  bool stop() override;
  int64_t position() const override;
  bool setPosition(int64_t ms) override;
  int64_t length() const override;
  Mode mode() const override;
  void setDisplay(ui::Panel* panel) override;
  int videoWidth() const override;
  int videoHeight() const override;

  // Whether the clip's sound goes to an audio device (false for a video
  // without sound, or when no device could be opened).
  bool audible() const;

 private:
  struct State;
  // A play has ended (its notice, on the loop's thread).
  void finishPlay(Notice notice, const std::string& text);
  std::shared_ptr<State> s_;
};

class SdlMediaEngine : public Engine {
 public:
  struct Options {
    // Sees every run of samples handed to the audio device (interleaved
    // 16-bit), on the device's thread: for tests and measurements.
    std::function<void(const int16_t* samples, int frames, int channels)> audioTap;
    // Told once, with the reason, when the sound is off: no audio driver
    // starts, or the audio device does not open. The audio libraries' own
    // lines are kept off standard error.
    std::function<void(const std::string& why)> soundOff;
  };

  explicit SdlMediaEngine(Options options = {});
  ~SdlMediaEngine() override;

  std::unique_ptr<Player> createPlayer() override;
  // Starts SDL's audio when first asked. Without an audio driver the
  // players still play, silently, on the monotonic clock.
  bool audioAvailable();
  const Options& options() const { return options_; }
  // Hands the reason to Options::soundOff the first time only.
  void soundIsOff(const std::string& why);

 private:
  Options options_;
  bool audioTried_ = false;
  bool audio_ = false;
  bool soundOffSaid_ = false;
};

}  // namespace kv::media
