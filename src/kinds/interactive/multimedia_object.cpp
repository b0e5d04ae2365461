#include "kinds/interactive/multimedia_object.h"

#include <algorithm>
#include <cmath>

#include "core/event.h"
#include "core/item.h"
#include "core/live_page.h"
#include "kinds/interactive/video_screen.h"
#include "platform/media/video_window.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr const char* kNoLengthText = "The clip's length is 0";

// The first sync point of the smallest Time that satisfies keep.
template <class Keep>
const RxSync* FirstByTime(const LxSync& list, Keep keep) {
  const RxSync* best = nullptr;
  for (const auto& sync : list)
    if (keep(sync->Time) && (best == nullptr || sync->Time < best->Time)) best = sync.get();
  return best;
}

}  // namespace

TxMultimediaObject::TxMultimediaObject(TxMultimedia& item, TStandardWindow& window)
    : item_(item),
      window_(window),
      player_(item.Player()),
      item_id_(item.ID()),
      page_id_(item.ItemPageID()) {
  pending_ = NextSync(-1);
}

TxMultimediaObject::~TxMultimediaObject() { Close(); }

bool TxMultimediaObject::Open() {
  if (item_.FileName().empty() || player_ == nullptr) return true;
  // The video screen: the instance of DisplayID on the shown page, its
  // panel lent to the player (a screen that is not on the page has none).
  const std::int32_t display = item_.GetMedia().DisplayID;
  if (display > 0 && window_.Active() != nullptr) {
    std::int32_t screen_id = display;
    if (auto* loader = dynamic_cast<TxItemHelper*>(TxHelper::HelperOfKind(kKindVideoScreen))) {
      const std::int32_t on_page = loader->ResolveOnPage(kKindVideoScreen, display, page_id_);
      if (on_page > 0) screen_id = on_page;
    }
    BorrowedItem screen = window_.Active()->GetItem(kKindVideoScreen, screen_id);
    if (auto* video = dynamic_cast<TxVideoScreen*>(screen.get());
        video != nullptr && !screen.IsTemporary())
      display_ = video->Panel();
  }
  player_->setDisplay(display_);
  if (!player_->open(item_.FileName())) {
    LogPlayerError("open");
    NoteDamagedFile();
    player_->setDisplay(nullptr);
    display_ = nullptr;
    closed_ = true;
    return false;
  }
  // A file cut short plays what it holds, and says so once.
  if (!player_->openWarning().empty()) {
    LogPlayerError("open", player_->openWarning());
    NoteDamagedFile();
  }
  Trace("open");
  if (display_ == nullptr && player_->videoWidth() > 0) OpenOwnWindow();
  return true;
}

void TxMultimediaObject::NoteDamagedFile() const {
  TxProject* project = Project();
  if (TxResource* resources = project != nullptr ? project->Resources() : nullptr)
    resources->NoteDamagedMedia(item_.FileName());
}

void TxMultimediaObject::OpenOwnWindow() {
  // A video with no screen of the page plays in a window of its own, titled
  // as the application is (the stored name without its padding).
  if (ui::Application::instance() == nullptr) return;
  TxProject* project = Project();
  const std::string title(project != nullptr ? TrimTrailingBlanks(project->ApplicationTitle())
                                             : std::string_view());
  own_window_ =
      std::make_unique<media::VideoWindow>(player_->videoWidth(), player_->videoHeight(), title,
                                           kOwnWindowPrefix + std::to_string(item_id_));
  display_ = &own_window_->panel();
  player_->setDisplay(display_);
  Trace("window");
}

void TxMultimediaObject::Close() {
  if (closed_) return;
  Trace("close");
  closed_ = true;
  SetPlayTimer(false);
  if (player_ != nullptr) {
    player_->close();
    player_->setDisplay(nullptr);
  }
  display_ = nullptr;
  own_window_.reset();
  ClearStatus();
}

void TxMultimediaObject::ForgetDisplay(const ui::Panel* panel) {
  if (closed_ || player_ == nullptr || panel == nullptr || panel != display_) return;
  player_->setDisplay(nullptr);
  display_ = nullptr;
}

// ---- Helpers ----

bool TxMultimediaObject::Gone() const {
  TxProject* project = Project();
  return closed_ || project == nullptr || project->Multimedia() != this;
}

bool TxMultimediaObject::CheckNoFileName(const std::string& operation) const {
  if (!item_.FileName().empty() && player_ != nullptr) return false;
  LogError("[MMobj] Trying to " + operation + " multimedia ID=" + std::to_string(item_id_) +
           " with no filename");
  return true;
}

std::string TxMultimediaObject::ErrorText() const {
  const std::string text = player_ != nullptr ? player_->errorText() : std::string();
  return text.empty() ? "Unknown error code" : text;
}

