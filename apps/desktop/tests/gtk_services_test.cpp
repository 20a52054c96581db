// The Linux desktop services against the real things: the Secret Service (gnome-keyring), a
// notification server and a file manager on a private session bus, and GTK's save dialog under Xvfb.
// CTest runs every case through tests/run-with-keyring.sh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/files.hpp"
#include "files/file_service.hpp"
#include "platform/gtk/browser_gio.hpp"
#include "platform/gtk/command_spawn.hpp"
#include "platform/gtk/keychain_secret.hpp"
#include "platform/gtk/notifier_fdo.hpp"
#include "platform/gtk/notifier_service.hpp"
#include "platform/gtk/reveal_fdo.hpp"
#include "platform/gtk/save_dialog_gtk.hpp"
#include "tests/fake_notifications.hpp"
#include "tokens/token_service.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Turns the main loop until done() holds or ten seconds pass.
bool spinUntil(const std::function<bool()>& done) {
  // A monotonic clock keeps a change of the system time from shortening or stretching the wait.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // FALSE makes the iteration return at once when nothing is ready; a blocking one could sleep
    // past the deadline.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::yield();
  }
  return true;
}

// The keychain item, the bus names and the default browser belong to whoever runs the tests: touch
// them only inside the private session of tests/run-with-keyring.sh.
#define REQUIRE_PRIVATE_SESSION() \
  if (!std::getenv("QB_PRIVATE_SESSION")) GTEST_SKIP() << "run through tests/run-with-keyring.sh"

