// Clips with sync points on the virtual clock: which pulse runs which sync
// point, the end of a clip, the dispatcher's codes 16 to 19 and 33, the
// arrow keys, seeks that run sync points and undo them, UnFinish, the
// suspension around other windows, and the faults the kind guards against.
#include "kinds/interactive/multimedia.h"

#include <gtest/gtest.h>

#include <fstream>

#include "clip_fixture.h"
#include "platform/media/headless_player.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"

namespace kv::test {
namespace {

using Texts = std::vector<std::string>;

RxActionRef ShowShape(std::int32_t id) { return RxActionRef{11, id, 0, kKindShape}; }
RxActionRef HideShape(std::int32_t id) { return RxActionRef{12, id, 0, kKindShape}; }

TEST_F(ClipTest, TheItemReadsItsColumnsAndTheSyncPointsOfItsSyncOwnerInRowOrder) {
  Sound(7, 1000);
  Sync(300, MarkAction(1), 99);  // another item's list
  Sync(200, MarkAction(2), 99);
  Sync(100, MarkAction(3));
  Open({Clip(7, {{"SyncOwnerID", 99}, {"DisplayID", 60}, {"MMtype", 2}})});
  auto* item = dynamic_cast<TxMultimedia*>(window->Active()->FindItem(kKindMultimedia, kClip));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetMedia().FileID, 7);
  EXPECT_EQ(item->GetMedia().DisplayID, 60);
  EXPECT_EQ(item->GetMedia().MMtype, 2);
  EXPECT_EQ(item->GetFinishAction().ID, 900);
  EXPECT_EQ(item->GetUnFinishAction().ID, 901);
  EXPECT_EQ(item->GetPlayAction().ID, 902);
  EXPECT_EQ(item->GetPauseAction().ID, 903);
  ASSERT_EQ(item->GetSyncList().Count(), 2);
  EXPECT_EQ(item->GetSyncList().Get(0).Time, 300);  // not sorted
  EXPECT_EQ(item->GetSyncList().Get(1).Action.ID, 2);
  ASSERT_NE(item->Player(), nullptr);
  EXPECT_EQ(item->PlayerName(), "MMp40");
  EXPECT_EQ(item->FileName(), folder.Path() + "wav\\7.wav");
}

// One due sync point a pulse, after its time: ties run the first only, a
// sync point at 0 runs at the first pulse after the start, a negative time
// never, and sync points due together run on consecutive pulses.
TEST_F(ClipTest, EachPulseRunsAtMostOneDueSyncPointAfterItsTime) {
  Sound(7, 1000);
  Sync(100, MarkAction(2));
  Sync(0, MarkAction(1));
  Sync(100, MarkAction(22));  // a tie: skipped for good
  Sync(130, MarkAction(3));
  Sync(135, MarkAction(4));
  Sync(-5, MarkAction(99));
  Open({Clip(7)});
  Play();
  At(119);
  EXPECT_EQ(Marks(), Texts{Marked(40, 1)});
  At(400);
  EXPECT_EQ(Marks(), (Texts{Marked(40, 1), Marked(120, 2), Marked(160, 3), Marked(200, 4)}));
  EXPECT_EQ(Lines("media "), (Texts{"0 media open 40 0 1000", "0 media play 40 0 1000"}));
}

// The end comes before a pulse due at the same time: a sync point in the
// last 40 ms does not run, the Finish action does, and the pulses stop.
TEST_F(ClipTest, AClipThatEndsRunsItsFinishActionAndNotASyncPointDueInItsLast40Ms) {
  Sound(7, 1000);
  Sync(980, MarkAction(1));
  Open({Clip(7)});
  Play();
  At(1500);
  EXPECT_EQ(Marks(), Texts{Marked(1000, 900)});
  EXPECT_EQ(Lines("media done"), Texts{"1000 media done 40 1000 1000"});
  EXPECT_FALSE(window->PlayTimer().enabled());
  EXPECT_NE(Clip(), nullptr);  // the clip stays open at its end
}

// A sync action that stops its own clip: the pulse ends, the object is not
// touched again (the sanitizers watch), and the play timer stays off.
TEST_F(ClipTest, ASyncActionThatStopsItsOwnClipEndsThePulse) {
  Sound(7, 1000);
  Sync(50, RxActionRef{18, kClip, 0, 0});
  Sync(60, MarkAction(1));
  Open({Clip(7)});
  Play();
  At(500);
  EXPECT_EQ(project.Multimedia(), nullptr);
  EXPECT_TRUE(Marks().empty());
  EXPECT_FALSE(window->PlayTimer().enabled());
  EXPECT_EQ(Lines("media close"), Texts{"80 media close 40 80 1000"});
  // Play again: a new object, from the start, every sync point pending.
  trace_buffer.lines.clear();
  Play();
  EXPECT_EQ(Lines("media open"), Texts{"0 media open 40 0 1000"});
  EXPECT_EQ(Clip()->PendingSync()->Time, 50);
}

// A file that cannot be opened: no clip opens, the player's error is
// logged, and the error ends the action that tried to open it (a multiple
// action runs none of its later items). An item whose FileID names no file
// opens all the same and says so at each operation.
TEST_F(ClipTest, AFileThatCannotBeOpenedLeavesNoClipOpenAndEndsTheCallingAction) {
  std::ofstream(Media(7, 3), std::ios::binary) << std::string(64, 'U');
  Chain(80, {RxActionRef{16, kClip, 0, 0}, MarkAction(1)});
  Chain(81, {RxActionRef{33, kClip, 0, 0}, MarkAction(2)});
  Chain(82, {RxActionRef{16, 41, 0, 0}, MarkAction(3)});
  Open({Clip(7), Clip(8, {{"ID", 41}})});
  const std::string open_error =
      "[MMobj] Trying to open multimedia ID=40 giving a media player error ";
  for (const std::int32_t chain : {80, 81}) {
    SCOPED_TRACE(chain);
    utils.ClearErrors();
    Run(20, chain);
    EXPECT_EQ(project.Multimedia(), nullptr);
    const Texts errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(open_error, 0), 0u) << errors[0];
    EXPECT_TRUE(Marks().empty());
    EXPECT_TRUE(Lines("media ").empty());
  }
  utils.ClearErrors();
  start = app.now();
  Run(20, 82);
  ASSERT_NE(Clip(), nullptr);
  EXPECT_EQ(Marks(), Texts{Marked(0, 3)});
  Run(17, 41);
  EXPECT_EQ(Errors(), (Texts{"[MMobj] Trying to play multimedia ID=41 with no filename",
                             "[MMobj] Trying to pause multimedia ID=41 with no filename"}));
}

