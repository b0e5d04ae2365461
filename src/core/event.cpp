/*
 * Carries out the actions that a project's events name. A reference's code is looked up and
 * guarded against runaway nesting, then dispatched either to a runner (a chain of actions, a
 * branch or a loop) or to ExecuteAction. ExecuteAction handles windows, pages, sequences, objects,
 * moves and drags itself, and hands every other code to the loader of its kind. Nearly every step
 * first checks that the current form is still live, because an earlier action may have closed the
 * project or changed the page. The process-wide seams are set once through static setters and are
 * read by the actions.
 */
#include "core/event.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/action_codes.h"
#include "core/entity.h"
#include "core/helper.h"
#include "core/item.h"
#include "core/live_page.h"
#include "core/page.h"
#include "core/page_sequence.h"
#include "core/project.h"
#include "core/visible_helper.h"
#include "core/window.h"
#include "platform/os/native_path.h"
#include "platform/os/opener.h"
#include "platform/os/settings_store.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Process-wide seams.
ClickDragActions g_click_drag;
// When empty, Open falls back to the desktop's own program.
TxEvent::Opener g_opener;
// When null, the web address is read from the user's settings store instead.
const os::SettingsStore* g_settings = nullptr;
// When empty, Display setup form only logs an error.
std::function<void()> g_setup_form;

// The code of a reference: the low byte of the stored code column.
int CodeOf(const RxActionRef& action) { return action.Action & 0xFF; }

bool IsWebAddress(std::string_view address) {
  const std::string lower = ToLower(address);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

// The action's name for log lines, looked up by its low-byte code.
std::string NameOf(const RxActionRef& action) {
  return std::string(TxActUtils::NameOf(CodeOf(action)));
}

}  // namespace

// ---- Seams ----

void TxEvent::SetClickDragActions(const ClickDragActions& actions) { g_click_drag = actions; }
// Each setter replaces its seam for every later action. The settings store is kept as a pointer,
// not copied, so it must outlive the actions that read it.
void TxEvent::SetOpener(Opener opener) { g_opener = std::move(opener); }
void TxEvent::SetSettings(const os::SettingsStore* settings) { g_settings = settings; }
void TxEvent::SetSetupForm(std::function<void()> show) { g_setup_form = std::move(show); }

// ---- The current window and form ----

TxProject* TxEvent::CurrentProject() const { return Project(); }

// Null when there is no project or the project has no current window; the callers below test for
// this.
TxWindow* TxEvent::CurrentWindow() const {
  TxProject* project = CurrentProject();
  return project != nullptr ? project->CurrentWindow() : nullptr;
}

// Null when there is no window, or when the window's form is not a dispatch form.
TxDispatchForm* TxEvent::CurrentForm() const {
  TxWindow* window = CurrentWindow();
  if (window == nullptr) return nullptr;
  return dynamic_cast<TxDispatchForm*>(window->Form());
}

// Every runner and executor checks this first. Once the form is no longer live, actions run
// nothing and answer true.
bool TxEvent::FormLive() const {
  const TxDispatchForm* form = CurrentForm();
  return form != nullptr && form->Live();
}

// Traces only while an application instance exists.
void TxEvent::TraceAction(const RxActionRef& action) const {
  if (ui::Application* app = ui::Application::instance())
    app->trace().action(CodeOf(action), TxActUtils::NameOf(CodeOf(action)), action.ID);
}

// ---- Running ----

bool TxEvent::RunAction(const RxActionRef& action, LxMultimediaStatus* list, std::int32_t time) {
  // A top-level run, not nested: moves may animate and a repaint is requested afterwards.
  const bool answer = DispatchAction(action, false, list, time);
  // The window current after the action (it may have opened another).
  if (TxDispatchForm* form = CurrentForm()) form->RequestRepaint();
  return answer;
}

// Nested runs pass the flag on. Moves then jump and run their finish action at once, and show,
// hide and highlight receive it.
bool TxEvent::RunNestedAction(const RxActionRef& action, LxMultimediaStatus* list,
                              std::int32_t time) {
  return DispatchAction(action, true, list, time);
}

