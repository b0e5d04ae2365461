// An action reference as stored in the rows of many kinds: what to do
// (the action code, 0 to 60), to what (the target ID), and two parameters.
// The dispatcher runs it; the loaders of some kinds run the codes of their
// kind when the dispatcher hands them over (TxHelper::RunAction).
#pragma once

#include <cstdint>

namespace kv {

struct RxActionRef {
  std::int32_t Action = 0;
  std::int32_t ID = 0;
  std::int32_t Detail = 0;
  std::int32_t Modifier = 0;
};

}  // namespace kv
