/*
 * Lets a test state a folder's whole content as sorted text lines, so that one equality check
 * before and after an action shows every entry added or removed. Files are written and read in
 * binary mode, which keeps sizes and hashes exact. The event sink and the timers each lock their
 * own state, as the code under test may call them from other threads. Recorded events wake a
 * waiting test, whereas timer callbacks run only inside advance, on the caller's thread.
 */
#pragma once
// Fixtures shared by the live UI suites and benchmarks: temporary folders, folder listings, bodies, a recording event
// sink and a clock moved by hand.
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "liveui/timers.hpp"
#include "platform/assets.hpp"
#include "platform/events.hpp"
#include "tests/temp_dir.hpp"

namespace lt {

namespace fs = std::filesystem;

using qbtest::TempDir;

// Replaces existing content. The stream is a temporary, so the file is flushed and closed when the
// function returns.
inline void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so check existence separately where it matters.
inline std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below dir: "path/" for folders, "path=content" for files.
inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    auto rel = fs::relative(it->path(), dir).string();
    if (it->is_directory()) {
      out.push_back(rel + "/");
    } else {
      auto text = readText(it->path());
      // Longer content is reduced to its length: 5000 bytes are listed as "=<5000 bytes>".
      out.push_back(rel + "=" + (text.size() > 200 ? "<" + std::to_string(text.size()) + " bytes>" : text));
    }
  }
  // Directory iteration has no fixed order; sorting makes two listings comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// Consumes the body. A read error ends the loop just as the end of data does, and what came before
// it is returned.
inline std::string drain(qb::AssetResponse& r) {
  std::string out;
  if (!r.body) return out;
  char buf[4096];
  for (;;) {
    auto n = r.body->read(buf, sizeof buf);
    if (!n || *n == 0) break;
    out.append(buf, *n);
  }
  return out;
}

inline qb::AssetRequest request(std::string path, qb::Headers headers = {}, std::string method = "GET") {
  return {std::move(method), std::move(path), "", std::move(headers)};
}

inline std::string sha256Hex(const std::string& data) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), d, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    // High half first: byte 0xAF gives "af". The result has 64 lower-case digits.
    out += hex[d[i] >> 4];
    out += hex[d[i] & 0xF];
  }
  return out;
}

class RecordingEvents final : public qb::Events {
 public:
  void emit(const std::string& name, const nlohmann::json& data) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(name, data);
    cv_.notify_all();
  }
  void on(const std::string&, Handler) override {}
  std::vector<std::pair<std::string, nlohmann::json>> events() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  // Counts events already recorded, and returns false when the limit passes first.
  bool waitFor(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
};

// Timers that fire only when the test moves the clock.
class ManualTimers final : public qb::liveui::Timers {
 public:
  // Counted from the manual clock; even a zero delay waits for the next advance.
  Id after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    Id id = ++next_;
    entries_[id] = {now_ + delay, std::move(fn)};
    return id;
  }
  void cancel(Id id) override {
    std::lock_guard lock(mu_);
    entries_.erase(id);
  }
  // Runs due callbacks in time order, the lower id first on a tie. From 0 with timers at 100 and
  // 300, advance(250) runs the first at 100; if that adds one for 100 later, it runs at 200, and
  // the clock ends at 250.
  void advance(std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    auto until = now_ + d;
    for (;;) {
      auto soonest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.due <= until && (soonest == entries_.end() || it->second.due < soonest->second.due))
          soonest = it;
      }
      if (soonest == entries_.end()) break;
      now_ = soonest->second.due;
      auto fn = std::move(soonest->second.fn);
      entries_.erase(soonest);
      // Callbacks may call after or cancel, which take this same lock. The entry is already
      // erased, so it cannot run twice.
      lock.unlock();
      fn();
      lock.lock();
    }
    now_ = until;
  }
  std::size_t pending() const {
    std::lock_guard lock(mu_);
    return entries_.size();
  }

 private:
  struct Entry {
    std::chrono::milliseconds due;
    std::function<void()> fn;
  };
  mutable std::mutex mu_;
  std::map<Id, Entry> entries_;
  std::chrono::milliseconds now_{0};
  Id next_ = 0;
};

}  // namespace lt
