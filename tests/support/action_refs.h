#pragma once
// Action references as the tests' rows write them: the code first, then the
// target ID, the modifier and the detail.
#include <cstdint>

#include "core/action_ref.h"

namespace kv::test {

inline RxActionRef Act(int code, std::int32_t id = 0, std::int32_t modifier = 0,
                       std::int32_t detail = 0) {
  return RxActionRef{code, id, detail, modifier};
}

}  // namespace kv::test
