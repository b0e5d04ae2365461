#include "platform/ui/message_box.h"

#include <algorithm>
#include <memory>

#include "platform/gfx/canvas.h"
#include "platform/text/text_draw.h"
#include "platform/ui/application.h"

namespace kv::ui {

namespace {
// Layout of the dialog, in pixels: an average character cell of the
// dialog font (used when no font can be found), the margins and the button.
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 16;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

// The error icon: a red disc with a white cross.
class ErrorMark : public Control {
 public:
  using Control::Control;
  void paint(gfx::Bitmap& target, Rect r) override {
    gfx::Canvas canvas(target);
    canvas.brush().colour = 0x000000FF;  // red, stored order
    canvas.pen().colour = 0x00000080;
    canvas.ellipse(gfx::Rect::ofSize(r.left, r.top, r.width, r.height));
    canvas.pen().colour = 0x00FFFFFF;
    canvas.pen().width = 3;
    const int a = r.width / 3, b = r.width - r.width / 3;
    canvas.moveTo(r.left + a, r.top + a);
    canvas.lineTo(r.left + b, r.top + b);
    canvas.moveTo(r.left + b, r.top + a);
    canvas.lineTo(r.left + a, r.top + b);
  }
};

Size textExtent(const std::string& text) {
  const text::TextExtent measured = text::measureText(dialogFont(), text);
  if (measured.width > 0 && measured.height > 0) return {measured.width + 1, measured.height};
  // No font at all: an estimate from the character count.
  int lines = 1, longest = 0, current = 0;
  for (char c : text) {
    if (c == '\n') {
      lines++;
      current = 0;
    } else if (c != '\r') {
      longest = std::max(longest, ++current);
    }
  }
  return {longest * kCharWidth, lines * kLineHeight};
}
}  // namespace

MessageDialog::MessageDialog(const std::string& caption, const std::string& text, BoxIcon icon) {
  setName("MessageBox");
  setCaption(caption);
  // The box belongs to the application, over whatever window is active:
  // that window neither loses nor gains the activation by it.
  setPartOfActivationBehind(true);
  const Size extent = textExtent(text);
  const int iconSpace = icon == BoxIcon::Error ? kIconSize + kMargin : 0;
  const int width =
      std::clamp(extent.width + iconSpace + 2 * kMargin, kButtonWidth + 2 * kMargin, 1200);
  const int textHeight = std::max(extent.height, icon == BoxIcon::Error ? kIconSize : 0);
  const int height = std::min(textHeight + kButtonHeight + 3 * kMargin, 900);
  setClientSize(width, height);

  if (icon == BoxIcon::Error) {
    auto mark = std::make_unique<ErrorMark>(*this);
    mark->setName("Icon");
    mark->setBounds({kMargin, kMargin, kIconSize, kIconSize});
    own(std::move(mark));
  }
  auto label = std::make_unique<Label>(*this);
  label->setName("Text");
  label->setText(text);
  label->setColor(color());
  label->setBounds({kMargin + iconSpace, kMargin, extent.width, extent.height});
  text_ = &own(std::move(label));

  auto ok = std::make_unique<Button>(*this);
  ok->setName("OK");
  ok->setText("OK");
  ok->setModalResult(1);
  ok->setBounds(
      {(width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight});
  ok->onKeyDown = [this](Control&, int& key, ShiftState) {
    if (key == key::kEscape) {
      key = 0;
      setModalResult(1);
    }
  };
  ok_ = &own(std::move(ok));
  ok_->setFocus();
  const Size screen = screenSize();
  const Size outer = outerSize();
  setPosition(std::max(0, (screen.width - outer.width) / 2),
              std::max(0, (screen.height - outer.height) / 2));
}

void showMessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  Application* app = Application::instance();
  if (!app) return;
  app->trace().box(caption, text);
  // Acknowledged at once: the active form stays active, as it does under
  // the dialog.
  if (app->backend().takeMessageBox(caption, text, icon)) return;
  MessageDialog dialog(caption, text, icon);
  dialog.showModal();
}

}  // namespace kv::ui
