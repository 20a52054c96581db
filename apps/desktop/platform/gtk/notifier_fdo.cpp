/*
 * Shows desktop notifications through the session bus and turns the server's click signals back
 * into links. send() makes a Notify call and stores the id from the reply in State, next to the
 * page's own id, the link and the server's bus name. The subscription made in the constructor
 * passes incoming signals to State, which looks the id up and hands its link to the handler set by
 * onClick(). State's mutex covers these maps, the handler and the cached markup answer, but it is
 * not held during a bus call or while the handler runs.
 */
#include "platform/gtk/notifier_fdo.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace qb {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 10000;
// With 200 ids held, a new one pushes out the oldest, and a later click on that old notification
// is ignored.
constexpr std::size_t kRemembered = 200;

using Variant = gtk::GOwned<GVariant, g_variant_unref>;

// Takes ownership of error and frees it; null gives a general text. Stripping removes the D-Bus
// error name that GIO puts in front of the message.
std::string errorText(GError* error) {
  g_autoptr(GError) owned = error;
  if (!owned) return "notification service failure";
  g_dbus_error_strip_remote_error(owned);
  return owned->message;
}

}  // namespace

struct FdoNotifier::State {
  struct Shown {
    std::string sender;  // the server that showed it: only it may report the click
    std::string pageId;
    std::string link;
  };
  std::mutex mu;
  std::function<void(const std::string&)> handler;
  std::map<std::uint32_t, Shown> shown;
  std::deque<std::uint32_t> order;  // oldest first, bounds `shown`
  // The latest server id for a page id, so sending the same page id again replaces the earlier
  // notification.
  std::map<std::string, std::uint32_t> byPageId;
  // Empty until GetCapabilities has answered; a failed query leaves it empty, so the next send
  // asks again.
  std::optional<bool> markup;

  void remember(std::uint32_t id, Shown s) {
    std::lock_guard lock(mu);
    // A replacing notification can come back with the id it replaced. It is then queued once and
    // keeps its old place in the order.
    if (!shown.contains(id)) order.push_back(id);
    // Must come before the move below, which empties s.pageId.
    byPageId[s.pageId] = id;
    shown[id] = std::move(s);
    while (order.size() > kRemembered) {
      // forget() also takes the id out of order, which is what ends this loop. It receives the id
      // by value, so erasing the front element does not disturb it.
      forget(order.front());
    }
  }

  // mu held.
  void forget(std::uint32_t id) {
    auto it = shown.find(id);
    if (it != shown.end()) {
      auto page = byPageId.find(it->second.pageId);
      // The page id may already belong to a newer notification. If page id "7" was shown as 12 and
      // later as 15, forgetting 12 must leave the entry for 15.
      if (page != byPageId.end() && page->second == id) byPageId.erase(page);
      shown.erase(it);
    }
    std::erase(order, id);
  }

