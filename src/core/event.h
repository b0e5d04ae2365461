// The action dispatcher: TxEvent runs action references (RxActionRef).
// Every event that does something (a click, a key, a page start, the end of
// a move, a sync point, a function's error) ends in TxEvent::RunAction.
//
// The dispatcher keeps nothing between calls: whichever form's dispatcher
// runs an action, the action acts on the project's current window (the most
// recently activated) and on that window's runtime form. Its effects that
// take time are deferred through that form: a page change is a pending page
// plus the form's event timer, a close is a close request, a repaint is the
// form's repaint timer.
//
// What the dispatcher does not run itself reaches the kinds through seams,
// never through kind classes (they live above core/):
//   - the runtime form answers TxDispatchForm (its live flag, shown page,
//     pending page, repaint timer, live page container);
//   - the kinds of multiple, conditional and repeated actions and of array
//     families implement TxActionChain, TxActionBranch, TxActionLoop and
//     TxIndexedFamily; the values the evaluator reads and the assignments
//     set come through the seams of evaluator.h and assignment_rule.h;
//   - enabling, disabling and highlighting click-drag objects go through the
//     operations installed with SetClickDragActions;
//   - the codes of kinds not run here are handed to the kind's loader
//     (TxHelper::RunAction); a kind with no loader answers as for an
//     object that does not exist.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/action_ref.h"
#include "core/assignment_rule.h"
#include "core/evaluator.h"
#include "core/helper.h"
#include "core/kind_registry.h"
#include "core/moving.h"
#include "core/nesting.h"
#include "core/visible_object.h"
#include "store/variant.h"

namespace kv {

namespace os {
class SettingsStore;
}
namespace ui {
class Timer;
}

class TxActive;
class TxEntity;
class TxEvent;
class TxProject;
class TxWindow;

// What the dispatcher asks of the current window's runtime form (the
// runtime window form implements it; its members of the same names serve).
class TxDispatchForm {
 public:
  virtual ~TxDispatchForm() = default;
  // False while the form builds a page or the project closes: actions then
  // do nothing and answer True.
  virtual bool Live() const = 0;
  virtual void SetLive(bool on) = 0;
  // The ID of the page the form shows, 0 when none.
  virtual std::int32_t PageID() const = 0;
  // The form's live page container; none before its first page.
  virtual TxActive* Active() const = 0;
  // PendingPage := page_id and the 1 ms event timer enabled: the page is
  // shown (or built again) on the timer's next tick.
  virtual void RequestPage(std::int32_t page_id) = 0;
  // Enables the repaint timer.
  virtual void RequestRepaint() = 0;
  // The drop site of the last drop on the form, 0 when none.
  virtual std::int32_t LastDropID() const = 0;
  // The form's active drag set ("Enable drag"), 0 for none.
  virtual std::int32_t DragSetID() const { return 0; }
  virtual void SetDragSetID(std::int32_t /*id*/) {}
  // The hover highlight forgets the object (it is being disabled).
  virtual void ForgetHotObject(TxEntity& /*object*/) {}
  // The page sequence of the shown page (its PageSeqID), 0 for none.
  virtual std::int32_t ShownPageSeqID() const { return 0; }
  // The page a sequence action of mode 0 to 4 (first, previous, current,
  // next, last) goes to from the form's cursor of the sequence; 0 for none.
  virtual std::int32_t SequencePage(std::int32_t /*sequence_id*/, int /*mode*/) const { return 0; }
  // The form's cursor of the sequence, when it has one, moves to page_id.
  virtual void SetSequenceCurrent(std::int32_t /*sequence_id*/, std::int32_t /*page_id*/) {}
  // Starts a timed move of object to (to_x, to_y) on the move's timer;
  // finish runs after the last step. keep holds the object when the loan
  // owns it (a temporary). A form without timed effects moves nothing.
  virtual void StartMove(TxVisibleObject& /*object*/, std::int32_t /*duration_ms*/,
                         std::int32_t /*to_x*/, std::int32_t /*to_y*/, std::int32_t /*position_id*/,
                         ui::Timer& /*timer*/, const RxActionRef& /*finish*/,
                         BorrowedItem /*keep*/) {}
};

// A multiple action: items linked by NextID, starting at FirstItemID.
class TxActionChain {
 public:
  struct Item {
    std::int32_t ID = 0;
    std::int32_t NextID = 0;
    RxActionRef Action;
  };
  virtual ~TxActionChain() = default;
  virtual std::int32_t FirstItemID() = 0;
  virtual const std::vector<Item>& ChainItems() = 0;
};

// A conditional action: a condition operand and two actions.
class TxActionBranch {
 public:
  virtual ~TxActionBranch() = default;
  virtual RxSourceRef BranchCondition() = 0;
  virtual RxActionRef BranchOnTrue() = 0;
  virtual RxActionRef BranchOnFalse() = 0;
};

// A repeated action: one action run once per index of an array family.
class TxActionLoop {
 public:
  virtual ~TxActionLoop() = default;
  virtual std::int32_t ArrayID() = 0;
  virtual bool CheckAtStart() = 0;
  virtual RxSourceRef BreakCondition() = 0;
  virtual RxActionRef LoopAction() = 0;
};

// An array family as the repeated action walks it, the evaluator reads its
// index (operand type 13) and an assignment sets it (target type 2).
class TxIndexedFamily {
 public:
  virtual ~TxIndexedFamily() = default;
  // The index with the smallest Index value becomes current.
  virtual void ResetIndex() = 0;
  // The next larger Index value becomes current; false when there is none.
  virtual bool NextIndex() = 0;
  // The Index value of the current index.
  virtual std::int32_t IndexValue() = 0;
  // The index whose Index value equals value becomes current.
  virtual void SetIndexValue(std::int32_t value) = 0;
};

// The object actions of click-drag objects (the kinds above core/ install
// them). Each skips other kinds with an error-list line itself.
struct ClickDragActions {
  void (*enable)(TxEntity* target) = nullptr;
  void (*disable)(TxEntity* target) = nullptr;
  void (*highlight)(TxEntity* target, bool immediate) = nullptr;
  void (*remove_highlight)(TxEntity* target, bool immediate) = nullptr;
};

class TxEvent {
 public:
  // Deepest nesting of runners (multiple, conditional, repeated actions and
  // the error actions of functions): a deeper action is not run, answers
  // False and leaves an error-list line, and the run it belongs to stops
  // (core/nesting.h). Function evaluations have a limit of their own.
  static constexpr int kMaxNesting = NestingGuard::kMaxActions;
  // Passes one repeated action may make that do not move to a larger index
  // than its earlier passes: an action that keeps setting its family's index
  // back would loop for ever. The cap ends the loop with an error-list line;
  // passes that move on are not counted.
  static constexpr int kMaxRepeatPasses = 65536;
  // The player's setting that holds the web address of "Execute".
  static constexpr const char* kSettingsKey = "software\\kvplay\\Player";
  static constexpr const char* kWebAddressName = "WebAddress";

