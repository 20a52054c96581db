/*
 * Runs delayed callbacks on one thread that sleeps until the earliest is due. Changes to the
 * entries are made under mu_ and signalled, so the thread looks again at what comes next.
 */
#include "liveui/timers.hpp"

namespace qb::liveui {

ThreadTimers::ThreadTimers() : thread_([this] { run(); }) {}

ThreadTimers::~ThreadTimers() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    entries_.clear();
  }
  cv_.notify_all();
  thread_.join();
}

Timers::Id ThreadTimers::after(std::chrono::milliseconds delay, std::function<void()> fn) {
  std::lock_guard lock(mu_);
  Id id = ++next_;
  entries_.emplace(id, Entry{Clock::now() + delay, std::move(fn)});
  cv_.notify_all();
  return id;
}

void ThreadTimers::cancel(Id id) {
  std::lock_guard lock(mu_);
  entries_.erase(id);
  cv_.notify_all();
}

void ThreadTimers::run() {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    if (entries_.empty()) {
      cv_.wait(lock);
      continue;
    }
    // Few timers are ever pending (one boot time-out), so a scan is enough.
    auto soonest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.due < soonest->second.due) soonest = it;
    }
    if (Clock::now() < soonest->second.due) {
      cv_.wait_until(lock, soonest->second.due);
      continue;
    }
    // The entry is taken out before unlocking, so it cannot fire twice. Running fn without the
    // lock lets it call after or cancel without deadlock.
    auto fn = std::move(soonest->second.fn);
    entries_.erase(soonest);
    lock.unlock();
    fn();
    lock.lock();
  }
}

}  // namespace qb::liveui
