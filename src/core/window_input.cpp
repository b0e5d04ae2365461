/*
 * Routes the window's platform input events (clicks, mouse presses and moves, keys, list-box
 * painting, text edits) to the live objects of the shown page, which it finds through the host's
 * active set by decoding each control's name: a three-letter tag for the kind, the object ID, and
 * an optional "_" sub-index. All handlers share one input state: the hot object (kind, ID and, for
 * a TeX link, the hovered label's name), at most one object drag or slider-handle drag, the
 * keyboard-drag origin, the list-key flag and the tab list with its index. Because that state
 * names objects of the shown page by ID and holds drags into them, PageClearing has to run when
 * the page's objects go, and BuildTabList when a page is shown, before Tab or Enter can step
 * through its stops.
 */
#include "core/window_input.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/item.h"
#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/project.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "core/tex_links.h"
#include "core/visible_object.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/drawing.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/rich_edit.h"
#include "store/cursor_choice.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Style of a click-drag object that only shows itself (its clicks are the page's).
constexpr std::int32_t kStylePassive = 0;
// Only objects of this style may be dragged from a drag set (PressOrHover checks it), and they
// keep the drag cursor when the pointer leaves their hover highlight.
constexpr std::int32_t kStyleDraggable = 2;
// "Go to page".
constexpr std::int32_t kGoToPage = 5;

// One row of the name-tag table: a control's first three characters and the kind they stand for.
struct TagKind {
  std::string_view tag;
  KindCode kind;
};
// Several tags share a kind: "Sli", "Slh" and "Sls" are all slider parts, "TeX" and "Tic" both
// TeX, "Sbx" and "Sbi" the same kind; handlers tell such parts apart with HasTag. A tag missing
// here reads as kind 0, which LiveObject treats as no object.
constexpr TagKind kControlTags[] = {
    {"Cap", 1},  {"Shc", 2},  {"Img", 3},  {"MMp", 4},  {"Txt", 5},  {"Ipb", 6},
    {"Sli", 7},  {"Slh", 7},  {"Sls", 7},  {"Vsc", 20}, {"TeX", 21}, {"Tic", 21},
    {"Lbx", 22}, {"Sbx", 23}, {"Sbi", 23}, {"Ani", 26}, {"Pan", 27},
};
constexpr std::size_t kTagLength = 3;

// An inclusive range of kind codes; these are the kinds whose tab stops and hover highlights
// follow the visible, enabled and highlight rules below.
bool IsClickDragKind(KindCode kind) { return kind >= kKindCaption && kind <= kKindImage; }

// Compares at most the first three characters, so a name shorter than the tag never matches.
bool HasTag(const ui::Control& control, std::string_view tag) {
  return control.name().compare(0, kTagLength, tag) == 0;
}

// A TeX object's link label.
bool IsLinkLabel(const ui::Control& control) { return HasTag(control, "Tic"); }

}  // namespace

// For example "Img12_3" gives tag "Img" and kind 3; a name under three characters, or with an
// unlisted tag, gives 0. The table is searched in order and the first match wins.
KindCode ControlKind(std::string_view name) {
  if (name.size() < kTagLength) return 0;
  const std::string_view tag = name.substr(0, kTagLength);
  for (const TagKind& entry : kControlTags)
    if (entry.tag == tag) return entry.kind;
  return 0;
}

// Reads the digits between the tag and the first "_": "Img12_3" gives 12, "Img12" gives 12, and
// "Img" or "Imgx" give 0 because the parse fails.
std::int32_t ControlObjectID(std::string_view name) {
  if (name.size() < kTagLength) return 0;
  std::string_view rest = name.substr(kTagLength);
  return ParseInt32(rest.substr(0, rest.find('_'))).value_or(0);
}

// Reads what follows the first "_" anywhere in the name: "Tic5_2" gives 2; no "_", or text that
// does not parse, gives 0.
std::int32_t ControlSubIndex(std::string_view name) {
  const std::size_t bar = name.find('_');
  if (bar == std::string_view::npos) return 0;
  return ParseInt32(name.substr(bar + 1)).value_or(0);
}

// ---- Life ----

WindowInput::WindowInput(TxInputHost& host) : host_(host) {
  // The hook is installed only when an application object exists; otherwise key_hook_ stays 0,
  // which the destructor checks. The lambda captures this, so the hook has to be removed before
  // the object goes.
  if (ui::Application* app = ui::Application::instance())
    key_hook_ =
        app->addKeyHook([this](int key, ui::ShiftState shift) { return AppMessage(key, shift); });
}

WindowInput::~WindowInput() {
  if (key_hook_ != 0) {
    if (ui::Application* app = ui::Application::instance()) app->removeKeyHook(key_hook_);
  }
}

