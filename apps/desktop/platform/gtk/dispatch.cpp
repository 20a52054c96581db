/*
 * Moves work between threads through two mutex-guarded queues: one drained by the GLib main loop,
 * the other by a fixed set of threads. Both run functions with the lock released, so a function
 * may queue more work.
 */
#include "platform/gtk/dispatch.hpp"

#include <glib.h>

namespace qb::gtk {

MainQueue& MainQueue::instance() {
  static MainQueue* q = new MainQueue();  // lives to the end of the process: late posts stay safe
  return *q;
}

// True while the calling thread owns the default context, as it does when iterating the loop.
bool MainQueue::onMainThread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

void MainQueue::post(std::function<void()> fn) {
  bool schedule = false;
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(fn));
    // One pending idle source serves the whole queue; drain() clears the flag before running its
    // batch, so a later post schedules another.
    if (!scheduled_) scheduled_ = schedule = true;
  }
  if (schedule) g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::dispatch, this, nullptr);
}

int MainQueue::dispatch(void* self) {
  static_cast<MainQueue*>(self)->drain();
  return G_SOURCE_REMOVE;
}

void MainQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mu_);
    batch.swap(queue_);
    scheduled_ = false;
  }
  // Functions posted while this batch runs go to the next iteration, so the main loop keeps breathing.
  for (auto& fn : batch) fn();
}

WorkerPool::WorkerPool(const std::string& name, std::size_t threads) {
  (void)name;
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_one();
}

void WorkerPool::loop() {
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Checking the queue rather than stopping_ lets shutdown finish queued work first.
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
}

}  // namespace qb::gtk