// Call this from inside a running test: current_test_info() is null elsewhere. The process id and
// the test name keep test processes that run side by side out of each other's folder.
fs::path tempDir() {
  auto dir = fs::temp_directory_path() / ("qb-gtk-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A folder left by an aborted run with the same process id would otherwise leak its files into
  // this test.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// ---- keychain ----

struct Keychain : ::testing::Test {
  qb::SecretServiceKeychain keychain;
  std::string server = "https://work.example";
  // The lambda reads the member whenever it is asked, so a test switches servers by plain
  // assignment to server.
  qb::TokenService tokens{keychain, [this] { return server; }};

  void SetUp() override {
    REQUIRE_PRIVATE_SESSION();
    // Drops whatever an earlier test left in the shared keyring. It also requires that clearing
    // succeeds when there is no item.
    ASSERT_TRUE(tokens.Clear().has_value());
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp has skipped, so the check is repeated here;
    // without it the developer's own item would be deleted.
    if (std::getenv("QB_PRIVATE_SESSION")) (void)tokens.Clear();
  }

  // Reads the item past TokenService, so that tests can see the server tag that Load strips. Only
  // "not found" maps to nullopt; another error also fails the test.
  std::optional<std::string> stored() {
    auto s = keychain.get("Quillbank", "auth");
    if (!s) {
      EXPECT_TRUE(s.error().notFound()) << s.error().message;
      return std::nullopt;
    }
    return *s;
  }
};

// The keychain reports a missing item as a distinct kind of error, for reading and removing alike,
// while Load turns the same state into a success with empty text.
TEST_F(Keychain, NotFoundIsDistinct) {
  auto got = keychain.get("Quillbank", "auth");
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().notFound());
  auto removed = keychain.remove("Quillbank", "auth");
  ASSERT_FALSE(removed.has_value());
  EXPECT_TRUE(removed.error().notFound());
  EXPECT_EQ(*tokens.Load(), "");
}

TEST_F(Keychain, SaveThenLoadRoundTripsInNameOrder) {
  // The keys are given out of order and the value holds multi-byte UTF-8. The stored text comes
  // out sorted by key with the server added, and Load returns it sorted without the server.
  ASSERT_TRUE(tokens.Save(R"({"refresh_token": "r-ä€", "access_token": "a.b.c"})").has_value());
  EXPECT_EQ(stored(), R"({"access_token":"a.b.c","refresh_token":"r-ä€","server":"https://work.example"})");
  EXPECT_EQ(*tokens.Load(), R"({"access_token":"a.b.c","refresh_token":"r-ä€"})");

  // Each save replaces the one item.
  ASSERT_TRUE(tokens.Save(R"({"access_token":null,"refresh_token":"r2"})").has_value());
  // A null token survives the round trip as null; it is neither dropped nor turned into text.
  EXPECT_EQ(*tokens.Load(), R"({"access_token":null,"refresh_token":"r2"})");
}

TEST_F(Keychain, AnotherServerDeletesTheItem) {
  ASSERT_TRUE(tokens.Save(R"({"access_token":"a","refresh_token":"r"})").has_value());
  server = "https://other.example";
  // The tag names the old server, so Load answers as if nothing were stored and deletes the item.
  // The second Load then meets a missing item and must still succeed.
  EXPECT_EQ(*tokens.Load(), "");
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(*tokens.Load(), "");
}

// An item without a tag is taken to belong to the current server. The first Load answers it in its
// stored key order and writes it back sorted and tagged, so a later change of server rejects it.
TEST_F(Keychain, UntaggedItemIsAnsweredAndTagged) {
  ASSERT_TRUE(keychain.set("Quillbank", "auth", R"({"refresh_token":"old","access_token":"x"})").has_value());
  EXPECT_EQ(*tokens.Load(), R"({"refresh_token":"old","access_token":"x"})");  // as stored
  EXPECT_EQ(stored(), R"({"access_token":"x","refresh_token":"old","server":"https://work.example"})");
  server = "https://other.example";
  EXPECT_EQ(*tokens.Load(), "");
}

TEST_F(Keychain, SecretThatIsNotJSONIsAnsweredUnchanged) {
  // Text that does not parse has no place for a tag, so it is neither rewritten nor refused. The
  // control byte shows that the secret passes through byte for byte.
  ASSERT_TRUE(keychain.set("Quillbank", "auth", "plain secret \x01").has_value());
  EXPECT_EQ(*tokens.Load(), "plain secret \x01");
  EXPECT_EQ(stored(), "plain secret \x01");
}

TEST_F(Keychain, LimitIs2048BytesWithTheTag) {
  // {"access_token":"<n>","server":"<server>"} is 31 bytes plus the two texts.
  auto saveOfSize = [&](std::size_t total) {
    // The limit applies to the stored text, not to the caller's. With the 20-byte server a total
    // of 2048 takes a token of 2048 - 31 - 20 = 1997 bytes, and one byte more is refused.
    std::string token(total - 31 - server.size(), 'x');
    return tokens.Save(json{{"access_token", token}}.dump());
  };
  ASSERT_TRUE(saveOfSize(2048).has_value());
  EXPECT_EQ(stored()->size(), 2048u);
  auto kept = stored();

  auto refused = saveOfSize(2049);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "token data too large for the system keychain");
  // The size is checked before anything is written: a refused save leaves the earlier item whole.
  EXPECT_EQ(stored(), kept);
}

TEST_F(Keychain, NoServerChosenTagsWithEmptyText) {
  server = "";
  // A save made before a server is chosen is tagged all the same, so it counts as another server's
  // once one is chosen. An item with no tag at all would have been adopted instead.
  ASSERT_TRUE(tokens.Save(R"({"access_token":"a"})").has_value());
  EXPECT_EQ(stored(), R"({"access_token":"a","server":""})");
  EXPECT_EQ(*tokens.Load(), R"({"access_token":"a"})");
  server = "https://work.example";
  EXPECT_EQ(*tokens.Load(), "");
}

// ---- notifications ----

struct Notifications : ::testing::Test {
  void SetUp() override { REQUIRE_PRIVATE_SESSION(); }
  std::vector<std::string> clicks;
  // The list has no lock of its own: tests turn the main loop with spinUntil until the expected
  // clicks are in, then read it.
  void watch(qb::FdoNotifier& notifier) {
    notifier.onClick([this](const std::string& link) { clicks.push_back(link); });
  }
};

TEST_F(Notifications, NoServerMeansNotAuthorised) {
  qb::FdoNotifier notifier;
  // A missing server is an ordinary answer of false to both questions, but an error for send.
  EXPECT_FALSE(*notifier.checkAuthorization());
  EXPECT_FALSE(*notifier.requestAuthorization());
  EXPECT_FALSE(notifier.send({"1", "t", "b", "/x"}).has_value());
}

TEST_F(Notifications, SendThenClickBringsTheLinkBack) {
  qb::testing::FakeNotificationServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  qb::FdoNotifier notifier;
  watch(notifier);
  EXPECT_TRUE(*notifier.checkAuthorization());
  EXPECT_TRUE(*notifier.requestAuthorization());

  qb::ServiceRegistry registry;
  qb::registerNotificationService(registry, notifier);
  // This record has a numeric id and a link nested in data; the next has a text id and no data at
  // all. Both forms must be accepted.
  ASSERT_TRUE(registry
                  .call("Notifications", "SendNotification",
                        json::array({{{"id", 41},
                                      {"title", "Review requested"},
                                      {"body", "PR #7 <fix> & more"},
                                      {"data", {{"link", "/pulls/3/7"}}}}}))
                  .has_value());
  ASSERT_TRUE(registry
                  .call("Notifications", "SendNotification",
                        json::array({{{"id", "more-1"}, {"title", "Quillbank"}, {"body", "2 more notifications"}}}))
                  .has_value());
  auto shown = server.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].app, "Quillbank");
  EXPECT_EQ(shown[0].title, "Review requested");
  EXPECT_EQ(shown[0].body, "PR #7 <fix> & more");  // no markup capability: sent as it is
  EXPECT_THAT(shown[0].actions, ::testing::ElementsAre("default", "Open"));
  EXPECT_EQ(shown[0].hints["desktop-entry"], "app.quillbank.Quillbank");
  EXPECT_EQ(shown[0].icon, "app.quillbank.Quillbank");

  // A signal from anyone but the server that showed the notification is no click.
  {
    // A connection of its own has its own unique bus name. The signal below thus matches the real
    // one in path, interface, member and id, and differs only in its sender.
    g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    g_autoptr(GDBusConnection) other = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    g_dbus_connection_emit_signal(other, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActionInvoked", g_variant_new("(us)", shown[0].id, "default"), nullptr);
    // Pushes the signal out before the connection is dropped and before the server's own clicks
    // follow.
    g_dbus_connection_flush_sync(other, nullptr, nullptr);
  }
  // The clicks come in the reverse order of sending, so the expected list also proves that the
  // link is looked up by id and not by position.
  server.click(shown[1].id);  // no link: the handler gets ""
  server.click(shown[0].id);
  ASSERT_TRUE(spinUntil([&] { return clicks.size() >= 2; }));
  EXPECT_THAT(clicks, ::testing::ElementsAre("", "/pulls/3/7"));

  // Clicking again after it closed, or another action, does nothing.
  server.click(shown[0].id);
  server.click(shown[1].id, "other");
  // This third notification marks the end of the wait. Signals from one sender arrive in order, so
  // once its click is in, the two before it have been dealt with, and three entries instead of
  // five show they were ignored.
  ASSERT_TRUE(registry.call("Notifications", "SendNotification", json::array({{{"id", "z"}, {"title", "t"}}})));
  server.click(server.shown().back().id);
  ASSERT_TRUE(spinUntil([&] { return clicks.size() >= 3; }));
  EXPECT_THAT(clicks, ::testing::ElementsAre("", "/pulls/3/7", ""));
}

TEST_F(Notifications, MarkupIsEscapedAndSameIdReplaces) {
  // With body-markup among the capabilities the server would read tags in the body, so the
  // notifier has to escape it; the fake without that capability got the body unescaped.
  qb::testing::FakeNotificationServer server({"actions", "body", "body-markup"});
  ASSERT_TRUE(server.ok()) << server.error();
  qb::FdoNotifier notifier;
  ASSERT_TRUE(notifier.send({"n1", "<b>Title</b>", "<a href='x'>x</a> & y", ""}).has_value());
  ASSERT_TRUE(notifier.send({"n1", "Title 2", "second", ""}).has_value());
  auto shown = server.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "<b>Title</b>");  // summaries are never markup
  EXPECT_EQ(shown[0].body, "&lt;a href=&apos;x&apos;&gt;x&lt;/a&gt; &amp; y");
  // The notifier remembers the bus id it was given for "n1" and passes it along with the second
  // send, so the server can update the bubble instead of adding one.
  EXPECT_EQ(shown[1].replaces, shown[0].id);
}

