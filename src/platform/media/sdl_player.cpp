#include "platform/media/sdl_player.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/media_source.h"
#include "platform/os/native_path.h"
#include "platform/os/quiet_standard_error.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace kv::media {
namespace {

int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t SteadyMs() { return SteadyUs() / 1000; }

constexpr int kMaxFramesAhead = 32;  // frames held while the sound waits
constexpr int kPrimeUnits = 256;     // units decoded to show the first frame
constexpr int kWorkerNapMs = 5;

}  // namespace

struct SdlPlayer::State : std::enable_shared_from_this<State> {
  explicit State(SdlMediaEngine& e) : engine(e) {}

  SdlMediaEngine& engine;
  SdlPlayer* owner = nullptr;

  // The loop's, and the worker's while it runs.
  std::unique_ptr<MediaSource> source;
  std::deque<DecodedUnit> frames;
  // The loop's.
  SourceInfo info;
  bool open = false;
  Mode mode = Mode::NotReady;
  bool ended = false;
  ui::Panel* display = nullptr;
  ui::Application* app = nullptr;

  // The audio device and the ring it takes its sound from.
  SDL_AudioDeviceID device = 0;
  int rate = 0;
  int channels = 0;
  std::mutex ringMutex;
  std::vector<int16_t> ring;
  size_t ringStart = 0;
  size_t ringSize = 0;
  // The sound taken so far, and when the device last took a run of it (so
  // that the clock moves smoothly between the device's takes); under
  // ringMutex.
  int64_t framesPlayed = 0;
  int64_t lastTakeUs = 0;
  int64_t lastTakeFrames = 0;
  // Whether the device is taking sound now (playing, the sound not run out).
  std::atomic<bool> taking{false};
  // Once the sound has run out (or cannot keep up with the video), the
  // rest of the clip runs on the monotonic clock.
  std::atomic<bool> drained{false};

  // The clock: base + the sound taken + the monotonic time since steadyFrom.
  int64_t baseMs = 0;
  std::atomic<bool> steadyRunning{false};
  std::atomic<int64_t> steadyFrom{0};

  // The worker.
  std::thread worker;
  std::mutex wakeMutex;
  std::condition_variable wake;
  std::atomic<bool> quit{false};
  std::atomic<uint64_t> serial{0};

  bool audible() const { return device != 0; }

  // The clock: base, the sound the device has taken, and while it takes
  // sound the time since its last take (at most that take's length), or the
  // monotonic time once there is no sound to take.
  int64_t clockMs(bool between_takes = true) {
    int64_t t = baseMs;
    if (audible() && rate > 0) {
      std::lock_guard<std::mutex> lock(ringMutex);
      int64_t us = framesPlayed * 1'000'000 / rate;
      if (between_takes && taking && lastTakeUs > 0)
        us += std::clamp<int64_t>(SteadyUs() - lastTakeUs, 0, lastTakeFrames * 1'000'000 / rate);
      t += us / 1000;
    }
    if (steadyRunning.load()) t += std::max<int64_t>(SteadyMs() - steadyFrom.load(), 0);
    return info.lengthMs > 0 ? std::min(t, info.lengthMs) : t;
  }

  int64_t ringMs() {
    std::lock_guard<std::mutex> lock(ringMutex);
    return channels > 0 && rate > 0
               ? static_cast<int64_t>(ringSize / static_cast<size_t>(channels)) * 1000 / rate
               : 0;
  }
  bool ringEmpty() {
    std::lock_guard<std::mutex> lock(ringMutex);
    return ringSize == 0;
  }
  void clearRing() {
    std::lock_guard<std::mutex> lock(ringMutex);
    ringStart = 0;
    ringSize = 0;
  }
  void resetTakes() {
    std::lock_guard<std::mutex> lock(ringMutex);
    framesPlayed = 0;
    lastTakeUs = 0;
    lastTakeFrames = 0;
  }
  // Copies as much of samples as fits; answers how many went in.
  size_t pushSound(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(ringMutex);
    const size_t n = std::min(count, ring.size() - ringSize);
    for (size_t i = 0; i < n; ++i) ring[(ringStart + ringSize + i) % ring.size()] = samples[i];
    ringSize += n;
    return n;
  }