// The answer matters to callers: false stops an enclosing multiple action's chain and a repeated
// action's loop.
bool TxEvent::DispatchAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                             std::int32_t time) {
  // A form that is no longer live runs nothing and answers true.
  if (!FormLive()) return true;
  const int code = CodeOf(action);
  if (TxActUtils::Find(code) == nullptr) {
    // A damaged or newer project: the reference names no action at all.
    LogError("[Event] Action code " + std::to_string(code) +
             " names no action: ID=" + std::to_string(action.ID) + " not run");
    return false;
  }
  // Runners that reach themselves again would never end.
  const NestingGuard depth(NestingLevel::kAction);
  // Whether or not the guard logs, the action is not run and answers false, which also stops any
  // enclosing chain or loop.
  if (!depth.Entered()) {
    if (depth.Tripped())
      LogError("[Event] Actions nested deeper than " + std::to_string(kMaxNesting) +
               " levels: " + NameOf(action) + " ID=" + std::to_string(action.ID) + " not run");
    return false;
  }
  // The three runner codes go to their runners. Every other code goes to ExecuteAction, which
  // looks the code up again.
  TraceAction(action);
  switch (static_cast<ActionCode>(code)) {
    case ActionCode::kMultipleAction:
      return RunMultipleAction(action, nested, list, time);
    case ActionCode::kConditionalAction:
      return RunConditionalAction(action, nested, list, time);
    case ActionCode::kRepeatedAction:
      return RunRepeatedAction(action, nested, list, time);
    default:
      return ExecuteAction(action, nested, list, time);
  }
}

// Kind 0 names no loader. A missing loader, or one that answers kNotHandled, gives absent_answer;
// otherwise the loader's answer stands.
bool TxEvent::HandToLoader(KindCode kind, const RxActionRef& action, bool absent_answer,
                           const RxActionContext& context) {
  TxHelper* loader = kind != 0 ? TxHelper::HelperOfKind(kind) : nullptr;
  if (loader == nullptr) return absent_answer;
  switch (loader->RunKindAction(action, context)) {
    case ActionOutcome::kTrue:
      return true;
    case ActionOutcome::kFalse:
      return false;
    case ActionOutcome::kNotHandled:
      break;
  }
  return absent_answer;
}

