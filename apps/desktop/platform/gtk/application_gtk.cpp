// The GTK 3 + WebKitGTK backend of the application and its windows. It carries the page bridge's messages
// (bridge/bridge.hpp) between the web views and the portable protocol: bound calls run on a worker
// pool; replies and all GTK and WebKit work happen on the main thread.
#include <gtk/gtk.h>
#include <sys/utsname.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/version.hpp"
#include "bridge/bridge.hpp"
#include "platform/application.hpp"
#include "platform/gtk/browser_gio.hpp"
#include "platform/gtk/dispatch.hpp"
#include "platform/gtk/gobject.hpp"
#include "platform/gtk/menu_gtk.hpp"
#include "platform/gtk/scheme.hpp"
#include "platform/paths.hpp"

namespace qb::gtk {

namespace {

using nlohmann::json;
using ReplyPtr = GOwned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// Maps the kernel's machine name to the one the page is told: "x86_64" becomes "amd64", "aarch64"
// and "arm64" both become "arm64", and other names pass unchanged. A failing uname gives
// "unknown".
std::string machineArch() {
  struct utsname u{};
  if (uname(&u) != 0) return "unknown";
  std::string m = u.machine;
  if (m == "x86_64") return "amd64";
  if (m == "aarch64" || m == "arm64") return "arm64";
  return m;
}

bool isAppOrigin(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  std::string origin(kAppOrigin);
  return u.starts_with(origin) &&
         (u.size() == origin.size() || u[origin.size()] == '/' || u[origin.size()] == '?' || u[origin.size()] == '#');
}

// The JavaScript string has to be made in the context the message came from, which is why
// onMessage keeps a reference to that context until the answer is there.
void replyText(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  auto value = GRef<JSCValue>::adopt(jsc_value_new_string(context, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

// Only what the user asked for leaves the app: a link click, or a new window a page opens while
// handling one. Frame loads, redirects and scripted navigations never start the system browser.
bool userOpened(WebKitNavigationAction* action, bool newWindow) {
  if (!webkit_navigation_action_is_user_gesture(action) || webkit_navigation_action_is_redirect(action)) return false;
  auto kind = webkit_navigation_action_get_navigation_type(action);
  // A window opened by script has no link click behind it and is reported as OTHER. That kind
  // counts only for new windows; for a navigation in the same view it would let a script send the
  // user to the browser.
  return kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || (newWindow && kind == WEBKIT_NAVIGATION_TYPE_OTHER);
}

class GtkApp;

// A window handle for any thread around widgets that belong to the main thread. Calls such as
// close() and reload() are posted through onMain(), which holds only a weak reference, so the
// object must be owned by a shared_ptr, as newWindow() arranges. The widgets exist from create()
// until onDestroy(). The two state flags are atomic because they are read directly, without
// posting.
class GtkWin final : public Window, public std::enable_shared_from_this<GtkWin> {
 public:
  GtkWin(GtkApp& app, std::string id, WindowOptions options)
      : app_(app), id_(std::move(id)), options_(std::move(options)) {}

  std::string id() const override { return id_; }
  void close() override {
    onMain([](GtkWin& w) { w.closeNow(); });
  }
  void restore() override {
    onMain([](GtkWin& w) { gtk_window_deiconify(w.gtkWindow()); });
  }
  void focus() override {
    onMain([](GtkWin& w) {
      gtk_window_present(w.gtkWindow());
      gtk_widget_grab_focus(GTK_WIDGET(w.view_));
    });
  }
  void reload() override {
    onMain([](GtkWin& w) { webkit_web_view_reload(w.view_); });
  }
  bool isMinimised() const override { return minimised_; }
  // Turns true as soon as the closing handlers start, while the widgets may still exist.
  bool isClosed() const override { return closing_; }
  void setTitleBarButtonsVisible(bool visible) override {
    onMain([visible](GtkWin& w) {
      // An empty layout shows no buttons; null goes back to the desktop's own layout.
      gtk_header_bar_set_decoration_layout(w.header_, visible ? nullptr : ":");
    });
  }
  void onClosing(std::function<void()> handler) override {
    std::unique_lock lock(mu_);
    // runClosing() takes the list once, so a handler added after that would be lost. It is posted
    // to the main thread instead and still runs, though not on the caller's stack.
    if (closingRan_) {
      lock.unlock();
      MainQueue::instance().post(std::move(handler));
      return;
    }
    closingHandlers_.push_back(std::move(handler));
  }

  // Main thread from here on.
  void create(WebKitWebContext* context, bool automation);
  void deliver(const std::string& script);
  WebKitWebView* view() const { return view_; }
  GtkWindow* gtkWindow() const { return GTK_WINDOW(window_.get()); }
  // False before create() has made the window and again after its destroy signal. view_ is null
  // outside that span, so code that uses it checks here first.
  bool alive() const { return window_ && !destroyed_; }
  // Asks GTK to close, which leads through onDelete() and so runs the closing handlers before the
  // widgets go. Once closing_ is set, a repeated request does nothing.
  void closeNow() {
    if (alive() && !closing_) gtk_window_close(gtkWindow());
  }
  void executeEditing(const char* command) {
    if (alive()) webkit_web_view_execute_editing_command(view_, command);
  }

 private:
  // Runs f on the main thread if the window is still alive by then, and drops it otherwise.
  // newWindow() posts the creation before it returns the handle, so calls on a fresh handle queue
  // up behind create() and find a live window.
  template <class F>
  void onMain(F f) {
    MainQueue::instance().post([weak = weak_from_this(), f] {
      if (auto self = weak.lock(); self && self->alive()) f(*self);
    });
  }
  void runClosing();
  void flush();

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent e, gpointer self);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static void onViewClose(WebKitWebView*, gpointer self);
  static gboolean onPolicy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* a, gpointer self);

  GtkApp& app_;
  const std::string id_;
  const WindowOptions options_;
  // Our own reference next to GTK's, released at the end of onDestroy().
  GRef<GtkWidget> window_;
  GtkHeaderBar* header_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
  GRef<WebKitUserContentManager> content_;
  std::atomic<bool> minimised_{false};
  std::atomic<bool> closing_{false};
  bool destroyed_ = false;
  // True from the commit of a page until the next load starts. In between loads a script would run
  // in the document that is about to be replaced, so deliver() holds it back.
  bool committed_ = false;
  std::vector<std::string> pending_;  // scripts waiting for the page to commit
  std::string key_;                   // what the top frame's runtime sends with every message

  // Guards closingRan_ and closingHandlers_, because onClosing() may be called on another thread
  // than runClosing().
  std::mutex mu_;
  bool closingRan_ = false;
  std::vector<std::function<void()>> closingHandlers_;
};

// Ties the windows, the page bridge and GApplication together. A page's message goes from its
// window to bridge_, bound calls run on the calls_ pool, and replies and events return through
// MainQueue; broadcast() then hands event scripts to the windows. The window list, the menu and
// the GTK objects belong to the main thread, so code on other threads has to post to reach them.
class GtkApp final : public Application {
 public:
  // Members are initialised in the order they are declared, not in the order written here. bridge_
  // is given events_ and uses calls_ through a lambda, so both must stay declared before it; that
  // also means bridge_ is destroyed before they are.
  explicit GtkApp(ApplicationOptions options)
      : options_(std::move(options)),
        events_([this](const std::string& script) { broadcast(script); },
                [](bridge::Task t) { MainQueue::instance().post(std::move(t)); }),
        calls_("qb-calls", 4),
        bridge_(
            options_.services, events_, [this](bridge::Task t) { calls_.submit(std::move(t)); },
            [](bridge::Task t) { MainQueue::instance().post(std::move(t)); }) {
    // logger() dereferences this pointer, so it must not stay null.
    if (!options_.logger) options_.logger = std::make_shared<StreamLogger>(std::cerr);
    // The presence of the variable counts, not its value. It makes startup() allow automation
    // sessions and create() mark its views as controlled by automation.
    automation_ = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    // Start-up benchmark: report the first window's first frame, then quit (with
    // QUILLBANK_STARTUP_PROBE=stay keep running, so the memory of the settled page can be read).
    const char* probe = std::getenv("QUILLBANK_STARTUP_PROBE");
    startupProbe_ = probe != nullptr;
    stayAfterProbe_ = probe && std::string_view(probe) == "stay";
    // QUILLBANK_PROBE_FETCH=/path: after the first frame, time 200 fetches of that app file.
    const char* fetch = std::getenv("QUILLBANK_PROBE_FETCH");
    // The path must begin with exactly one slash: "/index.html" is accepted, while "//host/x" is
    // not, since a page would read that as an address on another host. Without the start-up probe
    // the variable has no effect.
    if (startupProbe_ && fetch && fetch[0] == '/' && fetch[1] != '/') {
      fetchProbe_ = fetch;
      events_.on(kFetchProbeEvent, [this](const json& ms) {
        if (ms.is_number()) fetchProbed(ms.get<double>());
      });
    }
  }

  bool startupProbe() const { return startupProbe_; }
  // Goes into the runtime script of each window, where create() adds the window's key.
  // "fetchProbe" is present only when a path was accepted in the constructor.
  json probeOptions() const {
    json o{{"reportFirstFrame", startupProbe_}};
    if (!fetchProbe_.empty()) {
      o["fetchProbe"] = json{{"path", fetchProbe_}, {"count", kFetchProbeCount}, {"event", kFetchProbeEvent}};
    }
    return o;
  }
  // The main window is the oldest one still open, as windows_ keeps creation order. When it
  // closes, the next in the list takes that role.
  bool mainWindow(GtkWin& win) const { return !windows_.empty() && windows_.front().get() == &win; }
  // Logs the main window's first frame once; frames of other windows and later ones are ignored.
  // With a fetch probe pending the quit is left to fetchProbed(), otherwise the application would
  // end before the measurement arrives.
  void firstFrame(GtkWin& win, double epochMs) {
    if (!startupProbe_ || !mainWindow(win) || frameSeen_) return;
    frameSeen_ = true;
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", epochMs);
    options_.logger->info("startup: first frame", {{"epoch_ms", at}});
    if (!stayAfterProbe_ && fetchProbe_.empty()) quit();
  }
  // The last step of the start-up probe. Like firstFrame() it reports once, so a page that emits
  // the event again adds no second line.
  void fetchProbed(double ms) {
    if (fetchProbe_.empty() || fetchSeen_) return;
    fetchSeen_ = true;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    options_.logger->info("startup: fetch", {{"count", std::to_string(kFetchProbeCount)}, {"ms", text}});
    if (!stayAfterProbe_) quit();
  }

  // The id is taken on the calling thread from an atomic counter, starting at "1", so the handle
  // is complete when returned. The widgets follow on the main thread; the lambda holds a strong
  // reference, so the window is created even if the caller drops the handle.
  std::shared_ptr<Window> newWindow(const WindowOptions& options) override {
    auto win = std::make_shared<GtkWin>(*this, std::to_string(++lastId_), options);
    MainQueue::instance().post([this, win] {
      // context_ is made in startup() and released at the end of run(), so without it there is
      // nothing a view could be built on. The handle stays without widgets, and calls posted
      // through it do nothing.
      if (!context_) {
        options_.logger->error("window requested after the application ended");
        return;
      }
      windows_.push_back(win);
      win->create(context_.get(), automation_);
      gtk_application_add_window(app(), win->gtkWindow());
    });
    return win;
  }

  void setMenu(Menu menu) override {
    MainQueue::instance().post([this, menu = std::move(menu)]() mutable {
      // The menu is stored in any case. If this runs before startup(), there is nothing to install
      // it in yet and startup() picks it up from menu_; later calls rebuild it at once.
      menu_ = std::move(menu);
      if (app_) installMenu();
    });
  }
  Events& events() override { return events_; }
  Logger& logger() override { return *options_.logger; }
  void post(std::function<void()> fn) override { MainQueue::instance().post(std::move(fn)); }
  // Keeps one handler: a second call replaces the first.
  void onOpenURLs(std::function<void(const std::vector<std::string>&)> handler) override {
    std::lock_guard lock(mu_);
    openHandler_ = std::move(handler);
  }

  Status run(int argc, char** argv) override;
  bool primaryInstance() override;

  void quit() override {
    MainQueue::instance().post([this] {
      // Works on a copy, because a window that goes away removes itself from windows_ through
      // forget(), which would upset a loop over the list itself.
      auto open = windows_;
      for (auto& w : open) w->closeNow();
      if (app_) g_application_quit(G_APPLICATION(app_.get()));
    });
  }

  // For windows and the menu; main thread.
  GtkApplication* app() const { return app_.get(); }
  ServiceRegistry* services() const { return options_.services; }
  WorkerPool& calls() { return calls_; }
  bridge::Bridge& bridge() { return bridge_; }
  const ApplicationOptions& options() const { return options_; }
  json env(const std::string& windowId) const {
    return json{{"os", "linux"}, {"arch", machineArch()}, {"windowId", windowId}};
  }
  void broadcast(const std::string& script) {
    for (auto& w : windows_) w->deliver(script);
  }
  // Drops the list's reference, which may be the last one. A caller that is a member of that
  // window must hold its own reference across the call, as onDestroy() does.
  void forget(GtkWin* win) {
    std::erase_if(windows_, [win](const auto& w) { return w.get() == win; });
  }
  // The window that commands act on: the one GTK calls active if it is one of ours, else the
  // oldest open window. Null when no window is open, which callers have to check.
  GtkWin* activeWindow() const {
    GtkWindow* active = app_ ? gtk_application_get_active_window(app_.get()) : nullptr;
    for (auto& w : windows_) {
      if (w->alive() && w->gtkWindow() == active) return w.get();
    }
    return windows_.empty() ? nullptr : windows_.front().get();
  }
  const std::vector<std::shared_ptr<GtkWin>>& windows() const { return windows_; }
  // A failure is logged and goes no further: the callers are WebKit signal handlers, which have no
  // one to return an error to.
  void openExternally(const std::string& url) {
    if (auto opened = GioBrowser().open(url); !opened) {
      options_.logger->warn("could not open address", {{"url", url}, {"error", opened.error().message}});
    }
  }

 private:
  static void onStartup(GApplication*, gpointer self) { static_cast<GtkApp*>(self)->startup(); }
  static void onActivate(GApplication*, gpointer self) { static_cast<GtkApp*>(self)->activate(); }
  static void onOpen(GApplication*, GFile** files, gint n, const gchar*, gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* onCreateAutomationView(WebKitAutomationSession*, gpointer self);
  void ensureApp();
  void startup();
  void activate();
  void installMenu();

  ApplicationOptions options_;
  bridge::EventHub events_;
  WorkerPool calls_;
  bridge::Bridge bridge_;
  std::atomic<int> lastId_{0};
  bool automation_ = false;
  bool startupProbe_ = false;
  bool stayAfterProbe_ = false;
  static constexpr int kFetchProbeCount = 200;
  static constexpr const char* kFetchProbeEvent = "startup:fetch-probe";
  std::string fetchProbe_;
  bool frameSeen_ = false;
  bool fetchSeen_ = false;
  // Tells the first activation, which creates the queued windows, from later ones, which come from
  // another launch.
  bool activated_ = false;
  GRef<GtkApplication> app_;
  GRef<WebKitWebContext> context_;
  GRef<GdkPixbuf> icon_;
  std::unique_ptr<SchemeHandler> scheme_;
  std::unique_ptr<MenuBuilder> menuBuilder_;
  // Kept after building, so that installMenu() can be called again with the same menu.
  Menu menu_;
  std::vector<std::shared_ptr<GtkWin>> windows_;  // open windows, in creation order
  // Guards openHandler_ only. The window list needs no lock because it is used on the main thread.
  std::mutex mu_;
  std::function<void(const std::vector<std::string>&)> openHandler_;
};

// ---- windows ----

void GtkWin::create(WebKitWebContext* context, bool automation) {
  // The script, the style sheet and the message handler are attached to this manager before the
  // view exists, so the first page loaded already has them.
  content_ = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // Each window gets a key of its own. It is written into the runtime script, which is injected
  // into the top frame only, and onMessage() passes the same key to the bridge with each message
  // of this window. Frames inside the page therefore do not receive it from the runtime.
  key_ = bridge::newKey();
  json options = app_.probeOptions();
  options["key"] = key_;
  std::string runtime = bridge::runtimeScript(app_.env(id_), options);
  GOwned<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(runtime.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content_.get(), script.get());
  if (!options_.css.empty()) {
    GOwned<WebKitUserStyleSheet, webkit_user_style_sheet_unref> sheet(webkit_user_style_sheet_new(
        options_.css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
    webkit_user_content_manager_add_style_sheet(content_.get(), sheet.get());
  }
  // Connected before the name is registered, so no message can arrive without a listener. The part
  // after "::" must equal the name registered on the next line.
  g_signal_connect(content_.get(), "script-message-with-reply-received::quillbank", G_CALLBACK(onMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), "quillbank", nullptr);

  const auto& app = app_.options();
  auto settingsRef = GRef<WebKitSettings>::adopt(webkit_settings_new());
  auto* settings = settingsRef.get();
  webkit_settings_set_user_agent_with_application_details(settings, app.name.c_str(), app.version.c_str());
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The web inspector is available in development builds and whenever a development server is
  // named, and stays off otherwise.
  bool dev = app.version == kDevVersion || !app.devServerURL.empty();
  webkit_settings_set_enable_developer_extras(settings, dev);
  if (std::getenv("QUILLBANK_WEB_CONSOLE")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  // Built with g_object_new because the context, the content manager and the automation flag can
  // be set only while the view is being constructed.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_.get(), "settings", settings, "is-controlled-by-automation",
                                       automation ? TRUE : FALSE, nullptr));
  // The options hold channels from 0 to 255 and GDK wants 0 to 1, so 255 becomes 1.0 and 51
  // becomes 0.2.
  GdkRGBA bg{options_.background.r / 255.0, options_.background.g / 255.0, options_.background.b / 255.0,
             options_.background.a / 255.0};
  webkit_web_view_set_background_color(view_, &bg);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onPolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);

  // GTK owns the first reference of a top-level window. Ours is added to it, so the pointer stays
  // valid until onDestroy() has finished with it.
  window_ = GRef<GtkWidget>::ref(gtk_application_window_new(app_.app()));
  g_object_set_data(G_OBJECT(window_.get()), "qb-window", this);
  auto* win = gtkWindow();
  gtk_window_set_title(win, options_.title.c_str());
  gtk_window_set_default_size(win, options_.width, options_.height);
  // One minimum is enough to set the hint: with a minimum width of 800 and no minimum height, the
  // limits are 800 by 0.
  if (options_.minWidth > 0 || options_.minHeight > 0) {
    GdkGeometry geometry{};
    geometry.min_width = options_.minWidth;
    geometry.min_height = options_.minHeight;
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  // The window's own background shows until the page paints: keep it the page's colour.
  auto css = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  char rule[128];
  // CSS takes the colours as 0 to 255 but the alpha as 0 to 1, so an alpha of 128 is written as
  // 0.502.
  std::snprintf(rule, sizeof rule, "window { background-color: rgba(%d,%d,%d,%.3f); }", options_.background.r,
                options_.background.g, options_.background.b, options_.background.a / 255.0);
  gtk_css_provider_load_from_data(css.get(), rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_.get()), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A header bar is the title bar, so its buttons can be hidden without the window manager's help.
  header_ = GTK_HEADER_BAR(gtk_header_bar_new());
  gtk_header_bar_set_title(header_, options_.title.c_str());
  gtk_header_bar_set_show_close_button(header_, TRUE);
  gtk_window_set_titlebar(win, GTK_WIDGET(header_));
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view_));
  g_signal_connect(win, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(win, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(win, "window-state-event", G_CALLBACK(onWindowState), this);

  std::string url = options_.url;
  if (url.find("://") == std::string::npos) url = std::string(kAppOrigin) + (url.starts_with("/") ? "" : "/") + url;
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show_all(GTK_WIDGET(win));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Scripts go through pending_ even when the page is ready, so a new one cannot overtake one that
// is still waiting. Before create() or after the window's destruction the script is dropped.
void GtkWin::deliver(const std::string& script) {
  if (!alive()) return;
  pending_.push_back(script);
  if (committed_) flush();
}

void GtkWin::flush() {
  // The list is taken out before anything is evaluated, so pending_ is free for new scripts. The
  // clear() is needed because a moved-from vector has no guaranteed content. Results are not
  // awaited: the null callback makes each evaluation fire and forget.
  auto scripts = std::move(pending_);
  pending_.clear();
  for (const auto& s : scripts) {
    webkit_web_view_evaluate_javascript(view_, s.c_str(), static_cast<gssize>(s.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

// Reached from onDelete() and again from onDestroy(); closingRan_ lets the handlers run only the
// first time. They run without the lock, so a handler may call onClosing() itself without a
// deadlock, and closing_ is set before them, so isClosed() is already true inside.
void GtkWin::runClosing() {
  std::vector<std::function<void()>> handlers;
  {
    std::lock_guard lock(mu_);
    if (closingRan_) return;
    closingRan_ = true;
    handlers.swap(closingHandlers_);
  }
  closing_ = true;
  for (auto& h : handlers) h();
}

gboolean GtkWin::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWin*>(self)->runClosing();
  return FALSE;  // go on and destroy
}

// The order matters. The closing handlers run first, while the view is still set; then destroyed_
// makes alive() false, so work that is still queued for this window is skipped. Removing the
// window from the application's list comes near the end, under a reference of its own, because the
// lines after it still use the object.
void GtkWin::onDestroy(GtkWidget*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  self->runClosing();  // destroyed without a close request (application teardown)
  self->destroyed_ = true;
  // The content manager and the view may outlast this signal, and their handlers carry a raw
  // pointer to this object, so they are cut here.
  g_signal_handlers_disconnect_by_data(self->content_.get(), self);
  if (self->view_) g_signal_handlers_disconnect_by_data(self->view_, self);
  self->view_ = nullptr;
  self->pending_.clear();
  auto keep = self->shared_from_this();  // the app's list may hold the last reference
  self->app_.forget(self);
  self->window_.reset();
}

gboolean GtkWin::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
  static_cast<GtkWin*>(self)->minimised_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

// Opens and closes the gate for deliver(). On a reload, scripts sent between the start and the
// commit are collected and then run in the new document, not lost with the old one. The other load
// events change nothing.
void GtkWin::onLoadChanged(WebKitWebView*, WebKitLoadEvent e, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  if (e == WEBKIT_LOAD_STARTED) self->committed_ = false;
  if (e == WEBKIT_LOAD_COMMITTED) {
    self->committed_ = true;
    self->flush();
  }
}

// A page that calls window.close() takes the same path as the close button, closing handlers
// included.
void GtkWin::onViewClose(WebKitWebView*, gpointer self) { static_cast<GtkWin*>(self)->closeNow(); }

// Decides where a navigation may lead. FALSE leaves the decision to WebKit and TRUE says it was
// made here. A click on an outside web link is refused in the view and opened in the browser
// instead; a script or redirect to the same address is refused and opens nothing. Decisions about
// responses are left to WebKit.
gboolean GtkWin::onPolicy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string_view u = uri ? uri : "";
  // The app origin keeps the page and its bound services to itself; new windows are never opened
  // inside the app.
  bool own = isAppOrigin(uri) || u.starts_with("about:") || u.starts_with("blob:") || u.starts_with("data:");
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) return FALSE;
  webkit_policy_decision_ignore(d);
  if (userOpened(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) && isWebAddress(u))
    self->app_.openExternally(std::string(u));
  return TRUE;
}

// Handles a page's request for a new view. Null tells WebKit that none was made, so the page gets
// no second window; if the user asked for it, a web address goes to the browser.
GtkWidget* GtkWin::onCreate(WebKitWebView*, WebKitNavigationAction* a, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(a));
  if (uri && userOpened(a, true) && isWebAddress(uri)) self->app_.openExternally(uri);
  return nullptr;
}

// The entry point of the page bridge: it checks the sender, then hands the text to the bridge,
// which answers through the callback. TRUE tells WebKit that the reply is taken care of, so each
// path has to send one, now or later; the page's promise stays open until then.
gboolean GtkWin::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "bad bridge message");
    return TRUE;
  }
  // Only the app's own pages reach the bound services.
  if (!self->alive() || !isAppOrigin(webkit_web_view_get_uri(self->view_))) {
    webkit_script_message_reply_return_error_message(reply, "not allowed from this page");
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  // The answer may come long after this handler has returned, so the reply and its context are
  // held by references of their own. They are shared because std::function needs a callable it can
  // copy.
  auto answer = std::make_shared<std::pair<ReplyPtr, GRef<JSCContext>>>(
      ReplyPtr(webkit_script_message_reply_ref(reply)), GRef<JSCContext>::ref(jsc_value_get_context(value)));
  bridge::Sender from;
  from.key = self->key_;
  // Both callbacks hold the window weakly, so a call still running does not keep a closed window
  // alive, and an action that comes too late does nothing.
  from.close = [weak = self->weak_from_this()] {
    if (auto w = weak.lock()) w->close();
  };
  from.firstFrame = [weak = self->weak_from_this()](double at) {
    if (auto w = weak.lock()) w->app_.firstFrame(*w, at);
  };
  self->app_.bridge().receive(text.get(), from, [answer](Result<std::string> result) {
    // A result resolves the page's promise with its text; an error rejects it with the message.
    if (result) {
      replyText(answer->first.get(), answer->second.get(), *result);
    } else {
      webkit_script_message_reply_return_error_message(answer->first.get(), result.error().message.c_str());
    }
  });
  return TRUE;
}

// ---- application ----

void GtkApp::ensureApp() {
  // primaryInstance() and run() both call this, so the second call must find the existing object.
  // G_APPLICATION_HANDLES_OPEN makes addresses on the command line arrive in onOpen().
  if (app_) return;
  app_ =
      GRef<GtkApplication>::adopt(gtk_application_new(std::string(kApplicationId).c_str(), G_APPLICATION_HANDLES_OPEN));
  g_signal_connect(app_.get(), "startup", G_CALLBACK(onStartup), this);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(onActivate), this);
  g_signal_connect(app_.get(), "open", G_CALLBACK(onOpen), this);
}

// Registration decides which launch owns the application id. In the first one it also emits
// "startup", so startup() has already run when this returns true. In a later launch the
// application is remote, and run() only forwards the addresses.
bool GtkApp::primaryInstance() {
  ensureApp();
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &error)) {
    // Without a session bus the app runs on its own.
    options_.logger->warn("app: could not register with the session", {{"error", error ? error->message : ""}});
    g_clear_error(&error);
    return true;
  }
  return !g_application_get_is_remote(G_APPLICATION(app_.get()));
}

Status GtkApp::run(int argc, char** argv) {
  ensureApp();
  // Options are not ours to reject: pass the program name and the addresses only.
  std::vector<char*> args;
  args.push_back(argc > 0 ? argv[0] : const_cast<char*>("quillbank"));
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') args.push_back(argv[i]);
  }
  // The array ends with a null that the count leaves out: a program name and one address make
  // three entries and a count of 2.
  args.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app_.get()), static_cast<int>(args.size() - 1), args.data());
  // Windows are gone; drop what still points into GTK before the toolkit state goes.
  MainQueue::instance().drain();
  // Released in order of use: the windows go before the web context their views were made with.
  // Queued work has been drained above, since it may still refer to both. With context_ null, a
  // later newWindow() logs an error and creates nothing.
  windows_.clear();
  menuBuilder_.reset();
  context_.reset();
  if (status != 0) return fail("the application ended with status " + std::to_string(status));
  return {};
}