  static void Pull(void* user, Uint8* stream, int len) {
    auto* s = static_cast<State*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t want = static_cast<size_t>(len) / sizeof(int16_t);
    size_t got = 0;
    const int channels = std::max(s->channels, 1);
    {
      std::lock_guard<std::mutex> lock(s->ringMutex);
      got = std::min(want, s->ringSize);
      got -= got % static_cast<size_t>(channels);
      for (size_t i = 0; i < got; ++i) out[i] = s->ring[(s->ringStart + i) % s->ring.size()];
      s->ringStart = (s->ringStart + got) % std::max<size_t>(s->ring.size(), 1);
      s->ringSize -= got;
      const auto frames = static_cast<int64_t>(got / static_cast<size_t>(channels));
      s->framesPlayed += frames;
      if (frames > 0) {
        s->lastTakeUs = SteadyUs();
        s->lastTakeFrames = frames;
      }
    }
    std::fill(out + got, out + want, int16_t{0});
    if (got == 0) return;
    const int frames = static_cast<int>(got / static_cast<size_t>(channels));
    if (s->engine.options().audioTap) s->engine.options().audioTap(out, frames, channels);
  }

  void openDevice() {
    SDL_AudioSpec want{};
    want.freq = info.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(std::min(info.channels, 2));
    want.samples = info.sampleRate >= 32000 ? 1024 : 512;
    want.callback = &State::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    {
      os::QuietStandardError quiet;
      device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (device == 0) {
      engine.soundIsOff(std::string("the audio device does not open: ") + SDL_GetError());
      return;
    }
    rate = have.freq;
    channels = have.channels;
    ring.assign(static_cast<size_t>(rate) * static_cast<size_t>(channels) * kRingMs / 1000, 0);
    clearRing();
    resetTakes();
  }

  void closeDevice() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    ring.clear();
    ringStart = ringSize = 0;
  }

  // The worker stops and is joined; the clock stands still from here.
  void park() {
    ++serial;
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    taking = false;
    quit = true;
    wake.notify_all();
    if (worker.joinable()) worker.join();
    quit = false;
  }
  // Folds the running clock into the base (the worker parked): the sound
  // taken, exactly, so that the clock and the sound go on together.
  void fold() {
    baseMs = clockMs(false);
    resetTakes();
    steadyRunning = false;
  }

  void present(uint64_t tag, gfx::Bitmap frame) {
    if (app == nullptr) return;
    app->post([weak = weak_from_this(), tag, picture = std::move(frame)]() mutable {
      auto s = weak.lock();
      if (s && s->serial == tag && s->display != nullptr)
        s->display->setPicture(std::move(picture));
    });
  }
  void notify(uint64_t tag, Notice notice, std::string text) {
    if (app == nullptr) return;
    app->post([weak = weak_from_this(), tag, notice, text = std::move(text)] {
      auto s = weak.lock();
      if (s && s->serial == tag && s->owner != nullptr) s->owner->finishPlay(notice, text);
    });
  }

  bool wantsMore() {
    const auto queued = static_cast<int>(frames.size());
    if (queued >= kMaxFramesAhead) return false;
    if (audible() && !drained && ringMs() < kAheadMs) return true;
    return wantVideo() && queued < kFramesAhead;
  }
  bool wantVideo() const { return info.video && display != nullptr; }

  // Hands a decoded unit on: sound into the ring (waiting for room), a
  // frame into the queue. False when the worker is asked to stop.
  bool take(DecodedUnit& unit, bool waitForRoom) {
    if (unit.kind == DecodedUnit::Kind::Video) {
      frames.push_back(std::move(unit));
      return true;
    }
    if (!audible() || drained) return true;
    size_t done = 0;
    while (done < unit.samples.size()) {
      done += pushSound(unit.samples.data() + done, unit.samples.size() - done);
      if (done >= unit.samples.size() || !waitForRoom) break;
      std::unique_lock<std::mutex> lock(wakeMutex);
      wake.wait_for(lock, std::chrono::milliseconds(kWorkerNapMs), [this] { return quit.load(); });
      if (quit) return false;
    }
    return true;
  }

