/*
 * Converts the page's JSON notification into a DesktopNotification and registers the service
 * methods that pass it to a Notifier. Bad input becomes an error result before the notifier is
 * called.
 */
#include "platform/gtk/notifier_service.hpp"
#include "bridge/bind.hpp"

namespace qb {
namespace {

using nlohmann::json;

// A text member, a number written as text, or "" when absent or null.
Result<std::string> textMember(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::string();
  if (it->is_string()) return it->get<std::string>();
  // The number 42 becomes "42", so numeric and text ids end up in the same form.
  if (it->is_number()) return it->dump();
  return fail(std::string("notification ") + name + " must be text");
}

}  // namespace

Result<DesktopNotification> notificationFromJSON(const json& value) {
  if (!value.is_object()) return fail("notification must be an object");
  DesktopNotification n;
  for (auto [field, name] : {std::pair{&n.id, "id"}, {&n.title, "title"}, {&n.body, "body"}}) {
    auto text = textMember(value, name);
    if (!text) return std::unexpected(text.error());
    *field = std::move(*text);
  }
  auto data = value.find("data");
  // The link is optional: if data is not an object or link is not a string, it is left empty
  // rather than failing the call.
  if (data != value.end() && data->is_object()) {
    auto link = data->find("link");
    if (link != data->end() && link->is_string()) n.link = link->get<std::string>();
  }
  return n;
}

// The handlers keep a reference to notifier, so it must outlive their use by the registry.
void registerNotificationService(ServiceRegistry& registry, Notifier& notifier) {
  bind(registry, "Notifications", "CheckAuthorization", [&notifier] { return notifier.checkAuthorization(); });
  bind(registry, "Notifications", "RequestAuthorization", [&notifier] { return notifier.requestAuthorization(); });
  registry.add("Notifications", "SendNotification", [&notifier](const json& args) -> Result<json> {
    if (args.empty()) return fail("argument 1 must be a notification");
    QB_TRY_ASSIGN(auto n, notificationFromJSON(args[0]));
    QB_TRY(notifier.send(n));
    return json();
  });
}

}  // namespace qb