// A sound cut short opens with the length it holds and one error line that
// names its file and what is missing, then plays to its real end; a video
// in place of a sound does not open, and its line says so.
TEST_F(ClipTest, ASoundCutShortPlaysWhatItHoldsAndAVideoInPlaceOfASoundDoesNotOpen) {
  std::vector<std::uint8_t> tune = makeWav(toneSound(8000, 1, 1000));
  tune.resize(tune.size() - 8000);  // the second half of 16000 bytes of samples
  std::ofstream(Media(7, 3), std::ios::binary)
      .write(reinterpret_cast<const char*>(tune.data()), static_cast<std::streamsize>(tune.size()));
  media::VideoTrack video;
  video.width = 8;
  video.height = 8;
  video.framesPerSecond = 10;
  video.frameCount = 3;
  video.frame = [](int) { return gfx::Bitmap(8, 8, 0x00FF0000); };
  ASSERT_EQ(media::writeAvi(Media(8, 3), video), "");
  Open({Clip(7), Clip(8, {{"ID", 41}})});
  Play();
  ASSERT_NE(Clip(), nullptr);
  const std::string prefix = "[MMobj] Trying to open multimedia ID=40 giving a media player error ";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind(prefix, 0), 0u) << Errors()[0];
  EXPECT_NE(Errors()[0].find("7.wav: The sound is cut short: its data chunk gives 1000 ms, the "
                             "file holds 500 ms"),
            std::string::npos)
      << Errors()[0];
  EXPECT_EQ(Lines("media open"), Texts{"0 media open 40 0 500"});
  At(600);
  EXPECT_EQ(Lines("media done"), Texts{"500 media done 40 500 500"});

  Play(41);
  EXPECT_EQ(project.Multimedia(), nullptr);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[1].find("multimedia ID=41 giving a media player error "), std::string::npos);
  EXPECT_NE(Errors()[1].find("8.wav: The file is named as a sound but holds an AVI"),
            std::string::npos)
      << Errors()[1];
}

