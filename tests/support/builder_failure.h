// How the builders report a request they refuse (a file name without a pack
// key, a pack that cannot be written). Tools get a line on standard error;
// the test support installs a handler that fails the running test.
#pragma once

#include <string>

namespace kv::test {

using BuilderFailureHandler = void (*)(const std::string& what);

// Installs handler (null: back to standard error); answers the previous one.
BuilderFailureHandler SetBuilderFailureHandler(BuilderFailureHandler handler);
void ReportBuilderFailure(const std::string& what);

}  // namespace kv::test
