/*
 * Turns elapsed time into effect steps and a step into the part of a wipe to copy, working in
 * 64-bit arithmetic and clamping the edges back to int.
 */
#include "core/transition.h"

#include <algorithm>
#include <limits>

namespace kv {
namespace {

// Saturates a 64-bit coordinate to the int range, so an edge past the int limits becomes INT_MIN
// or INT_MAX instead of wrapping.
int Clamp(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

std::int32_t EffectSteps(std::int32_t duration_ms) {
  // Integer division truncates toward zero, so 59 ms gives 2 steps, and any negative duration
  // gives 0 or less before the max lifts it to 1.
  return std::max<std::int32_t>(1, duration_ms / kEffectStepMs);
}

std::int32_t EffectStepAt(std::int64_t elapsed_ms, std::int32_t steps) {
  if (elapsed_ms <= 0 || steps <= 0) return 0;
  std::int64_t q = elapsed_ms / kEffectStepMs;
  const std::int64_t r = elapsed_ms % kEffectStepMs;
  // Rounds halves to even: 30 ms gives q 1 and r 10, r*2 equals 20 and q is odd, so step 2; 50 ms
  // gives q 2 and r 10, which stays 2.
  if (r * 2 > kEffectStepMs || (r * 2 == kEffectStepMs && q % 2 != 0)) ++q;
  return static_cast<std::int32_t>(std::min<std::int64_t>(q, steps));
}

gfx::Rect TransitionRect(int type, bool in, std::int32_t steps, std::int32_t step,
                         const gfx::Rect& bounds) {
  const std::int64_t n = std::max<std::int32_t>(1, steps);
  const std::int64_t s = std::clamp<std::int64_t>(step, 0, n);
  // Bounds come from stored columns: work in 64 bits.
  std::int64_t l = bounds.left;
  std::int64_t t = bounds.top;
  const std::int64_t w = static_cast<std::int64_t>(bounds.right) - bounds.left;
  const std::int64_t h = static_cast<std::int64_t>(bounds.bottom) - bounds.top;
  std::int64_t r = l + w + 1;
  std::int64_t b = t + h + 1;
  const std::int64_t k = in ? s : n - s;  // the part still (or already) visible
  switch (type) {
    case kWipeFromLeft:
      if (in)
        r = l + (w * k) / n;
      else
        l = r - (w * k) / n;
      break;
    case kWipeFromRight:
      if (in)
        l = r - (w * k) / n;
      else
        r = l + (w * k) / n;
      break;
    case kWipeFromTop:
      if (in)
        b = t + (h * k) / n;
      else
        t = b - (h * k) / n;
      break;
    case kWipeFromBottom:
      if (in)
        t = b - (h * k) / n;
      else
        b = t + (h * k) / n;
      break;
    default:
      break;
  }
  return gfx::Rect{Clamp(l), Clamp(t), Clamp(r), Clamp(b)};
}

}  // namespace kv
