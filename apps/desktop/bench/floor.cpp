// The floor for start-up and memory figures: the least a GTK 3 + WebKitGTK 4.1 program can do to show a
// page of its own scheme (one window, one web view, files answered from memory). It reports its first
// paint the way the shell does ("startup: first frame epoch_ms=..."), then quits, or stays up with
// FLOOR_STAY=1 so its memory can be read. With QUILLBANK_PROBE_FETCH=/path and FLOOR_ASSET=<file> it
// serves that file's bytes at that path and, like the shell, times 200 fetches of it after the paint
// ("startup: fetch count=200 ms=...") before it quits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>floor</title></head>"
    "<body style=\"background:#111;color:#eee;font:16px sans-serif\"><h1>Sign in</h1><p>floor</p></body></html>";

std::string fetchPath;    // QUILLBANK_PROBE_FETCH
GBytes* asset = nullptr;  // FLOOR_ASSET's bytes

void onRequest(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  bool isAsset = asset && path == fetchPath;
  GBytes* body = isAsset ? g_bytes_ref(asset) : g_bytes_new_static(kPage, std::strlen(kPage));
  const char* type = !isAsset ? "text/html" : path.ends_with(".js") ? "text/javascript" : "application/octet-stream";
  auto* stream = g_memory_input_stream_new_from_bytes(body);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)), type);
  g_bytes_unref(body);
  g_object_unref(stream);
}

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* v = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(v);
  bool fetched = text[0] == 'f';
  if (fetched) {
    std::printf("startup: fetch count=200 ms=%s\n", text + 1);
  } else {
    std::printf("startup: first frame epoch_ms=%s\n", text);
  }
  std::fflush(stdout);
  g_free(text);
  if (!std::getenv("FLOOR_STAY") && (fetched || !asset)) gtk_main_quit();
}

// The shell's fetch probe (bridge/runtime.js), with the same steps.
const char* kFetchProbe =
    "window.floorFetch = function (path) { var started = performance.now();"
    "  var step = function (i) {"
    "    if (i >= 200) return window.webkit.messageHandlers.floor.postMessage('f' + (performance.now() - "
    "started).toFixed(2));"
    "    return fetch(path + '?n=' + i, { cache: 'no-store' }).then(function (r) { return r.arrayBuffer(); })"
    "      .then(function () { return step(i + 1); }); };"
    "  step(0); };";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* probe = std::getenv("QUILLBANK_PROBE_FETCH");
  const char* file = std::getenv("FLOOR_ASSET");
  if (probe && probe[0] == '/' && file) {
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(file, &data, &size, nullptr)) {
      std::fprintf(stderr, "floor: cannot read %s\n", file);
      return 1;
    }
    asset = g_bytes_new_take(data, size);
    fetchPath = probe;
  }
  auto* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "qbfloor", onRequest, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "qbfloor");
  auto* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(onMessage), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  std::string source = std::string(kFetchProbe) +
                       "new PerformanceObserver(function (l) { l.getEntries().forEach(function (e) {"
                       "  if (e.name !== 'first-contentful-paint') return;"
                       "  window.webkit.messageHandlers.floor.postMessage("
                       "    String(Date.now() - (performance.now() - e.startTime)));";
  if (asset) source += "  setTimeout(window.floorFetch, 1000, " + std::string("'") + fetchPath + "');";
  source += " }); }).observe({ type: 'paint', buffered: true });";
  auto* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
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
