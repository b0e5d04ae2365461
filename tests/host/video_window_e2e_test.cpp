// A video whose multimedia object names no video screen of the shown page
// plays in a window of its own: a plain window of the video's size, titled
// with the project's name, that shows the video's frames and closes with
// the clip. Played by the player shell headless (the window is a form the
// trace names and that snapshots like any window) and in a real SDL window
// (a second desktop window).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/event.h"
#include "core/project.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/interactive/multimedia_object.h"
#include "kinds/interactive/video_screen.h"
#include "platform/media/media_writer.h"
#include "platform/media/video_window.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/snapshot.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "played_rows.h"
#include "real_window_run.h"
#include "stepped_shell.h"
#include "store/resource.h"
#include "stored_colours.h"
#include "support/project_fixture.h"

namespace kv::test {
namespace {

constexpr std::int32_t kVideoVersion = 2;
constexpr std::int32_t kVideoClip = 40;
constexpr std::int32_t kVideoFile = 9;
constexpr int kVideoWidth = 32;
constexpr int kVideoHeight = 24;

// Page 11 starts clip 40, whose DisplayID names screen 60 of page 12: no
// screen of the shown page. The video is 2 s long, red for its first
// second and blue for its second.
std::string WriteVideoProject(const std::string& folder) {
  const auto clips = RegisterMultimediaKind();
  const auto screens = RegisterVideoScreenKind();
  std::vector<PlayedPage> pages{
      {11, {{"StartAction", 16}, {"StartID", kVideoClip}}, {}, true},
      {12, {}, {}, true},
  };
  ProjectRows rows;
  AddPlayedPages(rows, pages, kPaper);
  rows.project["Version"] = kVideoVersion;
  rows.project["Name"] = "Video course";
  ProjectBuilder builder = rows.Builder();
  builder.ContentVersion(kVideoVersion);
  AddKindRows(builder, clips->Helper(),
              {{{"ID", kVideoClip},
                {"Name", "clip"},
                {"PageID", 11},
                {"FileID", kVideoFile},
                {"DisplayID", 60}}});
  AddKindRows(builder, screens->Helper(),
              {{{"ID", 60},
                {"Name", "screen"},
                {"PageID", 12},
                {"Width", 64},
                {"Height", 48},
                {"Visible", true}}});
  AddRows(
      builder, TxResourceHelper::kTable, TxResourceHelper().Fields(),
      {{{"ID", kVideoFile}, {"Name", "video"}, {"FileType", 4}, {"Path", ""}, {"InUse", true}}});
  std::filesystem::create_directories(folder + "avi");
  media::VideoTrack video;
  video.width = kVideoWidth;
  video.height = kVideoHeight;
  video.framesPerSecond = 10;
  video.frameCount = 20;
  video.frame = [](int i) {
    return gfx::Bitmap(kVideoWidth, kVideoHeight, i < 10 ? 0x00FF0000 : 0x000000FF);
  };
  if (!media::writeAvi(folder + "avi/" + std::to_string(kVideoFile) + ".avi", video).empty())
    return {};
  return WritePlayedProject(folder, "video.kvq", builder.Build(), pages, kVideoVersion);
}

// The colour a video's window shows in the middle of the video, which it
// draws at its client area's top-left (a window manager may make the window
// larger), to 4 bits a channel (the codec's rounding).
std::uint32_t MiddleOf(const gfx::Bitmap& picture) {
  if (picture.width() < kVideoWidth || picture.height() < kVideoHeight) return 0xFFFFFFFFu;
  return picture.pixel(kVideoWidth / 2, kVideoHeight / 2) & 0x00F0F0F0u;
}

class VideoWindowPlayed : public ::testing::Test, public SteppedShell {
 protected:
  media::VideoWindow* OwnWindow() {
    auto* clip = dynamic_cast<TxMultimediaObject*>(Project()->Multimedia());
    return clip != nullptr ? clip->OwnWindow() : nullptr;
  }

