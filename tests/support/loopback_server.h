// A real HTTP server on the loopback address inside the test process: it
// listens on a free port of 127.0.0.1 from construction to destruction, on
// threads of its own, and answers the routes a test gives it. Nothing
// outside 127.0.0.1 is contacted: the constructor also keeps the loopback
// address out of any proxy the environment names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port>" + path (path begins with "/").
  std::string Url(std::string_view path) const;

  // 200 with the bytes and their Content-Length.
  void Serve(const std::string& path, std::vector<std::uint8_t> bytes);
  void Serve(const std::string& path, const std::string& text);
  // The status with a small body of its own (an error page).
  void ServeStatus(const std::string& path, int status, const std::string& body);
  // Announces `announced` bytes, sends the first bytes.size() and closes.
  void ServeCutShort(const std::string& path, std::vector<std::uint8_t> bytes,
                     std::size_t announced);
  // 200 without Content-Length: the body ends when the connection closes.
  void ServeUnsized(const std::string& path, std::vector<std::uint8_t> bytes);
  // A redirect to the location (an address or a path of this server).
  void ServeRedirect(const std::string& path, const std::string& location, int status = 302);
  // Sends `total` bytes of 'x' in chunks of `chunk` bytes, `delay_ms` of real
  // time apart; after_first (may be empty) runs on the server's thread once
  // the first chunk has gone. Ends early when the client goes or the server
  // stops, and closes the connection once `cut_after` bytes have gone.
  void ServeDrip(const std::string& path, std::size_t total, std::size_t chunk, int delay_ms,
                 std::function<void()> after_first = {}, std::size_t cut_after = SIZE_MAX);
  // Sends the bytes in chunks of `chunk` bytes, `delay_ms` of real time
  // apart, with their Content-Length; after_first as above.
  void ServeDrip(const std::string& path, std::vector<std::uint8_t> bytes, std::size_t chunk,
                 int delay_ms, std::function<void()> after_first = {});
  // Sends `total` bytes at most `bytes_per_second` fast, with Content-Length.
  void ServePaced(const std::string& path, std::size_t total, std::size_t bytes_per_second);

  // Requests that reached the path so far.
  int Hits(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::test
