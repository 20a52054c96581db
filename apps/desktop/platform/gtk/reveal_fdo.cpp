/*
 * Asks the file manager on the session bus to select a file, and opens the containing folder with
 * xdg-open when that fails.
 */
#include "platform/gtk/reveal_fdo.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qb {

FileManagerRevealer::FileManagerRevealer(CommandRunner& runner, GDBusConnection* connection)
    : runner_(runner), connection_(connection) {}

bool FileManagerRevealer::showItem(const std::string& uri) {
  // A given connection gets an extra reference, so the automatic release is right for both
  // sources.
  g_autoptr(GDBusConnection) bus =
      connection_ ? G_DBUS_CONNECTION(g_object_ref(connection_)) : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  const char* uris[] = {uri.c_str(), nullptr};
  // Starting a file manager through D-Bus activation can take a few seconds.
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
      g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 15000, nullptr, nullptr);
  // The reason for a failure is dropped, since reveal() falls back to xdg-open either way.
  return reply != nullptr;
}

Status FileManagerRevealer::reveal(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return fail(path + ": " + ec.message());
  struct stat st{};
  // Checked first because the fallback opens just the folder and would report success for a
  // missing file.
  if (::stat(absolute.c_str(), &st) != 0) return failErrno(path);

  g_autoptr(GError) error = nullptr;
  g_autofree char* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
  if (uri && showItem(uri)) return {};

  // The folder is absolute, so it can never be read as an option.
  auto folder = absolute.parent_path().string();
  // A failure to run the command and a non-zero exit status are reported separately.
  auto status = runner_.run({"xdg-open", folder});
  if (!status) return std::unexpected(status.error());
  if (*status != 0) return fail("xdg-open exited with status " + std::to_string(*status));
  return {};
}

}  // namespace qb