// Called only after DispatchAction has checked the code; the form is checked again here.
bool TxEvent::ExecuteAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                            std::int32_t time) {
  if (!FormLive()) return true;
  const ActionCodeInfo* info = TxActUtils::Find(CodeOf(action));
  if (info == nullptr) return false;
  TxProject* project = CurrentProject();
  TxDispatchForm* form = CurrentForm();
  // form is not null here, because FormLive has just found it. The context carries the nested
  // flag, the status list, the time and the shown page to the loaders.
  const RxActionContext context{nested, list, time, form->PageID()};

  // Codes carried out by the loader of their kind.
  if (info->handler == ActionHandler::kKindLoader)
    return HandToLoader(info->handler_kind, action, true, context);

  switch (static_cast<ActionCode>(info->code)) {
    case ActionCode::kDoNothing:
      return true;
    case ActionCode::kCloseProject:
      // The form is marked not live before the project closes, so actions still pending after this
      // one run nothing.
      form->SetLive(false);
      project->CloseProject();
      return true;
    case ActionCode::kOpenWindow:
    case ActionCode::kOpenWindowModal:
      // Only a positive ID with a stored window row opens a window; the flag passed depends on the
      // code.
      if (action.ID > 0 && TxEntity::Exists(kKindWindow, action.ID))
        project->OpenWindow(action.ID, info->code == 3);
      return true;
    case ActionCode::kCloseWindow:
      return CloseWindowAction(action);
    case ActionCode::kGoToPage:
      return GoToPage(action);
    case ActionCode::kFirstPageInSequence:
    case ActionCode::kPreviousPageInSequence:
    case ActionCode::kCurrentPageInSequence:
    case ActionCode::kNextPageInSequence:
    case ActionCode::kLastPageInSequence:
      // The mode is the code's distance from kFirstPageInSequence.
      return SequenceAction(action,
                            info->code - static_cast<int>(ActionCode::kFirstPageInSequence));
    case ActionCode::kShowObject:
    case ActionCode::kHideObject:
    case ActionCode::kEnableObject:
    case ActionCode::kDisableObject:
    case ActionCode::kSetFocusOnObject:
    case ActionCode::kHighlightObject:
    case ActionCode::kRemoveHighlight:
      return ObjectAction(action, list, time, nested);
    case ActionCode::kMove:
      return MoveObject(action, nested, list, time);
    case ActionCode::kEnableDrag:
    case ActionCode::kDisableDrag:
      // enable is true only for kEnableDrag.
      return DragSetAction(action, info->code == static_cast<int>(ActionCode::kEnableDrag));
    case ActionCode::kUndoDrag:
      return false;
    case ActionCode::kSetWindowDefaultPage:
      return SetWindowDefaultPage(action);
    case ActionCode::kResetCurrentPage:
      // Asks the form to show its own page again; this code answers false.
      form->RequestPage(form->PageID());
      return false;
    case ActionCode::kDisplaySetupForm:
      return ShowSetupForm();
    case ActionCode::kClearPageHistory:
      project->ClearVisited();
      return true;
    case ActionCode::kExecute:
      return OpenWebAddress();
    case ActionCode::kSetReturnValueAs:
      return SetReturnValueAs(action);
    case ActionCode::kSystemCommand:
      return OpenResourceFile(action);
    case ActionCode::kSetStringBuffer:
      return SetStringBuffer(action);
    default:
      break;
  }
  // Assignments are recognised by TxActUtils from the code.
  if (TxActUtils::IsAssignment(info->code)) return Assign(action);
  // Input boxes are run by their kind's loader for now; with none, as for
  // a missing row.
  return HandToLoader(info->target_kind, action, info->answer != ActionAnswer::kFalse, context);
}

// ---- Windows and pages ----

bool TxEvent::CloseWindowAction(const RxActionRef& action) {
  // ID 0 means the current window. Closing the start window closes the whole project, marking the
  // form not live first; any other window is closed by request.
  TxProject* project = CurrentProject();
  TxWindow* current = CurrentWindow();
  const std::int32_t window_id = action.ID != 0 ? action.ID : current->ID();
  if (window_id <= 0 || !TxEntity::Exists(kKindWindow, window_id)) return true;
  if (window_id == project->GetStartWindowID()) {
    CurrentForm()->SetLive(false);
    project->CloseProject();
  } else {
    project->RequestCloseWindow(window_id);
  }
  return true;
}

bool TxEvent::GoToPage(const RxActionRef& action) {
  TxProject* project = CurrentProject();
  TxWindow* window = CurrentWindow();
  std::int32_t page_id = action.ID;
  // ID 0 means the window's start page, which then takes the positive branch below and may enter
  // the history. -2 steps forward through the history and -1 steps back.
  if (page_id == 0) page_id = window->GetStartPageID();
  if (page_id == -2) {
    page_id = window->HistoryForward();
  } else if (page_id == -1) {
    page_id = window->HistoryBack();
  } else if (page_id > 0 && TxEntity::Exists(kKindPage, page_id)) {
    // The page is acquired only to read its history flag and is released at once; only pages with
    // that flag are added.
    TxPageHandle page = project->AcquirePage(page_id);
    if (page && page->GetHistory()) window->HistoryAdd(page_id);
    project->ReleasePage(page);
  }
  // A history step that gives 0 or a missing page shows nothing, and the answer is still true.
  if (page_id > 0 && TxEntity::Exists(kKindPage, page_id)) CurrentForm()->RequestPage(page_id);
  return true;
}

