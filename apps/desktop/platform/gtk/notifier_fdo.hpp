#pragma once
// Desktop notifications over the freedesktop notification interface on the session bus
// (org.freedesktop.Notifications): Notify with a "default" action; ActionInvoked carries the click back.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/application.hpp"
#include "platform/desktop.hpp"
#include "platform/gtk/gobject.hpp"

namespace qb {

class FdoNotifier final : public Notifier {
 public:
  // connection: the session bus (nullptr: the default one). Create it on the main thread: clicks are
  // delivered through that thread's main context. desktopEntry names the .desktop file (without suffix)
  // and the icon, so the notification server can show the app's name and icon.
  explicit FdoNotifier(GDBusConnection* connection = nullptr, std::string desktopEntry = std::string(kApplicationId));
  ~FdoNotifier() override;
  FdoNotifier(const FdoNotifier&) = delete;
  FdoNotifier& operator=(const FdoNotifier&) = delete;

  // There is no permission to ask for on Linux: notifications can be shown when a notification server
  // answers on the bus.
  Result<bool> checkAuthorization() override;
  Result<bool> requestAuthorization() override;
  Status send(const DesktopNotification& n) override;
  void onClick(std::function<void(const std::string& link)> handler) override;

 private:
  // What the click handler and the bus signals share; signals may still arrive while the notifier goes
  // away, so they hold it weakly.
  struct State;
  bool bodyTakesMarkup();

  gtk::GRef<GDBusConnection> bus_;
  std::string connectError_;
  std::string desktopEntry_;
  std::shared_ptr<State> state_;
  unsigned subscription_ = 0;
};

}  // namespace qb