// Pause, Stop and Rewind of an item that is not the open one: logged, and
// nothing else changes.
TEST_F(ClipTest, PauseStopAndRewindOfAnItemThatIsNotOpenAreLogged) {
  Sound(7, 1000);
  Open({Clip(7), Clip(7, {{"ID", 41}})});
  Run(17, kClip);
  Play(41);
  Run(18, kClip);
  Run(19, kClip);
  Run(17, 0);  // no item: nothing
  EXPECT_EQ(Errors(),
            (Texts{"[MMdata] Trying to Pause multimedia ID=40 when it isn't open",
                   "[MMdata] Trying to Stop multimedia ID=40 when multimedia ID=41 is open",
                   "[MMdata] Trying to Rewind multimedia ID=40 when multimedia ID=41 is open"}));
  EXPECT_EQ(Clip()->ItemID(), 41);
  EXPECT_TRUE(Clip()->Playing());
}

// "Play multimedia" on the open item plays on from where it is: no new
// object, no Play action.
TEST_F(ClipTest, PlayingTheOpenItemAgainGoesOnFromItsPosition) {
  Sound(7, 1000);
  Open({Clip(7)});
  Play();
  At(200);
  Run(17, kClip);
  TxMultimediaObject* first = Clip();
  At(300);
  Run(16, kClip);
  EXPECT_EQ(Clip(), first);
  At(500);
  EXPECT_EQ(Lines("media "), (Texts{"0 media open 40 0 1000", "0 media play 40 0 1000",
                                    "200 media pause 40 200 1000", "300 media play 40 200 1000"}));
  EXPECT_TRUE(Marks().empty());
}

// The arrow keys: Down toggles with the Pause and Play actions, Up plays
// with the Play action; the "Pause multimedia" action runs no action.
TEST_F(ClipTest, TheArrowKeysPlayAndPauseWithTheItemsActions) {
  Sound(7, 5000);
  Open({Clip(7)});
  Play();
  At(100);
  Run(17, kClip);
  EXPECT_TRUE(Marks().empty());
  Key(ui::key::kUp);
  At(200);
  Key(ui::key::kDown);
  EXPECT_FALSE(Clip()->Playing());
  At(300);
  Key(ui::key::kDown);
  EXPECT_TRUE(Clip()->Playing());
  EXPECT_EQ(Marks(), (Texts{Marked(100, 902), Marked(200, 903), Marked(300, 902)}));
  // With Ctrl the arrows are a keyboard drag, not the clip's.
  backend().keyDown(window->PlatformForm(), ui::key::kDown, ui::kCtrl);
  Advance(0);
  EXPECT_TRUE(Clip()->Playing());
}

// Right seeks 3 s on: every sync point passed runs at once and records the
// prior state of what it changed; Left seeks back and undoes them, newest
// first, and they are pending again.
TEST_F(ClipTest, ArrowSeeksRunThePassedSyncPointsAndBackwardSeeksUndoThem) {
  Sound(7, 8000);
  Shape(5, false);
  Shape(6, true);
  Sync(500, ShowShape(5));
  Sync(1500, HideShape(6));
  Sync(2500, HideShape(5));
  Open({Clip(7)});
  Play();
  At(100);
  Key(ui::key::kRight);  // to 3100
  EXPECT_FALSE(Visible(5));
  EXPECT_FALSE(Visible(6));
  EXPECT_EQ(Clip()->StatusList().Count(), 3);
  EXPECT_TRUE(Clip()->Playing());  // it plays on
  EXPECT_EQ(Clip()->PendingSync(), nullptr);
  At(200);
  Key(ui::key::kLeft);  // to 200
  EXPECT_FALSE(Visible(5));
  EXPECT_TRUE(Visible(6));
  EXPECT_TRUE(Clip()->StatusList().Empty());
  EXPECT_EQ(Clip()->PendingSync()->Time, 500);
  // Played on, the sync points run again at their pulses.
  At(800);
  EXPECT_TRUE(Visible(5));
  EXPECT_EQ(Lines("media stop"),
            (Texts{"100 media stop 40 3100 8000", "200 media stop 40 200 8000"}));
}

