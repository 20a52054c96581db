#include "links/setup.hpp"

#include "links/route.hpp"

namespace qb {

void focus(Window& window) {
  window.restore();
  window.focus();
}

void setupLinks(Application& app, const std::shared_ptr<Window>& mainWindow, LinkService& links, Notifier& notifier) {
  links.open = [&app, &links, mainWindow](const std::string& route) {
    links.set(route);
    focus(*mainWindow);
    app.events().emit(kNavigateEvent, route);
  };

  app.onOpenURLs([&links](const std::vector<std::string>& urls) {
    for (const auto& url : urls) {
      // Anything else is dropped without a word: the window is not even raised.
      if (auto route = routeFromURL(url)) links.open(*route);
    }
  });

  // Not filtered and not kept pending: the page sent this link itself.
  notifier.onClick([&app, mainWindow](const std::string& link) {
    focus(*mainWindow);
    if (!link.empty()) app.events().emit(kNavigateEvent, link);
  });
}

}  // namespace qb
