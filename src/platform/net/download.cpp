/*
 * Fetches one http or https address into a file with libcurl, either blocking the caller or on a
 * worker thread for an owner on a loop thread. DownloadToFile builds an easy handle whose write
 * callback checks the status and size and passes the body to a PartFile. It drives the handle
 * through a multi handle that a CancelToken can wake, then turns curl's code and the flags its
 * callbacks set into one DownloadResult, keeping the file only on full success. Download runs that
 * call on a worker thread, which shares a Shared block with the loop: it coalesces progress under
 * the block's mutex and posts progress and the result, and the alive flag stops handlers once the
 * owner is gone.
 */
#include "platform/net/download.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/net/part_file.h"
#include "platform/os/native_path.h"

namespace kv::net {
namespace {

std::once_flag g_curl_once;

void InitCurl() {
  // call_once keeps the global init to one run even when several workers start transfers at the
  // same moment.
  std::call_once(g_curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool IsSuccess(long status) { return status >= 200 && status < 300; }
bool IsRedirect(long status) { return status >= 300 && status < 400; }

// What one transfer keeps while curl calls back into it.
struct Transfer {
  // These are references: the Transfer must not outlive the caller's request and progress
  // function.
  const DownloadRequest& request;
  const ProgressFunction& progress;
  CancelToken* cancel = nullptr;
  CURL* easy = nullptr;
  PartFile* file = nullptr;
  std::int64_t received = 0;
  // Returning 0 from WriteBody makes curl stop with a write error; these flags record which check
  // made it stop, so the result can name the cause.
  bool too_large = false;
  bool http_error = false;
  bool write_failed = false;
};

// Returning anything other than n tells curl to abort the transfer.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  // The body of a redirect that is being followed is no part of the file.
  if (IsRedirect(status)) return n;
  if (!IsSuccess(status)) {
    t.http_error = true;
    return 0;
  }
  // Exactly max_bytes is allowed. For example, with max_bytes 100, received 90 and n 20, the sum
  // is 110, which is over the limit, so the transfer stops.
  if (t.received + static_cast<std::int64_t>(n) > t.request.max_bytes) {
    t.too_large = true;
    return 0;
  }
  if (!t.file->Write(data, n)) {
    t.write_failed = true;
    return 0;
  }
  t.received += static_cast<std::int64_t>(n);
  if (t.progress) {
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An announced length of 0 is reported as unknown (-1), the same as no length.
    t.progress(DownloadProgress{t.received, length > 0 ? static_cast<std::int64_t>(length) : -1});
  }
  return n;
}

// Curl calls this regularly because NOPROGRESS is 0; a nonzero return ends the transfer with
// CURLE_ABORTED_BY_CALLBACK.
int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const Transfer& t = *static_cast<Transfer*>(user);
  return t.cancel != nullptr && t.cancel->cancelled() ? 1 : 0;
}

DownloadResult Fail(DownloadStatus status, std::string message, long http_status = 0,
                    std::int64_t bytes = 0) {
  DownloadResult result;
  result.status = status;
  result.message = std::move(message);
  result.http_status = http_status;
  result.bytes = bytes;
  return result;
}

// The easy handle with the options every transfer has.
CURL* MakeEasy(Transfer& t, char* error_buffer) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return nullptr;
  curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  // A status of 400 or above stops the transfer with CURLE_HTTP_RETURNED_ERROR.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // This catches a body whose size is announced up front; WriteBody catches one that is not
  // announced.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.max_bytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferInfo);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  // No signals are used for timeouts, which matters when transfers run on worker threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that sends too little for too long has as good as gone.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, t.request.least_bytes_per_second);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.request.slow_seconds);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "kvplay");
  // Large reads: fewer calls and fewer writes to the file for big bodies.
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 1L << 20);
  // The buffer is the caller's stack array, so it must outlive every use of the handle.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  return easy;
}