TEST(NotificationRecord, FromThePage) {
  // A number is accepted as id and becomes the text "7", and an absent body becomes empty text. A
  // title of the wrong type is an error, as is a record that is not an object.
  auto n = qb::notificationFromJSON(json{{"id", 7}, {"title", "T"}, {"data", {{"link", "/x"}}}});
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->id, "7");
  EXPECT_EQ(n->body, "");
  EXPECT_EQ(n->link, "/x");
  EXPECT_EQ(qb::notificationFromJSON(json{{"title", json::array()}}).error().message,
            "notification title must be text");
  EXPECT_FALSE(qb::notificationFromJSON(json("text")).has_value());
}

// ---- revealing files ----

struct FakeRunner : qb::CommandRunner {
  std::vector<std::vector<std::string>> runs;
  int exitStatus = 0;
  qb::Result<int> run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    return exitStatus;
  }
};

// The argument types, a list of texts and one text, must agree with the format string that unpacks
// them in the handler below.
constexpr const char* kFileManagerXml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg direction="in" type="as"/><arg direction="in" type="s"/></method>
  </interface>
</node>)";

TEST(Reveal, AsksTheFileManagerToSelectTheFile) {
  REQUIRE_PRIVATE_SESSION();
  auto dir = tempDir();
  auto file = dir / "q1 report.pdf";
  ASSERT_TRUE(qb::writeFileAtomic(file, "x").has_value());

  std::mutex mu;
  std::vector<std::string> uris;
  qb::testing::FakeBusObject fm("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", kFileManagerXml,
                                [&](const std::string&, GVariant* params) -> GVariant* {
                                  // The format borrows the strings from params and allocates just
                                  // the array, so g_autofree frees the array alone and the strings
                                  // must be copied before the handler returns.
                                  g_autofree const char** items = nullptr;
                                  const char* startup = nullptr;
                                  g_variant_get(params, "(^a&s&s)", &items, &startup);
                                  // The handler may run on a different thread from the test body,
                                  // which takes the same lock before it reads uris.
                                  std::lock_guard lock(mu);
                                  for (auto p = items; p && *p; ++p) uris.emplace_back(*p);
                                  // ShowItems has no out arguments, so there is nothing to reply
                                  // with.
                                  return nullptr;
                                });
  ASSERT_TRUE(fm.ok()) << fm.error();
  FakeRunner runner;
  qb::FileManagerRevealer revealer(runner);
  ASSERT_TRUE(revealer.reveal(file.string()).has_value());
  std::lock_guard lock(mu);
  // The path travels as a file URI, with the space in the name written as %20.
  EXPECT_THAT(uris, ::testing::ElementsAre("file://" + dir.string() + "/q1%20report.pdf"));
  // The command is a fallback; it must stay unused when the file manager has answered.
  EXPECT_TRUE(runner.runs.empty());
  fs::remove_all(dir);
}

