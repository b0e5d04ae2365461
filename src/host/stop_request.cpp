/*
 * Keeps the first stop signal in an atomic and hands it to the attached handler by posting a task
 * to the application's loop, whether the request comes before Attach or after it.
 */
#include "host/stop_request.h"

#include "platform/ui/application.h"

namespace kv {

bool StopRequest::Request(int signal) {
  std::lock_guard<std::mutex> lock(mutex_);
  int none = 0;
  // Only the swap from 0 succeeds, so every later request leaves the first signal in place.
  if (!signal_.compare_exchange_strong(none, signal)) return false;
  if (app_ != nullptr && handler_) app_->post([handler = handler_, signal] { handler(signal); });
  return true;
}

void StopRequest::Attach(ui::Application& app, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  app_ = &app;
  handler_ = std::move(handler);
  if (const int signal = signal_.load(); signal != 0)
    app_->post([handler = handler_, signal] { handler(signal); });
}

void StopRequest::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  app_ = nullptr;
  handler_ = nullptr;
}

}  // namespace kv
