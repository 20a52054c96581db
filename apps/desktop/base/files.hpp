#pragma once
// Files: writes that never leave a half-written file: temp file in the same folder, write, fsync,
// rename over the target, fsync of the folder.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb {

Status writeFileAtomic(const std::filesystem::path& path, std::string_view data,
                       std::filesystem::perms perms = std::filesystem::perms(0644));
Result<std::string> readWholeFile(const std::filesystem::path& path);
Status fsyncDir(const std::filesystem::path& dir);

// The text of errno as it stands.
std::string errnoText();

// Writes all of data to fd, retrying short and interrupted writes; errors name `path`.
Status writeAll(int fd, std::string_view data, const std::filesystem::path& path);

// mkdir -p: creates the missing folders of dir with `mode` (less what the umask removes).
Status makeDirs(const std::filesystem::path& dir, unsigned mode = 0755);

// 12 random hexadecimal digits, for the names of temporary files and work folders.
std::string randomHex();

// Removes the temporary files writeFileAtomic leaves when the process ends mid-write
// ("<name>.tmp-<12 hex digits>" for each of names in dir). Only for folders this process alone writes.
void removeAtomicWriteLeftovers(const std::filesystem::path& dir, std::initializer_list<std::string_view> names);

// Tests stop a write at a named step ("write", "fsync", "rename") to prove the old file survives.
void setWriteFaultForTesting(std::function<bool(std::string_view step)> fault);

}  // namespace qb