// Right near the end reaches it: Finish runs, recorded, and the clip does
// not play on. Left leaves the end: Finish's effect is undone and UnFinish
// runs.
TEST_F(ClipTest, ARightArrowToTheEndRunsFinishRecordedAndALeftArrowUndoesItWithUnFinish) {
  Sound(7, 4000);
  Shape(8, false);
  Open({Clip(7, {{"FinishType", 11}, {"FinishID", 8}, {"FinishModifier", kKindShape}})});
  Play();
  At(3000);
  Key(ui::key::kRight);
  EXPECT_TRUE(Visible(8));
  EXPECT_FALSE(Clip()->Playing());
  ASSERT_EQ(Clip()->StatusList().Count(), 1);
  EXPECT_EQ(Clip()->StatusList().Get(0).Time, 4000);
  At(3500);
  Key(ui::key::kLeft);
  EXPECT_FALSE(Visible(8));
  EXPECT_EQ(Marks(), Texts{Marked(3500, 901)});
  EXPECT_FALSE(Clip()->Playing());
}

// Rewind after the end: every recorded state is restored and every sync
// point pending again, and UnFinish does not run.
TEST_F(ClipTest, RewindAfterTheEndRestoresEverythingWithoutUnFinish) {
  Sound(7, 400);
  Shape(5, false);
  Sync(100, ShowShape(5));
  Sync(0, MarkAction(1));
  Open({Clip(7)});
  Play();
  At(600);
  EXPECT_TRUE(Visible(5));
  Run(19, kClip);
  EXPECT_FALSE(Visible(5));
  EXPECT_EQ(Clip()->PendingSync()->Time, 0);
  EXPECT_EQ(Marks(), (Texts{Marked(40, 1), Marked(400, 900)}));
}

// Skip: the clip jumps to its end running what it passes, then Finish;
// its pulses stop.
TEST_F(ClipTest, SkipRunsEverySyncPointThenTheFinishAction) {
  Sound(7, 3000);
  Sync(2000, MarkAction(2));
  Sync(1000, MarkAction(1));
  Open({Clip(7)});
  start = app.now();
  Run(33, kClip);
  EXPECT_EQ(Marks(), (Texts{Marked(0, 1), Marked(0, 2), Marked(0, 900)}));
  EXPECT_FALSE(window->PlayTimer().enabled());
  At(4000);
  EXPECT_EQ(Marks().size(), 3u);
}

// Another window taking the activation pauses the clip; its own window
// being activated again plays it on. A notice from another player is
// ignored, and the other window's play timer never pulses the clip.
TEST_F(ClipTest, OtherWindowsSuspendTheClipAndOnlyItsOwnWindowPulsesIt) {
  Sound(7, 3000);
  Sync(300, MarkAction(1));
  Sync(1000, MarkAction(2));
  Open({Clip(7)});
  Play();
  At(100);
  project.OpenWindow(2, false);
  Advance(0);
  EXPECT_TRUE(Clip()->Suspended());
  EXPECT_FALSE(Clip()->Playing());
  auto* other = dynamic_cast<TStandardWindow*>(project.CurrentWindow()->Form());
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, window);
  media::HeadlessPlayer stranger;
  window->MediaPlayerNotify(stranger, media::Notice::Successful);
  At(600);
  backend().activateWindow(window->PlatformForm());
  Advance(0);
  EXPECT_FALSE(Clip()->Suspended());
  // Paused at 100 and played on at 600: 300 is passed at the pulse at 840.
  At(900);
  EXPECT_EQ(Marks(), Texts{Marked(840, 1)});
  // Another window's play timer does not pulse the clip.
  window->PlayTimer().setEnabled(false);
  other->PlayTimer().setEnabled(true);
  At(1800);
  EXPECT_EQ(Marks().size(), 1u);
  window->PlayTimer().setEnabled(true);
  At(1840);
  EXPECT_EQ(Marks(), (Texts{Marked(840, 1), Marked(1840, 2)}));
}

