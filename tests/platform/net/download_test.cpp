// Downloads against a real HTTP server on the loopback address.
#include "platform/net/download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "support/file_listing.h"
#include "support/file_size_limit.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"

namespace kv::net {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;

// Byte i is (i * 7 + 3) truncated to 8 bits, so i = 36 gives 255 and i = 37 wraps to 6.
// Neighbouring chunks therefore differ, and a chunk that is dropped, repeated or shifted changes
// the file.
std::vector<std::uint8_t> Bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

using test::FilesUnder;
using test::ReadFileText;

// Each test gets a fresh loopback server and an empty scratch folder, so the file listings below
// see only what one download left.
struct DownloadTest : ::testing::Test {
  LoopbackServer server;
  test::ScratchFolder folder;
  // Path() already ends in a separator, since names are appended to it directly.
  std::string Target() const { return folder.Path() + "file.bin"; }
};

TEST_F(DownloadTest, TheBodyLandsInTheFileWithItsProgress) {
  // Smaller than one gathered write (written without the writer thread), and
  // many of them with a piece left over (the writer's buffers all in use).
  for (const std::size_t size : {std::size_t{200000}, (std::size_t{3} << 20) + 7}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> body = Bytes(size);
    // Each size re-serves the same path, so the second round overwrites the file that the first
    // one left.
    server.Serve("/a/file.bin", body);
    std::vector<DownloadProgress> seen;
    const DownloadResult result =
        DownloadToFile({server.Url("/a/file.bin"), Target()},
                       [&](const DownloadProgress& p) { seen.push_back(p); });
    ASSERT_EQ(result.status, DownloadStatus::kDone) << result.message;
    EXPECT_EQ(result.http_status, 200);
    EXPECT_EQ(result.bytes, static_cast<std::int64_t>(size));
    const std::string got = ReadFileText(Target());
    // Only the size is printed on failure, so that a mismatch does not dump megabytes of body
    // text.
    EXPECT_TRUE(got == std::string(body.begin(), body.end())) << got.size();
    ASSERT_FALSE(seen.empty());
    // Strictly increasing counts mean that no progress report repeats a count or goes back.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].received, seen[i - 1].received);
    EXPECT_EQ(seen.back().received, static_cast<std::int64_t>(size));
    // With a known body length, every report carries it as the total.
    EXPECT_EQ(seen.back().total, static_cast<std::int64_t>(size));
    // Only the target is left, so whatever part file the transfer wrote into was renamed or
    // removed.
    EXPECT_EQ(FilesUnder(folder.Path()), std::vector<std::string>{"file.bin"});
  }
}

// The server sends no length, so the body ends when the connection closes, and the total stays -1
// in every report.
TEST_F(DownloadTest, ABodyWithoutLengthEndsWithTheConnection) {
  server.ServeUnsized("/u", Bytes(70000));
  std::vector<DownloadProgress> seen;
  const DownloadResult result = DownloadToFile(
      {server.Url("/u"), Target()}, [&](const DownloadProgress& p) { seen.push_back(p); });
  ASSERT_EQ(result.status, DownloadStatus::kDone) << result.message;
  EXPECT_EQ(fs::file_size(Target()), 70000u);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().total, -1);
}

// /hop0 redirects to /end and each /hopN to /hop(N-1), so starting at /hopN takes N + 1 redirects.
// Starting at kMaxRedirects - 1 therefore uses exactly the limit, and starting at kMaxRedirects
// needs one more than the limit.
TEST_F(DownloadTest, RedirectsAreFollowedUpToTheLimit) {
  server.Serve("/end", "the end");
  // A chain of exactly kMaxRedirects hops arrives; one more does not.
  for (int i = 0; i <= kMaxRedirects; ++i)
    server.ServeRedirect("/hop" + std::to_string(i),
                         i == 0 ? "/end" : "/hop" + std::to_string(i - 1));
  const DownloadResult ok =
      DownloadToFile({server.Url("/hop" + std::to_string(kMaxRedirects - 1)), Target()}, {});
  ASSERT_EQ(ok.status, DownloadStatus::kDone) << ok.message;
  EXPECT_EQ(ReadFileText(Target()), "the end");

  const std::string other = folder.Path() + "other.bin";
  const DownloadResult too_many =
      DownloadToFile({server.Url("/hop" + std::to_string(kMaxRedirects)), other}, {});
  EXPECT_EQ(too_many.status, DownloadStatus::kFailed);
  // A refused chain creates nothing at a target that did not exist before.
  EXPECT_FALSE(fs::exists(other));
}