bool TxEvent::SequenceAction(const RxActionRef& action, int mode) {
  TxDispatchForm* form = CurrentForm();
  // ID 0 means the sequence of the page shown now.
  const std::int32_t sequence = action.ID != 0 ? action.ID : form->ShownPageSeqID();
  if (sequence <= 0 || !TxPageSequenceHelper::Exists(sequence)) return true;
  const std::int32_t page_id = form->SequencePage(sequence, mode);
  if (page_id <= 0) return true;
  // A page the sequence names without a row is asked for all the same: its
  // show says the page is missing, and the cursor has moved past it.
  form->RequestPage(page_id);
  // The sequence's cursor is set only after the page has been requested.
  form->SetSequenceCurrent(sequence, page_id);
  return true;
}

bool TxEvent::DragSetAction(const RxActionRef& action, bool enable) {
  if (action.ID <= 0) return true;
  BorrowedItem set = FindPageObject(kKindDragSet, action.ID);
  if (!set) return true;
  TxDispatchForm* form = CurrentForm();
  // Only a set of the shown page lets its sources be dragged; disabling
  // leaves the window without a set, whichever set it names.
  if (!enable) {
    form->SetDragSetID(0);
  } else if (form->Active()->FindItem(kKindDragSet, set->ID()) == set.get()) {
    form->SetDragSetID(set->ID());
  } else {
    // The failure is only logged; the answer stays true.
    LogError("Enable drag: drag set ID=" + std::to_string(action.ID) + " is not on the shown page");
  }
  return true;
}

bool TxEvent::SetWindowDefaultPage(const RxActionRef& action) {
  if (action.ID <= 0 || !TxEntity::Exists(kKindPage, action.ID)) return true;
  // A page whose window is not found (0 or less) changes nothing.
  const std::int32_t window_id = TxPage::FindWindowID(action.ID);
  if (window_id > 0) CurrentProject()->SetWindowPage(window_id, action.ID);
  return true;
}

bool TxEvent::SetReturnValueAs(const RxActionRef& action) {
  // Read as the integer evaluator reads a variable operand: a real is
  // rounded, a value that does not convert gives 0.
  CurrentProject()->SetReturnValue(ValueAsInteger(VariableValue(action.ID)));
  return true;
}

bool TxEvent::SetStringBuffer(const RxActionRef& action) {
  // The Modifier's low byte is the operand type and ID is the operand's ID. For example, Modifier
  // 0x0101 gives 0x0101 & 0xFF = 1, a variable operand.
  const RxSourceRef operand{action.Modifier & 0xFF, action.ID, 0};
  std::string text = EvalString(operand);
  CurrentProject()->SetStringBuffer(std::move(text));
  return true;
}

bool TxEvent::ShowSetupForm() {
  if (!g_setup_form) {
    LogError("[Event] Display setup form: the setup dialog is not available");
    return true;
  }
  // The callable is copied so that it stays alive even if running it replaces g_setup_form through
  // SetSetupForm.
  const std::function<void()> show = g_setup_form;
  show();
  return true;
}

// ---- Opening with the desktop's program ----

namespace {

bool Open(std::string_view target) {
  return g_opener ? g_opener(target) : os::OpenWithDesktop(target);
}

}  // namespace

bool TxEvent::OpenWebAddress() {
  // The address is the player's own setting, never a project's.
  std::optional<std::string> address;
  if (g_settings != nullptr) {
    address = g_settings->Read(kSettingsKey, kWebAddressName);
  } else {
    address = os::SettingsStore::ForUser().Read(kSettingsKey, kWebAddressName);
  }
  // A missing setting is treated like an empty one. Every path answers true, because failures are
  // only logged.
  const std::string text(TrimSpace(address.value_or(std::string())));
  if (text.empty()) {
    LogError("[Event] Execute: no web address is set for the player");
    return true;
  }
  if (!IsWebAddress(text)) {
    LogError("[Event] Execute: the player's web address is not an http or https address: " + text);
    return true;
  }
  if (!Open(text)) LogError("[Event] Execute: could not open " + text);
  return true;
}

