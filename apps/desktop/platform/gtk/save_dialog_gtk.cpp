/*
 * Shows a native save dialog and delivers the chosen path, blocking the caller if asked through
 * chooseSavePath(). That method runs open() on the main thread and waits on a future, which the
 * dialog's response handler completes through the done callback. A worker simply blocks, while the
 * main thread has to keep its loop turning so that the response can arrive.
 */
#include "platform/gtk/save_dialog_gtk.hpp"

#include <future>
#include <memory>
#include <thread>

#include "platform/gtk/gobject.hpp"

namespace qb {
namespace {

// Static initialisation runs on the main thread, the one that owns GTK.
const std::thread::id kMainThread = std::this_thread::get_id();

// Owns the dialog and its callback from open() until the response.
struct Pending {
  gtk::GRef<GtkFileChooserNative> dialog;
  std::function<void(std::string)> done;
};

void answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the object that open() released to the signal, so it is freed on return.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::string path;
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (chosen) path = chosen;
  }
  g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(answered), data);
  // The callback is moved out first because reset() destroys its holder. The dialog is therefore
  // released before done runs.
  auto done = std::move(pending->done);
  pending.reset();  // releases the dialog
  done(std::move(path));
}

}  // namespace

GtkSaveDialog::GtkSaveDialog(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

GtkFileChooserNative* GtkSaveDialog::open(GtkWindow* parent, const std::string& name,
                                          std::function<void(std::string)> done) {
  auto pending = std::make_unique<Pending>();
  pending->dialog = gtk::GRef<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  pending->done = std::move(done);
  GtkFileChooserNative* dialog = pending->dialog.get();
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  // Replacing a file asks first, as every platform save panel does.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent != nullptr);
  // Ownership passes to answered() here; the raw dialog pointer stays valid until the response.
  g_signal_connect(dialog, "response", G_CALLBACK(answered), pending.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return dialog;
}

Result<std::string> GtkSaveDialog::chooseSavePath(const std::string& suggestedName) {
  // Lives on the stack of chooseSavePath(), so that function must not return before answer is set.
  struct Call {
    GtkSaveDialog* self;
    std::string name;
    std::promise<Result<std::string>> answer;
  };
  auto run = [](gpointer data) -> gboolean {
    auto* call = static_cast<Call*>(data);
    if (!gdk_display_get_default()) {
      call->answer.set_value(fail("no display for the save dialog"));
      return G_SOURCE_REMOVE;
    }
    GtkWindow* parent = call->self->parent_ ? call->self->parent_() : nullptr;
    auto* dialog = open(parent, call->name, [call](std::string path) { call->answer.set_value(std::move(path)); });
    if (call->self->shown_) call->self->shown_(dialog);
    return G_SOURCE_REMOVE;
  };

  Call call{this, suggestedName, {}};
  auto answer = call.answer.get_future();
  GMainContext* main = g_main_context_default();
  // Iterating a context requires owning it; the matching release follows the loop. The iteration
  // blocks between events instead of spinning.
  if (std::this_thread::get_id() == kMainThread && g_main_context_acquire(main)) {
    // Called on the main thread: turn the loop here until the user answers.
    run(&call);
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) g_main_context_iteration(main, TRUE);
    g_main_context_release(main);
    return answer.get();
  }
  // Queues run for the main loop; get() then blocks this thread until the dialog is answered.
  g_main_context_invoke(main, run, &call);
  return answer.get();
}

}  // namespace qb