// A full control gets a click handler as well as mouse and key handlers; AttachMouse alone gives
// mouse handlers only.
void WindowInput::AttachControl(ui::Control& control) {
  control.onClick = [this](ui::Control& c) { ObjectClick(c); };
  AttachMouseAndKeys(control);
}

void WindowInput::AttachMouseAndKeys(ui::Control& control) {
  AttachMouse(control);
  control.onKeyDown = [this](ui::Control& c, int& key, ui::ShiftState s) {
    ObjectKeyDown(c, key, s);
  };
}

void WindowInput::AttachMouse(ui::Control& control) {
  control.onMouseDown = [this](ui::Control& c, ui::MouseButton b, ui::ShiftState s, int x, int y) {
    ObjectMouseDown(c, b, s, x, y);
  };
  control.onMouseMove = [this](ui::Control& c, ui::ShiftState s, int x, int y) {
    ObjectMouseMove(c, s, x, y);
  };
  control.onMouseUp = [this](ui::Control& c, ui::MouseButton b, ui::ShiftState s, int x, int y) {
    ObjectMouseUp(c, b, s, x, y);
  };
}

// AttachControl runs first and ListKeyDown then replaces the ObjectKeyDown handler it set; in the
// other order list boxes would lose Enter-to-click and the list-key flag.
void WindowInput::AttachListBox(ui::ListBox& list) {
  AttachControl(list);
  list.onKeyDown = [this](ui::Control& c, int& key, ui::ShiftState s) { ListKeyDown(c, key, s); };
  list.onMeasureItem = [this](ui::ListBox& l, int index, int& height) {
    ListMeasureItem(l, index, height);
  };
  list.onDrawItem = [this](ui::ListBox& l, int index, gfx::Bitmap& target, ui::Rect r) {
    ListDrawItem(l, index, target, r);
  };
}

void WindowInput::AttachTextBoxChange(ui::RichEdit& edit) {
  edit.onChange = [this](ui::RichEdit& e) { TextBoxChange(e); };
}

// ---- Look-ups ----

TxVisibleObject* WindowInput::LiveObject(KindCode kind, std::int32_t id) const {
  // Null when there is no active set, the kind is 0, the item is not found, or it is not a visible
  // object.
  TxActive* active = host_.Active();
  if (active == nullptr || kind == 0) return nullptr;
  return dynamic_cast<TxVisibleObject*>(active->FindItem(kind, id));
}

TxVisibleObject* WindowInput::ObjectOf(const ui::Control& control) const {
  return LiveObject(ControlKind(control.name()), ControlObjectID(control.name()));
}

// Null when nothing is hot, or when the hot item is gone or is not a layered object.
TxLayeredObject* WindowInput::HotObject() const {
  if (hot_kind_ == 0) return nullptr;
  return dynamic_cast<TxLayeredObject*>(LiveObject(hot_kind_, hot_id_));
}

// Without resources the cursor is chosen from an empty file list.
void WindowInput::SetClickCursor(ui::Control& control) {
  TxProject* project = Project();
  if (project == nullptr) return;
  static const LxList kNoCursorFiles;
  const TxResource* resources = project->Resources();
  SetControlCursor(control, project->GetClickCursor(),
                   resources != nullptr ? resources->CursorList() : kNoCursorFiles);
}

// ---- Hot object ----

TxTexLinks* WindowInput::LinksOf(std::int32_t tex_id) const {
  return dynamic_cast<TxTexLinks*>(LiveObject(kKindTex, tex_id));
}

// Unlike ForgetHotObject and PageClearing, this one switches the highlight off before dropping the
// hot fields.
void WindowInput::ClearHot() {
  // The hot object's highlight goes at once (a TeX object's: its hovered
  // link's).
  if (TxLayeredObject* hot = HotObject()) hot->HighlightOff(true);
  hot_kind_ = 0;
  hot_id_ = 0;
  hover_label_.clear();
}

void WindowInput::SetHot(KindCode kind, TxLayeredObject& object) {
  hot_kind_ = kind;
  hot_id_ = object.ID();
}

// Empties the hot fields only when the given object is the current hot one, and leaves its
// highlight alone.
void WindowInput::ForgetHotObject(const TxEntity& object) {
  if (hot_kind_ != 0 && HotObject() == &object) {
    hot_kind_ = 0;
    hot_id_ = 0;
    hover_label_.clear();
  }
}

// Ends both drags and empties the hot object, the tab list and the key flags without touching any
// object's highlight; shift_state_ and the keyboard-drag origin are kept.
void WindowInput::PageClearing() {
  drag_.reset();
  handle_drag_.reset();
  handle_slider_id_ = 0;
  hot_kind_ = 0;
  hot_id_ = 0;
  hover_label_.clear();
  tab_list_.clear();
  tab_index_ = -1;
  keyboard_drag_ = false;
  list_key_flag_ = false;
}

