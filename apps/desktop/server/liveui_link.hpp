#pragma once
// What the server switch needs from the live UI manager. The manager implements it (or main/ adapts
// it), so this module does not depend on the live UI's build.
#include <filesystem>
#include <mutex>
#include <string>

namespace qb {

class LiveUILink {
 public:
  virtual ~LiveUILink() = default;
  // The manager's UI data folder; empty when the live UI is off.
  virtual std::filesystem::path dataDir() const = 0;
  // The fetch lock (fetchMu) that serialises manifest checks, installs and server switches. It is
  // always taken before the state lock (mu).
  virtual std::unique_lock<std::mutex> lockFetch() = 0;
  // The store lock (storeMu), taken after the fetch lock, under which the current and previous pointers
  // change: a rollback of a copy that does not boot takes it without the fetch lock.
  virtual std::unique_lock<std::mutex> lockStore() = 0;
  // Stores the server origin under the state lock: pages served from now on and manifest checks use it.
  virtual void setBase(const std::string& origin) = 0;
  // Starts one check against the current server (with logging and the update event) and returns at once.
  virtual void checkInBackground() = 0;
};

}  // namespace qb
