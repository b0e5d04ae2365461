// The runtime window's input: what clicks, presses, mouse moves and keys on
// a page mean. Every control of a page object is named by a three-letter
// tag of its kind, the object's ID and, for a sub-control, "_" and a number
// ("Cap12", "Sls40_3"); the input maps a control back to its object by that
// name, finds the object in the window's live page container and hands the
// object's action to the window's action runner. It keeps the hot object
// (the one object showing a hover or tab highlight), the tab list of the
// shown page and the keyboard drag, and owns the window's Tab key hook.
//
// The runtime form owns one WindowInput and forwards its controls' and its
// own mouse and key events to it; the input reaches the form through
// TxInputHost. The mouse handlers ignore input while the form is not live
// (a page is being built, the window has no page, the window is closing),
// and owner-drawn list entries are neither measured nor drawn then; the key
// handlers, the form's click and a text box's change run all the same (the
// dispatcher ignores the actions they hand on while the form is not live).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/action_ref.h"
#include "core/dragging.h"
#include "core/entity.h"
#include "platform/ui/input.h"

namespace kv {

class TxActive;
class TxLayeredObject;
class TxPage;
class TxTexLinks;
class TxVisibleObject;

namespace gfx {
class Bitmap;
}
namespace ui {
class Control;
class Form;
class ListBox;
class RichEdit;
struct Rect;
}  // namespace ui

// What the input asks of an input box (kind 6): its Finish action, run on
// Enter.
class TxInputFinish {
 public:
  virtual ~TxInputFinish() = default;
  virtual RxActionRef FinishAction() = 0;
};

// What the input tells a text box (kind 5): the user changed its text.
class TxTextBoxEdits {
 public:
  virtual ~TxTextBoxEdits() = default;
  virtual void MarkModified() = 0;
};

// What the input asks of a list box (kind 22) whose entries are pictures:
// entry index's picture, or none.
class TxListPictures {
 public:
  virtual ~TxListPictures() = default;
  virtual const gfx::Bitmap* EntryPicture(int index) const = 0;
};

// Control names. A name that does not follow the scheme gives kind 0; a
// part that is not a decimal number reads as 0.
KindCode ControlKind(std::string_view name);
std::int32_t ControlObjectID(std::string_view name);
std::int32_t ControlSubIndex(std::string_view name);

// A tab item (kind 24) as the tab list reads its chain: the tab-stop kind
// implements it.
class TxTabLink {
 public:
  virtual ~TxTabLink() = default;
  // The kind of the object to visit; 0 for the parent page's chain.
  virtual std::int32_t GetItemType() const = 0;
  virtual std::int32_t GetItemID() const = 0;
  // The next tab item of the chain; 0 ends it.
  virtual std::int32_t GetNextTab() const = 0;
};

// One stop of the tab list: the object of the shown page to visit.
struct RxTabStop {
  std::int32_t ID = 0;
  KindCode Kind = 0;
  friend bool operator==(const RxTabStop&, const RxTabStop&) = default;
};

// What the input asks of the runtime form that owns it. The form's members
// of the same names serve.
class TxInputHost {
 public:
  virtual ~TxInputHost() = default;
  virtual bool Live() const = 0;
  // The shown page and its ID; none and 0 before the first page.
  virtual std::int32_t PageID() const = 0;
  virtual TxPage* Page() const = 0;
  // The live page container; none once the form has closed.
  virtual TxActive* Active() const = 0;
  // The platform form (keyboard focus of the page's controls).
  virtual ui::Form* Form() = 0;
  // Runs a top-level action through the window's dispatcher (which also
  // schedules the repaint).
  virtual void RunAction(const RxActionRef& action) = 0;
  // The window's active drag set, 0 for none.
  virtual std::int32_t DragSetID() const { return 0; }
  // The action of a drop, run 100 ms later.
  virtual void SetPendingDrop(const RxActionRef& /*action*/) {}
};

class WindowInput {
 public:
  // Tab stops in one chain, pages spliced into it, beyond which the walk
  // stops with an error-list line.
  static constexpr int kMaxTabStops = 4096;
  static constexpr int kMaxTabPageDepth = 64;
  // Keyboard drags move by this much per arrow key.
  static constexpr int kKeyboardDragStep = 10;

  // Installs the window's Tab key hook over the previous window's (when an
  // application exists); the destructor removes it.
  explicit WindowInput(TxInputHost& host);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Routes the control's click, mouse and key events here.
  void AttachControl(ui::Control& control);
  // Routes only the control's mouse moves, presses and releases here: its
  // clicks and keys reach no handler.
  void AttachMouse(ui::Control& control);
  // Routes the control's mouse moves, presses, releases and keys here: its
  // clicks reach no handler.
  void AttachMouseAndKeys(ui::Control& control);
  // A list box as AttachControl does (its keys go to ListKeyDown); its
  // owner-drawn entries measure and draw through ListMeasureItem and
  // ListDrawItem.
  void AttachListBox(ui::ListBox& list);
  // A text box's change notices go to TextBoxChange.
  void AttachTextBoxChange(ui::RichEdit& edit);

