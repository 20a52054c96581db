#pragma once
// WindowService: the page opens the one settings window, focuses the main window and hides the main
// window's title-bar buttons.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/registry.hpp"
#include "platform/application.hpp"
#include "platform/window.hpp"

namespace qb {

// "/?window=settings#/settings/<section>" for a settings path; unknown or malformed paths give the
// section "profile".
std::string settingsURL(std::string_view path);

WindowOptions mainWindowOptions();
WindowOptions settingsWindowOptions(std::string url, std::string css);

class WindowService {
 public:
  // Set during start-up, before the application runs; only read afterwards.
  Application* app = nullptr;
  std::shared_ptr<Window> window;  // the main window
  std::string css;                 // style text given to the settings window

  // Opens the settings window at path, or brings the open one forward (path then ignored).
  void OpenSettings(const std::string& path);
  // Restores the main window when it is minimised, then focuses it.
  void FocusMain();
  // Shows or hides the main window's title-bar buttons; the settings window keeps its own.
  void SetTrafficLightsVisible(bool visible);

  // Closes the settings window if one is open (main window closing, live UI rollback).
  void closeSettings();

 private:
  std::mutex mu_;
  std::shared_ptr<Window> settings_;
};

// WindowService.OpenSettings / FocusMain / SetTrafficLightsVisible for the page.
void registerWindowService(ServiceRegistry& registry, WindowService& windows);

}  // namespace qb