TEST(Reveal, WithoutAFileManagerOpensTheFolder) {
  REQUIRE_PRIVATE_SESSION();
  auto dir = tempDir();
  auto file = dir / "a.csv";
  ASSERT_TRUE(qb::writeFileAtomic(file, "x").has_value());
  FakeRunner runner;
  qb::FileManagerRevealer revealer(runner);
  ASSERT_TRUE(revealer.reveal(file.string()).has_value());
  ASSERT_EQ(runner.runs.size(), 1u);
  // Nobody owns the file manager's bus name here, so the revealer falls back to xdg-open. That
  // gets the containing folder, since given the file it would open the file itself.
  EXPECT_THAT(runner.runs[0], ::testing::ElementsAre("xdg-open", dir.string()));

  runner.exitStatus = 4;
  // A non-zero exit status is a plain value to the runner; the revealer is what turns it into an
  // error.
  EXPECT_EQ(revealer.reveal(file.string()).error().message, "xdg-open exited with status 4");
  EXPECT_EQ(revealer.reveal((dir / "gone.csv").string()).error().message,
            (dir / "gone.csv").string() + ": No such file or directory");

  // The page's FileService reaches the same revealer; an empty path never gets that far.
  struct NoDialog : qb::SaveDialog {
    qb::Result<std::string> chooseSavePath(const std::string&) override { return std::string(); }
  } dialog;
  qb::FileService files(dialog, revealer);
  EXPECT_EQ(files.RevealInFinder("").error().message, "no path");
  // The two runs are the successful one and the one with status 4. The missing file and the empty
  // path were both refused before a command was started.
  EXPECT_EQ(runner.runs.size(), 2u);
  fs::remove_all(dir);
}

