// Start-up: services in their fixed order, the application, the main window, the menu, deep links.
#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "base/version.hpp"
#include "bridge/registry.hpp"
#include "liveui/embedded.hpp"
#include "liveui/service.hpp"
#include "main/startup.hpp"
#include "main/web_client.hpp"
#include "platform/application.hpp"
#include "platform/gtk/browser_gio.hpp"
#include "platform/gtk/command_spawn.hpp"
#include "platform/gtk/keychain_secret.hpp"
#include "platform/gtk/notifier_fdo.hpp"
#include "platform/gtk/notifier_service.hpp"
#include "platform/gtk/reveal_fdo.hpp"
#include "platform/gtk/save_dialog_gtk.hpp"
#include "platform/logger.hpp"
#include "windowservice/window_service.hpp"

#include "files/file_service.hpp"
#include "links/link_service.hpp"
#include "links/setup.hpp"
#include "server/server_file.hpp"
#include "server/server_service.hpp"
#include "tokens/token_service.hpp"
#include "update/update_service.hpp"

namespace {

GtkWindow* activeWindow() {
  auto* app = g_application_get_default();
  return app ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The version check opens nothing.
  if (qb::isVersionRequest(argc, argv)) {
    std::cout << std::string(qb::shellVersion()) << '\n';
    return 0;
  }
  auto logger = std::make_shared<qb::StreamLogger>(std::cerr);
  const char* devEnv = std::getenv("FRONTEND_DEVSERVER_URL");
  std::string devServer = devEnv ? devEnv : "";

  // 2. WindowService, UpdateService, FileService.
  qb::WindowService windows;
  qb::UpdateService updates;
  qb::SpawnCommandRunner commands;
  qb::GtkSaveDialog saveDialog(activeWindow);
  qb::FileManagerRevealer revealer(commands);
  qb::FileService files(saveDialog, revealer);

  // 3. The live UI and the asset handler. In the development set-up the framework forwards every
  // request to the development server instead.
  qb::EmbeddedTree builtin(qb::compiledWebClient());
  qb::LiveUISetup liveSetup;
  liveSetup.shellVersion = std::string(qb::shellVersion());
  liveSetup.devServerURL = devServer;
  liveSetup.loadServer = [](const std::filesystem::path& uiDir) { return qb::loadServer(uiDir); };
  auto live = qb::newLiveUIService(&builtin, liveSetup);

  // 4. LinkService, ServerService, the notification service, TokenService.
  qb::LinkService links;
  qb::ServerService server(*live.ui, qb::defaultLiveUIDir, logger.get());
  qb::FdoNotifier notifier(nullptr, std::string(qb::kApplicationId));
  qb::SecretServiceKeychain keychain;
  qb::TokenService tokens(keychain, [&server] { return server.Get(); });
  qb::GioBrowser browser;

  qb::ServiceRegistry registry;
  qb::registerWindowService(registry, windows);
  qb::registerUpdateService(registry, updates);
  qb::registerLiveUIService(registry, *live.service);
  qb::registerFileService(registry, files);
  qb::registerLinkService(registry, links);
  qb::registerServerService(registry, server);
  qb::registerTokenService(registry, tokens);
  qb::registerNotificationService(registry, notifier);
  qb::registerBrowserService(registry, browser);

  // 5. The application.
  qb::ApplicationOptions options;
  options.name = qb::kAppName;
  options.description = qb::kAppDescription;
  options.version = std::string(qb::shellVersion());
  options.aboutVersion = [service = live.service.get()] { return qb::aboutVersion(service->Status()); };
  if (const auto* icon = builtin.find("icon-192.png")) options.iconPNG = icon->data;
  options.assets = live.handler;
  options.devServerURL = devServer;
  options.services = &registry;
  options.logger = logger;
  auto app = qb::newApplication(std::move(options));

  // A second launch only hands its addresses (deep links) to the running app.
  if (!app->primaryInstance()) {
    auto status = app->run(argc, argv);
    return status ? 0 : 1;
  }

  // 6. Handles for the services that open windows.
  windows.app = app.get();
  windows.css = "";

  // 7. The updater.
  updates.start(app->logger(), app->events());

  // 8. The live UI, whose rollback closes the settings window and reloads the main window.
  live.ui->attach(app->logger(), app->events(), [&windows] {
    windows.closeSettings();
    if (windows.window) windows.window->reload();
  });

  // 9. The main window.
  windows.window = app->newWindow(qb::mainWindowOptions());

  // 10. The menu.
  qb::Application* appPtr = app.get();
  app->setMenu(qb::appMenu(qb::kAppName, [appPtr] { appPtr->events().emit(qb::kOpenSettingsEvent, nullptr); }));

  // 11. Closing the main window closes the settings window; the app ends with its last window.
  windows.window->onClosing([&windows] { windows.closeSettings(); });

  // 12. Deep links and notification clicks.
  qb::setupLinks(*app, windows.window, links, notifier);

  // 13. Run. Background work stops before the application it reports to goes away.
  auto status = app->run(argc, argv);
  live.ui->stop();
  updates.stop();
  if (!status) {
    logger->error("app: could not run", {{"error", status.error().message}});
    return 1;
  }
  return 0;
}
