// The lines of a utilities object's error list, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/utils.h"

namespace kv::test {

inline std::vector<std::string> ErrorLines(const TUtils& utils) {
  std::vector<std::string> lines;
  for (const auto& r : utils.ErrorList()) lines.push_back(r->Name);
  return lines;
}

// Whether a line of the error list holds part.
inline bool HasErrorLine(const TUtils& utils, std::string_view part) {
  for (const auto& r : utils.ErrorList())
    if (r->Name.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace kv::test