// Prepares what windows depend on: the icon, the web context with the app's scheme, and the menu.
// It runs once, in the primary instance, and before the first activation, so create() can count on
// context_.
void GtkApp::startup() {
  g_set_application_name(options_.name.c_str());
  if (auto* s = gtk_settings_get_default()) g_object_set(s, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  gtk_window_set_default_icon_name(std::string(kApplicationId).c_str());
  if (!options_.iconPNG.empty()) {
    auto loader = GRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    auto* bytes = reinterpret_cast<const guchar*>(options_.iconPNG.data());
    if (gdk_pixbuf_loader_write(loader.get(), bytes, options_.iconPNG.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      // The loader keeps ownership of the pixbuf it returns, so a reference is added before the
      // loader goes. If the data cannot be decoded, icon_ stays null and the About dialog shows no
      // logo of ours.
      icon_ = GRef<GdkPixbuf>::ref(gdk_pixbuf_loader_get_pixbuf(loader.get()));
      if (icon_) gtk_window_set_default_icon(icon_.get());
    }
  }

  auto data = (userDataDir() / "Quillbank").string();
  auto cache = (userCacheDir() / "Quillbank").string();
  auto manager = GRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context_ = GRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  // Installed before any view exists, because the very first load of the main window already asks
  // for an address of this scheme.
  scheme_ = std::make_unique<SchemeHandler>(options_.assets, options_.devServerURL, *options_.logger);
  scheme_->install(context_.get());
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
  }
  menuBuilder_ = std::make_unique<MenuBuilder>(app_.get());
  installMenu();
}

void GtkApp::installMenu() {
  // There is no builder before startup(), which calls this again as soon as it has made one.
  if (!menuBuilder_) return;
  // The callbacks look up the active window when an item is chosen, not when the menu is built, so
  // one menu serves windows that open later.
  MenuRoles roles;
  roles.appName = options_.name;
  roles.about = [this] {
    GtkWin* w = activeWindow();
    GRef<GdkPixbuf> logo;
    // Scaling returns a new pixbuf that the caller owns, hence adopt here where startup() takes a
    // reference.
    if (icon_) logo = GRef<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(icon_.get(), 96, 96, GDK_INTERP_BILINEAR));
    std::string version = options_.aboutVersion ? options_.aboutVersion() : options_.version;
    gtk_show_about_dialog(w ? w->gtkWindow() : nullptr, "program-name", options_.name.c_str(), "version",
                          version.c_str(), "comments", options_.description.c_str(), "logo", logo.get(), nullptr);
  };
  roles.quit = [this] { quit(); };
  roles.hide = [this] {
    for (auto& w : windows_) gtk_window_iconify(w->gtkWindow());
  };
  roles.showAll = [this] {
    for (auto& w : windows_) gtk_window_present(w->gtkWindow());
  };
  roles.closeWindow = [this] {
    if (auto* w = activeWindow()) w->closeNow();
  };
  roles.edit = [this](const char* command) {
    if (auto* w = activeWindow()) w->executeEditing(command);
  };
  roles.view = [this](ViewCommand c) {
    GtkWin* w = activeWindow();
    if (!w || !w->alive()) return;
    auto* v = w->view();
    switch (c) {
      case ViewCommand::Reload: webkit_web_view_reload(v); break;
      case ViewCommand::ForceReload: webkit_web_view_reload_bypass_cache(v); break;
      case ViewCommand::ZoomIn:
        // Steps of 0.1 with a ceiling of 3.0: from 2.95 the next level is 3.0, not 3.05. ZoomOut
        // mirrors this with a floor of 0.5.
        webkit_web_view_set_zoom_level(v, std::min(3.0, webkit_web_view_get_zoom_level(v) + 0.1));
        break;
      case ViewCommand::ZoomOut:
        webkit_web_view_set_zoom_level(v, std::max(0.5, webkit_web_view_get_zoom_level(v) - 0.1));
        break;
      case ViewCommand::ActualSize: webkit_web_view_set_zoom_level(v, 1.0); break;
      case ViewCommand::FullScreen: {
        // The state is read from the window system and not remembered, so the toggle stays right
        // when the window manager changed it. There is no GDK window until the widget is realised;
        // the command then asks for full screen.
        auto* gw = gtk_widget_get_window(GTK_WIDGET(w->gtkWindow()));
        if (gw && (gdk_window_get_state(gw) & GDK_WINDOW_STATE_FULLSCREEN))
          gtk_window_unfullscreen(w->gtkWindow());
        else
          gtk_window_fullscreen(w->gtkWindow());
        break;
      }
      case ViewCommand::Minimise: gtk_window_iconify(w->gtkWindow()); break;
      case ViewCommand::Zoom:
        if (gtk_window_is_maximized(w->gtkWindow()))
          gtk_window_unmaximize(w->gtkWindow());
        else
          gtk_window_maximize(w->gtkWindow());
        break;
    }
  };
  menuBuilder_->build(menu_, roles);
}

