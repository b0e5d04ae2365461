#pragma once
// Message boxes: a caption, a text (line breaks kept), an OK button and no
// icon, or the error icon. The box is modal; the loop, the timers and the
// painting of the other windows go on while it is up. Every box writes its
// trace line.
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kv::ui {

// Shows the box and returns when it has been acknowledged.
void showMessageBox(const std::string& caption, const std::string& text,
                    BoxIcon icon = BoxIcon::None);

// The dialog that shows a box when the backend leaves it to the loop: a
// label named "Text", a control named "Icon" for the error icon, and a button
// named "OK" (Enter, Space or Escape acknowledge it).
class MessageDialog : public Form {
 public:
  MessageDialog(const std::string& caption, const std::string& text, BoxIcon icon);

  Label& textLabel() { return *text_; }
  Button& okButton() { return *ok_; }

 private:
  Label* text_ = nullptr;
  Button* ok_ = nullptr;
};

}  // namespace kv::ui