// ---- Clicks and presses ----

void WindowInput::SelectArrayElement(TxVisibleObject& object, std::int32_t action_code) {
  // Only a click that runs an action (code other than 0) makes the object the current element of
  // its family.
  if (action_code != 0) SelectElementOf(object);
}

// For example an object with no ArrayElementID and PageID -7 selects element 7; INT32_MIN is left
// out because negating it overflows, and a positive PageID selects nothing.
void WindowInput::SelectElementOf(TxVisibleObject& object) {
  // An element's item: its ArrayElementID, or the old form, minus its PageID.
  std::int32_t element = object.GetArrayElementID();
  if (element <= 0) {
    const std::int32_t page = object.GetPageID();
    element = page < 0 && page != INT32_MIN ? -page : 0;
  }
  if (element <= 0) return;
  if (TxActive* active = host_.Active()) active->SelectArrayElement(element);
}

// Finds the action for a click and hands it to the host; every path that reaches RunAction passes
// exactly one action, which may be left empty.
void WindowInput::ObjectClick(ui::Control& control) {
  if (!host_.Live()) return;
  const KindCode kind = ControlKind(control.name());
  if (kind == kKindSlider && HasTag(control, "Sls")) {
    // A square of a page-sequence slider holds its page in its tag: the
    // square of the shown page does nothing.
    RxActionRef action;
    // A square showing the current page keeps the empty action, which is still handed to
    // RunAction.
    if (control.tag() != host_.PageID()) action = RxActionRef{kGoToPage, control.tag(), 0, 0};
    host_.RunAction(action);
    return;
  }
  TxVisibleObject* object = ObjectOf(control);
  if (object == nullptr) return;

  RxActionRef action;
  // Layered kinds choose their action by kind and style; any other object must be enabled before
  // its click counts.
  if (kind::IsLayered(kind)) {
    auto* layered = dynamic_cast<TxLayeredObject*>(object);
    if (layered == nullptr) return;
    // A passive image passes the click to the page, running the page's click action.
    if (kind == kKindImage && layered->GetStyle() == kStylePassive) {
      if (TxPage* page = host_.Page()) action = page->GetClickAction();
    } else if (kind == kKindSlider) {
      // The slider's body and handle run nothing on a click.
    } else if (kind == kKindTex) {
      // A link runs its image's action (nothing while the link is fixed);
      // the object's own label runs nothing.
      auto* links = dynamic_cast<TxTexLinks*>(object);
      // Clicks on the TeX object's own label, or while its links are hidden, return without
      // running anything.
      if (links == nullptr || !IsLinkLabel(control) || !links->LinksShown()) return;
      const std::int32_t ordinal = ControlSubIndex(control.name());
      // The link is found by the label's "_" ordinal, its action by the control's tag.
      if (!links->IsLinkFixed(ordinal)) action = links->LinkAction(control.tag());
      // A fixing click leaves the link highlighted and empties the hot fields without
      // HighlightOff, so the next hover does not take the fixed highlight away.
      if (links->FixOnClick()) {
        links->HighlightLink(ordinal, true, false);
        ResetControlCursor(control);
        hot_kind_ = 0;
        hot_id_ = 0;
        hover_label_.clear();
      }
      // The action may render the object again: its labels, this one
      // included, then go, so nothing here touches the label after it.
    } else {
      action = object->GetClick();
      SelectArrayElement(*object, action.Action);
    }
  } else {
    if (!object->GetState().Enabled) return;
    // The flag is consumed here, so only the one click raised by the selection change is skipped.
    if (kind == kKindListBox && list_key_flag_) {
      // The click came from keyboard navigation in the list.
      list_key_flag_ = false;
      return;
    }
    action = object->GetClick();
    SelectArrayElement(*object, action.Action);
  }
  host_.RunAction(action);
}

// Only the left button presses; other buttons do nothing.
void WindowInput::ObjectMouseDown(ui::Control& control, ui::MouseButton button,
                                  ui::ShiftState /*shift*/, int x, int y) {
  if (!host_.Live()) return;
  if (button == ui::MouseButton::Left) PressOrHover(control, x, y, true);
}

// Chooses the project's dragging cursor while a drag is held and its drag cursor while one could
// start.
void WindowInput::SetDragScreenCursor(bool dragging) {
  TxProject* project = Project();
  if (project == nullptr) return;
  static const LxList kNoCursorFiles;
  const TxResource* resources = project->Resources();
  SetScreenCursor(dragging ? project->GetDraggingCursor() : project->GetDragCursor(),
                  resources != nullptr ? resources->CursorList() : kNoCursorFiles);
}