  void signal(const char* sender, const char* name, GVariant* params) {
    std::string from = sender ? sender : "";
    // The type is checked before unpacking because g_variant_get requires a format that matches
    // the value.
    if (g_strcmp0(name, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
      std::uint32_t id = 0;
      const char* action = nullptr;
      // "&s" borrows the string from params, so action must not be freed or kept after this call.
      g_variant_get(params, "(u&s)", &id, &action);
      std::function<void(const std::string&)> call;
      std::string link;
      {
        std::lock_guard lock(mu);
        auto it = shown.find(id);
        // Ignores ids that were forgotten or never recorded, signals from another bus name, and
        // actions other than the one send() offers.
        if (it == shown.end() || it->second.sender != from || g_strcmp0(action, "default") != 0) return;
        link = it->second.link;
        call = handler;
      }
      // The handler is a copy called after the lock is released, so it can call send() or
      // onClick() without locking the mutex twice.
      if (call) call(link);
    } else if (g_strcmp0(name, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
      std::uint32_t id = 0, reason = 0;
      g_variant_get(params, "(uu)", &id, &reason);
      std::lock_guard lock(mu);
      auto it = shown.find(id);
      if (it != shown.end() && it->second.sender == from) forget(id);
    }
  }
};

// A failed connection does not throw: the object stays usable, checkAuthorization() answers false
// and send() fails with the text kept here.
FdoNotifier::FdoNotifier(GDBusConnection* connection, std::string desktopEntry)
    : desktopEntry_(std::move(desktopEntry)), state_(std::make_shared<State>()) {
  if (connection) {
    bus_ = gtk::GRef<GDBusConnection>::ref(connection);
  } else {
    GError* error = nullptr;
    bus_ = gtk::GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus_) connectError_ = errorText(error);
  }
  if (!bus_) return;
  // The callback gets its own heap-allocated weak_ptr, which GIO frees through the last argument.
  // A signal delivered after the notifier is gone finds State expired and does nothing.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kName, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char* sender, const char*, const char*, const char* name, GVariant* params,
         gpointer data) {
        if (auto state = static_cast<std::weak_ptr<State>*>(data)->lock()) state->signal(sender, name, params);
      },
      new std::weak_ptr<State>(state_), [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
}

FdoNotifier::~FdoNotifier() {
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

// A server that answers counts as permission. A failed call gives false rather than an error, and
// the caller may block for up to ten seconds.
Result<bool> FdoNotifier::checkAuthorization() {
  if (!bus_) return false;
  GError* error = nullptr;
  Variant info(g_dbus_connection_call_sync(bus_.get(), kName, kPath, kInterface, "GetServerInformation", nullptr,
                                           G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                           &error));
  g_clear_error(&error);
  return info != nullptr;
}

Result<bool> FdoNotifier::requestAuthorization() { return checkAuthorization(); }

// Needs a connected bus_, which send() checks first. The lock is released around the call so that
// signals are not held up while the server answers.
bool FdoNotifier::bodyTakesMarkup() {
  {
    std::lock_guard lock(state_->mu);
    if (state_->markup) return *state_->markup;
  }
  GError* error = nullptr;
  Variant caps(g_dbus_connection_call_sync(bus_.get(), kName, kPath, kInterface, "GetCapabilities", nullptr,
                                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                           &error));
  if (!caps) {
    g_clear_error(&error);
    return true;  // unknown: escaping is the safe side
  }
  bool markup = false;
  g_autoptr(GVariantIter) iter = nullptr;
  const char* cap = nullptr;
  g_variant_get(caps.get(), "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &cap)) markup = markup || g_strcmp0(cap, "body-markup") == 0;
  std::lock_guard lock(state_->mu);
  state_->markup = markup;
  return markup;
}

Status FdoNotifier::send(const DesktopNotification& n) {
  if (!bus_) return fail(connectError_);

  // Texts come from the server: a server that reads markup must not see theirs.
  std::string body = n.body;
  if (bodyTakesMarkup()) {
    g_autofree char* escaped = g_markup_escape_text(n.body.c_str(), static_cast<gssize>(n.body.size()));
    body = escaped;
  }

  // Zero asks the server for a new notification. An empty page id never replaces anything,
  // although remember() files it in the map too.
  std::uint32_t replaces = 0;
  {
    std::lock_guard lock(state_->mu);
    auto it = state_->byPageId.find(n.id);
    if (!n.id.empty() && it != state_->byPageId.end()) replaces = it->second;
  }

  // Actions are a flat list of key and label pairs; the key "default" is the one State::signal()
  // accepts.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!desktopEntry_.empty()) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktopEntry_.c_str()));
  }
  // g_variant_new consumes both builders and copies the strings. The result is a floating
  // reference that the message takes over below, so it is not freed here. The -1 leaves the
  // display time to the server.
  GVariant* args = g_variant_new("(susssasa{sv}i)", "Quillbank", replaces, desktopEntry_.c_str(), n.title.c_str(),
                                 body.c_str(), &actions, &hints, -1);

  // A message rather than a plain call: the reply names the server, and only it may report clicks.
  g_autoptr(GDBusMessage) call = g_dbus_message_new_method_call(kName, kPath, kInterface, "Notify");
  g_dbus_message_set_body(call, args);
  GError* error = nullptr;
  g_autoptr(GDBusMessage) reply = g_dbus_connection_send_message_with_reply_sync(
      bus_.get(), call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, &error);
  if (!reply) return fail(errorText(error));
  // A D-Bus error arrives as an ordinary reply message, so a non-null reply does not yet mean
  // success.
  if (g_dbus_message_to_gerror(reply, &error)) return fail(errorText(error));
  // Borrowed from reply, so it must not be released here.
  GVariant* result = g_dbus_message_get_body(reply);
  if (!result || !g_variant_is_of_type(result, G_VARIANT_TYPE("(u)"))) return fail("unexpected answer to Notify");
  std::uint32_t id = 0;
  g_variant_get(result, "(u)", &id);
  // This is the server's unique bus name, the form in which signals also name their sender, so the
  // two can be compared directly.
  const char* sender = g_dbus_message_get_sender(reply);
  state_->remember(id, {sender ? sender : "", n.id, n.link});
  return {};
}

void FdoNotifier::onClick(std::function<void(const std::string& link)> handler) {
  std::lock_guard lock(state_->mu);
  state_->handler = std::move(handler);
}

}  // namespace qb