bool TxEvent::OpenResourceFile(const RxActionRef& action) {
  TxResource* resources = CurrentProject()->Resources();
  // With no resources or a non-positive ID, nothing opens and the answer is true.
  if (resources == nullptr || action.ID <= 0) return true;
  // The resources object joins the stored path under the project's or the
  // saved-state folder, refuses one that climbs out and reports a missing
  // file; an empty path opens nothing.
  const std::string path = resources->ResolvePathFromTable(action.ID, false);
  if (path.empty()) return true;
  // The path is converted to the platform's native form before it is opened; a failed open is only
  // logged.
  if (!Open(os::NativePath(path))) LogError("[Event] System command: could not open " + path);
  return true;
}

// ---- Objects ----

std::int32_t TxEvent::CurrentArrayElement(std::int32_t array_id) {
  // 0 when there is no form or no active page.
  TxDispatchForm* form = CurrentForm();
  TxActive* active = form != nullptr ? form->Active() : nullptr;
  return active != nullptr ? active->FindArrayElementObject(array_id) : 0;
}

// Looks first for the live item the shown page holds. Otherwise the ID is resolved to an instance
// on the current page and fetched with GetItem, which may give a temporary item. An ID of 0, a
// kind outside the live range or a page ID of 0 or less gives an empty item.
BorrowedItem TxEvent::FindPageObject(KindCode kind, std::int32_t id) {
  TxDispatchForm* form = CurrentForm();
  TxActive* active = form != nullptr ? form->Active() : nullptr;
  if (active == nullptr || id == 0) return {};
  if (kind < TxActive::kFirstLiveKind || kind > TxActive::kLastLiveKind) return {};
  if (TxEntity* live = active->FindItem(kind, id)) return BorrowedItem::Live(live);
  const std::int32_t page_id = form->PageID();
  if (page_id <= 0) return {};
  const TxItemHelper resolver;
  const std::int32_t instance = resolver.ResolveOnPage(kind, id, page_id);
  if (instance <= 0) return {};
  return active->GetItem(kind, instance);
}

// Looks up the project's entity directly first, and only then resolves the ID to an instance on
// the current page.
TxEntity* TxEvent::FindProjectItem(KindCode kind, std::int32_t id) {
  TxProject* project = CurrentProject();
  if (project == nullptr || id == 0) return nullptr;
  if (TxEntity* item = project->GetEntity(kind, id)) return item;
  const TxDispatchForm* form = CurrentForm();
  if (form == nullptr || form->PageID() <= 0) return nullptr;
  const TxItemHelper resolver;
  const std::int32_t instance = resolver.ResolveOnPage(kind, id, form->PageID());
  return instance > 0 ? project->GetEntity(kind, instance) : nullptr;
}

// A record is added only when both an object and a status list are given.
void TxEvent::SnapshotObjectState(TxEntity* object, LxMultimediaStatus* list, std::int32_t time) {
  if (object == nullptr || list == nullptr) return;
  TxVisibleObjectHelper().AddStatusRecord(object, list, time);
}

// Only visible kinds held by the active page are restored. The whole state is copied back, then
// the control and the kind's own status follow it.
void TxEvent::RestoreObjectState(const RxMultimediaStatus& record) {
  TxDispatchForm* form = CurrentForm();
  TxActive* active = form != nullptr ? form->Active() : nullptr;
  if (active == nullptr || !kind::IsVisible(record.Kind)) return;
  BorrowedItem object = active->GetItem(record.Kind, record.ID);
  auto* visible = dynamic_cast<TxVisibleObject*>(object.get());
  if (visible == nullptr) return;
  const RxObjectState& state = record.ObjectState;
  visible->GetState() = state;
  // The control follows the state: where it is, and (but for a group or an
  // array family, whose members show themselves) whether it shows.
  if (ui::Control* control = visible->Control()) {
    control->setBounds(ui::Rect{state.Left, state.Top, state.Width, state.Height});
    if (record.Kind != kKindArrayFamily && record.Kind != kKindGroup)
      control->setVisible(state.Visible && state.ContainerVisible);
  }
  visible->RestoreKindStatus(record);
}

