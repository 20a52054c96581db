#pragma once
// Wiring of deep links and notification clicks into the running application.
#include <memory>

#include "links/link_service.hpp"
#include "platform/application.hpp"
#include "platform/desktop.hpp"

namespace qb {

inline constexpr const char* kNavigateEvent = "quillbank:navigate";

// Un-minimises the window, shows it and gives it the focus.
void focus(Window& window);

// Accepted quillbank:// addresses (at start-up or handed over by a second launch) become the pending
// route, bring the main window forward and navigate the page; notification clicks bring it forward and
// navigate to their link as it stands. Call once, before the application runs.
void setupLinks(Application& app, const std::shared_ptr<Window>& mainWindow, LinkService& links, Notifier& notifier);

}  // namespace qb
