// In the test executables a refused builder request fails the running test.
// The linker is told to keep this file (see tests/CMakeLists.txt), as no
// test refers to it by name.
#include <gtest/gtest.h>

#include "support/builder_failure.h"

extern "C" {
int kv_builder_failures_fail_tests = 0;
}

namespace {

void FailTest(const std::string& what) { ADD_FAILURE() << what; }

[[maybe_unused]] const bool installed = (kv::test::SetBuilderFailureHandler(&FailTest), true);

}  // namespace
