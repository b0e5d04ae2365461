// Input boxes (kind 6, table "data13"): a one-line edit field of the page
// into which the user types an answer. Enter runs its Finish action; the
// evaluator reads its text (operand 9); "Reset input box" puts the Text
// column back; "Set focus on object" and the Tab key give it the focus.
// The typed text is never written back to the project.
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
class EditBox;
}

class TxInputBox : public TxWindowedObject, public TxInputText, public TxInputFinish {
 public:
  static constexpr KindCode kKind = kKindInputBox;
  static constexpr const char* kTable = "data13";
  static constexpr const char* kControlTag = "Ipb";

  explicit TxInputBox(std::int32_t id);
  ~TxInputBox() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxInputBox::CreateByID, &TxInputBox::CreateNew}; }

  std::string GetText() const;
  const RxTextProperties& GetFont();
  std::int32_t GetMaxLength() const;
  const RxActionRef& GetFinishAction();
  // Gives the edit control the keyboard focus when the box has one.
  void SetFocus();
  // The edit control, or none.
  ui::EditBox* Edit() const;

  bool IsTabStop() const override { return true; }
  void CreateControl(TStandardWindow& window) override;
  void SetupControl() override;
  void AllocBuffers() override;

  // TxInputText: the control's text; empty without a control.
  std::string InputText() const override;
  // TxInputFinish.
  RxActionRef FinishAction() override { return GetFinishAction(); }

 protected:
  void SetUpKind() override;

 private:
  RxTextProperties text_properties_;
  RxActionRef finish_;
};

class TxInputBoxHelper : public TxWindowedObjectHelper {
 public:
  static constexpr int kTextField = 16;
  static constexpr int kFontNameField = 17;
  static constexpr int kMaxLengthField = 22;
  static constexpr int kFinishActionField = 23;
  static constexpr int kFinishIDField = 24;
  static constexpr int kFinishModifierField = 25;
  static constexpr int kFinishDetailField = 26;
  static constexpr int kBorderField = 27;

  TxInputBoxHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  // "Set focus on object" (15) and "Reset input box" (56) on the box of the
  // shown page.
  ActionOutcome RunAction(const RxActionRef& action) override;
  // Sets the box's control text to its Text column (when the box is on the
  // current window's page and has its control).
  static void ResetBox(std::int32_t id);

 protected:
  void AddFields();
};

class InputBoxKind {
 public:
  InputBoxKind() : registration_(helper_, TxInputBox::Class()) {}
  TxInputBoxHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxInputBoxHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<InputBoxKind> RegisterInputBoxKind();

}  // namespace kv
