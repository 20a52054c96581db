#pragma once
// Getting work onto the main thread (GTK and WebKit live there) and off it (bound methods and asset
// requests run on worker threads).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qb::gtk {

// Runs posted functions on the default main context, strictly in the order they were posted, each
// one on a later main-loop iteration (never inside post(), even when called on the main thread).
class MainQueue {
 public:
  static MainQueue& instance();
  void post(std::function<void()> fn);
  // Runs what is queued now, on the main thread; for start-up before the loop spins.
  void drain();
  static bool onMainThread();

 private:
  static int dispatch(void* self);
  std::mutex mu_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
};

// A fixed set of threads working through one queue. The destructor finishes queued work and joins.
class WorkerPool {
 public:
  WorkerPool(const std::string& name, std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  void submit(std::function<void()> fn);

 private:
  void loop();
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qb::gtk