// Before each case the target holds "old copy", and the limit is 4096 bytes. Every outcome must
// leave that content and no other file, and must give a message.
TEST_F(DownloadTest, EveryFailureLeavesTheOldFileWholeAndNoPartBehind) {
  server.ServeStatus("/missing", 404, "<html>no such page</html>");
  server.ServeStatus("/broken", 500, "<html>server error</html>");
  server.ServeCutShort("/short", Bytes(1000), 3000);
  server.Serve("/large", Bytes(5000));
  server.ServeUnsized("/large-unsized", Bytes(5000));
  server.ServeRedirect("/to-ftp", "ftp://127.0.0.1/file.bin");
  server.ServeRedirect("/to-file", "file:///etc/hostname");
  // Redirects to other schemes are refused with the 302 recorded. Addresses that are refused
  // before any request carry status 0. Both the sized and the unsized 5000-byte bodies exceed
  // 4096, so the limit also applies when no length is announced.
  const struct {
    std::string url;
    DownloadStatus status;
    long http_status;
  } cases[] = {
      {server.Url("/missing"), DownloadStatus::kHttpError, 404},
      {server.Url("/broken"), DownloadStatus::kHttpError, 500},
      {server.Url("/short"), DownloadStatus::kFailed, 200},
      {server.Url("/large"), DownloadStatus::kTooLarge, 200},
      {server.Url("/large-unsized"), DownloadStatus::kTooLarge, 200},
      {server.Url("/to-ftp"), DownloadStatus::kRefused, 302},
      {server.Url("/to-file"), DownloadStatus::kRefused, 302},
      {"ftp://127.0.0.1/file.bin", DownloadStatus::kRefused, 0},
      {"file:///etc/hostname", DownloadStatus::kRefused, 0},
      {"/etc/hostname", DownloadStatus::kRefused, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    { std::ofstream(Target(), std::ios::binary) << "old copy"; }
    DownloadRequest request{c.url, Target()};
    // 4096 lies between the 1000 bytes of /short and the 5000 of both large bodies, so only the
    // last two overflow.
    request.max_bytes = 4096;
    const DownloadResult result = DownloadToFile(request, {});
    EXPECT_EQ(result.status, c.status) << result.message;
    EXPECT_EQ(result.http_status, c.http_status);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(ReadFileText(Target()), "old copy");
    EXPECT_EQ(FilesUnder(folder.Path()), std::vector<std::string>{"file.bin"});
  }
  // An address is compared without regard to letter case.
  EXPECT_TRUE(IsFetchableUrl("HTTPS://x/"));
  EXPECT_TRUE(IsFetchableUrl("Http://x/"));
  EXPECT_FALSE(IsFetchableUrl("https:x"));
}

// Under a 100000-byte file size limit, the 200000-byte body is refused near its end and the 3 MiB
// body part way through. In both cases the target keeps "old copy" and the part file is gone.
TEST_F(DownloadTest, AFileThatRefusesTheBodyFailsTheDownloadAndLeavesNoPart) {
  // The refusal comes at the last write of a small body, and in the middle
  // of the transfer for a large one.
  server.Serve("/small", Bytes(200000));
  server.Serve("/large", Bytes(std::size_t{3} << 20));
  for (const char* path : {"/small", "/large"}) {
    SCOPED_TRACE(path);
    { std::ofstream(Target(), std::ios::binary) << "old copy"; }
    DownloadResult result;
    {
      // The limit is scoped to the download alone, so the next round's "old copy" and the checks
      // run without it.
      const test::FileSizeLimit full_disk(100000);
      result = DownloadToFile({server.Url(path), Target()}, {});
    }
    EXPECT_EQ(result.status, DownloadStatus::kFailed);
    // The message names the target, not the part file written beside it.
    EXPECT_EQ(result.message, "cannot write beside " + Target());
    EXPECT_EQ(ReadFileText(Target()), "old copy");
    EXPECT_EQ(FilesUnder(folder.Path()), std::vector<std::string>{"file.bin"});
  }
}

// The missing folder is found before any request, as the zero hit count shows. The message gives
// the target in native form, with "\" turned into "/", and ends with the system's reason.
TEST_F(DownloadTest, AFolderThatDoesNotExistFailsWithoutContactingTheServer) {
  server.Serve("/f", "x");
  // The target in the stored form (with "\\"): the failure names it as a path
  // of this machine.
  const DownloadResult result = DownloadToFile({server.Url("/f"), folder.Path() + "no\\f"}, {});
  EXPECT_EQ(result.status, DownloadStatus::kFailed);
  EXPECT_EQ(result.message,
            "cannot create a file beside " + folder.Path() + "no/f (No such file or directory)");
  EXPECT_EQ(server.Hits("/f"), 0);
}

// A port on the loopback address whose answer to anything is a line that
// is not HTTP, for one connection.
class NoHttpPort {
 public:
  // Port 0 from the zeroed address lets the system choose a free port, and getsockname reads back
  // which one. The thread serves a single connection: it reads one request, answers with a line
  // that is not HTTP, and closes.
  NoHttpPort() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      char request[4096];
      (void)!read(connection, request, sizeof request);
      const char answer[] = "SSH-2.0-not-http\r\n";
      (void)!write(connection, answer, sizeof answer - 1);
      close(connection);
    });
  }
  ~NoHttpPort() {
    // Shutting down the listener makes a pending accept return an error when no client ever
    // connected, so the join cannot hang.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A redirect to an http address whose port answers with no HTTP is said as
// that, not as an address of another scheme.
TEST_F(DownloadTest, ARedirectToAPortWithoutHttpSaysWhy) {
  // The redirect target uses http, so any failure must come from the answer and not from the
  // scheme.
  NoHttpPort port;
  server.ServeRedirect("/to-raw", "http://127.0.0.1:" + std::to_string(port.Port()) + "/x");
  const DownloadResult result = DownloadToFile({server.Url("/to-raw"), Target()}, {});
  EXPECT_EQ(result.status, DownloadStatus::kFailed);
  EXPECT_EQ(result.message.find("not http or https"), std::string::npos) << result.message;
  // rfind with position 0 tests that the message starts with this text.
  EXPECT_EQ(result.message.rfind("the server's answer is not HTTP (", 0), 0u) << result.message;
  EXPECT_TRUE(FilesUnder(folder.Path()).empty());
}

// A loop of our own: what the worker posts waits here until the test runs it.
class PostedWork {
 public:
  // The returned poster runs on the download's worker thread and holds this object by pointer, so
  // the PostedWork must outlive the download.
  Download::Poster Poster() {
    return [this](std::function<void()> work) {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(work));
      ready_.notify_one();
    };
  }
  // Runs posted work until done() holds; false when nothing came for 30 s.
  bool RunUntil(const std::function<bool()>& done) {
    // Each posted item runs outside the lock, so it can post more, or cancel the download, without
    // deadlock. done() is checked before every wait, so the loop stops as soon as the result is
    // recorded.
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!ready_.wait_for(lock, std::chrono::seconds(30), [&] { return !queue_.empty(); }))
          return false;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
    return true;
  }
  // Only work queued at the moment of the swap runs; anything it posts waits for a later call.
  void RunPending() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now.swap(queue_);
    }
    for (auto& w : now) w();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

