#pragma once
// One-shot timers for the boot time-out. Tests replace them with a clock they move by hand.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace qb::liveui {

class Timers {
 public:
  using Id = std::uint64_t;
  virtual ~Timers() = default;
  // Runs fn once after delay, on a timer thread. Ids are never 0.
  virtual Id after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Stops a timer that has not fired yet; does not wait for a callback that has already started.
  virtual void cancel(Id id) = 0;
};

// One thread running callbacks in time order.
class ThreadTimers final : public Timers {
 public:
  ThreadTimers();
  ~ThreadTimers() override;  // drops pending timers and waits for a running callback
  ThreadTimers(const ThreadTimers&) = delete;
  ThreadTimers& operator=(const ThreadTimers&) = delete;

  Id after(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void cancel(Id id) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Clock::time_point due;
    std::function<void()> fn;
  };
  void run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::map<Id, Entry> entries_;
  Id next_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qb::liveui
