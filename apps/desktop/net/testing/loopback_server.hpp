#pragma once
// A real HTTP server on 127.0.0.1 inside the test process (cpp-httplib), on a free port. Register
// routes on http() before start(); the destructor stops it and joins its thread.
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace qb::net::testing {

class LoopbackServer {
 public:
  LoopbackServer() {
    // As servers in the field do: without it, a kept connection waits on delayed acknowledgements.
    server_.set_tcp_nodelay(true);
    // Kept-alive connections each hold a thread, and some tests park handlers on a Gate: with the default
    // pool (8 threads on a small machine) later requests could queue behind them until a test times out.
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: no free port");
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& http() { return server_; }

  // The socket already listens (bind_to_any_port), so requests made right after this are queued.
  void start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void stop() {
    if (stopped_) return;
    stopped_ = true;
    if (!thread_.joinable()) start();  // only the accept loop closes the listening socket
    // stop() is a no-op until the accept loop runs; wait for it so the join cannot hang.
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string url(std::string_view path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // The same server reached through the name "localhost".
  std::string localhostUrl(std::string_view path = "") const {
    return "http://localhost:" + std::to_string(port_) + std::string(path);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  bool stopped_ = false;
};

// A handler that must stay in flight until the test lets it go (deadline and cancellation tests).
// Open it before the server stops, or stop() waits for the handler.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mu_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  void waitEntered() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return entered_; });
  }
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool open_ = false;
};

}  // namespace qb::net::testing