TEST_F(DownloadTest, TheWorkerOnlyPostsAndItsHandlersRunOnTheLoop) {
  // 200000 bytes at 1000000 bytes a second take about 0.2 s, which is long enough for at least two
  // progress reports.
  server.ServePaced("/paced", 200000, 1000000);
  PostedWork loop;
  Download download({server.Url("/paced"), Target()}, loop.Poster());
  const std::thread::id loop_thread = std::this_thread::get_id();
  int progress_calls = 0;
  std::int64_t last = 0;
  std::optional<DownloadResult> result;
  download.setOnProgress([&](const DownloadProgress& p) {
    EXPECT_EQ(std::this_thread::get_id(), loop_thread);
    EXPECT_GT(p.received, last);
    last = p.received;
    ++progress_calls;
  });
  download.setOnDone([&](const DownloadResult& r) {
    EXPECT_EQ(std::this_thread::get_id(), loop_thread);
    result = r;
  });
  // Both handlers are set before start, and each one checks that it runs on this thread through
  // the loop, not on the worker.
  download.start();
  EXPECT_TRUE(download.running());
  ASSERT_TRUE(loop.RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->status, DownloadStatus::kDone) << result->message;
  EXPECT_FALSE(download.running());
  // RunUntil stops at the first posted call that sets the result, so a count of 200000 here proves
  // that the final progress was run before the done handler.
  EXPECT_EQ(last, 200000);  // the final count comes before the result
  EXPECT_GE(progress_calls, 2);
  EXPECT_EQ(fs::file_size(Target()), 200000u);
}