// Runs the transfer to its end with the multi interface, so that a cancel
// wakes it at once instead of at curl's next progress call.
CURLcode Perform(CURL* easy, CancelToken* cancel, bool& cancelled) {
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi, easy);
  // A cancel from another thread wakes curl_multi_poll at once instead of after its 100 ms wait.
  if (cancel != nullptr) cancel->setWaker([multi] { curl_multi_wakeup(multi); });
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (cancel != nullptr && cancel->cancelled()) {
      cancelled = true;
      break;
    }
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // This is cleared before the multi handle is freed. Because cancel() calls the waker under the
  // same mutex, no wakeup can be running on a freed handle once this returns.
  if (cancel != nullptr) cancel->setWaker(nullptr);
  // On a cancel the code stays CURLE_OK and the cancelled flag decides the result.
  if (!cancelled) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  return code;
}

}  // namespace

bool IsFetchableUrl(std::string_view url) {
  return HasPrefixNoCase(url, "http://") || HasPrefixNoCase(url, "https://");
}

void CancelToken::cancel() {
  // The flag is set before the lock is taken, so the transfer sees the cancel even if the waker
  // has not run yet.
  cancelled_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (waker_) waker_();
}

void CancelToken::setWaker(std::function<void()> waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  waker_ = std::move(waker);
}

DownloadResult DownloadToFile(const DownloadRequest& request, const ProgressFunction& progress,
                              CancelToken* cancel) {
  if (!IsFetchableUrl(request.url))
    return Fail(DownloadStatus::kRefused, "only http and https addresses are fetched");
  if (cancel != nullptr && cancel->cancelled())
    return Fail(DownloadStatus::kCancelled, "cancelled");
  InitCurl();
  const std::string target = os::NativePath(request.path);
  // The body goes to a temporary file beside the target; every early return leaves it to be
  // removed by PartFile's destructor.
  PartFile part(target);
  if (!part.opened())
    return Fail(DownloadStatus::kFailed,
                "cannot create a file beside " + target + " (" + part.problem() + ")");

  Transfer t{request, progress, cancel};
  t.file = &part;
  char error_buffer[CURL_ERROR_SIZE] = {};
  t.easy = MakeEasy(t, error_buffer);
  if (t.easy == nullptr) return Fail(DownloadStatus::kFailed, "the transfer cannot be set up");
  bool cancelled = false;
  const CURLcode code = Perform(t.easy, cancel, cancelled);
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t connect_time = 0;
  curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connect_time);
  // The address last asked for: a redirect's target when one was followed.
  const char* last_url = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &last_url);
  // An address curl did not report counts as fetchable.
  const bool last_fetchable = last_url == nullptr || IsFetchableUrl(last_url);
  // A time-out after the connection was made is the low-speed limit's.
  const bool connected = connect_time > 0 || status != 0 || t.received > 0;
  // All the info is read before cleanup, since last_url points into the handle's memory.
  curl_easy_cleanup(t.easy);

  const std::string why = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  // Cancel is checked first, so a cancel is reported as such even when curl ended with an abort or
  // a write error.
  if (cancelled || (code == CURLE_ABORTED_BY_CALLBACK && cancel != nullptr && cancel->cancelled()))
    return Fail(DownloadStatus::kCancelled, "cancelled", status, t.received);
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return Fail(DownloadStatus::kTooLarge,
                "the file is larger than " + std::to_string(request.max_bytes) + " bytes", status,
                t.received);
  if (t.http_error || code == CURLE_HTTP_RETURNED_ERROR)
    return Fail(DownloadStatus::kHttpError, "the server answered " + std::to_string(status), status,
                t.received);
  // An http or https address whose server answers with no HTTP comes back
  // the same way as a redirect to another scheme: the address tells them apart.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && !last_fetchable)
    return Fail(DownloadStatus::kRefused, "redirected to an address that is not http or https",
                status, t.received);
  if (code == CURLE_UNSUPPORTED_PROTOCOL)
    return Fail(DownloadStatus::kFailed, "the server's answer is not HTTP (" + why + ")", status,
                t.received);
  // The flush runs only when curl ended cleanly, and a write that already failed takes priority
  // over it.
  if (t.write_failed || (code == CURLE_OK && !part.Flush()))
    return Fail(DownloadStatus::kFailed, "cannot write beside " + target, status, t.received);
  // A timeout before connecting falls through to curl's own message below.
  if (code == CURLE_OPERATION_TIMEDOUT && connected)
    return Fail(DownloadStatus::kFailed,
                "the transfer stayed below " + std::to_string(request.least_bytes_per_second) +
                    " bytes a second for " + std::to_string(request.slow_seconds) + " s",
                status, t.received);
  if (code != CURLE_OK) return Fail(DownloadStatus::kFailed, why, status, t.received);
  // Curl can end cleanly with a status that is not 2xx, for example a 3xx answer it did not
  // follow.
  if (!IsSuccess(status))
    return Fail(DownloadStatus::kHttpError, "the server answered " + std::to_string(status), status,
                t.received);
  // Keep flushes the file and renames it over the target; if it fails, the destructor removes the
  // temporary file.
  if (!part.Keep())
    return Fail(DownloadStatus::kFailed, "cannot store " + target, status, t.received);
  DownloadResult done;
  done.status = DownloadStatus::kDone;
  done.http_status = status;
  done.bytes = t.received;
  return done;
}