// Called with pressed false on every mouse move, to show whether a drag could start, and with
// pressed true on a left press or a keyboard drag's start.
void WindowInput::PressOrHover(ui::Control& control, int x, int y, bool pressed) {
  const KindCode kind = ControlKind(control.name());
  TxVisibleObject* object = ObjectOf(control);
  if (object == nullptr) return;
  if (kind == kKindSlider) {
    PressSlider(control, *object, x, y, pressed);
    return;
  }
  // Any other kind: only a source of the window's active drag set.
  TxActive* active = host_.Active();
  const std::int32_t set_id = host_.DragSetID();
  // A drag set ID of 0 or less means the window has no drag set, so nothing can be dragged.
  if (active == nullptr || set_id <= 0) return;
  auto* rule = dynamic_cast<TxDragRule*>(active->FindItem(kKindDragSet, set_id));
  if (rule == nullptr || !rule->IsSource(kind, object->ID())) return;
  auto* layered = dynamic_cast<TxLayeredObject*>(object);
  if (layered == nullptr || !object->GetState().Enabled || layered->GetStyle() != kStyleDraggable)
    return;
  // Hovering a draggable source shows the drag cursor, but not while a drag is already running,
  // whose dragging cursor stays.
  if (!pressed) {
    if (drag_ == nullptr) SetDragScreenCursor(false);
    return;
  }
  // Also refuses while a slider handle is held: drag_ and handle_drag_ are never both set from
  // here.
  if (drag_ != nullptr || handle_drag_ != nullptr) return;  // one drag at a time
  SetDragScreenCursor(true);
  drag_ = rule->StartDrag(*object, x, y);
}

// Sliders without a handle take neither presses nor hover cursors.
void WindowInput::PressSlider(ui::Control& control, TxVisibleObject& object, int x, int y,
                              bool pressed) {
  auto* slider = dynamic_cast<TxSliderControl*>(&object);
  if (slider == nullptr || !slider->HasHandle()) return;
  if (!pressed) {
    // While any drag runs, hovering leaves the dragging cursor in place.
    if (drag_ != nullptr || handle_drag_ != nullptr) return;
    // Hovering the handle ("Slh") shows the drag cursor; other slider parts show the ordinary
    // cursor.
    if (HasTag(control, "Slh"))
      SetDragScreenCursor(false);
    else
      ResetScreenCursor();
    return;
  }
  if (drag_ != nullptr || handle_drag_ != nullptr) return;
  SetDragScreenCursor(true);
  // Whatever clip is open pauses while the handle is held, whether or not
  // this slider drives it.
  TxProject* project = Project();
  TxOpenMultimedia* clip = project != nullptr ? project->Multimedia() : nullptr;
  if (auto* glue = dynamic_cast<TxMultimediaGlue*>(clip)) glue->SuspendForSlider();
  handle_drag_ = slider->StartHandleDrag(x, y);
  // The slider's ID is kept only when a handle drag really started, for SeekSliderClip on release.
  handle_slider_id_ = handle_drag_ != nullptr ? object.ID() : 0;
}

// Looks up the slider, resolves its driven clip against the shown page, opens that clip when
// another one (or none) is open, then seeks it to the released value. When there is no active set
// the slider lookup gives null and the function returns before active is used.
void WindowInput::SeekSliderClip(std::int32_t slider_id, float value) {
  TxActive* active = host_.Active();
  auto* slider = dynamic_cast<TxSliderControl*>(
      active != nullptr ? active->FindItem(kKindSlider, slider_id) : nullptr);
  if (slider == nullptr || slider->DrivenClipID() == 0) return;
  const std::int32_t resolved =
      TxItemHelper().ResolveOnPage(kKindMultimedia, slider->DrivenClipID(), host_.PageID());
  auto* item = dynamic_cast<TxMultimediaItem*>(active->FindItem(kKindMultimedia, resolved));
  TxProject* project = Project();
  if (item == nullptr || project == nullptr) return;
  TxOpenMultimedia* clip = project->Multimedia();
  if (clip == nullptr || clip->ItemID() != item->ItemID()) project->OpenMultimedia(item);
  if (auto* glue = dynamic_cast<TxMultimediaGlue*>(project->Multimedia()))
    glue->SeekToSlider(value);
}