  // ---- Page-control handlers ----
  void ObjectClick(ui::Control& control);
  void ObjectMouseDown(ui::Control& control, ui::MouseButton button, ui::ShiftState shift, int x,
                       int y);
  void ObjectMouseMove(ui::Control& control, ui::ShiftState shift, int x, int y);
  void ObjectMouseUp(ui::Control& control, ui::MouseButton button, ui::ShiftState shift, int x,
                     int y);
  void ObjectKeyDown(ui::Control& control, int& key, ui::ShiftState shift);
  void ListKeyDown(ui::Control& control, int& key, ui::ShiftState shift);
  // While live: the entry's rectangle is filled with the list's brush (the
  // selection colour for the selected entry, else the list's background)
  // and the entry's picture drawn at its top-left corner.
  void ListDrawItem(ui::ListBox& list, int index, gfx::Bitmap& target, const ui::Rect& rect);
  // While live: height := the entry picture's height.
  void ListMeasureItem(ui::ListBox& list, int index, int& height);
  // Marks the text box of the control modified.
  void TextBoxChange(ui::Control& control);

  // ---- Form handlers ----
  void FormClick();
  void FormMouseMove(ui::ShiftState shift, int x, int y);
  void FormKeyDown(int& key, ui::ShiftState shift);
  void FormKeyUp(int& key, ui::ShiftState shift);
  // The application's key hook: Tab moves this window's tab focus and is
  // taken; every other key goes on.
  bool AppMessage(int key, ui::ShiftState shift);

  // ---- Tab list ----
  // Empties the list and adds the tab chain of the shown page (TabIndex -1).
  void BuildTabList();
  void TabToNext();
  const std::vector<RxTabStop>& TabList() const { return tab_list_; }
  int TabIndex() const { return tab_index_; }

  // ---- Hot object ----
  // The hot object forgets object (it is being disabled or deleted).
  void ForgetHotObject(const TxEntity& object);
  // Removes the hot object's highlight at once and forgets it.
  void ClearHot();
  // The page's objects are about to be freed: the hot object, the tab list,
  // the keyboard drag and the list-key flag go.
  void PageClearing();
  KindCode HotKind() const { return hot_kind_; }
  std::int32_t HotID() const { return hot_id_; }
  // The hot object as the live page container holds it; none when there is
  // no hot object or it is no longer live.
  TxLayeredObject* HotObject() const;

  bool KeyboardDrag() const { return keyboard_drag_; }
  // A drag of an object or of a slider's handle is in progress.
  bool Dragging() const { return drag_ != nullptr; }
  bool DraggingHandle() const { return handle_drag_ != nullptr; }
  ui::ShiftState ShiftState() const { return shift_state_; }
  bool ListKeyFlag() const { return list_key_flag_; }

 private:
  // The live object of the control, as a visible object; none when the
  // name gives no live object.
  TxVisibleObject* ObjectOf(const ui::Control& control) const;
  TxVisibleObject* LiveObject(KindCode kind, std::int32_t id) const;
  // The live TeX object's links; none when it is not live.
  TxTexLinks* LinksOf(std::int32_t tex_id) const;
  // Cursor choice and the start of drags and slider-handle drags.
  void PressOrHover(ui::Control& control, int x, int y, bool pressed);
  // Before an action other than 0 of an array element's item runs: the
  // element becomes the current element of its family.
  void SelectArrayElement(TxVisibleObject& object, std::int32_t action_code);
  // The object, when it is an array element, becomes its family's current one.
  void SelectElementOf(TxVisibleObject& object);
  void SetHot(KindCode kind, TxLayeredObject& object);
  // Moves TabIndex to the entry of (kind, id); false when it has none.
  bool MoveTabIndexTo(KindCode kind, std::int32_t id);
  bool StopQualifies(const RxTabStop& stop) const;
  void ActivateStop(const RxTabStop& stop);
  void AddTabChain(std::int32_t page_id, int depth, std::vector<std::int32_t>& pages);
  void StepTabIndex();
  // The project's click cursor on the control; nothing without a project.
  static void SetClickCursor(ui::Control& control);
  // The project's drag (open hand) or dragging (closed hand) cursor on the screen.
  static void SetDragScreenCursor(bool dragging);
  // A press on a slider with a handle starts a handle drag.
  void PressSlider(ui::Control& control, TxVisibleObject& object, int x, int y, bool pressed);
  // The released handle's slider seeks the clip it drives to its value.
  void SeekSliderClip(std::int32_t slider_id, float value);

  TxInputHost& host_;
  KindCode hot_kind_ = 0;
  std::int32_t hot_id_ = 0;
  // The name of the hovered TeX link label (never the label itself, which
  // a render may replace).
  std::string hover_label_;
  std::vector<RxTabStop> tab_list_;
  int tab_index_ = -1;
  bool keyboard_drag_ = false;
  // The keyboard drag's rectangle: the image control's left and top when
  // the drag began. Each arrow key moves the mouse 10 pixels from it, in
  // the coordinates of the control where it is now.
  int drag_left_ = 0;
  int drag_top_ = 0;
  // The drag in progress (at most one), from the press to the release.
  std::unique_ptr<TxObjectDrag> drag_;
  std::unique_ptr<TxHandleDrag> handle_drag_;
  std::int32_t handle_slider_id_ = 0;
  ui::ShiftState shift_state_ = 0;
  bool list_key_flag_ = false;
  int key_hook_ = 0;
};

}  // namespace kv
