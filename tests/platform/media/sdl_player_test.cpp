// The real player: FFmpeg decodes, SDL2 takes the sound (SDL's dummy audio
// driver paces it in real time), frames go into a panel of a real window.
// It needs a display, so it runs only when KVPLAY_SDL_SMOKE is set (CTest
// runs it under xvfb-run with SDL_AUDIODRIVER=dummy).
#include "platform/media/sdl_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "media_fixture.h"
#include "platform/media/media_source.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/sdl/sdl_backend.h"

namespace kv::test {
namespace {

using media::Mode;
using media::Notice;

class SdlMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("KVPLAY_SDL_SMOKE")) GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE";
    app = std::make_unique<ui::Application>(std::make_unique<ui::SdlBackend>());
    media::SdlMediaEngine::Options options;
    options.audioTap = [this](const int16_t* samples, int frames, int channels) {
      std::lock_guard<std::mutex> lock(tapped_mutex);
      tapped.insert(tapped.end(), samples, samples + frames * channels);
    };
    engine = std::make_unique<media::SdlMediaEngine>(options);
    player = engine->createPlayer();
    player->onNotify = [this](media::Player&, Notice n) { notices.push_back(n); };
  }
  void TearDown() override {
    player.reset();
    engine.reset();
    app.reset();
  }
  // Pumps the loop until done() or ms of real time have passed: the
  // default is generous, as a busy machine plays late.
  template <class F>
  bool PumpUntil(F done, int ms = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
      app->processPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }
  std::vector<int16_t> Tapped() {
    std::lock_guard<std::mutex> lock(tapped_mutex);
    return tapped;
  }

  ScratchFolder folder;
  std::unique_ptr<ui::Application> app;
  std::unique_ptr<media::SdlMediaEngine> engine;
  std::unique_ptr<media::Player> player;
  std::vector<Notice> notices;
  std::mutex tapped_mutex;
  std::vector<int16_t> tapped;
};

TEST_F(SdlMedia, TheSoundOfAWavReachesTheAudioDeviceSampleForSample) {
  ASSERT_TRUE(engine->audioAvailable()) << "set SDL_AUDIODRIVER=dummy";
  const WavSound ramp = RampSound(22050, 1, 600);
  const std::string path = folder.Path() + "ramp.wav";
  ASSERT_TRUE(writeWavFile(path, ramp));
  ASSERT_TRUE(player->open(path)) << player->errorText();
  ASSERT_TRUE(static_cast<media::SdlPlayer&>(*player).audible());
  EXPECT_EQ(player->length(), 600);
  ASSERT_TRUE(player->play());
  EXPECT_EQ(player->mode(), Mode::Playing);
  int64_t last = 0;
  bool monotonic = true;
  ASSERT_TRUE(PumpUntil([&] {
    const int64_t p = player->position();
    monotonic = monotonic && p >= last;
    last = p;
    return !notices.empty();
  }));
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(notices, std::vector<Notice>{Notice::Successful});
  EXPECT_EQ(player->mode(), Mode::Stopped);
  EXPECT_EQ(player->position(), 600);
  EXPECT_EQ(Tapped(), ramp.samples);
}

TEST_F(SdlMedia, PauseHoldsTheClockAndANewPositionPlaysOnFromThere) {
  const WavSound ramp = RampSound(22050, 1, 2000);
  const std::string path = folder.Path() + "long.wav";
  ASSERT_TRUE(writeWavFile(path, ramp));
  ASSERT_TRUE(player->open(path)) << player->errorText();
  ASSERT_TRUE(player->play());
  // Paused, the clock is the sound the device has taken, which lags the
  // clock read while it plays by at most one take of the device.
  ASSERT_TRUE(PumpUntil([&] { return player->position() > 500; }));
  ASSERT_TRUE(player->pause());
  const int64_t held = player->position();
  EXPECT_GT(held, 100);
  EXPECT_LT(held, 2000);
  Pump(200);
  EXPECT_EQ(player->position(), held);
  EXPECT_EQ(player->mode(), Mode::Paused);

  ASSERT_TRUE(player->setPosition(1500));
  EXPECT_EQ(player->position(), 1500);
  EXPECT_EQ(player->mode(), Mode::Stopped);
  {
    std::lock_guard<std::mutex> lock(tapped_mutex);
    tapped.clear();
  }
  ASSERT_TRUE(player->play());
  ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
  const std::vector<int16_t> after = Tapped();
  ASSERT_FALSE(after.empty());
  // The sound after the new position starts at its sample.
  EXPECT_EQ(after.front(), ramp.samples[22050 * 1500 / 1000]);
  EXPECT_EQ(after.size(), ramp.samples.size() - 22050 * 1500 / 1000);
}

