// A request to stop the run, made from any thread (the signal watcher) and
// carried out on the loop's thread: the first request is remembered and
// handed, through the loop, to whoever runs the project now or starts it
// later.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace kv {
namespace ui {
class Application;
}

class StopRequest {
 public:
  using Handler = std::function<void(int signal)>;

  // Any thread. Answers false when a stop had been requested before.
  bool Request(int signal);
  // The signal of the first request, 0 when none.
  int Signal() const { return signal_.load(); }

  // Loop thread: requests are handed to handler through app's loop from now
  // on (one that came before is handed at once); Detach ends it.
  void Attach(ui::Application& app, Handler handler);
  void Detach();

 private:
  std::atomic<int> signal_{0};
  std::mutex mutex_;
  ui::Application* app_ = nullptr;
  Handler handler_;
};

}  // namespace kv