void GtkApp::activate() {
  if (!activated_) {
    activated_ = true;
    // Windows asked for before the loop started are created now, so the application has a window
    // before GApplication decides whether it has anything left to run for.
    MainQueue::instance().drain();
    return;
  }
  // A second launch: bring the app forward.
  if (!windows_.empty()) gtk_window_present(windows_.front()->gtkWindow());
}

// A launch with addresses emits "open" and not "activate". On a first launch the queued windows
// therefore have to be created from here, before the handler is given its links.
void GtkApp::onOpen(GApplication*, GFile** files, gint n, const gchar*, gpointer p) {
  auto* self = static_cast<GtkApp*>(p);
  // Not activate() on a second launch: the handler raises the window for links it accepts, and a
  // dropped link must not even do that.
  if (!self->activated_) self->activate();
  std::vector<std::string> urls;
  for (gint i = 0; i < n; ++i) {
    GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) urls.emplace_back(uri.get());
  }
  std::function<void(const std::vector<std::string>&)> handler;
  {
    std::lock_guard lock(self->mu_);
    // Copied under the lock and called after it, so the handler may call onOpenURLs() itself. If
    // none is set, the addresses are dropped.
    handler = self->openHandler_;
  }
  if (handler) handler(urls);
}

void GtkApp::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* me = static_cast<GtkApp*>(self);
  GOwned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), me->options_.name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Fields that do not parse keep their zero: "1.4.0" gives 1, 4 and 0, while a version that does
  // not start with a number is reported as 0.0.0.
  std::sscanf(me->options_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info.get(), static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomationView), me);
}

