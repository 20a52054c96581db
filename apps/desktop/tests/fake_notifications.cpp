#include "tests/fake_notifications.hpp"

#include <chrono>

namespace qb::testing {
namespace {

// The argument types of Notify must agree with the format string that answer unpacks them with;
// GDBus checks incoming calls against this description.
constexpr const char* kNotificationsXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/><arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

constexpr const char* kNotifications = "org.freedesktop.Notifications";

// The data pointer is the object's handler_, given at registration. A null reply from the handler
// is sent as an empty one, and returning the value also uses up the invocation.
void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
            GDBusMethodInvocation* invocation, gpointer data) {
  auto& handler = *static_cast<FakeBusObject::Handler*>(data);
  GVariant* reply = handler(method, params);
  g_dbus_method_invocation_return_value(invocation, reply);
}

}  // namespace

// The thread starts in the body, when the mutex and the condition variable already exist. Waiting
// for started_ lets the caller read ok() and error() without a lock afterwards.
FakeBusObject::FakeBusObject(std::string name, std::string path, const char* xml, Handler handler)
    : name_(std::move(name)), path_(std::move(path)), handler_(std::move(handler)) {
  thread_ = std::thread([this, xml] { run(xml); });
  std::unique_lock lock(mu_);
  started_cv_.wait(lock, [this] { return started_; });
}

// loop_ is set only when the name was gained; after a failed start run ends by itself and there is
// only the thread to join.
FakeBusObject::~FakeBusObject() {
  {
    std::lock_guard lock(mu_);
    if (loop_) g_main_loop_quit(loop_);
  }
  thread_.join();
}

void FakeBusObject::run(const char* xml) {
  GMainContext* context = g_main_context_new();
  // GDBus delivers method calls to the context that is the thread's default at registration, so
  // this must come first for the handler to run on this thread.
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Publishes the outcome under the lock and releases the constructor; loop_ is handed out only on
  // success.
  auto started = [&](bool ok, std::string error) {
    std::lock_guard lock(mu_);
    ok_ = ok;
    error_ = std::move(error);
    if (ok) loop_ = loop;
    started_ = true;
    started_cv_.notify_all();
  };

  GError* error = nullptr;
  // Connects by address instead of taking the process-wide shared connection, so the fake is a bus
  // peer of its own even when the code under test runs in the same process.
  g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
  }
  g_autoptr(GDBusNodeInfo) node = connection_ ? g_dbus_node_info_new_for_xml(xml, &error) : nullptr;
  static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so whoever sees the name finds the
  // object behind it.
  unsigned registration = node ? g_dbus_connection_register_object(connection_, path_.c_str(), node->interfaces[0],
                                                                   &vtable, &handler_, nullptr, &error)
                               : 0;
  bool reported = false;
  if (registration) {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, &error);
    std::uint32_t answer = 0;
    if (reply) g_variant_get(reply, "(u)", &answer);
    // Answer 1 means this connection now owns the name. Other answers count as taken; without a
    // reply the error text is reported further down.
    if (answer == 1) {
      started(true, "");
      reported = true;
      g_main_loop_run(loop);
    } else if (reply) {
      started(false, name_ + " is taken");
      reported = true;
    }
    g_dbus_connection_unregister_object(connection_, registration);
  }
  // Covers the failures before an answer: no bus address, no connection, unusable XML, a failed
  // registration or a failed name request. Without this report the constructor would wait forever.
  if (!reported) started(false, error ? error->message : "cannot start");
  g_clear_error(&error);
  if (connection_) {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_clear_object(&connection_);
  }
  // Runs what is still pending on the context, without blocking, before the context is released.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

// Needs ok(), since run drops the connection after a failed start. No destination is given, so the
// signal is broadcast; a floating params is consumed, and the flush sends it out before returning.
void FakeBusObject::emit(const char* interface, const char* signal, GVariant* params) {
  g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), interface, signal, params, nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

FakeNotificationServer::FakeNotificationServer(std::vector<std::string> capabilities)
    : capabilities_(std::move(capabilities)),
      bus_(kNotifications, "/org/freedesktop/Notifications", kNotificationsXml,
           [this](const std::string& method, GVariant* params) { return answer(method, params); }) {}

// Runs on the bus thread. Methods not handled here, such as CloseNotification, get an empty reply
// and change nothing.
GVariant* FakeNotificationServer::answer(const std::string& method, GVariant* params) {
  if (method == "GetCapabilities") {
    GVariantBuilder caps;
    g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
    for (const auto& c : capabilities_) g_variant_builder_add(&caps, "s", c.c_str());
    return g_variant_new("(as)", &caps);
  }
  if (method == "GetServerInformation") return g_variant_new("(ssss)", "fake", "tests", "1", "1.2");
  if (method != "Notify") return nullptr;

  ShownNotification n;
  const char *app, *icon, *title, *body;
  g_autoptr(GVariantIter) actions = nullptr;
  g_autoptr(GVariantIter) hints = nullptr;
  gint32 timeout;
  // The & strings point into params and are copied into n below; the timeout is unpacked only
  // because the format requires it.
  g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &n.replaces, &icon, &title, &body, &actions, &hints, &timeout);
  n.app = app;
  n.icon = icon;
  n.title = title;
  n.body = body;
  const char* s;
  while (g_variant_iter_next(actions, "&s", &s)) n.actions.push_back(s);
  const char* key;
  GVariant* value;
  // The key is borrowed but each value is a new reference, so it is released on every round, also
  // when it is not text and is skipped.
  while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) n.hints[key] = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
  }
  std::function<void(const ShownNotification&)> notify;
  {
    std::lock_guard lock(mu_);
    // A replacement keeps the id it names: with replaces 3 the id is 3 and next_ stays put. New
    // ids start at 1, because 0 means that nothing is replaced.
    n.id = n.replaces ? n.replaces : next_++;
    shown_.push_back(n);
    notify = onShown_;
    changed_.notify_all();
  }
  // Called on a copy and without the mutex, so the callback may itself call shown() without
  // blocking on it.
  if (notify) notify(n);
  return g_variant_new("(u)", n.id);
}

std::vector<ShownNotification> FakeNotificationServer::shown() {
  std::lock_guard lock(mu_);
  return shown_;
}

// Counts from the server's start, so notifications that arrived before the call satisfy it at
// once.
bool FakeNotificationServer::waitForShown(std::size_t n, int timeoutMs) {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return shown_.size() >= n; });
}

void FakeNotificationServer::onShown(std::function<void(const ShownNotification&)> f) {
  std::lock_guard lock(mu_);
  onShown_ = std::move(f);
}

void FakeNotificationServer::click(std::uint32_t id, const std::string& action) {
  bus_.emit(kNotifications, "ActionInvoked", g_variant_new("(us)", id, action.c_str()));
  bus_.emit(kNotifications, "NotificationClosed", g_variant_new("(uu)", id, 2u));
}

}  // namespace qb::testing
