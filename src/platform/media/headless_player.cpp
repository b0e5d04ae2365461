/*
 * Runs a silent player on the application's clock. While playing, the position is derived from the
 * clock reading and the position at start, and a timed post is scheduled for the end. halt freezes
 * the position, bumps serial_, and cancels the post and the frame timer, so a post from an older
 * play that still runs is ignored. Video frames come from a second MediaSource made lazily for the
 * display panel; it steps forward from the frame shown and seeks again when the position jumps.
 */
#include "platform/media/headless_player.h"

#include <algorithm>
#include <cmath>

#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/timer.h"

namespace kv::media {

HeadlessPlayer::HeadlessPlayer() = default;

HeadlessPlayer::~HeadlessPlayer() { close(); }

// Without an application the clock reads 0, so a play never advances.
int64_t HeadlessPlayer::now() {
  ui::Application* app = ui::Application::instance();
  return app != nullptr ? app->now() : 0;
}

bool HeadlessPlayer::open(const std::string& path) {
  close();
  clearError();
  MediaSource probe;
  // The probe only reads the file's facts; the frames are decoded by a separate source made in
  // showFrameAt.
  if (!probe.openFile(os::NativePath(path))) return fail(probe.error());
  setOpenWarning(probe.warning());
  info_ = probe.info();
  path_ = os::NativePath(path);
  open_ = true;
  mode_ = Mode::Stopped;
  position_ = 0;
  if (display_ != nullptr) showFrameAt(0);
  return true;
}

void HeadlessPlayer::close() {
  if (!open_) return;
  halt(Mode::NotReady);
  open_ = false;
  frames_.reset();
  info_ = SourceInfo{};
  position_ = 0;
  shownPts_ = -1;
  haveAhead_ = false;
  if (display_ != nullptr) display_->clearPicture();
}

int64_t HeadlessPlayer::position() const {
  if (!open_) return 0;
  if (mode_ != Mode::Playing) return position_;
  // For example, a play started at 1000 when the clock read 5000 is at 1700 when it reads 5700,
  // and never past the length. A clock reading earlier than startTime_ counts as no time.
  return std::min(startPosition_ + std::max<int64_t>(now() - startTime_, 0), info_.lengthMs);
}

void HeadlessPlayer::halt(Mode mode) {
  // The position is taken before mode_ changes, because position() reads the clock only while
  // Playing.
  position_ = position();
  mode_ = mode;
  ++serial_;
  if (notice_ != 0) {
    if (ui::Application* app = ui::Application::instance()) app->cancelTimedPost(notice_);
    notice_ = 0;
  }
  if (frameTimer_) frameTimer_->setEnabled(false);
}

void HeadlessPlayer::start() {
  startPosition_ = position_;
  startTime_ = now();
  mode_ = Mode::Playing;
  const uint64_t serial = ++serial_;
  if (ui::Application* app = ui::Application::instance()) {
    // A play that starts at the end has nothing to play: its notice comes a
    // step of the clock later, as a device's answer would, so that a play
    // started again from the notice repeats with the clock moving on.
    const int64_t left = info_.lengthMs - startPosition_;
    // For example, a length of 3000 played from 1000 at clock 5000 falls due at 7000. Played from
    // 3000, it falls due at 5001.
    const int64_t end = startTime_ + (left > 0 ? left : kEndAnswerMs);
    notice_ = app->postAt(end, [this, serial] { reachEnd(serial); });
  }
  runFrameTimer();
}

void HeadlessPlayer::runFrameTimer() {
  if (!info_.video || display_ == nullptr) return;
  if (!frameTimer_) {
    // At 25 fps the interval is 40 ms. Rates above 100 fps clamp to 10 ms, and rates below 5 fps
    // clamp to 200 ms.
    const int interval =
        std::clamp(static_cast<int>(std::lround(1000.0 / info_.frameRate)), 10, 200);
    frameTimer_ = std::make_unique<ui::Timer>(nullptr, "MediaFrames", interval);
    frameTimer_->setOnTick([this](ui::Timer&) { showFrameAt(position()); });
  }
  frameTimer_->setEnabled(true);
}

void HeadlessPlayer::reachEnd(uint64_t serial) {
  // The post has run, so halt has nothing left to cancel.
  notice_ = 0;
  if (serial != serial_ || mode_ != Mode::Playing) return;
  halt(Mode::Stopped);
  position_ = info_.lengthMs;
  showFrameAt(position_);
  if (onNotify) onNotify(*this, Notice::Successful);
}

bool HeadlessPlayer::play() {
  if (!open_) return fail(kNotOpenText);
  if (mode_ != Mode::Playing) start();
  return true;
}

bool HeadlessPlayer::pause() {
  if (!open_) return fail(kNotOpenText);
  if (mode_ == Mode::Playing) halt(Mode::Paused);
  return true;
}

bool HeadlessPlayer::resume() {
  if (!open_) return fail(kNotOpenText);
  if (mode_ == Mode::Paused) start();
  return true;
}

bool HeadlessPlayer::stop() {
  if (!open_) return fail(kNotOpenText);
  halt(Mode::Stopped);
  return true;
}

bool HeadlessPlayer::setPosition(int64_t ms) {
  if (!open_) return fail(kNotOpenText);
  halt(Mode::Stopped);
  position_ = std::clamp<int64_t>(ms, 0, info_.lengthMs);
  showFrameAt(position_);
  return true;
}

void HeadlessPlayer::setDisplay(ui::Panel* panel) {
  if (display_ == panel) return;
  display_ = panel;
  // The frame source scales to the panel's size, so a new panel needs a new source.
  frames_.reset();
  shownPts_ = -1;
  haveAhead_ = false;
  if (frameTimer_ && display_ == nullptr) frameTimer_->setEnabled(false);
  if (open_ && display_ != nullptr) {
    showFrameAt(position());
    if (mode_ == Mode::Playing) runFrameTimer();
  }
}

void HeadlessPlayer::showFrameAt(int64_t ms) {
  if (!open_ || !info_.video || display_ == nullptr) return;
  if (!frames_) {
    frames_ = std::make_unique<MediaSource>();
    if (!frames_->openFile(path_)) {
      frames_.reset();
      return;
    }
    frames_->setWanted(false, true);
    frames_->setVideoOutput(display_->width(), display_->height());
    shownPts_ = -1;
    haveAhead_ = false;
  }
  // Back in time, or far ahead: start again from the position.
  const bool behind = shownPts_ >= 0 && ms < shownPts_;
  // For example, with 1000 shown and 3500 wanted, the frame is 2500 ahead, past kMaxFrameWalkMs,
  // so it seeks instead of decoding every frame in between.
  const bool far = ms - std::max<int64_t>(shownPts_, 0) > kMaxFrameWalkMs;
  if (behind || far) {
    if (!frames_->seek(ms)) return;
    shownPts_ = -1;
    haveAhead_ = false;
  }
  gfx::Bitmap shown;
  bool changed = false;
  const int maxFrames =
      static_cast<int>(std::ceil(info_.frameRate * (kMaxFrameWalkMs / 1000.0))) + 2;
  for (int i = 0; i < maxFrames; ++i) {
    if (!haveAhead_) {
      if (!frames_->next(ahead_)) break;
      if (ahead_.kind != DecodedUnit::Kind::Video) continue;
      haveAhead_ = true;
    }
    // The first frame shows from the start; each later one from its time.
    if (ahead_.ptsMs > ms && shownPts_ >= 0) break;
    shownPts_ = ahead_.ptsMs;
    shown = std::move(ahead_.frame);
    haveAhead_ = false;
    changed = true;
  }
  // The panel is given a picture only when a newer frame was taken.
  if (changed) display_->setPicture(std::move(shown));
}

}  // namespace kv::media
