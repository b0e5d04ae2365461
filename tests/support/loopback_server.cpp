#include "support/loopback_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kv::test {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// State shared by the public object and the lambdas the server runs. The lambdas hold a raw Impl
// pointer, which stays valid because the destructor joins the server thread before impl_ is freed.
struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Set only by the destructor and read by Pause on the server's threads, hence atomic.
  std::atomic<bool> stopping{false};
  // Guards routes and hits; it is mutable so that the const Hits can lock it.
  mutable std::mutex mutex;
  std::map<std::string, Handler> routes;
  std::map<std::string, int> hits;

  void Route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    // A later route for the same path replaces the earlier one.
    routes[path] = std::move(handler);
  }

  // Sleeps in small steps so that a stopping server does not wait for it.
  bool Pause(int ms) {
    // With ms 0 the deadline has already passed, so Pause at once answers whether the server is
    // stopping. With ms 12 it sleeps in 5 ms steps until the deadline passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (stopping) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5)));
    }
    // False makes the calling provider abort, which closes the connection.
    return !stopping;
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  // Whatever proxy the environment names, the loopback address is reached directly.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  Impl* impl = impl_.get();
  // One request per connection: a body without length then ends when the
  // server closes (each download makes a connection of its own anyway).
  impl->server.set_keep_alive_max_count(1);
  // Bulk bodies go out as fast as the client takes them. A pacing
  // congestion control (the host's default may be one) spreads a sender's
  // segments over time, which on the loopback address holds one transfer to
  // a fraction of what the address moves; reno, which every kernel allows,
  // does not pace. The connections inherit the listening socket's choice.
  impl->server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    // SO_REUSEADDR lets a new listener bind while sockets of an earlier one are still in
    // TIME_WAIT.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    static constexpr char kReno[] = "reno";
    // The length leaves out the terminating null. A failure of either call is ignored, which
    // leaves the default in place.
    setsockopt(sock, IPPROTO_TCP, TCP_CONGESTION, kReno, sizeof kReno - 1);
  });
  // Only GET requests are routed. Every path matches ".*", so requests to paths without a route
  // are counted too before they get a 404.
  impl->server.Get(".*", [impl](const httplib::Request& request, httplib::Response& response) {
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      ++impl->hits[request.path];
      auto it = impl->routes.find(request.path);
      // The handler is copied under the lock and run after the lock is released, so a slow
      // dripping body does not block Route, Hits or other requests.
      if (it != impl->routes.end()) handler = it->second;
    }
    if (handler) {
      handler(request, response);
    } else {
      response.status = 404;
      response.set_content("not found", "text/plain");
    }
  });
  // Binding before listening makes the port known to the caller at once; a result of zero or less
  // means no port could be bound.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) throw std::runtime_error("the loopback server found no free port");
  // listen_after_bind blocks until stop(), so it runs on the server's own thread.
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
  // Raised first so that any provider sleeping in Pause returns false within about 5 ms, instead
  // of holding up stop() for its whole delay.
  impl_->stopping = true;
  impl_->server.stop();
  // Joined before impl_ is destroyed, because the handlers hold a raw pointer to it.
  if (impl_->thread.joinable()) impl_->thread.join();
}

int LoopbackServer::Port() const { return impl_->port; }

std::string LoopbackServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void LoopbackServer::Serve(const std::string& path, std::vector<std::uint8_t> bytes) {
  // The bytes are shared and const, so the provider of every request reads the same bytes.
  auto body = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // Sent from the one copy in pieces, so that large bodies cost no copy per request.
  impl_->Route(path, [body](const httplib::Request&, httplib::Response& response) {
    if (body->empty()) {
      // An empty body is set as plain content, so no provider is installed for a zero length.
      response.set_content("", "application/octet-stream");
      return;
    }
    response.set_content_provider(
        body->size(), "application/octet-stream",
        [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // length is what remains after offset, so a 3 MiB body goes out as three 1 MiB writes,
          // at offsets 0, 1 MiB and 2 MiB.
          const std::size_t piece = std::min<std::size_t>(length, 1 << 20);
          return sink.write(reinterpret_cast<const char*>(body->data()) + offset, piece);
        });
  });
}

