// Video screens (kind 20, table "data14"): a rectangle of the page on which
// a video is shown. The screen has the columns of a windowed object and no
// others; its control is a native panel named "Vsc" + ID, without border or
// bevel, in the screen's background colour, which a multimedia item names
// in its DisplayID and whose player draws the video into it, scaled to the
// screen's rectangle. A hidden screen still serves as a display: the video
// plays into the hidden panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/windowed_object.h"

namespace kv {

namespace ui {
class Panel;
}

class TxVideoScreen : public TxWindowedObject {
 public:
  static constexpr KindCode kKind = kKindVideoScreen;
  static constexpr const char* kTable = "data14";
  static constexpr const char* kControlPrefix = "Vsc";

  explicit TxVideoScreen(std::int32_t id) : TxWindowedObject(id) {}
  ~TxVideoScreen() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxVideoScreen::CreateByID, &TxVideoScreen::CreateNew};
  }

  // Creates the panel on the host's current form (none without a form),
  // places it, and routes its mouse events to the window.
  void SetupControl() override;
  void CreateControl(TStandardWindow& window) override;
  // The open clip lets the panel go before it goes.
  void DestroyControl() override;

  // The panel; none before SetupControl (a temporary has none).
  ui::Panel* Panel() const;

 protected:
  void SetUpKind() override;

 private:
  void ReleaseFromClip();
};

class TxVideoScreenHelper : public TxWindowedObjectHelper {
 public:
  TxVideoScreenHelper();
  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

class VideoScreenKind {
 public:
  VideoScreenKind() : registration_(helper_, TxVideoScreen::Class()) {}
  TxVideoScreenHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxVideoScreenHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<VideoScreenKind> RegisterVideoScreenKind();

}  // namespace kv