void TxMultimediaObject::LogPlayerError(const std::string& operation,
                                        const std::string& text) const {
  LogError("[MMobj] Trying to " + operation + " multimedia ID=" + std::to_string(item_id_) +
           " giving a media player error " + (text.empty() ? ErrorText() : text));
}

void TxMultimediaObject::LogTimerError(const std::string& text) const {
  LogError("[MMobj] Trying to handle a timer pulse for multimedia ID=" + std::to_string(item_id_) +
           " giving a media player error " + text);
}

void TxMultimediaObject::RunAction(const RxActionRef& action, LxMultimediaStatus* list,
                                   std::int32_t time) {
  if (TxEvent* event = window_.Event()) event->RunAction(action, list, time);
}

void TxMultimediaObject::SetPlayTimer(bool on) { window_.PlayTimer().setEnabled(on); }

std::int32_t TxMultimediaObject::Length() const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(player_->length(), 0, INT32_MAX));
}

std::int32_t TxMultimediaObject::Position() const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(player_->position(), 0, INT32_MAX));
}

void TxMultimediaObject::UpdateSliders() {
  const std::int32_t length = Length();
  window_.UpdateSliders(length > 0 ? static_cast<float>(Position()) / static_cast<float>(length)
                                   : 0.0f);
}

void TxMultimediaObject::Repaint() {
  if (TxActive* active = window_.Active()) active->InvalidateAll();
}

void TxMultimediaObject::Trace(const char* event) const {
  ui::Application* app = ui::Application::instance();
  if (app == nullptr) return;
  const bool known = player_ != nullptr && player_->isOpen();
  app->trace().media(event, item_id_, known ? Position() : -1, known ? Length() : -1);
}

const RxSync* TxMultimediaObject::NextSync(std::int64_t t) const {
  return FirstByTime(item_.GetSyncList(), [t](std::int32_t time) { return time > t; });
}

void TxMultimediaObject::PlayOn() {
  // A seek leaves the player stopped: resuming a stopped player fails, and
  // then it plays.
  if (!player_->resume() || player_->mode() != media::Mode::Playing) {
    if (!player_->play()) LogPlayerError("keyboard-control");
  }
  Trace("play");
}

// ---- Play, pause and the actions around them ----

// Plays from the position; at the end the player stays there (no rewind)
// and answers the play with its notice as a later event.
void TxMultimediaObject::Play() {
  if (closed_ || CheckNoFileName("play")) return;
  if (!player_->play()) {
    LogPlayerError("play");
    return;
  }
  SetPlayTimer(true);
  Trace("play");
}

void TxMultimediaObject::Pause() {
  if (closed_ || CheckNoFileName("pause")) return;
  SetPlayTimer(false);
  if (!player_->pause()) {
    LogPlayerError("pause");
    return;
  }
  Trace("pause");
}

bool TxMultimediaObject::Playing() const {
  return !closed_ && player_ != nullptr && player_->mode() == media::Mode::Playing;
}

void TxMultimediaObject::PlayWithAction() {
  Play();
  if (Gone()) return;
  RunAction(item_.GetPlayAction());
}

void TxMultimediaObject::TogglePlay() {
  if (Playing()) {
    Pause();
    if (Gone()) return;
    RunAction(item_.GetPauseAction());
  } else {
    PlayWithAction();
  }
}

void TxMultimediaObject::Skip() {
  if (closed_ || CheckNoFileName("skip")) return;
  SetPlayTimer(false);
  const std::int32_t length = Length();
  if (!player_->setPosition(length)) {
    LogPlayerError("skip");
    return;
  }
  SeekForward(length);
  if (Gone()) return;
  RunAction(item_.GetFinishAction());
}

void TxMultimediaObject::Rewind() {
  if (closed_ || CheckNoFileName("rewind")) return;
  if (!player_->setPosition(0)) {
    LogPlayerError("rewind");
    return;
  }
  // The position is 0 already when the backward seek reads it, so a rewind
  // never runs the UnFinish action.
  SeekBack(0);
}

void TxMultimediaObject::KeyControl(int key) {
  if (closed_ || CheckNoFileName("keyboard-control")) return;
  switch (key) {
    case ui::key::kLeft:
      StepBack();
      break;
    case ui::key::kUp:
      PlayWithAction();
      break;
    case ui::key::kRight:
      StepForward();
      break;
    case ui::key::kDown:
      TogglePlay();
      break;
    default:
      break;
  }
}

void TxMultimediaObject::StepForward() {
  const bool was_playing = Playing();
  const std::int32_t length = Length();
  SeekForward(static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{Position()} + kStepMs, length)));
  if (Gone()) return;
  if (Position() >= length) {
    // Recorded at the end, so that a backward seek undoes it.
    RunAction(item_.GetFinishAction(), &status_, length);
    return;
  }
  if (was_playing) PlayOn();
}

