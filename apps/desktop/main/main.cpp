// Start-up: services in their fixed order, the application, the main window, the menu, deep links.
#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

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
#include "platform/services.hpp"
#include "windowservice/window_service.hpp"

#ifdef QB_HAVE_FILES
#include "files/file_service.hpp"
#endif
#ifdef QB_HAVE_LINKS
#include "links/link_service.hpp"
#include "links/setup.hpp"
#endif
#ifdef QB_HAVE_SERVER
#include "server/server_file.hpp"
#include "server/server_service.hpp"
#endif
#ifdef QB_HAVE_TOKENS
#include "tokens/token_service.hpp"
#endif
#ifdef QB_HAVE_UPDATE
#include "update/update_service.hpp"
#endif

#ifndef QB_VERSION
#define QB_VERSION "0.0.0-dev"
#endif

namespace {

GtkWindow* activeWindow() {
  auto* app = g_application_get_default();
  return app ? gtk_application_get_active_window(GTK_APPLICATION(app)) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The version check opens nothing.
  if (qb::isVersionRequest(argc, argv)) {
    std::cout << QB_VERSION << '\n';
    return 0;
  }
  auto logger = std::make_shared<qb::StreamLogger>(std::cerr);
  const char* devEnv = std::getenv("FRONTEND_DEVSERVER_URL");
  std::string devServer = devEnv ? devEnv : "";

  // 2. WindowService, UpdateService, FileService.
  qb::WindowService windows;
#ifdef QB_HAVE_UPDATE
  qb::UpdateService updates;
#endif
  qb::SpawnCommandRunner commands;
#ifdef QB_HAVE_FILES
  qb::GtkSaveDialog saveDialog(activeWindow);
  qb::FileManagerRevealer revealer(commands);
  qb::FileService files(saveDialog, revealer);
#endif

  // 3. The live UI and the asset handler. In the development set-up the framework forwards every
  // request to the development server instead.
  qb::EmbeddedTree builtin(qb::compiledWebClient());
  qb::LiveUISetup liveSetup;
  liveSetup.shellVersion = QB_VERSION;
  liveSetup.devServerURL = devServer;
#ifdef QB_HAVE_SERVER
  liveSetup.loadServer = [](const std::filesystem::path& uiDir) { return qb::loadServer(uiDir); };
#endif
  auto live = qb::newLiveUIService(&builtin, std::move(liveSetup));

  // 4. LinkService, ServerService, the notification service, TokenService.
#ifdef QB_HAVE_LINKS
  qb::LinkService links;
#endif
#ifdef QB_HAVE_SERVER
  qb::ServerService server(*live.ui, qb::defaultLiveUIDir, logger.get());
#endif
  qb::FdoNotifier notifier(nullptr, std::string(qb::kApplicationId));
#ifdef QB_HAVE_TOKENS
  qb::SecretServiceKeychain keychain;
#ifdef QB_HAVE_SERVER
  qb::TokenService tokens(keychain, [&server] { return server.Get(); });
#else
  qb::TokenService tokens(keychain, [] { return std::string(); });
#endif
#endif
  qb::GioBrowser browser;

  qb::ServiceRegistry registry;
  qb::registerWindowService(registry, windows);
#ifdef QB_HAVE_UPDATE
  qb::registerUpdateService(registry, updates);
#endif
  qb::registerLiveUIService(registry, *live.service);
#ifdef QB_HAVE_FILES
  qb::registerFileService(registry, files);
#endif
#ifdef QB_HAVE_LINKS
  qb::registerLinkService(registry, links);
#endif
#ifdef QB_HAVE_SERVER
  qb::registerServerService(registry, server);
#endif
#ifdef QB_HAVE_TOKENS
  qb::registerTokenService(registry, tokens);
#endif
  qb::registerNotificationService(registry, notifier);
  qb::registerBrowserService(registry, browser);

  // 5. The application.
  qb::ApplicationOptions options;
  options.name = qb::kAppName;
  options.description = qb::kAppDescription;
  options.version = QB_VERSION;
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
#ifdef QB_HAVE_UPDATE
  updates.start(app->logger(), app->events());
#endif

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
#ifdef QB_HAVE_LINKS
  qb::setupLinks(*app, windows.window, links, notifier);
#endif

  // 13. Run. Background work stops before the application it reports to goes away.
  auto status = app->run(argc, argv);
  live.ui->stop();
#ifdef QB_HAVE_UPDATE
  updates.stop();
#endif
  if (!status) {
    logger->error("app: could not run", {{"error", status.error().message}});
    return 1;
  }
  return 0;
}
