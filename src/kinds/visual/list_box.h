// List boxes (kind 22, table "data60"): a native list of the pages of the
// list box's own window that take part in the history, sorted by name;
// clicking an entry (or Enter) goes to its page. With TexStyle each name is
// typeset into a picture and the list draws the pictures at their heights.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/visible_helper.h"
#include "core/window_input.h"
#include "core/windowed_object.h"
#include "kinds/visual/windowed_style.h"
#include "platform/gfx/bitmap.h"
#include "store/record_list.h"

namespace kv {

namespace ui {
class ListBox;
}

// One typeset entry: it owns its picture.
struct TxListObject {
  gfx::Bitmap Picture;
};

class TxList : public TxWindowedObject, public TxListPictures {
 public:
  static constexpr KindCode kKind = kKindListBox;
  static constexpr const char* kTable = "data60";
  static constexpr const char* kControlTag = "Lbx";
  // The entry height of the TeX road before the entries are measured.
  static constexpr int kTexItemHeight = 22;
  // A typeset entry is this much shorter than its laid-out text.
  static constexpr int kTexHeightTrim = 30;

  explicit TxList(std::int32_t id);
  ~TxList() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxList::CreateByID, &TxList::CreateNew}; }

  const RxTextProperties& GetFont();
  bool GetTexStyle() const;
  // The page records parallel to the control's entries (entry i is page i).
  const LxList& Pages() const { return pages_; }
  ui::ListBox* List() const;

  // "Go to page" with the selected entry's page; action 0 without a control
  // or a selection.
  const RxActionRef& GetClick() override;
  bool IsTabStop() const override { return true; }
  void CreateControl(TStandardWindow& window) override;
  void SetupControl() override;
  void DestroyControl() override;
  void AllocBuffers() override;
  void ClearItems();
  void RenderTexItems();

  // TxListPictures.
  const gfx::Bitmap* EntryPicture(int index) const override;

 protected:
  void SetUpKind() override;

 private:
  RxTextProperties font_;
  RxActionRef click_;
  LxList pages_;
  std::vector<std::unique_ptr<TxListObject>> entries_;
};

class TxListHelper : public TxWindowedObjectHelper {
 public:
  static constexpr int kSourceTypeField = 16;
  static constexpr int kSourceIDField = 17;
  static constexpr int kFontNameField = 18;
  static constexpr int kTexStyleField = 23;

  TxListHelper();
  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

 protected:
  void AddFields();
};

class ListBoxKind {
 public:
  ListBoxKind() : registration_(helper_, TxList::Class()) {}
  TxListHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxListHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<ListBoxKind> RegisterListBoxKind();

}  // namespace kv
