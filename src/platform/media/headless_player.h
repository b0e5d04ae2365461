#pragma once
// The headless player: silent, on the application's clock (the virtual
// clock of a headless run), with the length that FFmpeg reads from the real
// file, so that a clip's position and its end fall at exact, repeatable
// times. Its notice is a timed post of the loop due at the exact time the
// end is reached (Application::postAt), so it comes before a timer due at
// the same time; a play that starts at the end is answered a millisecond
// later, so that a clip played again from its notice loops on a moving
// clock. A video shows in the display panel: the frame at the
// position, decoded on the loop's thread on a timer of the frame rate and
// whenever the position is set.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/media/media_player.h"
#include "platform/media/media_source.h"

namespace kv::ui {
class Timer;
}

namespace kv::media {

class HeadlessPlayer : public Player {
 public:
  HeadlessPlayer();
  ~HeadlessPlayer() override;

  bool open(const std::string& path) override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool play() override;
  bool pause() override;
  bool resume() override;
  bool stop() override;
  int64_t position() const override;
  bool setPosition(int64_t ms) override;
  int64_t length() const override { return open_ ? info_.lengthMs : 0; }
  Mode mode() const override { return open_ ? mode_ : Mode::NotReady; }
  void setDisplay(ui::Panel* panel) override;
  int videoWidth() const override { return info_.video ? info_.width : 0; }
  int videoHeight() const override { return info_.video ? info_.height : 0; }

  // The longest stretch the frame decoding walks forward; beyond it, it seeks.
  static constexpr int64_t kMaxFrameWalkMs = 2000;
  // How long after a play that starts at the end its notice falls due.
  static constexpr int64_t kEndAnswerMs = 1;

 private:
  static int64_t now();
  // Freezes the position and takes back the notice and the frame timer.
  void halt(Mode mode);
  void start();
  void runFrameTimer();
  void reachEnd(uint64_t serial);
  void showFrameAt(int64_t ms);

  SourceInfo info_;
  std::unique_ptr<MediaSource> frames_;  // the video's frames, when there is a display
  std::string path_;
  bool open_ = false;
  Mode mode_ = Mode::NotReady;
  int64_t position_ = 0;  // while not playing
  int64_t startPosition_ = 0;
  int64_t startTime_ = 0;
  int notice_ = 0;  // the timed post of the end, 0 for none
  uint64_t serial_ = 0;
  std::unique_ptr<ui::Timer> frameTimer_;
  ui::Panel* display_ = nullptr;
  // The frame shown and the one after it, decoded ahead.
  int64_t shownPts_ = -1;
  DecodedUnit ahead_;
  bool haveAhead_ = false;
};

// The engine of headless runs.
class HeadlessEngine : public Engine {
 public:
  std::unique_ptr<Player> createPlayer() override { return std::make_unique<HeadlessPlayer>(); }
};

}  // namespace kv::media