void TxMultimediaObject::StepBack() {
  const bool was_playing = Playing();
  SeekBack(std::max(Position() - kStepMs, 0));
  if (Gone()) return;
  if (was_playing) PlayOn();
}

// ---- The pulse ----

bool TxMultimediaObject::TimerPulse() {
  if (Gone()) return false;
  // A length of 0 or a position that cannot be read ends the pulses with
  // the error line (never a division by zero).
  if (!player_->isOpen()) {
    LogTimerError(ErrorText());
    SetPlayTimer(false);
    return false;
  }
  const std::int32_t length = Length();
  if (length <= 0) {
    LogTimerError(kNoLengthText);
    SetPlayTimer(false);
    return false;
  }
  const std::int32_t position = Position();
  window_.UpdateSliders(static_cast<float>(position) / static_cast<float>(length));
  if (pending_ != nullptr && pending_->Time < position) {
    const std::int32_t time = pending_->Time;
    const RxActionRef action = pending_->Action;
    RunAction(action, &status_, time);
    // The action closed the clip: the pulse ends without touching it.
    if (Gone()) return true;
    pending_ = NextSync(time);
  }
  return true;
}

// ---- Seeks ----

void TxMultimediaObject::SeekForward(std::int32_t target) {
  if (!player_->setPosition(target)) {
    LogPlayerError("setting new position");
    Repaint();
    return;
  }
  Trace("stop");
  UpdateSliders();
  // Every sync point passed runs, nested and recorded; one at the new
  // position stays pending.
  while (pending_ != nullptr && pending_->Time < Position()) {
    const std::int32_t time = pending_->Time;
    const RxActionRef action = pending_->Action;
    if (TxEvent* event = window_.Event()) event->RunNestedAction(action, &status_, time);
    if (Gone()) return;
    pending_ = NextSync(time);
  }
  Repaint();
}

void TxMultimediaObject::SeekBack(std::int32_t target) {
  const std::int32_t before = player_->isOpen() ? Position() : -1;
  if (!player_->setPosition(target)) LogPlayerError("setting new position");
  Trace("stop");
  UpdateSliders();
  // Undo, newest first, every record made at the target or later.
  TxEvent* event = window_.Event();
  while (!status_.Empty()) {
    const int last = status_.Count() - 1;
    if (status_.Get(last).Time < target) break;
    if (event != nullptr) event->RestoreObjectState(status_.Get(last));
    status_.Delete(last);
  }
  // The sync points at the target are pending again, like their undone effects.
  pending_ =
      FirstByTime(item_.GetSyncList(), [target](std::int32_t time) { return time >= target; });
  Repaint();
  // Leaving the end runs the UnFinish action.
  if (before > 0 && before == Length()) RunAction(item_.GetUnFinishAction());
}

bool TxMultimediaObject::RunActionRecorded(const RxActionRef& action) {
  if (Gone()) return false;
  if (TxEvent* event = window_.Event()) return event->RunAction(action, &status_, Position());
  return false;
}

// ---- Notices, suspension, sliders ----

void TxMultimediaObject::PlayerNotify(const media::Player& player, media::Notice notice) {
  // Only the notice of this object's own player counts, and of its notices
  // only a play that reached its end: superseded, aborted and failed plays
  // are ignored.
  if (closed_ || &player != player_ || notice != media::Notice::Successful) return;
  SetPlayTimer(false);
  Trace("done");
  RunAction(item_.GetFinishAction());
}

void TxMultimediaObject::Suspend() {
  if (!Playing()) return;
  suspended_ = true;
  player_->pause();
  SetPlayTimer(false);
  Trace("pause");
}

void TxMultimediaObject::Resume() {
  if (closed_ || !suspended_) return;
  suspended_ = false;
  if (!player_->play()) {
    LogPlayerError("play");
    return;
  }
  SetPlayTimer(true);
  Trace("play");
}

void TxMultimediaObject::SuspendForSlider() {
  if (!Playing()) return;
  SetPlayTimer(false);
  suspended_ = true;
  player_->pause();
  Trace("pause");
}

void TxMultimediaObject::SeekToSlider(float value) {
  if (closed_ || player_ == nullptr) return;
  const media::Mode mode = player_->mode();
  if (mode != media::Mode::Stopped && mode != media::Mode::Paused && mode != media::Mode::Open)
    return;
  const std::int32_t length = Length();
  const auto target = static_cast<std::int32_t>(
      std::clamp<double>(std::nearbyint(static_cast<double>(length) * value), 0, length));
  if (target > Position())
    SeekForward(target);
  else
    SeekBack(target);
  if (Gone()) return;
  if (target >= length) {
    RunAction(item_.GetFinishAction());
    return;
  }
  if (suspended_) {
    suspended_ = false;
    SetPlayTimer(true);
    if (!player_->play()) LogPlayerError("play");
    Trace("play");
    if (Gone()) return;
    RunAction(item_.GetPlayAction());
  }
}

}  // namespace kv
