// Lets the program's loop run its pending work (repaints, timers, posted
// work) in the middle of a long store operation. The store cannot name the
// loop, which lives on a floor above it, so the program hands it one; with
// none, nothing runs.
#pragma once

namespace kv {

class LoopPump {
 public:
  virtual ~LoopPump() = default;
  virtual void Pump() {}
};

}  // namespace kv