// Of the notices of the clip's own player only a play that reached its end
// counts: superseded, aborted and failed plays change nothing.
TEST_F(ClipTest, NoticesOtherThanAPlaysEndAreIgnored) {
  Sound(7, 3000);
  Open({Clip(7)});
  Play();
  At(100);
  auto* item = dynamic_cast<TxMultimedia*>(window->Active()->FindItem(kKindMultimedia, kClip));
  ASSERT_TRUE(item != nullptr && item->Player() != nullptr);
  for (const media::Notice notice :
       {media::Notice::Superseded, media::Notice::Aborted, media::Notice::Failure}) {
    window->MediaPlayerNotify(*item->Player(), notice);
    Advance(0);
  }
  EXPECT_TRUE(Clip()->Playing());
  EXPECT_TRUE(window->PlayTimer().enabled());
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(Lines("media 40 stop").empty());
}

// A clip of length 0 ends a moment after its play; a pulse that comes all
// the same stops with the error line, never dividing by the length.
TEST_F(ClipTest, AClipOfLengthZeroEndsItsPulsesWithAnErrorLine) {
  Sound(7, 0);
  Open({Clip(7, {{"FinishType", 0}})});
  Play();
  At(1);
  EXPECT_EQ(Lines("media done"), Texts{"1 media done 40 0 0"});
  window->PlayTimer().setEnabled(true);
  At(200);
  EXPECT_EQ(Errors(), Texts{"[MMobj] Trying to handle a timer pulse for multimedia ID=40 giving a "
                            "media player error The clip's length is 0"});
  EXPECT_FALSE(window->PlayTimer().enabled());
}

// A clip whose Finish action plays it again: the play at its end stays at
// the end (nothing rewinds: the sync point's effect stays and it does not
// run again) and its notice comes a moment later, so the clip repeats its
// end with the clock moving on.
TEST_F(ClipTest, AClipWhoseFinishPlaysItAgainStaysAtItsEndWithTheClockMoving) {
  Sound(7, 1000);
  Shape(1, false);
  Sync(500, ShowShape(1));
  Open({Clip(7, {{"FinishType", 16}, {"FinishID", kClip}})});
  Play();
  At(1003);
  EXPECT_EQ(app.now() - start, 1003);
  EXPECT_TRUE(Visible(1));
  EXPECT_EQ(Lines("media "),
            (Texts{"0 media open 40 0 1000", "0 media play 40 0 1000",
                   "1000 media done 40 1000 1000", "1000 media play 40 1000 1000",
                   "1001 media done 40 1000 1000", "1001 media play 40 1000 1000",
                   "1002 media done 40 1000 1000", "1002 media play 40 1000 1000",
                   "1003 media done 40 1000 1000", "1003 media play 40 1000 1000"}));
  At(3000);
  EXPECT_EQ(Lines("action 11 ").size(), 1u);
  EXPECT_EQ(Lines("media done").size(), 2001u);
  EXPECT_TRUE(Lines("media stop").empty());
  EXPECT_TRUE(Errors().empty());
}

// A clip of length 0 is always at its end: each play of it is answered a
// moment later, and played again from its Finish action it repeats the
// same way, without an error line.
TEST_F(ClipTest, AClipOfLengthZeroPlayedAgainFromItsFinishRepeatsWithTheClockMoving) {
  Sound(7, 0);
  Open({Clip(7, {{"FinishType", 16}, {"FinishID", kClip}})});
  Play();
  At(2);
  EXPECT_EQ(Lines("media "),
            (Texts{"0 media open 40 0 0", "0 media play 40 0 0", "1 media done 40 0 0",
                   "1 media play 40 0 0", "2 media done 40 0 0", "2 media play 40 0 0"}));
  EXPECT_TRUE(Errors().empty());
}

