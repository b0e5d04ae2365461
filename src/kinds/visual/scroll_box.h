// Scroll boxes (kind 23, table "data15"): a native scrolling container that
// shows a TeX object's picture larger than the box, in one image control
// ("Sbi" + ID) that takes the picture's size. TeX objects aimed at a box
// that is hidden when the page is built register with it and are rendered
// when it is first shown, under the hourglass cursor. "Set scrollbox to
// top" (53) scrolls it back to its top-left corner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tex_links.h"
#include "core/visible_helper.h"
#include "core/windowed_object.h"

namespace kv {

namespace ui {
class ImageView;
class ScrollBox;
}  // namespace ui

class TxScroll : public TxWindowedObject, public TxTexHost {
 public:
  static constexpr KindCode kKind = kKindScrollBox;
  static constexpr const char* kTable = "data15";
  static constexpr const char* kControlTag = "Sbx";
  static constexpr const char* kImageTag = "Sbi";
  static constexpr int kHourglassCursor = -11;

  explicit TxScroll(std::int32_t id);
  ~TxScroll() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxScroll::CreateByID, &TxScroll::CreateNew}; }

  ui::ScrollBox* Box() const;
  ui::ImageView* Image() const { return image_.get(); }
  const std::vector<std::int32_t>& Registered() const { return registered_; }
  void ScrollToTop();

  void CreateControl(TStandardWindow& window) override;
  void SetupControl() override;
  void DestroyControl() override;
  // Renders the registered TeX objects first (once), then shows the box.
  void Show(bool immediate = false) override;

  // TxTexHost.
  bool HostVisible() override { return GetVisible(); }
  void RegisterTex(std::int32_t tex_id) override { registered_.push_back(tex_id); }
  void ShowTexPicture(std::int32_t left, std::int32_t top, const gfx::Bitmap& picture) override;
  ui::Control* TexImageControl() override;
  ui::Container* LabelParent() override;
  void ScrollIntoView(const ui::Control& label) override;

 protected:
  void SetUpKind() override;

 private:
  std::unique_ptr<ui::ImageView> image_;
  std::vector<std::int32_t> registered_;
};

class TxScrollHelper : public TxWindowedObjectHelper {
 public:
  TxScrollHelper();
  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  // "Set scrollbox to top" (53) on the box of the shown page; with the open
  // clip's status list, the box's prior state goes into it first.
  ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context) override;
};

class ScrollBoxKind {
 public:
  ScrollBoxKind() : registration_(helper_, TxScroll::Class()) {}
  TxScrollHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxScrollHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<ScrollBoxKind> RegisterScrollBoxKind();

}  // namespace kv
