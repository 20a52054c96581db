#pragma once
// Opens web addresses with the user's default browser (GIO's handler for the address's scheme).
#include "bridge/registry.hpp"
#include "platform/desktop.hpp"

namespace qb {

class GioBrowser final : public ExternalBrowser {
 public:
  // Only http and https: anything else could start whatever program handles that scheme.
  Status open(const std::string& url) override;
};

// Browser.OpenURL(url) for the page.
void registerBrowserService(ServiceRegistry& registry, ExternalBrowser& browser);

}  // namespace qb
