// Text boxes (kind 5, table "data17"): a native rich edit that shows a text
// or rich-text resource with a vertical scroll bar, read-only or editable.
// An edited text is written back, when the object is freed, to the
// resource's file in the saved-state folder, and only while the project's
// history is on; it is written to a temporary file and renamed, so a failed
// write (said in the error list) leaves the earlier text whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/evaluator.h"
#include "core/visible_helper.h"
#include "core/window_input.h"
#include "core/windowed_object.h"
#include "kinds/visual/windowed_style.h"

namespace kv {

namespace ui {
class RichEdit;
}

struct RxTextSource {
  std::int32_t Source = 0;
  std::int32_t FileID = 0;
  bool ReadOnly = true;
};

class TxTextBox : public TxWindowedObject, public TxTextBoxEdits {
 public:
  static constexpr KindCode kKind = kKindTextBox;
  static constexpr const char* kTable = "data17";
  static constexpr const char* kControlTag = "Txt";
  static constexpr const char* kOpenErrorCaption = "Problem opening file";
  static constexpr const char* kSaveErrorLine = "Problem saving file ";

  explicit TxTextBox(std::int32_t id);
  ~TxTextBox() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxTextBox::CreateByID, &TxTextBox::CreateNew}; }

  const RxTextSource& GetSource();
  const RxTextProperties& GetFont();
  ui::RichEdit* Edit() const;
  bool Modified() const { return modified_; }
  // Writes a changed text back (see the header comment); run before the
  // control goes.
  void SaveText();

  void CreateControl(TStandardWindow& window) override;
  void SetupControl() override;
  void DestroyControl() override;
  void AllocBuffers() override;
  void OwnAllValues() override;

  // TxTextBoxEdits.
  void MarkModified() override { modified_ = true; }

 protected:
  void SetUpKind() override;

 private:
  RxTextSource source_;
  RxTextProperties font_;
  bool modified_ = false;
};

class TxTextBoxHelper : public TxWindowedObjectHelper, public TxTextBoxFiles {
 public:
  static constexpr int kSourceField = 16;
  static constexpr int kFileIDField = 17;
  static constexpr int kReadOnlyField = 18;
  static constexpr int kFontNameField = 19;
  static constexpr int kFontColourField = 23;

  TxTextBoxHelper();
  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  // Whether text box id's file, resolved for reading, lies in the
  // saved-state folder and exists.
  bool FileInProjectFolder(std::int32_t text_box_id) override;

 protected:
  void AddFields();
};

class TextBoxKind {
 public:
  TextBoxKind() : registration_(helper_, TxTextBox::Class()) {}
  TxTextBoxHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxTextBoxHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<TextBoxKind> RegisterTextBoxKind();

}  // namespace kv
