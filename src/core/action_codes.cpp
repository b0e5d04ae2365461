/*
 * Builds a compile-time table with one ActionCodeInfo row for each action code from 0 to 60, and
 * answers questions about a code by reading its row. Small constexpr builders fill the field
 * patterns that recur, and codes 15, 55 and 60 are written out in full. A static_assert proves
 * that each row sits at the index equal to its code, so Find can index the table directly after a
 * range check. NameOf, ActionName, IsAssignment and IsObjectAction all go through Find, so a code
 * outside 0 to 60 gives an empty name or false.
 */
#include "core/action_codes.h"

#include <array>

namespace kv {
namespace {

using T = ActionTargetKind;
using I = ActionIdUse;
using D = ActionDetailUse;
using M = ActionModifierUse;
using H = ActionHandler;
using A = ActionAnswer;

// Row builders for the shapes that recur in the table.
constexpr ActionCodeInfo Plain(std::uint8_t code, std::string_view name, T target,
                               A answer = A::kTrue) {
  // No kind and no ID: the dispatcher handles the code and answers True unless told otherwise.
  // Codes 25 and 34 pass kFalse.
  return {code, name, target, 0, I::kUnused, D::kUnused, M::kUnused, H::kDispatcher, 0, answer};
}
// A row of one kind that the dispatcher's switch acts on. The ID is a plain row by default; codes
// 4 and 5 pass their special ID meanings instead.
constexpr ActionCodeInfo OnRow(std::uint8_t code, std::string_view name, KindCode kind,
                               I id = I::kRow) {
  return {code, name, T::kKind, kind, id, D::kUnused, M::kUnused, H::kDispatcher, 0, A::kTrue};
}
constexpr ActionCodeInfo Sequence(std::uint8_t code, std::string_view name) {
  // The ID names a sequence, or 0 for the sequence of the shown page.
  return {code,       name,       T::kPageSequence, 0, I::kSequenceOrShown,
          D::kUnused, M::kUnused, H::kDispatcher,   0, A::kTrue};
}
constexpr ActionCodeInfo OnObject(std::uint8_t code, std::string_view name) {
  // Modifier kObjectKind with the dispatcher as handler is the pair that IsObjectAction tests.
  return {code,       name,           T::kVisibleObject, 0, I::kRow,
          D::kUnused, M::kObjectKind, H::kDispatcher,    0, A::kTrue};
}
constexpr ActionCodeInfo Runner(std::uint8_t code, std::string_view name, KindCode kind) {
  // handler_kind stays 0 because runners are routed by code before the switch. kRun means the
  // answer is whatever the chain, branch or loop answered.
  return {code, name, T::kKind, kind, I::kRow, D::kUnused, M::kUnused, H::kRunner, 0, A::kRun};
}
constexpr ActionCodeInfo Loader(std::uint8_t code, std::string_view name, KindCode kind,
                                D detail = D::kUnused, M modifier = M::kUnused) {
  // The kind appears as both target_kind and handler_kind, so the loader of the kind acted on runs
  // the code. Detail and Modifier are set only for panorama, animation and TeX rows.
  return {code, name, T::kKind, kind, I::kRow, detail, modifier, H::kKindLoader, kind, A::kTrue};
}
constexpr ActionCodeInfo Assign(std::uint8_t code, std::string_view name) {
  // ID and Detail both follow the assignment rule; IsAssignment recognises these rows by their ID
  // use.
  return {
      code,       name,           T::kKind, kKindAssignment, I::kAssignmentRule, D::kAssignmentRule,
      M::kUnused, H::kDispatcher, 0,        A::kTrue};
}

// The array holds kLastActionCode + 1 = 61 rows. If a row were left out, the trailing rows would
// be value-initialised with code 0, and RowsInCodeOrder would then fail the build.
constexpr std::array<ActionCodeInfo, kLastActionCode + 1> kCodes{{
    Plain(0, "(do nothing)", T::kNothing),
    Plain(1, "Close project", T::kProject),
    OnRow(2, "Open or select window", kKindWindow),
    OnRow(3, "Open or select window [Modal]", kKindWindow),
    OnRow(4, "Close window", kKindWindow, I::kWindowOrCurrent),
    OnRow(5, "Go to page", kKindPage, I::kPageOrHistory),
    Sequence(6, "First page in sequence"),
    Sequence(7, "Previous page in sequence"),
    Sequence(8, "Current page in sequence"),
    Sequence(9, "Next page in sequence"),
    Sequence(10, "Last page in sequence"),
    OnObject(11, "Show object"),
    OnObject(12, "Hide object"),
    OnObject(13, "Enable object"),
    OnObject(14, "Disable object"),
    {15, "Set focus on object", T::kKind, kKindInputBox, I::kRow, D::kUnused, M::kObjectKind,
     H::kDispatcher, 0, A::kTrue},
    Loader(16, "Play multimedia", kKindMultimedia),
    Loader(17, "Pause multimedia", kKindMultimedia),
    Loader(18, "Stop multimedia", kKindMultimedia),
    Loader(19, "Rewind multimedia", kKindMultimedia),
    Runner(20, "Multiple action", kKindMultipleAction),
    Runner(21, "Conditional action", kKindConditionalAction),
    OnRow(22, "Move", kKindMove),
    OnRow(23, "Enable drag", kKindDragSet),
    OnRow(24, "Disable drag", kKindDragSet),
    Plain(25, "Undo drag", T::kNothing, A::kFalse),
    OnObject(26, "Highlight object"),
    OnObject(27, "Remove highlight from object"),
    Assign(28, "Set boolean variable"),
    Assign(29, "Set integer variable"),
    Assign(30, "Set string variable"),
    Assign(31, "Set caption text"),
    OnRow(32, "Set window's default page", kKindPage),
    Loader(33, "Skip multimedia", kKindMultimedia),
    Plain(34, "Reset current page", T::kShownPage, A::kFalse),
    Loader(35, "Play animation", kKindAnimation),
    Loader(36, "Reset animation", kKindAnimation),
    Plain(37, "Display setup form", T::kSetupDialog),
    Plain(38, "Clear page history", T::kVisitedPages),
    Plain(39, "Execute", T::kWebAddress),
    Loader(40, "Position panorama", kKindPanorama, D::kPanoramaPosition, M::kPanoramaCorner),
    Loader(41, "Move panorama", kKindPanorama, D::kPanoramaMove),
    Loader(42, "Reset panorama", kKindPanorama),
    Loader(43, "Pause animation", kKindAnimation),
    Loader(44, "Skip animation", kKindAnimation),
    Loader(45, "Reverse animation", kKindAnimation),
    Loader(46, "Position animation", kKindAnimation, D::kAnimationPosition),
    Loader(47, "Play animation to", kKindAnimation, D::kAnimationPosition),
    Loader(48, "Step animation", kKindAnimation, D::kUnused, M::kFrameCount),
    Assign(49, "Set rational variable"),
    Assign(50, "Set array index"),
    OnRow(51, "Set return value as", kKindVariable),
    Loader(52, "Clear TeX highlights", kKindTex),
    Loader(53, "Set scrollbox to top", kKindScrollBox),
    Loader(54, "Set TeX highlight", kKindTex, D::kUnused, M::kLinkNumber),
    {55, "System command", T::kResource, 0, I::kRow, D::kUnused, M::kUnused, H::kDispatcher, 0,
     A::kTrue},
    OnRow(56, "Reset input box", kKindInputBox),
    Assign(57, "Set TeX object text"),
    Assign(58, "Set real variable"),
    Runner(59, "Repeated action", kKindRepeatedAction),
    {60, "Set string buffer", T::kOperand, 0, I::kOperandID, D::kUnused, M::kOperandType,
     H::kDispatcher, 0, A::kTrue},
}};

// The table is indexed by code: each row must sit at its own code.
constexpr bool RowsInCodeOrder() {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    // The row's uint8_t code is compared with the size_t index. Row 7 must therefore have code 7.
    if (kCodes[i].code != i) return false;
  }
  return true;
}
// Evaluated at compile time, so a row inserted, dropped or misnumbered stops the build instead of
// making Find return the wrong row.
static_assert(RowsInCodeOrder(), "action code rows out of order");

}  // namespace