  ScratchFolder folder;
};

TEST_F(VideoWindowPlayed, AVideoWithoutAScreenOfThePagePlaysInAWindowOfItsOwn) {
  const std::string path = WriteVideoProject(folder.Path());
  ASSERT_FALSE(path.empty());
  std::uint64_t serial = 0;
  Play(path, folder.Path(),
       {[&] { Wait(100); },
        [&] {
          media::VideoWindow* own = OwnWindow();
          ASSERT_NE(own, nullptr);
          ui::Form& form = own->form();
          serial = form.serial();
          EXPECT_EQ(form.name(), "MMw40");
          EXPECT_EQ(form.caption(), "Video course");
          EXPECT_EQ(form.border(), ui::BorderStyle::Single);
          EXPECT_EQ(form.clientWidth(), kVideoWidth);
          EXPECT_EQ(form.clientHeight(), kVideoHeight);
          EXPECT_TRUE(form.visible());
          // The project's window keeps the keyboard, so the clip plays on.
          EXPECT_EQ(app->activeForm(), &Window().PlatformForm());
          // It snapshots like any window, with the frame at the position.
          ASSERT_TRUE(ui::saveSnapshot(form, folder.Path() + "video.png"));
          EXPECT_EQ(MiddleOf(form.presented()), 0x00F00000u);
          EXPECT_TRUE(std::filesystem::exists(folder.Path() + "video.png"));
          Wait(1400);
        },
        [&] {
          ASSERT_NE(OwnWindow(), nullptr);
          ui::Form& form = OwnWindow()->form();
          ASSERT_TRUE(ui::saveSnapshot(form, folder.Path() + "later.png"));
          EXPECT_EQ(MiddleOf(form.presented()), 0x000000F0u);
          // The window closes with the clip.
          Window().Event()->RunAction(RxActionRef{
              static_cast<std::int32_t>(ActionCode::kStopMultimedia), kVideoClip, 0, 0});
          Wait(5);
        },
        [&] {
          EXPECT_EQ(Project()->Multimedia(), nullptr);
          EXPECT_EQ(app->findForm(serial), nullptr);
        }});
  const std::vector<std::string> media = Lines("media ");
  ASSERT_GE(media.size(), 2u) << trace.str();
  EXPECT_EQ(media[0], "media open 40 0 2000");
  EXPECT_EQ(media[1], "media window 40 0 2000");
  EXPECT_TRUE(Lines("error ").empty()) << trace.str();
}

// The same in a real SDL window (under a virtual X server by CTest): the
// video's window is a second desktop window, titled with the project's
// name, which shows the video's frames up to the last (blue), which a busy
// machine shows too, whatever it dropped before it.
TEST(SdlVisual, AVideoWithoutAScreenPlaysInASecondRealWindow) {
  if (std::getenv("KVPLAY_SDL_SMOKE") == nullptr) GTEST_SKIP() << "set KVPLAY_SDL_SMOKE to run";
  ScratchFolder folder;
  const std::string path = WriteVideoProject(folder.Path());
  ASSERT_FALSE(path.empty());
  gfx::Bitmap blue;
  std::string title;
  RealWindowRun run;
  run.Play(path, folder.Path(), 11, [&](TStandardWindow&, ui::SdlBackend& sdl) {
    auto* clip = dynamic_cast<TxMultimediaObject*>(Project()->Multimedia());
    media::VideoWindow* own = clip != nullptr ? clip->OwnWindow() : nullptr;
    if (own == nullptr) return false;
    title = sdl.windowTitle(own->form());
    const gfx::Bitmap shown = sdl.readBack(own->form());
    if (MiddleOf(shown) != 0x000000F0u) return false;
    blue = shown;
    Project()->CloseProject();
    return true;
  });
  ASSERT_FALSE(blue.empty()) << run.Trace();
  // The window has the video's size, unless the window manager sizes it.
  if (!StacksEveryWindow()) {
    EXPECT_EQ(blue.width(), kVideoWidth);
    EXPECT_EQ(blue.height(), kVideoHeight);
  }
  EXPECT_EQ(title, "Video course");
  EXPECT_NE(run.Trace().find("media window 40 "), std::string::npos) << run.Trace();
}

}  // namespace
}  // namespace kv::test
