#pragma once
// The save dialog: GtkFileChooserNative (the desktop portal's dialog where there is one).
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/desktop.hpp"

namespace qb {

class GtkSaveDialog final : public SaveDialog {
 public:
  // parent answers the window the dialog belongs to (nullptr for none); it is asked on the main thread.
  explicit GtkSaveDialog(std::function<GtkWindow*()> parent = {});

  // Any thread. From a worker it waits for the main thread's dialog; on the main thread it runs the
  // main loop until the user answers.
  Result<std::string> chooseSavePath(const std::string& suggestedName) override;

  // Main thread: shows the dialog; done gets the chosen path, or "" when the user cancelled. The dialog
  // lives until it answers. Creating folders is allowed and the name preset; nothing else is set.
  static GtkFileChooserNative* open(GtkWindow* parent, const std::string& name,
                                    std::function<void(std::string path)> done);

  // Tests answer the dialog in place of a user.
  void onShownForTesting(std::function<void(GtkFileChooserNative*)> hook) { shown_ = std::move(hook); }

 private:
  std::function<GtkWindow*()> parent_;
  std::function<void(GtkFileChooserNative*)> shown_;
};

}  // namespace qb
