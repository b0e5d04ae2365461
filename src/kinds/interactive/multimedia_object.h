// The open multimedia object: the one clip of the project that is open for
// playing, held by the project object. It drives its item's media player:
// open (with a video screen of the page as its display), play, pause,
// suspend and resume around other windows, skip to the end, rewind, seek
// with the arrow keys and with a slider, and the play pulse of its
// window's 40 ms play timer, which moves the bound sliders and runs at most
// one due sync point. Seeks run every sync point they pass, nested, and
// record the prior state of whatever those actions change, so that a later
// backward seek undoes them, newest first.
//
// Time is the player's: milliseconds for sound and video alike.
//
// Closing: the project closes the object (Close) and frees it a loop round
// later, so a sync action that stops the clip from inside the object's own
// pulse or seek leaves the object in one piece; every operation that runs
// an action checks afterwards whether the object is still the open one and,
// when it is not, returns without touching anything.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/standard_window.h"
#include "core/visible_object.h"
#include "kinds/interactive/multimedia.h"

namespace kv {

namespace ui {
class Panel;
}
namespace media {
class VideoWindow;
}

class TxMultimediaObject : public TxOpenMultimedia, public TxMultimediaGlue {
 public:
  static constexpr std::int32_t kStepMs = 3000;  // an arrow key's seek
  // The name of a video's own window: the prefix and the item's ID.
  static constexpr const char* kOwnWindowPrefix = "MMw";

  TxMultimediaObject(TxMultimedia& item, TStandardWindow& window);
  ~TxMultimediaObject() override;
  TxMultimediaObject(const TxMultimediaObject&) = delete;
  TxMultimediaObject& operator=(const TxMultimediaObject&) = delete;

  // Opens the player on the item's file with the video screen as display;
  // a video without a screen of the shown page plays in a window of its own
  // (media::VideoWindow), which closes with the object. True when the object
  // may stay open: a file that cannot be opened answers false and logs the
  // player's error.
  bool Open();

  // ---- TxOpenMultimedia ----
  std::int32_t ItemID() const override { return item_id_; }
  void Play() override;
  void Close() override;

  void Pause();
  void Skip();
  void Rewind();

  // ---- TxMultimediaGlue ----
  bool TimerPulse() override;
  bool Playing() const override;
  void Resume() override;
  void Suspend() override;
  std::int32_t ClipPageID() const override { return page_id_; }
  bool RunActionRecorded(const RxActionRef& action) override;
  void PlayerNotify(const media::Player& player, media::Notice notice) override;
  void KeyControl(int key) override;
  void SuspendForSlider() override;
  void SeekToSlider(float value) override;

  // A video screen's panel is going: when it is the clip's display, the
  // player lets it go first; any other panel changes nothing.
  void ForgetDisplay(const ui::Panel* panel);
  // The video's own window while it plays in one; none otherwise.
  media::VideoWindow* OwnWindow() const { return own_window_.get(); }

  // Internal steps, public for the window and the tests.
  void PlayWithAction();
  void TogglePlay();
  void StepForward();
  void StepBack();
  void SeekForward(std::int32_t target);
  void SeekBack(std::int32_t target);
  // The sync point with the smallest Time above t (the first in list order
  // of those); none when no Time is above t.
  const RxSync* NextSync(std::int64_t t) const;

  const RxSync* PendingSync() const { return pending_; }
  bool Suspended() const { return suspended_; }
  const LxMultimediaStatus& StatusList() const { return status_; }
  bool Closed() const { return closed_; }

 private:
  // Whether the object was closed (by an action it ran): then it must not
  // touch anything more.
  bool Gone() const;
  bool CheckNoFileName(const std::string& operation) const;
  // The player's error text, or text when one is given (a file opened
  // cut short: its warning).
  void LogPlayerError(const std::string& operation, const std::string& text = {}) const;
  void LogTimerError(const std::string& text) const;
  std::string ErrorText() const;
  void ClearStatus() { status_.ClearAll(); }
  // Runs an action through the window's dispatcher.
  void RunAction(const RxActionRef& action, LxMultimediaStatus* list = nullptr,
                 std::int32_t time = 0);
  void SetPlayTimer(bool on);
  void UpdateSliders();
  void Repaint();
  void Trace(const char* event) const;
  std::int32_t Length() const;
  std::int32_t Position() const;
  // Resumes a play that a seek stopped (a stopped player plays on).
  void PlayOn();
  void OpenOwnWindow();
  // The clip's file did not open or is cut short: a fetched copy of it is
  // dropped after the run (TxResource::NoteDamagedMedia).
  void NoteDamagedFile() const;

  TxMultimedia& item_;
  TStandardWindow& window_;
  media::Player* player_;
  const std::int32_t item_id_;
  const std::int32_t page_id_;
  const RxSync* pending_ = nullptr;
  bool suspended_ = false;
  bool closed_ = false;
  LxMultimediaStatus status_;
  ui::Panel* display_ = nullptr;  // the player's display: a screen's panel or the own window's
  std::unique_ptr<media::VideoWindow> own_window_;
};

}  // namespace kv