TEST(CommandRunner, RunsWithoutAShell) {
  qb::SpawnCommandRunner runner;
  // The exit status comes back as a successful result, whatever its value. An error means that no
  // program was started, as for the unknown path and the empty command line below.
  EXPECT_EQ(*runner.run({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(*runner.run({"true", "$(exit 9); exit 9"}), 0);  // arguments are never interpreted
  EXPECT_FALSE(runner.run({"/nonexistent/program"}).has_value());
  EXPECT_FALSE(runner.run({}).has_value());
}

TEST(Browser, OpensWebAddressesWithTheDefaultBrowser) {
  // A default browser of our own, in this session's private XDG folders, that notes what it was given.
  REQUIRE_PRIVATE_SESSION();
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(data && config);
  auto dir = tempDir();
  auto script = dir / "browser.sh";
  // The script writes its first argument to browser.sh.url beside itself, which is how the test
  // learns the address. It is launched as a program, hence the 0755.
  ASSERT_TRUE(qb::writeFileAtomic(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.url\"\n", fs::perms(0755)).has_value());
  fs::create_directories(fs::path(data) / "applications");
  ASSERT_TRUE(qb::writeFileAtomic(fs::path(data) / "applications" / "qb-test-browser.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.string() +
                                      " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                  .has_value());
  // The desktop entry merely offers the program; this list makes it the default for both schemes.
  // Both files must exist before the first address is opened.
  ASSERT_TRUE(qb::writeFileAtomic(fs::path(config) / "mimeapps.list",
                                  "[Default Applications]\nx-scheme-handler/http=qb-test-browser.desktop\n"
                                  "x-scheme-handler/https=qb-test-browser.desktop\n")
                  .has_value());

  qb::GioBrowser browser;
  qb::ServiceRegistry registry;
  qb::registerBrowserService(registry, browser);
  // Other schemes, the app's own included, and text without a scheme are all turned down with the
  // same message.
  for (std::string url : {"file:///etc/passwd", "javascript:alert(1)", "quillbank://invite", "ftp://x", "x"}) {
    EXPECT_EQ(registry.call("Browser", "OpenURL", json::array({url})).error().message,
              "only web addresses can be opened")
        << url;
  }
  // The scheme is matched in any case, yet the address is handed over as it was written, capitals
  // and query included.
  ASSERT_TRUE(registry.call("Browser", "OpenURL", json::array({"HTTPS://git.example/o/r?x=1&y=2"})).has_value());
  auto opened = fs::path(script.string() + ".url");
  // The shell creates the file before printf fills it, so the wait is for content and not just for
  // existence.
  ASSERT_TRUE(spinUntil([&] { return fs::exists(opened) && fs::file_size(opened) > 0; }));
  EXPECT_EQ(*qb::readWholeFile(opened), "HTTPS://git.example/o/r?x=1&y=2");
  fs::remove_all(dir);
}

// ---- save dialog ----

struct SaveDialog : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // Unlike gtk_init, which ends the program, this returns false without a display, so the
    // failure is reported by the test.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    dir = tempDir();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The user picks dir as the folder and keeps the preset name.
  void accept(GtkFileChooserNative* dialog) {
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, dir.c_str());
    // The chooser changes folder asynchronously. Answering before it reports the new folder could
    // yield a path in the old one.
    ASSERT_TRUE(spinUntil([&] {
      g_autofree char* folder = gtk_file_chooser_get_current_folder(chooser);
      return folder && dir == folder;
    }));
    // Emitting the response stands in for a press of the button and runs the dialog's handlers
    // before it returns.
    g_signal_emit_by_name(dialog, "response", GTK_RESPONSE_ACCEPT);
  }
  static void cancel(GtkFileChooserNative* dialog) { g_signal_emit_by_name(dialog, "response", GTK_RESPONSE_CANCEL); }
};

TEST_F(SaveDialog, PresetsOnlyTheNameAndAllowsFolders) {
  std::optional<std::string> answer;
  auto* dialog = qb::GtkSaveDialog::open(nullptr, "q1.pdf", [&](const std::string& p) { answer = p; });
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  g_autofree char* name = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(name, "q1.pdf");
  EXPECT_TRUE(gtk_file_chooser_get_create_folders(chooser));
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  // No title is set, which leaves the wording to the toolkit.
  EXPECT_EQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), nullptr);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  EXPECT_EQ(filters, nullptr);
  // The caller owns the list but not the filters in it.
  g_slist_free(filters);
  cancel(dialog);
  // Cancelling does call the callback, with empty text; the optional would still be unset if it
  // had not been called.
  EXPECT_EQ(answer, "");
}

TEST_F(SaveDialog, FileServiceSavesThroughTheRealDialog) {
  qb::GtkSaveDialog dialog;
  std::string preset;
  dialog.onShownForTesting([&](GtkFileChooserNative* d) {
    g_autofree char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d));
    preset = name ? name : "";
    accept(d);
  });
  FakeRunner runner;
  qb::FileManagerRevealer revealer(runner);
  qb::FileService files(dialog, revealer);

  // Bound methods run on workers: the dialog must come up on the main thread all the same.
  std::optional<qb::Result<std::string>> saved;
  std::thread worker([&] { saved = files.SaveFile("reports/2026/q1.pdf", "%PDF"); });
  // SaveFile blocks the worker until the dialog is answered, and the dialog needs this thread's
  // main loop. Joining first would therefore deadlock.
  ASSERT_TRUE(spinUntil([&] { return saved.has_value(); }));
  worker.join();
  // Of the suggested name reports/2026/q1.pdf only the last part is preset; the folders are
  // dropped.
  EXPECT_EQ(preset, "q1.pdf");
  ASSERT_TRUE(saved->has_value()) << saved->error().message;
  EXPECT_EQ(**saved, (dir / "q1.pdf").string());
  EXPECT_EQ(*qb::readWholeFile(dir / "q1.pdf"), "%PDF");

  // Cancelled, called on the main thread itself.
  dialog.onShownForTesting(cancel);
  // Nothing else turns the main loop here, so SaveFile has to get the dialog answered by itself
  // before it returns.
  auto cancelled = files.SaveFile("x.pdf", "data");
  ASSERT_TRUE(cancelled.has_value());
  // Cancelling is a success with an empty path, not an error.
  EXPECT_EQ(*cancelled, "");
}

}  // namespace
