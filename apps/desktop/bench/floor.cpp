// The floor for start-up and memory figures: the least a GTK 3 + WebKitGTK 4.1 program can do to show a
// page of its own scheme (one window, one web view, files answered from memory). It reports its first
// paint the way the shell does ("startup: first frame epoch_ms=..."), then quits, or stays up with
// FLOOR_STAY=1 so its memory can be read.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>floor</title></head>"
    "<body style=\"background:#111;color:#eee;font:16px sans-serif\"><h1>Sign in</h1><p>floor</p></body></html>";

std::string asset(std::size_t n) { return std::string(n, 'x'); }

void onRequest(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  static const std::string small = asset(2048);
  const std::string body = path == "/asset.txt" ? small : std::string(kPage);
  const char* type = path == "/asset.txt" ? "text/plain" : "text/html";
  auto* copy = g_bytes_new(body.data(), body.size());
  auto* stream = g_memory_input_stream_new_from_bytes(copy);
  g_bytes_unref(copy);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), type);
  g_object_unref(stream);
}

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* v = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(v);
  std::printf("startup: first frame epoch_ms=%s\n", text);
  std::fflush(stdout);
  g_free(text);
  if (!std::getenv("FLOOR_STAY")) gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  auto* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "qbfloor", onRequest, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "qbfloor");
  auto* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(onMessage), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  auto* script = webkit_user_script_new(
      "new PerformanceObserver(function (l) { l.getEntries().forEach(function (e) {"
      "  if (e.name === 'first-contentful-paint') window.webkit.messageHandlers.floor.postMessage("
      "    String(Date.now() - (performance.now() - e.startTime))); }); }).observe({ type: 'paint', buffered: true });",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "qbfloor://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
