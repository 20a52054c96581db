/*
 * Opens web links in the desktop's default browser and exposes that to the page as a bound method;
 * failures come back as a Status.
 */
#include "platform/gtk/browser_gio.hpp"
#include "bridge/bind.hpp"

#include <gio/gio.h>

namespace qb {

Status GioBrowser::open(const std::string& url) {
  g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme || (g_ascii_strcasecmp(scheme, "http") != 0 && g_ascii_strcasecmp(scheme, "https") != 0)) {
    return fail("only web addresses can be opened");
  }
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    return fail(error ? error->message : "cannot open the browser");
  }
  return {};
}

void registerBrowserService(ServiceRegistry& registry, ExternalBrowser& browser) {
  // The lambda keeps a reference, so the browser must outlive the binding.
  bind(registry, "Browser", "OpenURL", [&browser](const std::string& url) { return browser.open(url); });
}

}  // namespace qb