bool TxEvent::ObjectAction(const RxActionRef& action, LxMultimediaStatus* list, std::int32_t time,
                           bool nested) {
  // The object's kind comes from the action's Modifier.
  const KindCode kind = KindOfModifier(action.Modifier);
  BorrowedItem object = FindPageObject(kind, action.ID);
  if (!object) return true;
  // The state is recorded before any change, so the record holds what came before.
  SnapshotObjectState(object.get(), list, time);
  const std::string name = NameOf(action);
  switch (static_cast<ActionCode>(CodeOf(action))) {
    case ActionCode::kShowObject:
      if (TxVisibleObject* visible = VisibleTarget(object.get(), name)) visible->Show(nested);
      break;
    case ActionCode::kHideObject:
      if (TxVisibleObject* visible = VisibleTarget(object.get(), name)) visible->Hide(nested);
      break;
    case ActionCode::kEnableObject:
      // Each click-and-drag seam is optional: when it is absent, the action is logged as skipped
      // and still answers true.
      if (g_click_drag.enable != nullptr) {
        g_click_drag.enable(object.get());
      } else {
        LogActionSkipped(*object.get(), name);
      }
      break;
    case ActionCode::kDisableObject:
      // The form forgets the hot object even when no disable callback is set.
      if (TxDispatchForm* form = CurrentForm()) form->ForgetHotObject(*object.get());
      if (g_click_drag.disable != nullptr) {
        g_click_drag.disable(object.get());
      } else {
        LogActionSkipped(*object.get(), name);
      }
      break;
    case ActionCode::kSetFocusOnObject:
      // Only input boxes take the focus; their loader sets it.
      if (object->Kind() == kKindInputBox) {
        const TxDispatchForm* form = CurrentForm();
        HandToLoader(kKindInputBox, action, true,
                     RxActionContext{nested, list, time, form != nullptr ? form->PageID() : 0});
      }
      break;
    case ActionCode::kHighlightObject:
      if (g_click_drag.highlight != nullptr) {
        g_click_drag.highlight(object.get(), nested);
      } else {
        LogActionSkipped(*object.get(), name);
      }
      break;
    case ActionCode::kRemoveHighlight:
      if (g_click_drag.remove_highlight != nullptr) {
        g_click_drag.remove_highlight(object.get(), nested);
      } else {
        LogActionSkipped(*object.get(), name);
      }
      break;
    default:
      break;
  }
  return true;
}

// ---- Moves ----

std::int64_t TxEvent::MoveAnchorOffset(int peg_type, std::int32_t custom, std::int32_t size) {
  // Peg type 1 gives half the size, 2 the whole size and 3 the custom offset; any other type gives
  // 0. For example, width 40 with peg 1 gives 20.
  switch (peg_type) {
    case 1:
      return size / 2;
    case 2:
      return size;
    case 3:
      return custom;
    default:
      return 0;
  }
}

// position_id becomes the position's ID for a position target and 0 for an object target. False
// means the failure has been logged and the move does nothing.
bool TxEvent::MoveDestination(const RxMoveEnd& target, const std::string& move, gfx::Point& point,
                              std::int32_t& position_id) {
  position_id = 0;
  if (target.Type == kKindPosition) {
    BorrowedItem position = FindPageObject(kKindPosition, target.ID);
    auto* source = dynamic_cast<TxPointSource*>(position.get());
    if (source == nullptr) {
      LogError(move + ": its position ID=" + std::to_string(target.ID) + " is not on the page");
      return false;
    }
    // A position relative to an object that cannot be had says so itself
    // and gives (0, 0): the move goes there.
    source->PositionPoint(point);
    position_id = position->ID();
    return true;
  }
  // The stored top-left of another object, not where it is shown now.
  TxActive* active = CurrentForm()->Active();
  const bool exists = kind::IsVisible(target.Type) && active != nullptr &&
                      (active->FindItem(target.Type, target.ID) != nullptr ||
                       TxEntity::Exists(target.Type, target.ID));
  BorrowedItem other = exists ? active->GetItem(target.Type, target.ID) : BorrowedItem();
  auto* visible = dynamic_cast<TxVisibleObject*>(other.get());
  if (visible == nullptr) {
    LogError(move + ": its target " + KindIDText(target.Type, target.ID) +
             " is not a visible object of the project");
    return false;
  }
  const RxPosition& stored = visible->GetPosition();
  point = gfx::Point{stored.Left, stored.Top};
  return true;
}

