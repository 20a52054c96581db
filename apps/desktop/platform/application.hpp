#pragma once
// The desktop application: windows, the menu, application events, bound services and the app
// origin's asset handler. newApplication() is implemented by the platform backend (platform/gtk).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/assets.hpp"
#include "platform/events.hpp"
#include "platform/logger.hpp"
#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace qb {

// The app origin. Storage is per origin, so neither may change; "quillbank" is the deep-link scheme.
inline constexpr std::string_view kAppScheme = "qbapp";
inline constexpr std::string_view kAppOrigin = "qbapp://app";
// The desktop id: the .desktop file is <id>.desktop and notifications are sent under it.
inline constexpr std::string_view kApplicationId = "app.quillbank.Quillbank";

struct ApplicationOptions {
  std::string name;  // also the label of the application menu and its About and Quit items
  std::string description;
  std::string version;  // the user agent's ("Quillbank/<version>"), and About's without aboutVersion
  // The version text of the About dialog, asked each time it opens (it names the web client's too).
  std::function<std::string()> aboutVersion;
  std::string_view iconPNG;  // the windows' icon and the About logo; must outlive the application
  // Serves every request of the app origin, on worker threads.
  std::shared_ptr<AssetHandler> assets;
  // Development set-up: when set, every request of the app origin is forwarded to this server and
  // `assets` is not used.
  std::string devServerURL;
  ServiceRegistry* services = nullptr;  // the bound services; must outlive the application
  std::shared_ptr<Logger> logger;       // null: structured lines on standard error
};

class Application {
 public:
  virtual ~Application() = default;

  // Creates a window. From any thread; the handle is usable at once (work is queued in order).
  virtual std::shared_ptr<Window> newWindow(const WindowOptions& options) = 0;
  // Installs the application menu (main thread, before or while running).
  virtual void setMenu(Menu menu) = 0;
  virtual Events& events() = 0;
  virtual Logger& logger() = 0;
  // Runs fn on the main thread, after everything queued before it.
  virtual void post(std::function<void()> fn) = 0;
  // Addresses handed to the program (command line of this or of a second launch); main thread.
  virtual void onOpenURLs(std::function<void(const std::vector<std::string>& urls)> handler) = 0;
  // Registers with the desktop session. False when the app is already running: run() then hands this
  // launch's addresses to that instance and returns at once, so nothing else needs starting.
  virtual bool primaryInstance() { return true; }
  // Runs the main loop until the last window has closed or quit() was called. argv: the process's
  // arguments; options are ignored, other arguments are addresses to open.
  virtual Status run(int argc, char** argv) = 0;
  // Closes every window (closing handlers run) and ends run().
  virtual void quit() = 0;
};

std::unique_ptr<Application> newApplication(ApplicationOptions options);

}  // namespace qb
