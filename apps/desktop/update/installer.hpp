#pragma once
// Installing a verified package. On Linux the package is a .tar.gz of the app's install folder: it is
// unpacked beside that folder, checked, swapped in with one rename, and the old folder is kept until the
// new version has started (cleanupAfterUpdate, called at start-up).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "platform/desktop.hpp"

namespace qb::update {

class Installer {
 public:
  virtual ~Installer() = default;
  // A new empty private folder for one update's files, on the install folder's file system.
  virtual Result<std::filesystem::path> newWorkDir() = 0;
  // Installs the package that lies in workDir. Until it succeeds the installed app is left as it was.
  virtual Status install(const std::filesystem::path& workDir, const std::filesystem::path& package,
                         const std::string& filetype, const std::string& version) = 0;
  // Removes a work folder of an update that was not installed.
  virtual void discard(const std::filesystem::path& workDir) = 0;
  // Replaces the process with the installed version; returns only on failure.
  virtual Status relaunch() = 0;
};

// The folder an install consists of, and the program in it.
struct InstallLocation {
  std::filesystem::path folder;
  std::filesystem::path executable;  // relative to folder
};

// A folder is an install folder only when it holds this file; it keeps an update from ever swapping out a
// folder that holds more than this app (a bin folder, a build tree).
inline constexpr const char* kInstallMarker = ".quillbank-install";

// The running program's folder (from /proc/self/exe).
Result<InstallLocation> runningInstallLocation();

// Replaces the process image: path, then the arguments (argv[0] included).
using ExecFn = std::function<Status(const std::string& path, const std::vector<std::string>& argv)>;
Status execProgram(const std::string& path, const std::vector<std::string>& argv);
// The arguments this process was started with (from /proc/self/cmdline).
std::vector<std::string> runningArguments();

class FolderInstaller final : public Installer {
 public:
  struct Options {
    InstallLocation location;
    CommandRunner* unpacker = nullptr;  // runs tar; a ProcessRunner when null
    ExecFn exec = execProgram;
    std::function<std::vector<std::string>()> arguments = runningArguments;
  };
  explicit FolderInstaller(Options options);

  Result<std::filesystem::path> newWorkDir() override;
  Status install(const std::filesystem::path& workDir, const std::filesystem::path& package,
                 const std::string& filetype, const std::string& version) override;
  void discard(const std::filesystem::path& workDir) override;
  Status relaunch() override;

 private:
  Options options_;
  std::unique_ptr<CommandRunner> ownRunner_;
  bool installed_ = false;
};

// Removes what earlier updates left beside the install folder (the previous version, unpacked packages).
// Answers the folders removed.
std::vector<std::filesystem::path> cleanupAfterUpdate(const InstallLocation& location);

}  // namespace qb::update