bool TxEvent::MoveObject(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                         std::int32_t time) {
  if (!FormLive()) return true;
  BorrowedItem move_object = FindPageObject(kKindMove, action.ID);
  auto* move = dynamic_cast<TxMoveData*>(move_object.get());
  if (move == nullptr) return true;
  const RxMoveEnd source = move->MoveSource();
  const RxMoveEnd target = move->MoveTarget();
  const std::int32_t duration = move->MoveDuration();
  const RxActionRef finish = move->MoveFinish();
  ui::Timer* timer = move->MoveTimer();
  // A source type of 0 means the move names no object; nothing moves.
  if (source.Type == 0) return true;

  const std::string what = "[Event] Move ID=" + std::to_string(action.ID);
  BorrowedItem moved =
      kind::IsVisible(source.Type) ? FindPageObject(source.Type, source.ID) : BorrowedItem();
  SnapshotObjectState(moved.get(), list, time);
  auto* object = dynamic_cast<TxVisibleObject*>(moved.get());
  if (object == nullptr) {
    LogError(what + ": its object " + KindIDText(source.Type, source.ID) +
             " is not a visible object of the page");
    return true;
  }
  gfx::Point to;
  std::int32_t position_id = 0;
  if (!MoveDestination(target, what, to, position_id)) return true;
  // Stored sizes, pegs and points are outside input: 64 bits, then clamped.
  const RxSize size = object->GetSize();
  // For example, a destination x of 100 with peg 1 and width 40 gives 100 - 20 = 80; results
  // beyond the coordinate range are clamped.
  const int x = gfx::clampCoordinate(
      std::int64_t{to.x} - MoveAnchorOffset(source.XPegType, source.XPegCustom, size.Width));
  const int y = gfx::clampCoordinate(
      std::int64_t{to.y} - MoveAnchorOffset(source.YPegType, source.YPegCustom, size.Height));

  TxDispatchForm* form = CurrentForm();
  // Position management is switched off before either the animated path or the jump.
  object->SetPositionManaged(false);
  // A move that is not on the shown page has no timer: it jumps.
  if (duration != 0 && !nested && timer != nullptr) {
    // The borrowed item is handed to the form along with the timer and the finish action, which
    // the form receives for the animated move.
    form->StartMove(*object, duration, x, y, position_id, *timer, finish, std::move(moved));
    return true;
  }
  RxObjectState& state = object->GetState();
  // The object leaves any drop site before its position changes. PositionID records the target
  // position, or 0 for an object target.
  LeaveDropSite(form->Active(), state);
  state.PositionID = position_id;
  object->MoveTo(x, y);
  // Caught up during a seek, the move runs its finish action at once; a
  // move of Duration 0 that an event fired does not.
  if (nested) {
    // The borrowed items are released before the finish action runs, since that action may free
    // the page's objects.
    moved = BorrowedItem();
    move_object = BorrowedItem();
    RunNestedAction(finish, list, time);
  }
  return true;
}

// ---- Runners ----

// A message box that an item shows runs the loop, and a page change due
// then frees the page's objects: the runners copy what they need from their
// object before they run the first action, and touch it no more.
bool TxEvent::RunMultipleAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                                std::int32_t time) {
  if (!FormLive()) return true;
  BorrowedItem object = FindPageObject(kKindMultipleAction, action.ID);
  auto* chain = dynamic_cast<TxActionChain*>(object.get());
  if (chain == nullptr) return true;
  // The items are copied whole before the first action runs. next starts at the chain's first item
  // ID, and a value of 0 or less ends the walk.
  const std::vector<TxActionChain::Item> items = chain->ChainItems();
  bool answer = false;
  std::unordered_set<std::int32_t> visited;
  std::int32_t next = chain->FirstItemID();
  while (next > 0) {
    // An ID met twice ends the chain. For example, items 1 → 2 → 1 run items 1 and 2, then log and
    // answer with item 2's answer.
    if (!visited.insert(next).second) {
      LogError("[Event] Multiple action ID=" + std::to_string(action.ID) +
               ": its items lead back to item ID=" + std::to_string(next));
      break;
    }
    const auto item = std::find_if(items.begin(), items.end(),
                                   [next](const TxActionChain::Item& i) { return i.ID == next; });
    // An ID that names no item ends the chain. If no action has run yet, the answer is false.
    if (item == items.end()) break;
    next = item->NextID;
    answer = DispatchAction(item->Action, nested, list, time);
    // The first false answer stops the chain and is returned.
    if (!answer) break;
  }
  return answer;
}

