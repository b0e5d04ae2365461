// The arithmetic of timed effects and of the wipe transitions of layered
// objects, as pure geometry that the window form paints with. Effects run in
// 20 ms steps measured from their start, so a late tick catches up.
#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"

namespace kv {

inline constexpr std::int32_t kEffectStepMs = 20;

// Transition types of the InType and OutType columns: 0 none, 1 to 4 a wipe
// from that edge; any other value copies the whole object at every step.
enum TransitionType : int {
  kTransitionNone = 0,
  kWipeFromLeft = 1,
  kWipeFromRight = 2,
  kWipeFromTop = 3,
  kWipeFromBottom = 4,
};

// The number of steps of an effect: the duration div 20, at least 1 (so a
// duration of 1 to 19 ms, and even 0 or less, is one step).
std::int32_t EffectSteps(std::int32_t duration_ms);

// The step reached elapsed_ms after the start: elapsed / 20 rounded to the
// nearest integer (halves to even), never above steps, never below 0.
std::int32_t EffectStepAt(std::int64_t elapsed_ms, std::int32_t steps);

// The part of the object's transition picture copied onto the window at step
// `step` of `steps`: the object's rectangle reaches one pixel beyond its right
// and bottom edges; a show (in) uncovers it from the named edge, a hide
// covers it from the same edge. `bounds` are the object's state bounds.
// Steps below 1 count as 1; the step is kept within 0..steps.
gfx::Rect TransitionRect(int type, bool in, std::int32_t steps, std::int32_t step,
                         const gfx::Rect& bounds);

}  // namespace kv
