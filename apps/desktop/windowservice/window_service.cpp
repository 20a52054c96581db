/*
 * Turns a page's request for settings into a checked in-app URL and keeps at most one settings
 * window for it. Bound calls arrive through the registry and reach the service, which reuses the
 * open window or creates one from the option builders. The mutex guards only the settings pointer,
 * which the window's closing handler clears so that the next request creates a fresh window.
 */
#include "windowservice/window_service.hpp"
#include "bridge/bind.hpp"

namespace qb {
namespace {

constexpr RGBA kBackground{9, 9, 11, 255};

void trimSlashes(std::string_view& s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
}

bool isWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Segments of lower-case letters and digits joined by single hyphens, separated by single slashes.
bool validSection(std::string_view s) {
  if (s.empty()) return false;
  // Starting as if after a slash makes a leading separator fail; "a--b" fails at its second
  // hyphen, and the final return rejects a trailing one.
  char prev = '/';
  for (char c : s) {
    if (isWordChar(c)) {
      prev = c;
      continue;
    }
    if ((c != '-' && c != '/') || !isWordChar(prev)) return false;
    prev = c;
  }
  return isWordChar(prev);
}

}  // namespace

std::string settingsURL(std::string_view path) {
  // "/settings/billing/?tab=1" is cut to "/settings/billing/", trimmed to "settings/billing", then
  // reduced to "billing".
  path = path.substr(0, path.find_first_of("?#"));
  trimSlashes(path);
  if (path.starts_with("settings")) {
    path.remove_prefix(8);
    trimSlashes(path);
  }
  std::string section = validSection(path) ? std::string(path) : "profile";
  return "/?window=settings#/settings/" + section;
}

WindowOptions mainWindowOptions() {
  WindowOptions o;
  o.title = "Quillbank";
  o.width = 1280;
  o.height = 800;
  o.minWidth = 900;
  o.minHeight = 600;
  o.url = "/";
  o.background = kBackground;
  return o;
}

WindowOptions settingsWindowOptions(std::string url, std::string css) {
  WindowOptions o;
  o.title = "Settings";
  o.width = 1100;
  o.height = 700;
  o.minWidth = 1024;
  o.minHeight = 560;
  o.url = std::move(url);
  o.background = kBackground;
  o.css = std::move(css);
  return o;
}

void WindowService::OpenSettings(const std::string& path) {
  std::lock_guard lock(mu_);
  if (settings_) {
    if (settings_->isMinimised()) settings_->restore();
    settings_->focus();
    return;
  }
  if (!app) return;
  auto win = app->newWindow(settingsWindowOptions(settingsURL(path), css));
  // The handler holds a raw pointer, since a shared one would make the window own itself. It
  // serves only for comparison, so a late close cannot drop a newer window.
  Window* raw = win.get();
  win->onClosing([this, raw] {
    std::lock_guard inner(mu_);
    if (settings_.get() == raw) settings_.reset();
  });
  settings_ = std::move(win);
}

void WindowService::FocusMain() {
  if (!window) return;
  if (window->isMinimised()) window->restore();
  window->focus();
}

void WindowService::SetTrafficLightsVisible(bool visible) {
  if (window) window->setTitleBarButtonsVisible(visible);
}

void WindowService::closeSettings() {
  std::shared_ptr<Window> open;
  {
    // Take the pointer under the lock but close after releasing it: the closing handler locks the
    // same non-recursive mutex.
    std::lock_guard lock(mu_);
    open.swap(settings_);
  }
  if (open) open->close();
}

void registerWindowService(ServiceRegistry& registry, WindowService& windows) {
  // A missing or odd path opens the default section rather than failing.
  bind(registry, "WindowService", "OpenSettings",
       [&windows](const Loose<std::string>& path) { windows.OpenSettings(path.value); });
  // Handlers capture the service by reference, so it must outlive their use.
  bind(registry, "WindowService", "FocusMain", [&windows] { windows.FocusMain(); });
  bind(registry, "WindowService", "SetTrafficLightsVisible",
       [&windows](bool visible) { windows.SetTrafficLightsVisible(visible); });
}

}  // namespace qb