// Ends whichever drag is held; the button and position are not used, since both drags already know
// where they are.
void WindowInput::ObjectMouseUp(ui::Control& /*control*/, ui::MouseButton /*button*/,
                                ui::ShiftState /*shift*/, int /*x*/, int /*y*/) {
  if (!host_.Live()) return;
  if (drag_ != nullptr) {
    // The drag goes before its action is handed on: the action runs 100 ms
    // later from the window's drop timer.
    std::unique_ptr<TxObjectDrag> drag = std::move(drag_);
    const RxActionRef action = drag->Drop();
    drag.reset();
    ResetScreenCursor();
    host_.SetPendingDrop(action);
  }
  if (handle_drag_ != nullptr) {
    std::unique_ptr<TxHandleDrag> handle = std::move(handle_drag_);
    const float value = handle->Release();
    handle.reset();
    // The slider ID is taken and cleared before seeking, so the state is back to no handle drag
    // whatever the seek does.
    const std::int32_t slider_id = handle_slider_id_;
    handle_slider_id_ = 0;
    SeekSliderClip(slider_id, value);
    ResetScreenCursor();
  }
}

// ---- Hover ----

void WindowInput::ObjectMouseMove(ui::Control& control, ui::ShiftState /*shift*/, int x, int y) {
  if (!host_.Live()) return;
  PressOrHover(control, x, y, false);
  if (handle_drag_ != nullptr) {
    SetDragScreenCursor(true);
    handle_drag_->DragTo(x, y);
    return;
  }
  if (drag_ != nullptr) {
    SetDragScreenCursor(true);
    drag_->DragTo(x, y);
    return;
  }

  const KindCode kind = ControlKind(control.name());
  // A page-sequence square shows the click cursor unless it stands for the shown page.
  if (kind == kKindSlider && HasTag(control, "Sls")) {
    if (control.tag() != host_.PageID()) SetClickCursor(control);
    return;
  }
  TxVisibleObject* object = ObjectOf(control);

  // Hovering a link label makes the TeX object hot with this label as the hovered one; the
  // highlight call's result decides whether the click cursor shows.
  if (kind == kKindTex && IsLinkLabel(control)) {
    auto* links = dynamic_cast<TxTexLinks*>(object);
    if (links == nullptr || !links->LinksShown()) return;
    // The link pointed at before loses its highlight (not when it is this
    // label's own); then this link is the hovered one.
    if (hot_kind_ == kKindTex) {
      if (hover_label_ != control.name()) {
        if (TxTexLinks* previous = LinksOf(hot_id_)) previous->UnhighlightLink(false);
      }
    } else if (TxLayeredObject* hot = HotObject()) {
      hot->HighlightOff(true);
    }
    hot_kind_ = kKindTex;
    hot_id_ = object->ID();
    hover_label_ = control.name();
    if (links->HighlightLink(ControlSubIndex(control.name()), false, false))
      SetClickCursor(control);
    return;
  }

  // Reached only off a link label, so a TeX hot object is always dropped here, and any other hot
  // object is dropped when the pointer is over a different object.
  if (hot_kind_ != 0 && (HotObject() != object || hot_kind_ == kKindTex)) ClearHot();

  if (IsClickDragKind(kind) && object != nullptr) {
    auto* layered = dynamic_cast<TxLayeredObject*>(object);
    if (layered == nullptr) return;
    const RxObjectState& state = layered->GetState();
    // A hover-highlighting object must be visible; when disabled it neither highlights nor changes
    // the cursor.
    if (layered->IsHoverHighlight() && state.Visible) {
      if (state.Enabled) {
        SetClickCursor(control);
        // Already hot and highlighted: painting it again would change nothing.
        const bool already = hot_kind_ == kind && hot_id_ == layered->ID() && state.Highlighted;
        SetHot(kind, *layered);
        if (!already) layered->HighlightOn(true);
        // Hovering an object also moves the tab index to it, so the next Tab steps on from there.
        MoveTabIndexTo(kind, layered->ID());
      }
    } else if (layered->GetStyle() != kStyleDraggable) {
      ResetScreenCursor();
    }
  }
  // Over a list box's items the cursor is the click cursor.
  if (kind == kKindListBox) {
    auto* list = dynamic_cast<ui::ListBox*>(&control);
    // itemAt gives a negative index below the last item, where the cursor stays as it is.
    if (list != nullptr && list->itemAt(y) >= 0) SetClickCursor(control);
  }
}

// The pointer over the form's own surface, off every control, leaves no hot object.
void WindowInput::FormMouseMove(ui::ShiftState /*shift*/, int /*x*/, int /*y*/) {
  if (!host_.Live()) return;
  ClearHot();
  ResetScreenCursor();
}

// Unlike the mouse handlers this one does not check that the window is live.
void WindowInput::FormClick() {
  TxPage* page = host_.Page();
  if (page == nullptr) return;
  const RxActionRef action = page->GetClickAction();
  host_.RunAction(action);
}

