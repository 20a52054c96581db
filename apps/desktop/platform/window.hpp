#pragma once
// A webview window on the app origin. Every method may be called from any thread (bound methods
// run on workers); the backend does the windowing work on the main thread, in call order.
#include <cstdint>
#include <functional>
#include <string>

namespace qb {

struct RGBA {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct WindowOptions {
  std::string title;
  int width = 1024;
  int height = 768;
  int minWidth = 0;  // 0: no minimum
  int minHeight = 0;
  // A path on the app origin ("/", "/?window=settings#/settings/profile"); an address with a
  // scheme is loaded as it stands.
  std::string url = "/";
  RGBA background;
  std::string css;  // extra style sheet for every page of this window; empty: none
};

class Window {
 public:
  virtual ~Window() = default;

  // The window's id as the page sees it in quillbank.env.windowId.
  virtual std::string id() const = 0;
  // Closes as if the user had: the closing handlers run first. Does nothing once closed.
  virtual void close() = 0;
  // Un-minimises (de-iconifies) the window.
  virtual void restore() = 0;
  // Raises the window and gives it the keyboard focus.
  virtual void focus() = 0;
  virtual void reload() = 0;
  virtual bool isMinimised() const = 0;
  virtual bool isClosed() const = 0;
  // Shows or hides the title bar's close, minimise and maximise buttons.
  virtual void setTitleBarButtonsVisible(bool visible) = 0;
  // Called once on the main thread when the window starts closing (user, close(), quit). A handler
  // registered after that runs soon after registration.
  virtual void onClosing(std::function<void()> handler) = 0;
};

}  // namespace qb
