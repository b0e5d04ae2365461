#include "platform/media/video_window.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kv::media {

VideoWindow::VideoWindow(int videoWidth, int videoHeight, const std::string& title,
                         const std::string& name)
    : form_(std::make_unique<ui::Form>()) {
  const int width = std::max(videoWidth, 1);
  const int height = std::max(videoHeight, 1);
  form_->setName(name);
  form_->setCaption(title);
  form_->setColor(0x00000000);
  form_->setClientSize(width, height);
  auto panel = std::make_unique<ui::Panel>(*form_);
  panel->setName(name + "_video");
  panel->setColor(0x00000000);
  panel->setBounds({0, 0, width, height});
  panel_ = &form_->own(std::move(panel));
  form_->centreOnScreen();
  form_->showWithoutActivation();
}

VideoWindow::~VideoWindow() {
  if (form_->visible()) form_->hide();
  // The form may be in the middle of one of its own handlers (a close by
  // the user): the loop frees it.
  if (ui::Application* app = ui::Application::instance()) app->disposeLater(std::move(form_));
}

}  // namespace kv::media
