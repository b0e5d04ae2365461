// The vocabulary of actions: every action code 0 to 60 with its name, what
// it acts on, which fields of the action reference it reads, who carries it
// out and what it answers. The names are the text of a code wherever the
// player reports an action (the trace, error-list lines of the loaders).
//
// The dispatcher reads this table instead of repeating code ranges: the
// runner codes (multiple, conditional, repeated) are routed before its
// switch, the kind-loader codes are handed to the loader of `handler_kind`
// through the loader base, and every other code falls into the switch by its
// `op`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/kind_registry.h"

namespace kv {

// The codes the dispatcher refers to by name.
enum class ActionCode : std::uint8_t {
  kDoNothing = 0,
  kCloseProject = 1,
  kOpenWindow = 2,
  kOpenWindowModal = 3,
  kCloseWindow = 4,
  kGoToPage = 5,
  kFirstPageInSequence = 6,
  kPreviousPageInSequence = 7,
  kCurrentPageInSequence = 8,
  kNextPageInSequence = 9,
  kLastPageInSequence = 10,
  kShowObject = 11,
  kHideObject = 12,
  kEnableObject = 13,
  kDisableObject = 14,
  kSetFocusOnObject = 15,
  kPlayMultimedia = 16,
  kPauseMultimedia = 17,
  kStopMultimedia = 18,
  kRewindMultimedia = 19,
  kMultipleAction = 20,
  kConditionalAction = 21,
  kMove = 22,
  kEnableDrag = 23,
  kDisableDrag = 24,
  kUndoDrag = 25,
  kHighlightObject = 26,
  kRemoveHighlight = 27,
  kSetBooleanVariable = 28,
  kSetIntegerVariable = 29,
  kSetStringVariable = 30,
  kSetCaptionText = 31,
  kSetWindowDefaultPage = 32,
  kSkipMultimedia = 33,
  kResetCurrentPage = 34,
  kPlayAnimation = 35,
  kResetAnimation = 36,
  kDisplaySetupForm = 37,
  kClearPageHistory = 38,
  kExecute = 39,
  kPositionPanorama = 40,
  kMovePanorama = 41,
  kResetPanorama = 42,
  kPauseAnimation = 43,
  kSkipAnimation = 44,
  kReverseAnimation = 45,
  kPositionAnimation = 46,
  kPlayAnimationTo = 47,
  kStepAnimation = 48,
  kSetRationalVariable = 49,
  kSetArrayIndex = 50,
  kSetReturnValueAs = 51,
  kClearTexHighlights = 52,
  kSetScrollboxToTop = 53,
  kSetTexHighlight = 54,
  kSystemCommand = 55,
  kResetInputBox = 56,
  kSetTexObjectText = 57,
  kSetRealVariable = 58,
  kRepeatedAction = 59,
  kSetStringBuffer = 60,
};

inline constexpr int kLastActionCode = 60;

// What the row named by the reference's ID is.
enum class ActionTargetKind : std::uint8_t {
  kNothing,        // no row (codes 0 and 25)
  kProject,        // the project itself
  kKind,           // a row of the kind in `target_kind`
  kVisibleObject,  // an object of a visible kind; its kind is the low byte of Modifier
  kPageSequence,   // a page sequence
  kShownPage,      // the page the current window shows
  kSetupDialog,    // the dialog of the saved-state folder
  kVisitedPages,   // the project's set of visited pages
  kWebAddress,     // the web address configured for the player
  kResource,       // a resource row of the project
  kOperand,        // an operand given by ID and type
};

// Who carries a code out.
enum class ActionHandler : std::uint8_t {
  kDispatcher,  // the dispatcher's own switch
  kRunner,      // routed before the switch to the runner of its kind
  kKindLoader,  // handed to the loader of `handler_kind`
};

// What the dispatcher answers for a code. The loaders that carry out codes
// for their kinds answer True as well.
enum class ActionAnswer : std::uint8_t {
  kTrue,
  kFalse,
  kRun,  // the answer of what the runner ran (chain, branch or loop)
};

// What the ID field means.
enum class ActionIdUse : std::uint8_t {
  kUnused,
  kRow,              // the row acted on
  kWindowOrCurrent,  // a window; 0 = the current window
  kPageOrHistory,    // a page; 0 = the window's start page; -1 back, -2 forward
  kSequenceOrShown,  // a sequence; 0 = the sequence of the shown page
  kAssignmentRule,   // the assignment or its target (see IsAssignment)
  kOperandID,        // the ID of an operand
};

// What the Detail field means.
enum class ActionDetailUse : std::uint8_t {
  kUnused,
  kAssignmentRule,     // 1 to 29999: the assignment (ID is then the target)
  kPanoramaPosition,   // a position of the panorama, when Modifier is 0
  kPanoramaMove,       // a move of the panorama
  kAnimationPosition,  // a position of the animation
};

// What the Modifier field means.
enum class ActionModifierUse : std::uint8_t {
  kUnused,
  kObjectKind,      // the kind code of the target (low byte)
  kPanoramaCorner,  // -1 to -4: a corner of the picture
  kFrameCount,      // a number of animation frames, -32767 to 32767
  kLinkNumber,      // a link of a TeX object
  kOperandType,     // the operand type (low byte)
};

struct ActionCodeInfo {
  std::uint8_t code;
  std::string_view name;
  ActionTargetKind target;
  KindCode target_kind;  // the kind of the row, for target kKind; 0 otherwise
  ActionIdUse id;
  ActionDetailUse detail;
  ActionModifierUse modifier;
  ActionHandler handler;
  KindCode handler_kind;  // the kind whose loader runs it, for kKindLoader; 0 otherwise
  ActionAnswer answer;
};

// Facts about codes; stateless, used without an instance.
class TxActUtils {
 public:
  // The name of a code 0 to 60; leaves `text` empty for any other code.
  static void ActionName(int code, std::string& text);
  // The same name as a view; empty for a code outside 0 to 60.
  static std::string_view NameOf(int code);
  // The row of a code 0 to 60; none for any other code, which names no action.
  static const ActionCodeInfo* Find(int code);

  // The value-setting codes (28 to 31, 49, 50, 57, 58): the assignment's
  // TargetType decides what is set, not the code.
  static bool IsAssignment(int code);
  // The codes of the dispatcher's object actions (11 to 15, 26, 27), whose
  // target kind is the low byte of Modifier.
  static bool IsObjectAction(int code);
};

}  // namespace kv
