// How deep actions (runners, error actions) and function evaluations are
// nested, over every dispatcher (everything runs on one thread). Project
// data can make both recurse without end: a branch that runs itself, a
// function whose operand is itself, an error action that computes the same
// function again. Each has a depth limit; the guard that reaches one stops
// the run it belongs to, and its caller writes the one error-list line.
// While a run is stopped no action runs and no function is computed, so a
// cycle that branches cannot multiply its attempts:
// - an action past its limit stops the whole run, until the outermost
//   action or evaluation returns;
// - a function past its limit stops only the evaluation: once the
//   outermost function returns (with its neutral value), the actions of the
//   event that computed it run on.
#pragma once

namespace kv {

enum class NestingLevel { kAction, kFunction };

class NestingGuard {
 public:
  // Projects count by recursion (a conditional whose branch runs a
  // multiple action that runs the conditional again: two levels a pass), so
  // actions nest a few thousand deep. The deepest level, a move whose
  // finish action is run at once, takes under 2.5 KiB of stack in the
  // sanitized build, so the deepest nesting stays within 5 MiB.
  static constexpr int kMaxActions = 2048;
  // Functions built on functions (a sum of a sum of ...) nest a thousand
  // deep and more. A level takes under 2 KiB of stack in the sanitized
  // build (a string function; an integer one 1.7 KiB), so functions at
  // their limit on top of actions at theirs stay within 7 MiB.
  static constexpr int kMaxFunctions = 1024;

  explicit NestingGuard(NestingLevel level);
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  // False when the run is stopped or this level would pass its limit: the
  // caller then runs or computes nothing.
  bool Entered() const { return entered_; }
  // True for the guard that reached the limit and stopped the run.
  bool Tripped() const { return tripped_; }

  // Whether a run is stopped now (for tests).
  static bool Stopped();

 private:
  NestingLevel level_;
  bool entered_ = false;
  bool tripped_ = false;
};

}  // namespace kv