// ---- Keys ----

// The key handlers run whether or not the window is live: what they would
// run, the dispatcher ignores while it is not.
void WindowInput::ObjectKeyDown(ui::Control& control, int& key, ui::ShiftState shift) {
  // The shift state is kept for StepTabIndex, which reads Shift to tab backward.
  shift_state_ = shift;
  if (ControlKind(control.name()) == kKindInputBox) {
    // Enter finishes an input box; any other key makes the box, when it is
    // an element of an array family, the family's current element.
    TxVisibleObject* object = LiveObject(kKindInputBox, ControlObjectID(control.name()));
    if (object == nullptr) return;
    if (key != ui::key::kEnter) {
      SelectElementOf(*object);
      return;
    }
    auto* box = dynamic_cast<TxInputFinish*>(object);
    if (box == nullptr) return;
    const RxActionRef action = box->FinishAction();
    host_.RunAction(action);
    return;
  }
  // In any other control Enter moves to the next tab stop.
  if (key == ui::key::kEnter) TabToNext();
}

// Paints the selected row with the selection pixel and the others with the list's background, then
// the entry's picture at the row's top-left, clipped to the row; entries without a picture are
// only filled.
void WindowInput::ListDrawItem(ui::ListBox& list, int index, gfx::Bitmap& target,
                               const ui::Rect& rect) {
  if (!host_.Live()) return;
  ui::fillRect(target, rect,
               index == list.selectedIndex() ? ui::kSelectionPixel : list.background());
  const auto* pictures =
      dynamic_cast<const TxListPictures*>(LiveObject(kKindListBox, ControlObjectID(list.name())));
  const gfx::Bitmap* picture = pictures != nullptr ? pictures->EntryPicture(index) : nullptr;
  if (picture == nullptr) return;
  gfx::Canvas canvas(target);
  canvas.setClipRect(gfx::Rect::ofSize(rect.left, rect.top, rect.width, rect.height));
  canvas.draw(rect.left, rect.top, *picture);
}

// Rows without a picture keep the height the list proposed.
void WindowInput::ListMeasureItem(ui::ListBox& list, int index, int& height) {
  if (!host_.Live()) return;
  const auto* pictures =
      dynamic_cast<const TxListPictures*>(LiveObject(kKindListBox, ControlObjectID(list.name())));
  const gfx::Bitmap* picture = pictures != nullptr ? pictures->EntryPicture(index) : nullptr;
  if (picture != nullptr) height = picture->height();
}

// Any edit marks the text box modified; no live check is made here.
void WindowInput::TextBoxChange(ui::Control& control) {
  auto* box =
      dynamic_cast<TxTextBoxEdits*>(LiveObject(kKindTextBox, ControlObjectID(control.name())));
  if (box != nullptr) box->MarkModified();
}

// Enter clicks the list; the navigation keys set the flag that makes ObjectClick ignore the click
// their selection change raises.
void WindowInput::ListKeyDown(ui::Control& control, int& key, ui::ShiftState shift) {
  shift_state_ = shift;
  switch (key) {
    case ui::key::kEnter:
      ObjectClick(control);
      break;
    case ui::key::kPageUp:
    case ui::key::kPageDown:
    case ui::key::kEnd:
    case ui::key::kHome:
    case ui::key::kUp:
    case ui::key::kDown:
      // The click that the selection change raises must not run the action.
      list_key_flag_ = true;
      break;
    default:
      break;
  }
}

void WindowInput::FormKeyDown(int& key, ui::ShiftState shift) {
  shift_state_ = shift;
  switch (key) {
    case ui::key::kEnter: {
      // The kind and control are read before ClearHot, which zeroes hot_kind_; only a hot shape or
      // image is clicked.
      TxLayeredObject* hot = HotObject();
      const KindCode kind = hot_kind_;
      ui::Control* control = hot != nullptr ? hot->Control() : nullptr;
      ClearHot();
      if ((kind == kKindShape || kind == kKindImage) && control != nullptr) ObjectClick(*control);
      break;
    }
    case ui::key::kEscape:
      ClearHot();
      break;
    case ui::key::kLeft:
    case ui::key::kUp:
    case ui::key::kRight:
    case ui::key::kDown: {
      if ((shift & ui::kCtrl) == 0) {
        // Without Ctrl the arrow keys belong to the project's open clip.
        TxProject* project = Project();
        if (auto* clip = project != nullptr ? dynamic_cast<TxMultimediaGlue*>(project->Multimedia())
                                            : nullptr)
          clip->KeyControl(key);
        break;
      }
      // Ctrl+arrow drags the hot image from the keyboard; without a hot image with a control
      // nothing happens.
      TxLayeredObject* hot = hot_kind_ == kKindImage ? HotObject() : nullptr;
      ui::Control* control = hot != nullptr ? hot->Control() : nullptr;
      if (control == nullptr) break;  // a keyboard drag needs a hot image
      // The first Ctrl+arrow presses at the control's top-left and remembers that point as the
      // drag's origin; later arrows do not press again.
      if (!keyboard_drag_) {
        keyboard_drag_ = true;
        drag_left_ = control->left();
        drag_top_ = control->top();
        PressOrHover(*control, drag_left_, drag_top_, true);
      }
      // Each arrow places the drag one step from that remembered origin in the key's direction;
      // the origin itself is not moved.
      int x = drag_left_;
      int y = drag_top_;
      switch (key) {
        case ui::key::kLeft:
          x -= kKeyboardDragStep;
          break;
        case ui::key::kUp:
          y -= kKeyboardDragStep;
          break;
        case ui::key::kRight:
          x += kKeyboardDragStep;
          break;
        default:
          y += kKeyboardDragStep;
          break;
      }
      // The move goes through ObjectMouseMove, which hands it to the running drag's DragTo.
      ObjectMouseMove(*control, shift_state_, x, y);
      break;
    }
    default:
      break;
  }
}

