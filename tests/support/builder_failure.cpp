/*
 * Keeps one process-wide handler for refused builder requests: SetBuilderFailureHandler swaps it,
 * and ReportBuilderFailure calls it or prints to standard error when none is set.
 */
#include "support/builder_failure.h"

#include <iostream>

namespace kv::test {
namespace {

void PrintFailure(const std::string& what) { std::cerr << "builder: " << what << "\n"; }

constinit BuilderFailureHandler current_handler = nullptr;

}  // namespace

// Answers the old handler so a caller can restore it.
BuilderFailureHandler SetBuilderFailureHandler(BuilderFailureHandler handler) {
  BuilderFailureHandler previous = current_handler;
  current_handler = handler;
  return previous;
}

void ReportBuilderFailure(const std::string& what) {
  (current_handler != nullptr ? current_handler : PrintFailure)(what);
}

}  // namespace kv::test
