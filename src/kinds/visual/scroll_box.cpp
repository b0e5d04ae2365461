/*
 * Runs scroll boxes. Each TxScroll owns a native scroll box control on the host's current form and
 * one auto-sizing image view inside it, where TeX objects place their pictures. SetupControl makes
 * the box when there is none, names the box and the image, sets the background and hooks both to
 * the window's mouse input. DestroyControl releases the image before the box. Show first renders
 * the TeX objects that registered while the box was hidden. The helper lists and compiles the
 * table and runs the scroll-to-top action, recording the box's prior state first.
 */
#include "kinds/visual/scroll_box.h"

#include "core/action_codes.h"
#include "core/standard_window.h"
#include "kinds/visual/windowed_style.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/scroll_box.h"

namespace kv {

TxScroll::TxScroll(std::int32_t id) : TxWindowedObject(id) {}

TxScroll::~TxScroll() { image_.reset(); }

std::unique_ptr<TxEntity> TxScroll::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxScroll>(owner, id);
}

std::unique_ptr<TxEntity> TxScroll::CreateNew(TxEntityOwner* owner, const std::string& name,
                                              std::int32_t parent_id, std::int32_t page_id) {
  // Kind and buffers are set up before the record is made, so the row goes into this kind's table
  // with its loader fields; Reload then reads the new row back.
  std::unique_ptr<TxScroll> box(new TxScroll(0));
  box->SetUpKind();
  box->AttachOwner(owner);
  box->CreateRecordOnPage(name, page_id, box->LoaderFields(), parent_id);
  box->Reload();
  return box;
}

void TxScroll::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

// Null when there is no control or the control is not a scroll box, so every caller checks the
// result.
ui::ScrollBox* TxScroll::Box() const { return dynamic_cast<ui::ScrollBox*>(Control()); }

// Any existing image and control are torn down first, then SetupControl builds again; the window
// parameter is not used.
void TxScroll::CreateControl(TStandardWindow&) {
  DestroyControl();
  SetupControl();
}

void TxScroll::DestroyControl() {
  // The image goes before the box that holds it.
  image_.reset();
  TxWindowedObject::DestroyControl();
}

void TxScroll::SetupControl() {
  // A box is made only when there is none and the host has a current form; without either, the
  // null check below ends the setup.
  if (Control() == nullptr && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm()) SetControl(std::make_unique<ui::ScrollBox>(*form));
  }
  ui::ScrollBox* box = Box();
  if (box == nullptr) return;
  // Null when the form belongs to no standard window; mouse input is then not attached.
  TStandardWindow* window = TStandardWindow::OfForm(box->form());
  ApplyToControl();
  box->setName(kControlTag + std::to_string(ID()));
  box->setBackground(gfx::resolveColour(WindowedBackground(GetBackColours())));
  if (window != nullptr) window->AttachMouseInput(*box);
  GetState().ContainerVisible = true;
  // The image is made once and reused; its 1x1 bounds are only a start, since auto-size fits it to
  // the picture.
  if (image_ == nullptr) image_ = std::make_unique<ui::ImageView>(*box);
  image_->setBounds({0, 0, 1, 1});
  image_->setName(kImageTag + std::to_string(ID()));
  image_->setAutoSize(true);
  if (window != nullptr) window->AttachMouseInput(*image_);
}

void TxScroll::Show(bool immediate) {
  if (!registered_.empty()) {
    const ui::ScreenCursorOverride hourglass(kHourglassCursor);
    // The list is taken out before rendering, so an object that registers while others render
    // lands in a fresh list. The clear is needed because a moved-from vector's contents are
    // unspecified.
    const std::vector<std::int32_t> waiting = std::move(registered_);
    registered_.clear();
    for (std::int32_t id : waiting) {
      BorrowedItem tex = Borrow(kKindTex, id);
      // Borrowed items that are not TeX links are skipped.
      if (auto* links = dynamic_cast<TxTexLinks*>(tex.get())) links->Render();
    }
  }
  TxWindowedObject::Show(immediate);
}

void TxScroll::ScrollToTop() {
  if (ui::ScrollBox* box = Box()) box->scrollTo(0, 0);
}

void TxScroll::ShowTexPicture(std::int32_t left, std::int32_t top, const gfx::Bitmap& picture) {
  if (image_ == nullptr) return;
  image_->setPosition(left, top);
  image_->setPicture(picture);
}

ui::Control* TxScroll::TexImageControl() { return image_.get(); }

ui::Container* TxScroll::LabelParent() { return Box(); }

void TxScroll::ScrollIntoView(const ui::Control& label) {
  if (ui::ScrollBox* box = Box()) box->scrollIntoView(label);
}

// ---- Loader ----

TxScrollHelper::TxScrollHelper() : TxWindowedObjectHelper(TxScroll::kKind, TxScroll::kTable) {
  AddFields();
}

void TxScrollHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Scroll boxes", TxScroll::kTable);
}

void TxScrollHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "scroll boxes");
}

ActionOutcome TxScrollHelper::RunKindAction(const RxActionRef& action,
                                            const RxActionContext& context) {
  // Only the low byte selects the action; any other code is left to other kinds.
  if (static_cast<ActionCode>(action.Action & 0xFF) != ActionCode::kSetScrollboxToTop)
    return ActionOutcome::kNotHandled;
  BorrowedItem item = GetItemOnCurrentPage(TxScroll::kKind, action.ID);
  // A seek being caught up keeps the box's state from before the action.
  AddStatusRecord(item.get(), context.list, context.time);
  // When no scroll box is on the current page nothing scrolls, yet the action still reports kTrue.
  if (auto* box = dynamic_cast<TxScroll*>(item.get())) box->ScrollToTop();
  return ActionOutcome::kTrue;
}

std::unique_ptr<ScrollBoxKind> RegisterScrollBoxKind() { return std::make_unique<ScrollBoxKind>(); }

}  // namespace kv