// The keyboard drag ends at the first key-up seen with Ctrl released; the image is then dropped at
// its control's current position through ObjectMouseUp.
void WindowInput::FormKeyUp(int& /*key*/, ui::ShiftState shift) {
  shift_state_ = shift;
  if (!keyboard_drag_ || (shift & ui::kCtrl) != 0) return;
  keyboard_drag_ = false;
  TxLayeredObject* hot = hot_kind_ == kKindImage ? HotObject() : nullptr;
  ui::Control* control = hot != nullptr ? hot->Control() : nullptr;
  if (control == nullptr) return;
  ClearHot();
  ObjectMouseUp(*control, ui::MouseButton::Left, shift_state_, control->left(), control->top());
}

// Returns true only for Tab, which marks the key as handled.
bool WindowInput::AppMessage(int key, ui::ShiftState shift) {
  if (key != ui::key::kTab) return false;
  // Taken always, so that Tab never reaches the controls' own focus
  // handling; like the other keys it runs while the window is not live.
  shift_state_ = shift;
  TabToNext();
  return true;
}

// ---- Tab list ----

void WindowInput::BuildTabList() {
  tab_list_.clear();
  tab_index_ = -1;
  std::vector<std::int32_t> pages;
  if (host_.PageID() > 0) AddTabChain(host_.PageID(), 0, pages);
}

// Appends the stops of page_id's tab chain to tab_list_. pages holds the pages of the current
// recursion: a page already on it, or a depth at kMaxTabPageDepth, logs and stops that branch;
// seen catches a chain that loops back on itself or grows past kMaxTabStops.
void WindowInput::AddTabChain(std::int32_t page_id, int depth, std::vector<std::int32_t>& pages) {
  if (depth >= kMaxTabPageDepth || std::find(pages.begin(), pages.end(), page_id) != pages.end()) {
    LogError("Tab chain of page " + std::to_string(page_id) + " loops through its parent pages");
    return;
  }
  pages.push_back(page_id);
  const std::int32_t shown = host_.PageID();
  TxActive* active = host_.Active();
  std::unordered_set<std::int32_t> seen;
  std::int32_t next = 0;
  for (std::int32_t tab = TxPage::FindFirstTab(page_id); tab > 0; tab = next) {
    if (seen.count(tab) != 0 || static_cast<int>(seen.size()) >= kMaxTabStops) {
      LogError("Tab chain of page " + std::to_string(page_id) + " loops at tab item " +
               std::to_string(tab));
      break;
    }
    seen.insert(tab);
    // The shown page's tab items are live; others are loaded for the moment.
    // A tab item without a row reads as its defaults: the parent page's
    // chain at this point, and the end of this chain.
    std::int32_t type = 0;
    std::int32_t id = 0;
    next = 0;
    // A tab item in the active set is used live; one with only a row is loaded for this read.
    const bool live = active != nullptr && active->FindItem(kKindTabItem, tab) != nullptr;
    if (live || TxEntity::Exists(kKindTabItem, tab)) {
      BorrowedItem row =
          live ? active->GetItem(kKindTabItem, tab) : LendTemporary(kKindTabItem, tab);
      const auto* link = dynamic_cast<const TxTabLink*>(row.get());
      if (link == nullptr) {
        LogError("Tab chain of page " + std::to_string(page_id) + " names tab item " +
                 std::to_string(tab) + ", which cannot be read");
        break;
      }
      type = link->GetItemType();
      id = link->GetItemID();
      next = link->GetNextTab();
    }
    // A type of 0 splices the parent page's whole chain in at this point, then this chain goes on
    // with next, which is 0 when the item had no row.
    if (type == 0) {
      const std::int32_t parent = TxItem::FindParentID(kKindPage, page_id);
      if (parent > 0) AddTabChain(parent, depth + 1, pages);
      continue;
    }
    // An unknown kind, or one without a loader, names nothing to visit.
    if (type < TxActive::kFirstLiveKind || type > TxActive::kLastLiveKind) continue;
    const KindCode kind = static_cast<KindCode>(type);
    auto* loader = dynamic_cast<TxItemHelper*>(KindRegistry::Instance().HelperOf(kind));
    if (loader == nullptr) continue;
    // The item ID is resolved against the shown page; only a positive result becomes a stop.
    const std::int32_t resolved = loader->ResolveOnPage(kind, id, shown);
    if (resolved > 0) tab_list_.push_back(RxTabStop{resolved, kind});
  }
  // Popping lets a later type-0 item in another chain splice in the same parent page again.
  pages.pop_back();
}