// Ten frames of colours that no two are alike in (each channel 0x20, 0x80
// or 0xE0, none near the panel's black), so that the frame a pixel shows
// can be told even through a lossy codec.
uint32_t TenthColour(int i) {
  static constexpr uint32_t kColours[] = {0x00E02020, 0x0020E020, 0x002020E0, 0x00E0E020,
                                          0x00E020E0, 0x0020E0E0, 0x00808080, 0x00E08020,
                                          0x002080E0, 0x0080E020};
  return kColours[i];
}

// A real-time player may drop frames on a busy machine; what it still
// guarantees is checked: frames in their order, none shown twice, the last
// one reached, the sound whole.
TEST_F(SdlMedia, AnAviPlaysItsFramesIntoAPanelOfARealWindow) {
  const WavSound ramp = RampSound(22050, 1, 1000);
  const media::SoundTrack track = Track(ramp, media::AudioCodec::Pcm16);
  const std::string path = folder.Path() + "clip.avi";
  media::VideoTrack video;
  video.width = 64;
  video.height = 48;
  video.framesPerSecond = 10;
  video.frameCount = 10;
  video.codec = media::VideoCodec::Cinepak;
  video.frame = [](int i) { return SolidFrame(64, 48, TenthColour(i)); };
  ASSERT_EQ(media::writeAvi(path, video, &track), "");
  ui::Form form;
  form.setCaption("media");
  form.setClientSize(120, 80);
  ui::Panel panel(form);
  panel.setBounds({20, 10, 64, 48});
  panel.setColor(0);
  form.show();
  Pump(300);  // the window's first showing takes its time
  player->setDisplay(&panel);
  ASSERT_TRUE(player->open(path)) << player->errorText();
  EXPECT_EQ(player->videoWidth(), 64);
  ASSERT_TRUE(player->play());
  // The frames the window presents in the panel, each once, in the order
  // seen; a position read while it plays lies within the clip.
  std::vector<int> seen;
  bool positions_within = true;
  ASSERT_TRUE(PumpUntil([&] {
    const int64_t at = player->position();
    positions_within = positions_within && at >= 0 && at <= 1000;
    const uint32_t pixel = form.presented().pixel(50, 30);
    for (int i = 0; i < 10; ++i)
      if (CloseColour(pixel, TenthColour(i)) && (seen.empty() || seen.back() != i)) {
        seen.push_back(i);
        break;
      }
    return !notices.empty();
  }));
  app->processPendingEvents();
  EXPECT_EQ(notices, std::vector<Notice>{Notice::Successful});
  EXPECT_TRUE(positions_within);
  ASSERT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << "frame order";
  EXPECT_TRUE(CloseColour(form.presented().pixel(50, 30), TenthColour(9)));
  EXPECT_EQ(seen.back(), 9);
  EXPECT_EQ(player->position(), 1000);
  EXPECT_EQ(Tapped(), ramp.samples);
  player->setDisplay(nullptr);
}

// The real player opens a damaged file or not as the source does, with the
// same words as the headless one, and a file cut short plays what it holds
// to its end.
TEST_F(SdlMedia, ADamagedFileOpensOrNotWithTheSourcesWords) {
  for (const DamagedMedia& c : WriteDamagedMedia(folder.Path())) {
    SCOPED_TRACE(c.name);
    media::MediaSource source;
    const bool opened = source.openFile(c.path);
    ASSERT_EQ(player->open(c.path), opened);
    EXPECT_EQ(player->errorText(), source.error());
    EXPECT_EQ(player->openWarning(), source.warning());
    if (!opened) continue;
    EXPECT_EQ(player->length(), source.info().lengthMs);
    notices.clear();
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(PumpUntil([&] { return !notices.empty(); }, 30000)) << "no notice";
    EXPECT_EQ(notices, std::vector<Notice>{Notice::Successful});
    player->close();
  }
}

}  // namespace
}  // namespace kv::test