// The cancel is issued from the first progress handler with bytes received. The 10 s bound sits
// well under the 25 s that the drip would last.
TEST_F(DownloadTest, ACancelStopsASlowDripAtOnceAndDeletesThePart) {
  // 100 chunks a quarter of a second apart: 25 s if it were not cancelled.
  server.ServeDrip("/drip", 100 * 1000, 1000, 250);
  PostedWork loop;
  Download download({server.Url("/drip"), Target()}, loop.Poster());
  std::optional<DownloadResult> result;
  download.setOnProgress([&](const DownloadProgress& p) {
    // The cancel is called on the loop thread, from inside a handler of the same download.
    if (p.received > 0) download.cancel();
  });
  download.setOnDone([&](const DownloadResult& r) { result = r; });
  const auto began = std::chrono::steady_clock::now();
  download.start();
  ASSERT_TRUE(loop.RunUntil([&] { return result.has_value(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  EXPECT_EQ(result->status, DownloadStatus::kCancelled);
  EXPECT_TRUE(FilesUnder(folder.Path()).empty());
}

// A transfer that stays below the least speed for the whole window fails
// with its line, and leaves no part behind; one above it arrives whole.
TEST_F(DownloadTest, ATransferBelowTheLeastSpeedForItsWindowFails) {
  // 200 bytes sent 2 at a time, one second apart, stay far below 1024 bytes a second for the whole
  // 2 s window. The 16000 paced bytes take about 2 s and stay above it.
  server.ServeDrip("/drip", 200, 2, 1000);   // 2 bytes a second
  server.ServePaced("/paced", 16000, 8000);  // 8000 bytes a second
  DownloadRequest request{server.Url("/drip"), Target()};
  request.least_bytes_per_second = 1024;
  request.slow_seconds = 2;
  const DownloadResult slow = DownloadToFile(request, {});
  EXPECT_EQ(slow.status, DownloadStatus::kFailed);
  EXPECT_EQ(slow.message, "the transfer stayed below 1024 bytes a second for 2 s");
  EXPECT_TRUE(FilesUnder(folder.Path()).empty());
  // The same request is reused, so the speed floor and window stay set and only the address
  // changes.
  request.url = server.Url("/paced");
  const DownloadResult paced = DownloadToFile(request, {});
  EXPECT_EQ(paced.status, DownloadStatus::kDone) << paced.message;
  EXPECT_EQ(paced.bytes, 16000);
  // The defaults: 1 KiB a second over 30 s.
  EXPECT_EQ(DownloadRequest{}.least_bytes_per_second, 1024);
  EXPECT_EQ(DownloadRequest{}.slow_seconds, 30);
}

// A 50-chunk drip 100 ms apart lasts about 5 s, so the download is destroyed mid-transfer after
// about 150 ms.
TEST_F(DownloadTest, NoHandlerRunsAfterTheDownloadIsDestroyed) {
  server.ServeDrip("/drip", 50 * 1000, 1000, 100);
  PostedWork loop;
  bool called = false;
  {
    Download download({server.Url("/drip"), Target()}, loop.Poster());
    download.setOnProgress([&](const DownloadProgress&) { called = true; });
    download.setOnDone([&](const DownloadResult&) { called = true; });
    download.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // Anything the worker posted before destruction runs now; it must not reach a handler, and the
  // part file must already be gone.
  loop.RunPending();
  EXPECT_FALSE(called);
  EXPECT_TRUE(FilesUnder(folder.Path()).empty());
}

}  // namespace
}  // namespace kv::net
