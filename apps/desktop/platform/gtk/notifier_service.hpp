#pragma once
// The desktop notification service the page calls: Notifications.CheckAuthorization,
// RequestAuthorization (→ boolean) and SendNotification({id, title, body, data: {link}}).
#include "bridge/registry.hpp"
#include "platform/desktop.hpp"

namespace qb {

void registerNotificationService(ServiceRegistry& registry, Notifier& notifier);

// The page's notification record; id may come as a number, body and data.link may be missing.
Result<DesktopNotification> notificationFromJSON(const nlohmann::json& value);

}  // namespace qb