// Picks the first stop matching both kind and ID; the index is left unchanged when none matches.
bool WindowInput::MoveTabIndexTo(KindCode kind, std::int32_t id) {
  for (std::size_t i = 0; i < tab_list_.size(); ++i) {
    if (tab_list_[i].Kind == kind && tab_list_[i].ID == id) {
      tab_index_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Wraps around: with four stops, forward from 3 gives 0, and backward from 0 or from -1 gives 3.
void WindowInput::StepTabIndex() {
  const int count = static_cast<int>(tab_list_.size());
  if ((shift_state_ & ui::kShift) != 0)
    tab_index_ = tab_index_ <= 0 ? count - 1 : tab_index_ - 1;
  else
    tab_index_ = tab_index_ >= count - 1 ? 0 : tab_index_ + 1;
}

// A stop whose row is gone logs and is skipped. Click-drag kinds need to be visible in a visible
// container, enabled and marked as tab stops; input and list boxes need only be visible; every
// other kind is skipped.
bool WindowInput::StopQualifies(const RxTabStop& stop) const {
  if (!TxEntity::Exists(stop.Kind, stop.ID)) {
    LogError("Trying to tab to object type=" + std::to_string(stop.Kind) +
             ", ID=" + std::to_string(stop.ID));
    return false;
  }
  TxVisibleObject* object = LiveObject(stop.Kind, stop.ID);
  if (object == nullptr) return false;
  const RxObjectState& state = object->GetState();
  if (IsClickDragKind(stop.Kind))
    return state.Visible && state.ContainerVisible && state.Enabled && object->IsTabStop();
  if (stop.Kind == kKindInputBox || stop.Kind == kKindListBox) return state.Visible;
  return false;
}

// Input and list boxes take the keyboard focus; layered objects become hot and highlighted
// instead.
void WindowInput::ActivateStop(const RxTabStop& stop) {
  TxVisibleObject* object = LiveObject(stop.Kind, stop.ID);
  if (object == nullptr) return;
  if (stop.Kind == kKindInputBox || stop.Kind == kKindListBox) {
    if (ui::Control* control = object->Control()) control->setFocus();
    return;
  }
  if (auto* layered = dynamic_cast<TxLayeredObject*>(object)) {
    SetHot(stop.Kind, *layered);
    layered->HighlightOn(true);
  }
}

// The hot object, and then the focused control, which wins when both are set, fix where tabbing
// starts; both are let go, and a found start is stepped past. Without one, the search starts at
// the current index itself.
void WindowInput::TabToNext() {
  if (tab_list_.empty()) return;
  const int count = static_cast<int>(tab_list_.size());
  if (tab_index_ < 0 || tab_index_ >= count) tab_index_ = 0;

  bool found = false;
  if (hot_kind_ != 0) {
    found = MoveTabIndexTo(hot_kind_, hot_id_);
    ClearHot();
  }
  ui::Form* form = host_.Form();
  if (ui::Control* focused = form != nullptr ? form->focusedControl() : nullptr) {
    found = MoveTabIndexTo(ControlKind(focused->name()), ControlObjectID(focused->name()));
    form->setFocusedControl(nullptr);
  }
  if (found) StepTabIndex();

  const int start = tab_index_;
  // The search stops after one full turn; with no stop qualifying the index becomes -1 and nothing
  // is activated.
  while (!StopQualifies(tab_list_[tab_index_])) {
    StepTabIndex();
    if (tab_index_ == start) {
      tab_index_ = -1;
      return;
    }
  }
  ActivateStop(tab_list_[tab_index_]);
}

}  // namespace kv