bool TxEvent::RunConditionalAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                                   std::int32_t time) {
  if (!FormLive()) return true;
  BorrowedItem object = FindPageObject(kKindConditionalAction, action.ID);
  auto* branch = dynamic_cast<TxActionBranch*>(object.get());
  if (branch == nullptr) return true;
  // The condition may run a function's error action: the branches are
  // copied before it is evaluated.
  const RxSourceRef condition = branch->BranchCondition();
  const RxActionRef on_true = branch->BranchOnTrue();
  const RxActionRef on_false = branch->BranchOnFalse();
  // The branch object is not touched after the condition has been evaluated.
  return DispatchAction(EvalBoolean(condition) ? on_true : on_false, nested, list, time);
}

bool TxEvent::RunRepeatedAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                                std::int32_t time) {
  if (!FormLive()) return true;
  BorrowedItem object = FindPageObject(kKindRepeatedAction, action.ID);
  auto* loop = dynamic_cast<TxActionLoop*>(object.get());
  if (loop == nullptr) return true;
  const std::int32_t array_id = loop->ArrayID();
  const bool check_at_start = loop->CheckAtStart();
  const RxSourceRef break_condition = loop->BreakCondition();
  const RxActionRef step = loop->LoopAction();
  // The loop object is released before any action runs.
  object = BorrowedItem();
  bool answer = true;
  // With no array, or a family not found on the page, the loop runs nothing and answers true.
  if (array_id <= 0) return answer;
  BorrowedItem family_object = FindPageObject(kKindArrayFamily, array_id);
  auto* family = dynamic_cast<TxIndexedFamily*>(family_object.get());
  if (family == nullptr) return answer;
  family->ResetIndex();
  // A pass at a larger index than every pass before it moves the loop on,
  // and the family's indices are finite: such passes are not counted. An
  // action that keeps setting the index back makes passes that do not move
  // on; the cap on those ends the loop.
  int stalled = 0;
  std::int32_t highest = family->IndexValue();
  for (bool first = true;; first = false) {
    const std::int32_t value = family->IndexValue();
    // stalled counts every pass that does not reach a new highest index, not only consecutive
    // ones. For example, indices 1, 2, 3 never stall, while an action that keeps setting the index
    // back to 1 adds one each pass until the cap is passed.
    if (!first && value <= highest && ++stalled > kMaxRepeatPasses) {
      LogError("[Event] Repeated action ID=" + std::to_string(action.ID) + ": stopped after " +
               std::to_string(kMaxRepeatPasses) + " passes that did not move to a larger index");
      break;
    }
    highest = std::max(highest, value);
    // Checked before the action when check_at_start is set, and after it otherwise; a true
    // condition ends the loop.
    if (check_at_start && EvalBoolean(break_condition)) break;
    answer = DispatchAction(step, nested, list, time);
    if (!answer) break;
    if (!check_at_start && EvalBoolean(break_condition)) break;
    // A live family is used again only while the shown page still holds it.
    if (!family_object.IsTemporary()) {
      const BorrowedItem again = FindPageObject(kKindArrayFamily, array_id);
      // Stops when the page no longer holds the same family object, compared by pointer.
      if (again.get() != family_object.get()) break;
    }
    // When NextIndex fails, the loop ends with the last action's answer.
    if (!family->NextIndex()) break;
  }
  return answer;
}

}  // namespace kv
