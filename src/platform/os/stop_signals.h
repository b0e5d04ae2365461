// The signals that ask a program to stop: interrupt (Ctrl+C), terminate and
// hang-up. Block() keeps them from every thread that starts afterwards; a
// StopSignals watcher then takes them on a thread of its own and hands each
// to its handler, on that thread. The handler may only do what is safe from
// another thread (post work to the loop, store a flag).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace kv::os {

class StopSignals {
 public:
  // Blocks the stop signals in the calling thread, and so in every thread
  // it starts later: call it first thing in main.
  static void Block();

  explicit StopSignals(std::function<void(int signal)> handler);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void Watch();

  std::function<void(int)> handler_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace kv::os
