#include "core/nesting.h"

namespace kv {
namespace {

int g_actions = 0;
int g_functions = 0;
bool g_stopped = false;

}  // namespace

NestingGuard::NestingGuard(NestingLevel level) : level_(level) {
  if (g_stopped) return;
  int& depth = level == NestingLevel::kAction ? g_actions : g_functions;
  const int limit = level == NestingLevel::kAction ? kMaxActions : kMaxFunctions;
  if (depth >= limit) {
    g_stopped = true;
    tripped_ = true;
    return;
  }
  ++depth;
  entered_ = true;
}

NestingGuard::~NestingGuard() {
  if (!entered_) return;
  --(level_ == NestingLevel::kAction ? g_actions : g_functions);
  if (g_actions == 0 && g_functions == 0) g_stopped = false;
}

bool NestingGuard::Stopped() { return g_stopped; }

}  // namespace kv
