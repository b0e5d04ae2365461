/*
 * Hands interrupt, terminate and hang-up to a handler on a watcher thread. The constructor blocks
 * them in the calling thread, then starts the watcher, which takes pending signals with
 * sigtimedwait. The destructor sets done_ and joins.
 */
#include "platform/os/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace kv::os {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void StopSignals::Block() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(std::function<void(int)> handler) : handler_(std::move(handler)) {
  // The watcher thread inherits this mask, so the signals wait for sigtimedwait.
  Block();
  thread_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

void StopSignals::Watch() {
  const sigset_t set = StopSet();
  // A short timeout lets the watcher see that it is being stopped.
  const timespec tick{0, 100 * 1000 * 1000};
  while (!done_) {
    const int signal = sigtimedwait(&set, nullptr, &tick);
    // A timeout or an interrupted wait gives -1 and is skipped.
    if (signal > 0 && handler_) handler_(signal);
  }
}

}  // namespace kv::os