// The video goes to the screen DisplayID names, resolved onto the shown
// page: on a derived page, the screen's instance there.
TEST_F(ClipTest, TheVideoShowsOnTheDisplayScreenResolvedOntoTheShownPage) {
  Video(9, 10);
  Open({Clip(9, {{"DisplayID", 60}}),
        Clip(9, {{"ID", 41}, {"PageID", 12}, {"ParentID", 40}, {"DisplayID", 60}})},
       {Screen(60, kPage), Screen(61, 12, 60)},
       {NamedRow{{"ID", 12},
                 {"Name", "B"},
                 {"WindowID", 1},
                 {"ParentID", kPage},
                 {"Colour", std::int32_t{0x00FFFFFF}}}});
  window->RequestPage(12);
  Advance(5);
  ASSERT_EQ(window->PageID(), 12);
  auto* shown = dynamic_cast<TxVideoScreen*>(window->Active()->FindItem(kKindVideoScreen, 61));
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->Panel(), nullptr);
  EXPECT_EQ(shown->Panel()->name(), "Vsc61");
  Play(40);  // the page's instance of item 40 is 41
  ASSERT_NE(Clip(), nullptr);
  EXPECT_EQ(Clip()->ItemID(), 41);
  ASSERT_EQ(shown->Panel()->picture().width(), 64);
  EXPECT_EQ(shown->Panel()->picture().pixel(10, 10) & 0xF0F0F0, 0x00F00000u);
  At(750);
  EXPECT_EQ(shown->Panel()->picture().pixel(10, 10) & 0xF0F0F0, 0x000000F0u);
  // The page goes: the clip closes first, and the panel is let go.
  window->RequestPage(kPage);
  Advance(5);
  EXPECT_EQ(project.Multimedia(), nullptr);
}

// Another window's video screen coming and going leaves the clip's display
// alone: only the panel of the clip's own screen is let go when it goes.
TEST_F(ClipTest, AnotherWindowsScreenLeavesTheClipsDisplayAlone) {
  Video(9, 20);
  Open({Clip(9, {{"DisplayID", 60}})}, {Screen(60, kPage), Screen(62, 21)});
  auto* shown = dynamic_cast<TxVideoScreen*>(window->Active()->FindItem(kKindVideoScreen, 60));
  ASSERT_TRUE(shown != nullptr && shown->Panel() != nullptr);
  Play();
  At(100);
  // Window 2 builds its page with screen 62 and tears it down again.
  project.OpenWindow(2, false);
  Advance(5);
  project.RequestCloseWindow(2);
  Advance(5);
  ASSERT_EQ(project.Windows().Count(), 1);
  backend().activateWindow(window->PlatformForm());
  Advance(0);
  ASSERT_NE(Clip(), nullptr);
  At(1000);
  EXPECT_EQ(shown->Panel()->picture().pixel(10, 10) & 0xF0F0F0, 0x000000F0u);
  EXPECT_EQ(Clip()->OwnWindow(), nullptr);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// A slider handle bound to the clip: pressed, the playing clip pauses;
// released, it seeks, plays on and runs the Play action; a clip that was
// paused only seeks; the far end of the track runs Finish, playing or not.
TEST_F(ClipTest, ASliderHandleSuspendsTheClipAndSeeksItWhenReleased) {
  Sound(7, 2000);
  Sync(500, MarkAction(1));
  Open({Clip(7)});
  Play();
  At(100);
  Clip()->SuspendForSlider();
  EXPECT_FALSE(Clip()->Playing());
  EXPECT_FALSE(window->PlayTimer().enabled());
  Clip()->SeekToSlider(0.5f);  // 1000: the sync point at 500 is passed
  EXPECT_TRUE(Clip()->Playing());
  EXPECT_TRUE(window->PlayTimer().enabled());
  EXPECT_EQ(Marks(), (Texts{Marked(100, 1), Marked(100, 902)}));
  At(200);
  Run(17, kClip);
  Clip()->SuspendForSlider();  // paused already: nothing to suspend
  Clip()->SeekToSlider(0.25f);
  EXPECT_FALSE(Clip()->Playing());
  EXPECT_EQ(Marks().size(), 2u);
  Clip()->SeekToSlider(1.0f);
  EXPECT_EQ(Marks().back(), Marked(200, 900));
}

}  // namespace
}  // namespace kv::test
