#pragma once
// The media player: one sound or video clip, opened from a file, played,
// paused, resumed, stopped and positioned, with a notice when a play has
// reached the end. Two engines make players behind this one interface: the
// real one (FFmpeg decodes, SDL2 plays the sound, video frames are drawn
// into a panel of the form) and the headless one (silent, on the
// application's virtual clock, with the lengths FFmpeg reads from the real
// files), so that a project plays its clips the same way in both.
//
// The contract:
// - Time is in milliseconds for sound and video alike: position, length
//   and every argument.
// - The clock: a headless player runs on the application's clock, so its
//   position moves only when that clock does. A real player's clock is its
//   sound as the audio device takes it (a clip without sound, or once its
//   sound has run out, continues on the monotonic clock).
// - Threads: every member is called on the loop's thread. A real player
//   decodes on a worker thread of its own and the audio device pulls sound
//   on another; they never call back: the worker only posts work to the
//   loop (Application::post): the video frames as they fall due, and the
//   notices. A notice therefore never arrives inside a call to the player.
// - Notices: a play that reaches the end posts Notice::Successful. One
//   that cannot go on (its file turned out damaged) posts Notice::Failure
//   and stops. A notice of a play that was paused, stopped, repositioned or
//   closed before the notice ran is dropped, so a notice always belongs to
//   the play going on when it was posted. A headless notice falls due at
//   the exact virtual time the end is reached, before any timer due then.
// - Position: reading it never changes it. Setting it stops a play (mode
//   Stopped) and puts the position at the value clamped to 0 .. length;
//   the next play starts there, and the frame there is shown. A play at the
//   end stays at the end (no automatic rewind) and posts its notice as a
//   later event of the loop, after the clock has moved on (headless: one
//   millisecond later), so that a play started again from the notice
//   repeats without holding the loop or the clock. After the end, the
//   position is the length.
// - Failures: every operation answers false when it could not be done, and
//   errorText() then says why; an operation on a player that is not open
//   fails with "The device is not open". A file's errors and warnings name
//   the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv::ui {
class Panel;
}

namespace kv::media {

// The modes, numbered as the system code stores and compares them.
enum class Mode : int {
  NotReady = 0,
  Stopped = 1,
  Playing = 2,
  Recording = 3,
  Seeking = 4,
  Paused = 5,
  Open = 6,
};

enum class Notice { Successful, Superseded, Aborted, Failure };

class Player {
 public:
  Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  virtual ~Player() = default;

  // Opens the clip at path (the stored form of a path is accepted: "\"
  // separators). A player that is open closes first. Mode Stopped at 0.
  virtual bool open(const std::string& path) = 0;
  // Stops and closes; nothing when not open.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Plays from the position to the end.
  virtual bool play() = 0;
  // A play pauses where it is (mode Paused); resume goes on from there.
  virtual bool pause() = 0;
  virtual bool resume() = 0;
  // Ends a play where it is (mode Stopped).
  virtual bool stop() = 0;

  virtual int64_t position() const = 0;
  virtual bool setPosition(int64_t ms) = 0;
  virtual int64_t length() const = 0;
  virtual Mode mode() const = 0;

  // Where the video goes: a panel of a form, its frames scaled to the
  // panel's size; none: the video is not shown. The panel must outlive the
  // player's use of it: give none before the panel goes.
  virtual void setDisplay(ui::Panel* panel) = 0;
  // The size of the clip's video frames, 0 by 0 for a sound.
  virtual int videoWidth() const = 0;
  virtual int videoHeight() const = 0;

  const std::string& errorText() const { return error_; }
  // What is wrong with the clip opened when it still plays (a file cut
  // short plays what it holds); empty for a whole file.
  const std::string& openWarning() const { return warning_; }

  // The notices, on the loop's thread.
  std::function<void(Player&, Notice)> onNotify;

 protected:
  bool fail(std::string text) {
    error_ = std::move(text);
    return false;
  }
  // At each open: no error, no warning.
  void clearError() {
    error_.clear();
    warning_.clear();
  }
  void setOpenWarning(std::string text) { warning_ = std::move(text); }

 private:
  std::string error_;
  std::string warning_;
};

// Makes players. Constructing an engine makes it the current one until it
// is destroyed (the previous one comes back).
class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  virtual ~Engine();

  virtual std::unique_ptr<Player> createPlayer() = 0;

  // The current engine, or none.
  static Engine* current();

 private:
  Engine* previous_ = nullptr;
};

// A player of the current engine; with none, a headless player on the
// application's clock.
std::unique_ptr<Player> createPlayer();

// The error text of an operation on a player that is not open.
inline constexpr const char* kNotOpenText = "The device is not open";

}  // namespace kv::media