WebKitWebView* GtkApp::onCreateAutomationView(WebKitAutomationSession*, gpointer self) {
  // The driver drives the app's own main window rather than a window of its own.
  auto* me = static_cast<GtkApp*>(self);
  // The first live window is the oldest one. Its view can serve the session because create()
  // marked it as controlled by automation; with no live window the session gets no view.
  for (auto& w : me->windows_) {
    if (w->alive()) return w->view();
  }
  return nullptr;
}

// Without a GPU, WebKit's GL is the CPU emulating one. Painting through it compiles shaders on the CPU
// (about half a second just after the first paint) and keeps their buffers (some 45 MiB in the web
// process); compositing through it sets GL up in both processes and holds the first frames back by
// some 100 ms more. Painting the page straight on the CPU, with no compositing, does none of that.
// A choice made in the environment is left alone. Before any web process starts, which inherits it.
void renderOnCpuWithoutGpu() {
  if (std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") || std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) return;
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  bool gpu = false;
  // Unset, empty or "0" means that hardware may be used, so the search goes ahead. With any other
  // value, such as "1", the search is skipped and the machine counts as having no GPU.
  if (!software || std::string_view(software) == "0" || std::string_view(software).empty()) {
    // With an error code, a missing /dev/dri gives an empty range instead of an exception, and gpu
    // stays false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
      // A render node such as "renderD128" is what counts; a "card0" entry alone does not.
      if (entry.path().filename().string().starts_with("renderD")) gpu = true;
    }
  }
  if (gpu) return;
  setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
}

}  // namespace

std::unique_ptr<Application> newApplication(ApplicationOptions options) {
  // Must come before the application object, since the variables have to be in the environment
  // before WebKit starts its processes.
  renderOnCpuWithoutGpu();
  return std::make_unique<GtkApp>(std::move(options));
}

}  // namespace qb::gtk

namespace qb {
std::unique_ptr<Application> newApplication(ApplicationOptions options) {
  return gtk::newApplication(std::move(options));
}
}  // namespace qb
