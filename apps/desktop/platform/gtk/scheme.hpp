#pragma once
// The app origin's custom URI scheme: a WebKit request of qbapp://app that the AssetHandler can answer
// from memory is answered at once on the main thread; any other goes to the handler on a worker thread
// and is answered on the main thread, its body from memory or, when large, from a GInputStream.
// In the development set-up requests are forwarded to the development server instead.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/assets.hpp"
#include "platform/gtk/dispatch.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/logger.hpp"

namespace qb::gtk {

class SchemeHandler {
 public:
  // devServerURL non-empty: forward there; otherwise serve through handler.
  SchemeHandler(std::shared_ptr<AssetHandler> handler, std::string devServerURL, Logger& logger);
  ~SchemeHandler();
  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

  // Registers the scheme on the context, secure and CORS-enabled. Main thread.
  void install(WebKitWebContext* context);

 private:
  static void onRequest(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  void forward(WebKitURISchemeRequest* request);

  std::shared_ptr<AssetHandler> handler_;
  std::string devServerURL_;
  Logger& logger_;
  GRef<GObject> session_;  // SoupSession for forwarding
  WorkerPool pool_;
};

// A GInputStream reading from a BodyReader (owned by the stream), with an async read of its own.
GInputStream* newBodyStream(std::unique_ptr<BodyReader> body);
// A memory stream over the body's bytes when they are in memory; newBodyStream otherwise.
GInputStream* bodyInputStream(std::unique_ptr<BodyReader> body);

}  // namespace qb::gtk