// ---- Download: the transfer on a worker thread ----

struct Download::Shared {
  // Touched on the loop's thread only.
  bool alive = true;
  // This is set in start and cleared by the done post.
  bool running = false;
  ProgressFunction on_progress;
  DoneFunction on_done;
  // Starting at -1 makes the first count delivered, even 0.
  std::int64_t delivered = -1;  // the received count last handed to on_progress

  // Shared with the worker.
  std::mutex mutex;
  DownloadProgress latest;
  bool progress_waiting = false;  // a progress post is queued and not run yet
  CancelToken cancel;

  DownloadProgress Latest() {
    std::lock_guard<std::mutex> lock(mutex);
    return latest;
  }
  // A count equal to the last one delivered is skipped. The handler is copied so that a handler
  // replacing on_progress does not destroy itself while it runs.
  void Deliver(const DownloadProgress& p) {
    if (!alive || !on_progress || p.received == delivered) return;
    delivered = p.received;
    ProgressFunction handler = on_progress;
    handler(p);
  }
};

Download::Download(DownloadRequest request, Poster post)
    : request_(std::move(request)), post_(std::move(post)), shared_(std::make_shared<Shared>()) {}

Download::~Download() {
  // This runs on the loop's thread, so posts still queued see alive false and return; they keep
  // Shared alive through their own copy of the pointer.
  shared_->alive = false;
  shared_->cancel.cancel();
  if (worker_.joinable()) worker_.join();
}

void Download::setOnProgress(ProgressFunction handler) {
  shared_->on_progress = std::move(handler);
}
void Download::setOnDone(DoneFunction handler) { shared_->on_done = std::move(handler); }

void Download::start() {
  // Calls after the first are ignored.
  if (worker_.joinable()) return;
  shared_->running = true;
  // The worker captures copies, so it never touches the Download object itself.
  worker_ = std::thread([shared = shared_, post = post_, request = request_] {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(kProgressIntervalMs);
    // Setting last one interval back lets the first progress post go out at once.
    Clock::time_point last = Clock::now() - interval;
    const ProgressFunction progress = [&](const DownloadProgress& p) {
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->latest = p;
        // With a total of 1000, a count of 1000 is posted even within 20 ms of the last post,
        // unless a post is already waiting.
        const bool final = p.total >= 0 && p.received >= p.total;
        const Clock::time_point now = Clock::now();
        if (shared->progress_waiting || (!final && now - last < interval)) return;
        shared->progress_waiting = true;
        last = now;
      }
      // The post reads latest when it runs, so a waiting post delivers the newest count, including
      // a final one that was coalesced into it.
      post([shared] {
        DownloadProgress latest;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          latest = shared->latest;
          shared->progress_waiting = false;
        }
        shared->Deliver(latest);
      });
    };
    const DownloadResult result = DownloadToFile(request, progress, &shared->cancel);
    // The last thing the worker does: after this post it only ends.
    post([shared, result] {
      if (!shared->alive) return;
      shared->running = false;
      // The last count reaches the progress handler before the done handler runs.
      shared->Deliver(shared->Latest());
      // The progress handler may have destroyed the Download, so alive is checked again.
      if (!shared->alive || !shared->on_done) return;
      DoneFunction handler = shared->on_done;
      handler(result);
    });
  });
}

void Download::cancel() { shared_->cancel.cancel(); }

bool Download::running() const { return shared_->running; }

}  // namespace kv::net
