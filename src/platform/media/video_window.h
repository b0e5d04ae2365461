#pragma once
// A window of its own for a video that has no panel of a page to play in:
// a plain form with a caption bar, its client area the size of the video's
// frames, filled by one panel that a player draws the frames into. It shows
// without taking the keyboard from the active window (the clip's window
// stays active, so the clip plays on) and closes when it is destroyed: the
// owner keeps it for as long as the clip is open.
#include <memory>
#include <string>

namespace kv::ui {
class Form;
class Panel;
}  // namespace kv::ui

namespace kv::media {

class VideoWindow {
 public:
  // Needs a current application. The form is named `name`, titled `title`,
  // centred on the screen and shown.
  VideoWindow(int videoWidth, int videoHeight, const std::string& title, const std::string& name);
  ~VideoWindow();
  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;

  ui::Form& form() { return *form_; }
  // The display to give the player.
  ui::Panel& panel() { return *panel_; }

 private:
  std::unique_ptr<ui::Form> form_;
  ui::Panel* panel_ = nullptr;  // owned by the form
};

}  // namespace kv::media
