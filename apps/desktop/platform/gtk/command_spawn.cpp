/*
 * Runs a program to completion and reports its exit code, turning a failed start or a death by
 * signal into an error.
 */
#include "platform/gtk/command_spawn.hpp"

#include <glib.h>
#include <sys/wait.h>

namespace qb {

Result<int> SpawnCommandRunner::run(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("no command");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                    nullptr, nullptr, &status, &error)) {
    g_autoptr(GError) owned = error;
    return fail(argv[0] + ": " + (owned ? owned->message : "cannot start"));
  }
  // The raw wait status needs decoding: exit code 3 arrives as 768 and yields 3. A non-zero code
  // still counts as a result.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return fail(argv[0] + ": killed by signal " + std::to_string(WTERMSIG(status)));
  return fail(argv[0] + ": ended abnormally");
}

}  // namespace qb
