#pragma once
// Bus services for tests, each owning its well-known name on the session bus from its own thread and
// connection: the notification server (records what it shows, clicks on request) and, through the
// generic FakeBusObject, anything else a test needs on the bus.
#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qb::testing {

class FakeBusObject {
 public:
  // Answers a method call: the reply value (a tuple, or nullptr for none). Runs on the object's thread.
  using Handler = std::function<GVariant*(const std::string& method, GVariant* params)>;

  // Returns once the name is owned (or that failed: see ok()).
  FakeBusObject(std::string name, std::string path, const char* introspectionXml, Handler handler);
  ~FakeBusObject();
  FakeBusObject(const FakeBusObject&) = delete;
  FakeBusObject& operator=(const FakeBusObject&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  void emit(const char* interface, const char* signal, GVariant* params);

 private:
  void run(const char* xml);
  std::string name_, path_;
  Handler handler_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  bool ok_ = false;
  std::string error_;
  std::mutex mu_;
  std::condition_variable started_cv_;
  bool started_ = false;
};

struct ShownNotification {
  std::uint32_t id = 0;
  std::uint32_t replaces = 0;
  std::string app, icon, title, body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;  // text hints only
};

class FakeNotificationServer {
 public:
  explicit FakeNotificationServer(std::vector<std::string> capabilities = {"actions", "body"});

  bool ok() const { return bus_.ok(); }
  const std::string& error() const { return bus_.error(); }
  std::vector<ShownNotification> shown();
  // Waits until at least n notifications were shown (false after the timeout).
  bool waitForShown(std::size_t n, int timeoutMs = 10000);
  // Called on the server's thread for every notification shown.
  void onShown(std::function<void(const ShownNotification&)> f);
  // The user clicks: ActionInvoked(id, action), then NotificationClosed(id, 2 = dismissed).
  void click(std::uint32_t id, const std::string& action = "default");

 private:
  GVariant* answer(const std::string& method, GVariant* params);

  std::vector<std::string> capabilities_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::uint32_t next_ = 1;
  std::vector<ShownNotification> shown_;
  std::function<void(const ShownNotification&)> onShown_;
  FakeBusObject bus_;  // last: it calls answer() as soon as it runs
};

}  // namespace qb::testing
