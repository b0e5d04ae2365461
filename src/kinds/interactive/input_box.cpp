/*
 * Backs the input box kind. The entity reads its text, font, length and Finish columns, builds a
 * platform edit field on the host's current form, and answers the text typed into it. SetupControl
 * sets the field's properties, and CreateControl runs it after dropping any old control. The
 * helper declares the columns and runs the two input-box actions on the box it finds through the
 * event's page lookup.
 */
#include "kinds/interactive/input_box.h"

#include <algorithm>

#include "core/action_codes.h"
#include "core/event.h"
#include "core/standard_window.h"
#include "platform/gfx/colour.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace kv {

TxInputBox::TxInputBox(std::int32_t id) : TxWindowedObject(id) {}

TxInputBox::~TxInputBox() = default;

std::unique_ptr<TxEntity> TxInputBox::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxInputBox>(owner, id);
}

std::unique_ptr<TxEntity> TxInputBox::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxInputBox> box(new TxInputBox(0));
  box->SetUpKind();
  box->AttachOwner(owner);
  box->CreateRecordOnPage(name, page_id, box->LoaderFields(), parent_id);
  box->Reload();
  return box;
}

void TxInputBox::SetUpKind() {
  SetKind(kKind, kTable);
  // AllocBuffers empties the font and Finish caches before the base class allocates its own
  // buffers.
  AllocBuffers();
}

void TxInputBox::AllocBuffers() {
  text_properties_ = RxTextProperties{};
  finish_ = RxActionRef{};
  TxWindowedObject::AllocBuffers();
}

std::string TxInputBox::GetText() const {
  return GetValue(TxInputBoxHelper::kTextField).AsString();
}

const RxTextProperties& TxInputBox::GetFont() {
  // The font columns start at kFontNameField. Border is read after them because it sits at the end
  // of the row.
  ReadFontColumns(*this, TxInputBoxHelper::kFontNameField, text_properties_);
  text_properties_.Border = GetValue(TxInputBoxHelper::kBorderField).AsBool();
  return text_properties_;
}

std::int32_t TxInputBox::GetMaxLength() const { return GetInt(TxInputBoxHelper::kMaxLengthField); }

const RxActionRef& TxInputBox::GetFinishAction() {
  // The four Finish columns are read on every call, so the answer follows their current values.
  finish_.Action = GetInt(TxInputBoxHelper::kFinishActionField);
  finish_.ID = GetInt(TxInputBoxHelper::kFinishIDField);
  finish_.Modifier = GetInt(TxInputBoxHelper::kFinishModifierField);
  finish_.Detail = GetInt(TxInputBoxHelper::kFinishDetailField);
  return finish_;
}

ui::EditBox* TxInputBox::Edit() const { return dynamic_cast<ui::EditBox*>(Control()); }

void TxInputBox::SetFocus() {
  if (ui::EditBox* edit = Edit()) edit->setFocus();
}

std::string TxInputBox::InputText() const {
  const ui::EditBox* edit = Edit();
  // Without a control the answer is empty, not the Text column.
  return edit != nullptr ? edit->text() : std::string();
}

void TxInputBox::CreateControl(TStandardWindow&) {
  // Any existing control is destroyed first, so SetupControl builds a new edit field instead of
  // keeping the old one.
  DestroyControl();
  SetupControl();
}

void TxInputBox::SetupControl() {
  // A field is made only when there is no control yet and the host has a current form. Otherwise
  // an existing control is configured, or nothing happens.
  if (Control() == nullptr && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm()) SetControl(std::make_unique<ui::EditBox>(*form));
  }
  ui::EditBox* edit = Edit();
  if (edit == nullptr) return;
  ApplyToControl();
  // The control's name is the tag followed by the ID, for example "Ipb42".
  edit->setName(kControlTag + std::to_string(ID()));
  // A negative MaxLength is clamped to 0 before the cast to size_t, which would otherwise wrap it
  // to a huge value.
  edit->setMaxLength(static_cast<size_t>(std::max(GetMaxLength(), 0)));
  edit->setText(GetText());
  const RxTextProperties& font = GetFont();
  edit->setBorder(font.Border);
  edit->setFont(FontSpecOf(font, true), static_cast<gfx::Colour>(font.FontColour));
  edit->setBackground(gfx::resolveColour(WindowedBackground(GetBackColours())));
  // The field joins its window's input only when its form belongs to a standard window.
  if (TStandardWindow* window = TStandardWindow::OfForm(edit->form())) window->AttachInput(*edit);
  // The field's height follows its font; the run-time state follows the
  // field (the Height column stays).
  RxObjectState& state = GetState();
  state.Height = edit->fittingHeight();
  // The stored Width is kept, and only the height is replaced by the one that fits the font.
  edit->setSize(state.Width, state.Height);
  state.ContainerVisible = true;
}

// ---- Loader ----

TxInputBoxHelper::TxInputBoxHelper()
    : TxWindowedObjectHelper(TxInputBox::kKind, TxInputBox::kTable) {
  AddFields();
}

void TxInputBoxHelper::AddFields() {
  TxWindowedObjectHelper::AddFields();
  // The order of these calls fixes the column positions the helper constants index, from Text at
  // 16 to Border at 27. A new box starts with the placeholder text.
  AddField(MakeFieldDef("Text", kFieldMemo, 0, false, Variant("(new input box)"), true));
  AddFontColumns(*this, 12);
  AddField(SmallColumn("MaxLength", 0));
  AddField(SmallColumn("FinishAction", 0));
  AddField(IntColumn("FinishID", 0));
  AddField(SmallColumn("FinishModifier", 0));
  AddField(IntColumn("FinishDetail", 0));
  AddField(BoolColumn("Border", true));
}

void TxInputBoxHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Input boxes", TxInputBox::kTable);
}

void TxInputBoxHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "input boxes");
}

void TxInputBoxHelper::ResetBox(std::int32_t id) {
  TxEvent event;
  // A box that is not found, or is not an input box, is left alone.
  BorrowedItem item = event.FindPageObject(TxInputBox::kKind, id);
  auto* box = dynamic_cast<TxInputBox*>(item.get());
  if (box == nullptr) return;
  if (ui::EditBox* edit = box->Edit()) edit->setText(box->GetText());
}

ActionOutcome TxInputBoxHelper::RunAction(const RxActionRef& action) {
  // Only the low byte of Action selects the action.
  const auto code = static_cast<ActionCode>(action.Action & 0xFF);
  if (code == ActionCode::kResetInputBox) {
    ResetBox(action.ID);
    // Answers kTrue even when no box was found.
    return ActionOutcome::kTrue;
  }
  // Any other code is left to other handlers.
  if (code != ActionCode::kSetFocusOnObject) return ActionOutcome::kNotHandled;
  TxEvent event;
  BorrowedItem item = event.FindPageObject(TxInputBox::kKind, action.ID);
  // As with reset, a missing box still answers kTrue.
  if (auto* box = dynamic_cast<TxInputBox*>(item.get())) box->SetFocus();
  return ActionOutcome::kTrue;
}

std::unique_ptr<InputBoxKind> RegisterInputBoxKind() { return std::make_unique<InputBoxKind>(); }

}  // namespace kv