  // Opens a path or an address with the desktop's program.
  using Opener = std::function<bool(std::string_view target)>;

  TxEvent() = default;

  // Dispatches (not nested), then enables the repaint timer of the form of
  // the window that is current afterwards, whatever the answer.
  bool RunAction(const RxActionRef& action, LxMultimediaStatus* list = nullptr,
                 std::int32_t time = 0);
  // Dispatches nested: immediate shows and hides, no repaint.
  bool RunNestedAction(const RxActionRef& action, LxMultimediaStatus* list = nullptr,
                       std::int32_t time = 0);
  bool DispatchAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                      std::int32_t time);
  bool ExecuteAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                     std::int32_t time);

  bool RunMultipleAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                         std::int32_t time);
  bool RunConditionalAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                            std::int32_t time);
  bool RunRepeatedAction(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                         std::int32_t time);
  bool ObjectAction(const RxActionRef& action, LxMultimediaStatus* list, std::int32_t time,
                    bool nested);
  // Code 22: carries the move's object so that its anchor lands on the
  // destination, at once (Duration 0, or nested) or on the move's timer;
  // always True. Only a nested move runs its finish action at once.
  bool MoveObject(const RxActionRef& action, bool nested, LxMultimediaStatus* list,
                  std::int32_t time);
  // The anchor of one axis of a moved object: peg type 0 gives 0, 1 half
  // the size (truncated), 2 the size, 3 the custom value, any other 0.
  static std::int64_t MoveAnchorOffset(int peg_type, std::int32_t custom, std::int32_t size);
  bool SetStringBuffer(const RxActionRef& action);
  bool ShowSetupForm();

  // An object of the shown page: the live one, else the instance of (kind,
  // id) on the shown page borrowed from the container (perhaps a temporary
  // owned by the loan). Empty when there is none.
  BorrowedItem FindPageObject(KindCode kind, std::int32_t id);
  // The current window's runtime form; none without a current window.
  TxDispatchForm* CurrentDispatchForm() const { return CurrentForm(); }
  // A registered variable, function, colour or system font; else the
  // registered instance of (kind, id) on the shown page; else none.
  TxEntity* FindProjectItem(KindCode kind, std::int32_t id);
  // The item of the array's element at its family's current index on the
  // current window's page (TxActive::FindArrayElementObject); 0 for none.
  std::int32_t CurrentArrayElement(std::int32_t array_id);
  static void SnapshotObjectState(TxEntity* object, LxMultimediaStatus* list, std::int32_t time);
  // Puts a recorded state back on the object of the current window's page
  // (a backward seek of the open clip undoing what an action changed).
  void RestoreObjectState(const RxMultimediaStatus& record);

  // Runs the assignment of a value-setting code (28 to 31, 49, 50, 57, 58)
  // by the assignment rule (assignment_rule.h); always True.
  bool Assign(const RxActionRef& action);

  // ---- Values (evaluator.cpp) ----
  // Each evaluator reads the operand types of its own value type and gives
  // its neutral value for the others; an operand type outside 0 to 16 also
  // leaves an error-list line.
  bool EvalBoolean(const RxSourceRef& operand);
  std::int32_t EvalInteger(const RxSourceRef& operand);
  std::string EvalString(const RxSourceRef& operand);
  // A packed fraction.
  std::int32_t EvalRational(const RxSourceRef& operand);
  double EvalReal(const RxSourceRef& operand);
  // Operand types 3 to 8, 10 to 12 and 15; false for the others.
  bool EvalState(const RxSourceRef& operand);
  // The operand by the evaluator of the value type (Type and 127): a
  // Boolean, an integer (also for a fraction), a text or a real; Null for
  // a code that names no type.
  Variant EvalValue(std::int32_t value_type, const RxSourceRef& operand);
  // The variable's value; Null when it is not found.
  Variant VariableValue(std::int32_t variable_id);
  // The value of variable id (kind 15) or the result of real function id
  // (kind 17) as a real; 0.0 for any other kind.
  double RealOperand(KindCode kind, std::int32_t id);

  // The function evaluators: the result of function id for the value type,
  // the neutral value when no registered function has that ID. Functions
  // nested deeper than NestingGuard::kMaxFunctions stop the evaluation with
  // an error-list line: every function of it gives the neutral value and no
  // error action runs until the outermost function returns (core/nesting.h).
  bool BooleanFunction(std::int32_t function_id);
  std::int32_t IntegerFunction(std::int32_t function_id);
  std::string StringFunction(std::int32_t function_id);
  std::int32_t RationalFunction(std::int32_t function_id);
  double RealFunction(std::int32_t function_id);

  // ---- Seams (process-wide; tests install their own) ----
  static void SetClickDragActions(const ClickDragActions& actions);
  // With none set, the desktop's opener (an argument vector, never a shell).
  static void SetOpener(Opener opener);
  // With none set, the user's settings store.
  static void SetSettings(const os::SettingsStore* settings);
  // Shows the setup dialog modally over the current window (the host
  // installs it); with none set "Display setup form" leaves an error line.
  static void SetSetupForm(std::function<void()> show);

 private:
  TxProject* CurrentProject() const;
  TxWindow* CurrentWindow() const;
  TxDispatchForm* CurrentForm() const;
  bool FormLive() const;
  void TraceAction(const RxActionRef& action) const;
  // Hands the code to the loader of kind: its answer, or absent_answer when
  // the kind has no loader or the loader does not run the code.
  bool HandToLoader(KindCode kind, const RxActionRef& action, bool absent_answer,
                    const RxActionContext& context);
  bool GoToPage(const RxActionRef& action);
  // Codes 6 to 10: the page of the sequence that the code's mode names.
  bool SequenceAction(const RxActionRef& action, int mode);
  bool CloseWindowAction(const RxActionRef& action);
  bool SetWindowDefaultPage(const RxActionRef& action);
  // Codes 23 and 24: the current form's active drag set becomes the set of
  // the shown page that ID names, or none; always True.
  bool DragSetAction(const RxActionRef& action, bool enable);
  bool SetReturnValueAs(const RxActionRef& action);
  bool OpenWebAddress();
  bool OpenResourceFile(const RxActionRef& action);
  // Where a move's target puts the anchor: a position's point (and its ID)
  // or another object's stored top-left; false, with an error-list line,
  // when the target cannot be had.
  bool MoveDestination(const RxMoveEnd& target, const std::string& move, gfx::Point& point,
                       std::int32_t& position_id);
  // Computes function id with its evaluator for one result type, within
  // the function nesting limit; neutral when there is no such function.
  template <class Result>
  Result ComputeFunction(std::int32_t function_id, Result neutral,
                         Result (TxFunctionValue::*result)(TxEvent&));
  // The assignment's operand and target: the registered assignment, else
  // one loaded for the occasion; false when it has no row.
  bool ReadAssignment(std::int32_t assignment_id, RxSourceRef& source, RxAssignTarget& target);
  // Sets the text of caption (1) or TeX object (21) id, or says that its
  // kind cannot take it.
  void SetObjectText(KindCode kind, std::int32_t id, const std::string& text,
                     std::int32_t assignment_id);
  void SetFamilyIndex(std::int32_t family_id, std::int32_t value, std::int32_t assignment_id);
};

}  // namespace kv