  void run(uint64_t tag) {
    for (;;) {
      if (quit) return;
      while (!quit && !source->atEnd() && wantsMore()) {
        DecodedUnit unit;
        if (!source->next(unit)) {
          if (!source->error().empty()) {
            notify(tag, Notice::Failure, source->error());
            return;
          }
          break;
        }
        if (!take(unit, true)) return;
      }
      // The sound has run out: the clip goes on on the monotonic clock.
      if (audible() && !drained && ringEmpty() &&
          (source->atEnd() || static_cast<int>(frames.size()) >= kMaxFramesAhead)) {
        // The sound taken stays counted; the time from now on is added to it.
        taking = false;
        steadyFrom = SteadyMs();
        drained = true;
        steadyRunning = true;
      }
      // Every frame whose time has come; a late worker shows only the newest.
      const int64_t now = clockMs();
      bool due = false;
      DecodedUnit shown;
      while (!frames.empty() && frames.front().ptsMs <= now) {
        shown = std::move(frames.front());
        frames.pop_front();
        due = true;
      }
      if (due) present(tag, std::move(shown.frame));
      // A clip read for nothing (a video without a panel, a sound without
      // an audio device) ends by the clock alone.
      const bool reading = (audible() && !drained) || wantVideo();
      if ((source->atEnd() || !reading) && frames.empty()) {
        const bool soundDone = !audible() || drained || ringEmpty();
        const bool timeDone = audible() || info.lengthMs <= 0 || now >= info.lengthMs;
        if (soundDone && timeDone) {
          notify(tag, Notice::Successful, {});
          return;
        }
      }
      int64_t nap = kWorkerNapMs;
      if (!frames.empty()) nap = std::clamp<int64_t>(frames.front().ptsMs - now, 1, kWorkerNapMs);
      std::unique_lock<std::mutex> lock(wakeMutex);
      wake.wait_for(lock, std::chrono::milliseconds(nap), [this] { return quit.load(); });
    }
  }

  // With the worker parked: decodes until the frame at the position shows
  // and some sound waits in the ring, so that a play starts at once.
  void prime() {
    if (source == nullptr) return;
    bool shown = !wantVideo();
    for (int i = 0; i < kPrimeUnits && !source->atEnd(); ++i) {
      if (shown && (!audible() || ringMs() >= kAheadMs / 2)) break;
      if (!frames.empty() && static_cast<int>(frames.size()) >= kMaxFramesAhead) break;
      DecodedUnit unit;
      if (!source->next(unit)) break;
      if (unit.kind == DecodedUnit::Kind::Video && !shown) {
        display->setPicture(std::move(unit.frame));
        shown = true;
        continue;
      }
      take(unit, false);
    }
  }

  void applyOutput() {
    if (source == nullptr) return;
    source->setWanted(info.audio, wantVideo());
    if (display != nullptr) source->setVideoOutput(display->width(), display->height());
    if (audible()) source->setAudioOutput(rate, channels);
  }

  void start() {
    app = ui::Application::instance();
    ended = false;
    applyOutput();
    const uint64_t tag = ++serial;
    steadyFrom = SteadyMs();
    steadyRunning = !audible() || drained;
    taking = audible() && !drained;
    quit = false;
    mode = Mode::Playing;
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    worker = std::thread([self = shared_from_this(), tag] { self->run(tag); });
  }
};

SdlPlayer::SdlPlayer(SdlMediaEngine& engine) : s_(std::make_shared<State>(engine)) {
  s_->owner = this;
}

SdlPlayer::~SdlPlayer() {
  close();
  s_->owner = nullptr;
}

bool SdlPlayer::isOpen() const { return s_->open; }
int64_t SdlPlayer::length() const { return s_->open ? s_->info.lengthMs : 0; }
Mode SdlPlayer::mode() const { return s_->open ? s_->mode : Mode::NotReady; }
int SdlPlayer::videoWidth() const { return s_->info.video ? s_->info.width : 0; }
int SdlPlayer::videoHeight() const { return s_->info.video ? s_->info.height : 0; }
bool SdlPlayer::audible() const { return s_->audible(); }

