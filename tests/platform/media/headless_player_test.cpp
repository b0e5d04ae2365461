// The headless player on the virtual clock: positions at exact times, the
// notice at the exact end and before a timer due then, pauses, seeks, plays
// at the end, dropped notices, failures, and video frames in the panel.
#include "platform/media/headless_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/media/media_source.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/timer.h"

namespace kv::test {
namespace {

using media::Mode;
using media::Notice;

class HeadlessPlayerTest : public ::testing::Test {
 protected:
  HeadlessPlayerTest() {
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    player.onNotify = [this](media::Player& p, Notice n) {
      notices.push_back(std::to_string(app->now()) +
                        (n == Notice::Successful ? " done" : " other"));
      if (replay) p.play();
    };
  }
  std::string Wav(int ms) {
    const std::string path = folder.Path() + "clip" + std::to_string(ms) + ".wav";
    EXPECT_TRUE(writeWavFile(path, toneSound(8000, 1, ms)));
    return path;
  }

  ScratchFolder folder;
  std::unique_ptr<ui::Application> app;
  ui::HeadlessBackend* headless = nullptr;
  media::HeadlessPlayer player;
  std::vector<std::string> notices;
  bool replay = false;  // each notice plays the clip again
};

TEST_F(HeadlessPlayerTest, PlaysOnTheVirtualClockAndNoticesTheExactEnd) {
  ASSERT_TRUE(player.open(Wav(1000)));
  EXPECT_EQ(player.mode(), Mode::Stopped);
  EXPECT_EQ(player.length(), 1000);
  headless->advance(100);
  EXPECT_EQ(player.position(), 0);  // not playing: the clock does not move it
  ASSERT_TRUE(player.play());
  EXPECT_EQ(player.mode(), Mode::Playing);
  headless->advance(400);
  EXPECT_EQ(player.position(), 400);
  ASSERT_TRUE(player.pause());
  headless->advance(300);
  EXPECT_EQ(player.position(), 400);
  EXPECT_EQ(player.mode(), Mode::Paused);
  ASSERT_TRUE(player.resume());
  headless->advance(599);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(player.position(), 999);
  headless->advance(1);
  EXPECT_EQ(notices, std::vector<std::string>{"1400 done"});
  EXPECT_EQ(player.mode(), Mode::Stopped);
  EXPECT_EQ(player.position(), 1000);
  headless->advance(500);
  EXPECT_EQ(notices.size(), 1u);
}

// A notice is a message: it comes before a tick due at the same moment.
TEST_F(HeadlessPlayerTest, TheNoticeComesBeforeATimerDueAtTheSameTime) {
  ASSERT_TRUE(player.open(Wav(200)));
  ui::Timer timer(nullptr, "tick", 200);
  timer.setOnTick([this](ui::Timer& t) {
    notices.push_back(std::to_string(app->now()) + " tick");
    t.setEnabled(false);
  });
  timer.setEnabled(true);
  ASSERT_TRUE(player.play());
  headless->advance(300);
  EXPECT_EQ(notices, (std::vector<std::string>{"200 done", "200 tick"}));
}

TEST_F(HeadlessPlayerTest, SettingThePositionStopsAndClampsAndThePlayGoesOnFromThere) {
  ASSERT_TRUE(player.open(Wav(1000)));
  ASSERT_TRUE(player.play());
  headless->advance(300);
  ASSERT_TRUE(player.setPosition(700));
  EXPECT_EQ(player.mode(), Mode::Stopped);
  headless->advance(500);
  EXPECT_TRUE(notices.empty());  // the play that was going on ended without a notice
  EXPECT_EQ(player.position(), 700);
  const struct { int64_t to, is; } clamps[] = {{-5, 0}, {5000, 1000}, {250, 250}};
  for (const auto& c : clamps) {
    ASSERT_TRUE(player.setPosition(c.to));
    EXPECT_EQ(player.position(), c.is);
  }
  ASSERT_TRUE(player.play());
  headless->advance(750);
  EXPECT_EQ(notices, std::vector<std::string>{"1550 done"});
}

// A play at the end (a clip of length 0 is always there) stays at the end
// and is answered a moment later, not at the instant of the play: played
// again from each notice, it repeats with the clock moving on.
TEST_F(HeadlessPlayerTest, APlayAtTheEndStaysThereAndIsAnsweredAMomentLater) {
  for (const int length : {300, 0}) {
    SCOPED_TRACE(length);
    notices.clear();
    ASSERT_TRUE(player.open(Wav(length)));
    ASSERT_TRUE(player.setPosition(length));
    const int64_t from = app->now();
    const auto at = [&](int64_t t) { return std::to_string(from + t) + " done"; };
    ASSERT_TRUE(player.play());
    headless->advance(0);
    EXPECT_TRUE(notices.empty());
    headless->advance(1);
    EXPECT_EQ(notices, std::vector<std::string>{at(1)});
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(player.mode(), Mode::Stopped);
    replay = true;
    ASSERT_TRUE(player.play());
    headless->advance(3);
    replay = false;
    EXPECT_EQ(notices, (std::vector<std::string>{at(1), at(2), at(3), at(4)}));
    EXPECT_EQ(player.position(), length);
    player.close();
  }
}

TEST_F(HeadlessPlayerTest, NoticesOfAPlayThatWasCutShortOrClosedNeverCome) {
  ASSERT_TRUE(player.open(Wav(200)));
  for (auto cut : {+[](media::Player& p) { p.pause(); }, +[](media::Player& p) { p.stop(); },
                   +[](media::Player& p) { p.close(); }}) {
    if (!player.isOpen()) {
      ASSERT_TRUE(player.open(Wav(200)));
    }
    ASSERT_TRUE(player.setPosition(0));
    ASSERT_TRUE(player.play());
    headless->advance(100);
    cut(player);
    headless->advance(500);
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(HeadlessPlayerTest, AFileThatCannotBeOpenedLeavesThePlayerClosed) {
  ASSERT_TRUE(player.open(Wav(100)));
  EXPECT_FALSE(player.open(folder.Path() + "missing.wav"));
  EXPECT_FALSE(player.errorText().empty());
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(player.mode(), Mode::NotReady);
  EXPECT_EQ(player.length(), 0);
  EXPECT_FALSE(player.play());
  EXPECT_EQ(player.errorText(), media::kNotOpenText);
  EXPECT_FALSE(player.setPosition(10));
}

// A damaged file: the player opens it or not as the source does, and says
// the same words, so the trace does not depend on which player runs.
TEST_F(HeadlessPlayerTest, ADamagedFileOpensOrNotWithTheSourcesWords) {
  for (const DamagedMedia& c : WriteDamagedMedia(folder.Path())) {
    SCOPED_TRACE(c.name);
    media::MediaSource source;
    const bool opened = source.openFile(c.path);
    ASSERT_EQ(player.open(c.path), opened);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(player.errorText(), source.error());
    EXPECT_EQ(player.openWarning(), source.warning());
    if (!opened) continue;
    EXPECT_EQ(player.length(), source.info().lengthMs);
    ASSERT_TRUE(player.play());
    headless->advance(player.length());
    EXPECT_EQ(player.mode(), Mode::Stopped);
  }
  ASSERT_TRUE(player.open(Wav(100)));
  EXPECT_EQ(player.openWarning(), "");
}

TEST_F(HeadlessPlayerTest, TheVideoShowsTheFrameAtThePositionInThePanel) {
  const std::string path = folder.Path() + "video.avi";
  ASSERT_EQ(WriteColourAvi(path, media::VideoCodec::Mjpeg, 10, 10, 64, 48), "");
  ui::Form form;
  form.setClientSize(200, 100);
  ui::Panel panel(form);
  panel.setBounds({10, 10, 32, 24});
  player.setDisplay(&panel);
  ASSERT_TRUE(player.open(path));
  EXPECT_EQ(player.videoWidth(), 64);
  EXPECT_EQ(player.videoHeight(), 48);
  ASSERT_EQ(panel.picture().width(), 32);  // scaled to the panel
  EXPECT_TRUE(CloseColour(panel.picture().pixel(5, 5), FrameColour(0)));
  ASSERT_TRUE(player.play());
  for (int frame : {1, 2, 5, 9}) {
    headless->advance(frame * 100 + 50 - app->now());
    EXPECT_TRUE(CloseColour(panel.picture().pixel(5, 5), FrameColour(frame))) << frame;
  }
  ASSERT_TRUE(player.setPosition(320));  // back: the frame there
  EXPECT_TRUE(CloseColour(panel.picture().pixel(5, 5), FrameColour(3)));
  player.setDisplay(nullptr);
  player.close();
}

}  // namespace
}  // namespace kv::test