const ActionCodeInfo* TxActUtils::Find(int code) {
  // A negative code is rejected here before it is cast to size_t; otherwise, for example, -1 would
  // wrap to a huge index.
  if (code < 0 || code > kLastActionCode) return nullptr;
  // Points into the static constexpr table, so the pointer stays valid for the whole program.
  return &kCodes[static_cast<std::size_t>(code)];
}

std::string_view TxActUtils::NameOf(int code) {
  const ActionCodeInfo* info = Find(code);
  return info ? info->name : std::string_view{};
}

// An unknown code yields an empty view, so assign clears any earlier contents of text.
void TxActUtils::ActionName(int code, std::string& text) { text.assign(NameOf(code)); }

bool TxActUtils::IsAssignment(int code) {
  const ActionCodeInfo* info = Find(code);
  // True exactly for the rows built with Assign: 28 to 31, 49, 50, 57 and 58.
  return info && info->id == ActionIdUse::kAssignmentRule;
}

bool TxActUtils::IsObjectAction(int code) {
  const ActionCodeInfo* info = Find(code);
  // Row 15 is written out in full, but it also pairs the dispatcher with kObjectKind, so the
  // result covers 11 to 15, 26 and 27.
  return info && info->handler == ActionHandler::kDispatcher &&
         info->modifier == ActionModifierUse::kObjectKind;
}

}  // namespace kv
