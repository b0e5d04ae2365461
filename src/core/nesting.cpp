/*
 * Keeps one nesting count per level and the stopped level as process-wide state; a guard raises
 * its count on entry, lowers it on exit, and the first to meet a limit stops the run.
 */
#include "core/nesting.h"

#include <optional>

namespace kv {
namespace {

int g_actions = 0;
int g_functions = 0;
// The level whose limit stopped the run; none while it runs.
std::optional<NestingLevel> g_stopped_by;

}  // namespace

NestingGuard::NestingGuard(NestingLevel level) : level_(level) {
  if (g_stopped_by) return;
  int& depth = level == NestingLevel::kAction ? g_actions : g_functions;
  const int limit = level == NestingLevel::kAction ? kMaxActions : kMaxFunctions;
  if (depth >= limit) {
    g_stopped_by = level;
    tripped_ = true;
    return;
  }
  ++depth;
  entered_ = true;
}

NestingGuard::~NestingGuard() {
  if (!entered_) return;
  --(level_ == NestingLevel::kAction ? g_actions : g_functions);
  if (g_functions > 0) return;
  // Reached only with no function open: a function stop clears here, an action stop only once the
  // action count is 0 too.
  if (g_stopped_by == NestingLevel::kFunction || g_actions == 0) g_stopped_by.reset();
}

bool NestingGuard::Stopped() { return g_stopped_by.has_value(); }

}  // namespace kv
