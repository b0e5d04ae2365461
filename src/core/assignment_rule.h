// What the value-setting actions set. The codes 28 to 31, 49, 50, 57 and
// 58 name an assignment and a target by the assignment rule: when Detail
// lies from 1 to 29999 it is the assignment and ID the target; otherwise ID
// is the assignment and its own TargetID the target (and when no row of
// that ID can be read, Detail is the assignment and ID the target). The
// assignment's TargetType, not the code, decides what is set; its operand
// is evaluated with the evaluator of the target's type. TxEvent::Assign
// (assignment_rule.cpp) runs it.
//
// The kinds above core/ take part through seams: assignments implement
// TxAssignmentRow, variables TxValueHolder (evaluator.h), captions and TeX
// objects TxTextTarget, array families TxIndexedFamily (event.h). A target
// whose kind does not fill its seam is skipped with an error-list line.
#pragma once

#include <cstdint>
#include <string>

#include "core/evaluator.h"

namespace kv {

// Target types of an assignment.
enum TargetType : std::int32_t {
  kTargetVariable = 0,  // the variable's value (kind 15)
  kTargetCaption = 1,   // the caption's displayed text (kind 1)
  kTargetFamily = 2,    // the array family's current index (kind 12)
  kTargetTex = 3,       // the TeX object's text, typeset again (kind 21)
};
inline constexpr std::int32_t kLastTargetType = kTargetTex;

// The Detail values from 1 to this name the assignment of a value-setting action.
inline constexpr std::int32_t kLastAssignmentDetail = 29999;

struct RxAssignTarget {
  std::int32_t TargetType = 0;  // the low byte of the stored column
  std::int32_t TargetID = 0;
};

// An assignment: its operand and its target.
class TxAssignmentRow {
 public:
  virtual ~TxAssignmentRow() = default;
  virtual RxSourceRef AssignedSource() = 0;
  virtual RxAssignTarget AssignedTarget() = 0;
};

// A page object whose text an assignment sets: a caption's displayed text,
// a TeX object's text (typeset again). It repaints itself.
class TxTextTarget {
 public:
  virtual ~TxTextTarget() = default;
  virtual void SetAssignedText(const std::string& text) = 0;
};

// Deleting a target (a variable, a caption, a TeX object) takes its
// assignments with it: the current project drops the registered ones, and
// in the table store their rows are deleted. A packed project keeps them.
void DeleteAssignmentsOf(const RxAssignTarget& target);

}  // namespace kv