void LoopbackServer::Serve(const std::string& path, const std::string& text) {
  // The text's characters are copied as bytes and served like any other body.
  Serve(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void LoopbackServer::ServeStatus(const std::string& path, int status, const std::string& body) {
  // status and body are captured by value, so the caller's string may go away after this call.
  impl_->Route(path, [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "text/html");
  });
}

void LoopbackServer::ServeCutShort(const std::string& path, std::vector<std::uint8_t> bytes,
                                   std::size_t announced) {
  // Held as a string so that data() gives the char pointer that sink.write takes.
  auto body = std::make_shared<const std::string>(bytes.begin(), bytes.end());
  impl_->Route(path, [body, announced](const httplib::Request&, httplib::Response& response) {
    // The announced length goes out as Content-Length. With 10 bytes announcing 100, the client
    // receives 10 bytes and then the connection ends.
    response.set_content_provider(announced, "application/octet-stream",
                                  [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset < body->size())
                                      sink.write(body->data() + offset, body->size() - offset);
                                    return false;  // the connection closes here
                                  });
  });
}

void LoopbackServer::ServeUnsized(const std::string& path, std::vector<std::uint8_t> bytes) {
  auto body = std::make_shared<const std::string>(bytes.begin(), bytes.end());
  impl_->Route(path, [body](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider("application/octet-stream",
                                  [body](std::size_t offset, httplib::DataSink& sink) {
                                    if (offset < body->size())
                                      sink.write(body->data() + offset, body->size() - offset);
                                    // done() ends the body. No length is announced and keep-alive
                                    // allows one request, so the client sees the end when the
                                    // connection closes.
                                    sink.done();
                                    return true;
                                  });
  });
}

void LoopbackServer::ServeRedirect(const std::string& path, const std::string& location,
                                   int status) {
  impl_->Route(path, [location, status](const httplib::Request&, httplib::Response& response) {
    // set_redirect sets the Location header and the status, which is 302 unless another is given.
    response.set_redirect(location, status);
  });
}

void LoopbackServer::ServeDrip(const std::string& path, std::size_t total, std::size_t chunk,
                               int delay_ms, std::function<void()> after_first,
                               std::size_t cut_after) {
  Impl* impl = impl_.get();
  impl_->Route(path, [impl, total, chunk, delay_ms, after_first, cut_after](
                         const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(total, "application/octet-stream",
                                  [impl, total, chunk, delay_ms, after_first, cut_after](
                                      std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // With chunk 4 and cut_after 4, the first call sends 4 bytes
                                    // and the call at offset 4 closes the connection; the default
                                    // SIZE_MAX never cuts.
                                    if (offset >= cut_after) return false;
                                    // The last chunk is cut to what remains: total 10 with chunk 4
                                    // sends 4, 4 and then 2 bytes.
                                    const std::string piece(std::min(chunk, total - offset), 'x');
                                    if (!sink.write(piece.data(), piece.size())) return false;
                                    // Only the call at offset 0 runs after_first, once the first
                                    // chunk is in the sink.
                                    if (offset == 0 && after_first) after_first();
                                    // A pause follows every chunk, the last one included.
                                    return impl->Pause(delay_ms);
                                  });
  });
}

void LoopbackServer::ServeDrip(const std::string& path, std::vector<std::uint8_t> bytes,
                               std::size_t chunk, int delay_ms, std::function<void()> after_first) {
  Impl* impl = impl_.get();
  auto body = std::make_shared<const std::string>(bytes.begin(), bytes.end());
  impl_->Route(path, [impl, body, chunk, delay_ms, after_first](const httplib::Request&,
                                                                httplib::Response& response) {
    response.set_content_provider(body->size(), "application/octet-stream",
                                  [impl, body, chunk, delay_ms, after_first](
                                      std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // The last chunk is cut to the bytes left in the body.
                                    const std::size_t size = std::min(chunk, body->size() - offset);
                                    if (!sink.write(body->data() + offset, size)) return false;
                                    if (offset == 0 && after_first) after_first();
                                    // No pause follows the final chunk; before that, the result of
                                    // the pause decides whether sending goes on.
                                    return offset + size >= body->size() || impl->Pause(delay_ms);
                                  });
  });
}

void LoopbackServer::ServePaced(const std::string& path, std::size_t total,
                                std::size_t bytes_per_second) {
  Impl* impl = impl_.get();
  // Pieces of 10 ms each.
  const std::size_t piece_size = std::max<std::size_t>(bytes_per_second / 100, 1);
  impl_->Route(
      path, [impl, total, piece_size](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            total, "application/octet-stream",
            [impl, total, piece_size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              const std::string piece(std::min(piece_size, total - offset), 'p');
              if (!sink.write(piece.data(), piece.size())) return false;
              // The time spent writing each piece adds to the 10 ms pause, so the real rate does
              // not exceed the target.
              return offset + piece.size() >= total || impl->Pause(10);
            });
      });
}

int LoopbackServer::Hits(const std::string& path) const {
  // A path that was never requested answers 0, and requests that got a 404 are counted too.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->hits.find(path);
  return it == impl_->hits.end() ? 0 : it->second;
}

}  // namespace kv::test
