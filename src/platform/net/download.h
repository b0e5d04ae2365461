// Downloading one address into one file, over http or https.
//
// The contract, held by download.cpp and its tests:
// - Only addresses that begin "http://" or "https://" (in any letter case)
//   are fetched; any other address is refused (kRefused) before anything is
//   contacted. Redirects are followed only to http or https addresses, at
//   most kMaxRedirects of them.
// - https is fetched with the peer's certificate and host name checked
//   against the system's certificate store; there is no way to turn the
//   checks off.
// - The body is written into a temporary file beside the target (the
//   target's name + ".part-" and six characters), which is renamed over the
//   target only when the whole body arrived with a 2xx status. In every
//   other case (an HTTP error status, a body cut short, a cancel, a body
//   over the limit, a failed write) the temporary file is deleted and the
//   target is left as it was. The target's folder must exist.
// - A body longer than the request's limit (default 2 GiB) ends the
//   transfer with kTooLarge, whether or not the server announced its size.
// - A transfer slower than the request's least speed (default 1 KiB a
//   second) over the request's window (default 30 s) fails (kFailed, with a
//   message that says so): a server that drips never holds a run for good.
// - DownloadToFile blocks its caller and calls the progress function on the
//   caller's thread. Download runs the same transfer on a worker thread that
//   never runs a handler: it only hands work to the poster its owner gives
//   (the application loop's post). Progress is coalesced (at most one
//   progress post waits at a time, at most one every kProgressIntervalMs
//   unless the count of bytes is final), then the result comes once. No
//   handler runs after the Download object has been destroyed.
// - Paths are in the stored form (platform/os/native_path.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kv::net {

inline constexpr std::int64_t kDefaultMaxBytes = std::int64_t{2} << 30;  // 2 GiB
inline constexpr long kDefaultLeastBytesPerSecond = 1024;
inline constexpr long kDefaultSlowSeconds = 30;
inline constexpr int kMaxRedirects = 10;
inline constexpr int kProgressIntervalMs = 20;

struct DownloadRequest {
  std::string url;
  std::string path;  // the target file, stored form
  std::int64_t max_bytes = kDefaultMaxBytes;
  // The transfer fails when fewer than least_bytes_per_second arrive a
  // second on average over slow_seconds.
  long least_bytes_per_second = kDefaultLeastBytesPerSecond;
  long slow_seconds = kDefaultSlowSeconds;
};

struct DownloadProgress {
  std::int64_t received = 0;  // bytes of the body so far
  std::int64_t total = -1;    // the announced length of the body; -1 when unknown
};

enum class DownloadStatus {
  kDone,       // the whole body is in the target file
  kCancelled,  // cancelled before it ended
  kHttpError,  // the server answered with a status that is not 2xx
  kTooLarge,   // the body is longer than the limit
  kRefused,    // not an http or https address, or a redirect to another scheme
  kFailed,     // the connection, the transfer or the file failed
};

struct DownloadResult {
  DownloadStatus status = DownloadStatus::kFailed;
  long http_status = 0;    // the last status the server sent, 0 when none
  std::int64_t bytes = 0;  // bytes of the body received
  std::string message;     // what went wrong, for people; empty when done
};

// True for "http://" and "https://" addresses, in any letter case.
bool IsFetchableUrl(std::string_view url);

// Cancels a transfer from any thread; the transfer notices at once.
class CancelToken {
 public:
  void cancel();
  bool cancelled() const { return cancelled_.load(); }

  // Used by the transfer: wakes it while it waits for the network.
  void setWaker(std::function<void()> waker);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::function<void()> waker_;
};

using ProgressFunction = std::function<void(const DownloadProgress&)>;

// Fetches the request's address into its file, blocking; progress (may be
// empty) is called whenever more of the body has arrived.
DownloadResult DownloadToFile(const DownloadRequest& request, const ProgressFunction& progress,
                              CancelToken* cancel = nullptr);

// One transfer on a worker thread of its own.
class Download {
 public:
  // Hands work to the loop's thread (thread-safe).
  using Poster = std::function<void(std::function<void()>)>;
  using DoneFunction = std::function<void(const DownloadResult&)>;

  Download(DownloadRequest request, Poster post);
  // Cancels a transfer still going on and waits for its worker to end.
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  // Handlers, run by posted work on the loop's thread.
  void setOnProgress(ProgressFunction handler);
  void setOnDone(DoneFunction handler);

  // Starts the worker (once).
  void start();
  // Asks the transfer to stop; its result (kCancelled unless it had ended
  // already) still comes through the done handler.
  void cancel();
  // Started, and its result not delivered yet.
  bool running() const;

 private:
  struct Shared;
  DownloadRequest request_;
  Poster post_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace kv::net