bool SdlPlayer::open(const std::string& path) {
  close();
  clearError();
  auto source = std::make_unique<MediaSource>();
  if (!source->openFile(os::NativePath(path))) return fail(source->error());
  setOpenWarning(source->warning());
  State& s = *s_;
  s.info = source->info();
  s.source = std::move(source);
  if (s.info.audio && s.engine.audioAvailable()) s.openDevice();
  s.open = true;
  s.mode = Mode::Stopped;
  s.ended = false;
  s.drained = false;
  s.baseMs = 0;
  s.resetTakes();
  s.applyOutput();
  s.prime();
  return true;
}

void SdlPlayer::close() {
  State& s = *s_;
  if (!s.open) return;
  s.park();
  s.closeDevice();
  s.source.reset();
  s.frames.clear();
  s.info = SourceInfo{};
  s.open = false;
  s.mode = Mode::NotReady;
  s.baseMs = 0;
  s.resetTakes();
  s.steadyRunning = false;
  if (s.display != nullptr) s.display->clearPicture();
}

int64_t SdlPlayer::position() const {
  State& s = *s_;
  if (!s.open) return 0;
  if (s.ended && s.info.lengthMs > 0) return s.info.lengthMs;
  return s.clockMs();
}

bool SdlPlayer::play() {
  State& s = *s_;
  if (!s.open) return fail(kNotOpenText);
  if (s.mode == Mode::Playing) return true;
  s.park();
  s.start();
  return true;
}

bool SdlPlayer::pause() {
  State& s = *s_;
  if (!s.open) return fail(kNotOpenText);
  if (s.mode != Mode::Playing) return true;
  s.park();
  s.fold();
  s.mode = Mode::Paused;
  return true;
}

bool SdlPlayer::resume() {
  State& s = *s_;
  if (!s.open) return fail(kNotOpenText);
  if (s.mode == Mode::Paused) s.start();
  return true;
}

bool SdlPlayer::stop() {
  State& s = *s_;
  if (!s.open) return fail(kNotOpenText);
  s.park();
  s.fold();
  s.mode = Mode::Stopped;
  return true;
}

bool SdlPlayer::setPosition(int64_t ms) {
  State& s = *s_;
  if (!s.open) return fail(kNotOpenText);
  s.park();
  s.mode = Mode::Stopped;
  s.ended = false;
  s.drained = false;
  s.steadyRunning = false;
  s.resetTakes();
  s.clearRing();
  s.frames.clear();
  s.baseMs = std::clamp<int64_t>(ms, 0, s.info.lengthMs);
  s.applyOutput();
  if (!s.source->seek(s.baseMs)) return fail(s.source->error());
  s.prime();
  return true;
}

void SdlPlayer::setDisplay(ui::Panel* panel) {
  State& s = *s_;
  if (s.display == panel) return;
  const bool playing = s.open && s.mode == Mode::Playing;
  if (playing) {
    s.park();
    s.fold();
  }
  if (s.display != nullptr) s.display->clearPicture();
  s.display = panel;
  if (playing) s.start();
}

void SdlPlayer::finishPlay(Notice notice, const std::string& text) {
  State& s = *s_;
  s.park();
  s.fold();
  s.mode = Mode::Stopped;
  s.ended = notice == Notice::Successful;
  if (!text.empty()) fail(text);
  if (onNotify) onNotify(*this, notice);
}

SdlMediaEngine::SdlMediaEngine(Options options) : options_(std::move(options)) {}

bool SdlMediaEngine::audioAvailable() {
  // Started with the first clip that has sound: a project without sound
  // never pays for the audio driver.
  if (!audioTried_) {
    audioTried_ = true;
    {
      os::QuietStandardError quiet;
      audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!audio_) soundIsOff(std::string("no audio driver starts: ") + SDL_GetError());
  }
  return audio_;
}

void SdlMediaEngine::soundIsOff(const std::string& why) {
  if (soundOffSaid_) return;
  soundOffSaid_ = true;
  if (options_.soundOff) options_.soundOff(why);
}

SdlMediaEngine::~SdlMediaEngine() {
  if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Player> SdlMediaEngine::createPlayer() {
  return std::make_unique<SdlPlayer>(*this);
}

}  // namespace kv::media
