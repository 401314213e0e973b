/*
 * Runs delayed tasks one at a time on a private thread, against a clock that moves only through
 * advance. m_ guards the clock, the queue and the flags; wake_ tells the thread that a task may be
 * due or that it must stop, and idle_ tells settle that a task has finished.
 */
#include "platform/ads/ad_worker.h"

#include <algorithm>

namespace pf::ads {

// thread_ is the last member declared, so the mutex, queue and flags exist before run uses them.
Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker() { stop(); }

void Worker::stop() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  // A task that calls stop cannot join its own thread; a later call from another thread still can.
  if (thread_.joinable() && !onWorkerThread()) thread_.join();
}

void Worker::after(double delay, std::function<void()> fn) {
  {
    std::lock_guard lock(m_);
    if (stop_) return;
    tasks_.push_back({now_ + std::max(0.0, delay), order_++, std::move(fn)});
  }
  wake_.notify_all();
}

void Worker::advance(double seconds) {
  {
    std::lock_guard lock(m_);
    now_ += std::max(0.0, seconds);
  }
  wake_.notify_all();
}

void Worker::settle() {
  // From the worker itself this would wait for its own task: nothing to wait for there.
  if (onWorkerThread()) return;
  std::unique_lock lock(m_);
  // busy_ counts too, because a running task has already left tasks_.
  idle_.wait(lock, [this] { return stop_ || (!busy_ && !anyDueLocked()); });
}

double Worker::now() const {
  std::lock_guard lock(m_);
  return now_;
}

size_t Worker::pending() const {
  std::lock_guard lock(m_);
  return tasks_.size();
}

bool Worker::anyDueLocked() const {
  for (auto& t : tasks_)
    if (t.due <= now_) return true;
  return false;
}

void Worker::run() {
  std::unique_lock lock(m_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || anyDueLocked(); });
    if (stop_) break;
    // Earliest due time first, then queue order: at time 1, tasks due at 0.5 with orders 3 and 1
    // run as 1, then 3.
    auto next =
        std::min_element(tasks_.begin(), tasks_.end(), [this](const Task& a, const Task& b) {
          bool da = a.due <= now_, db = b.due <= now_;
          if (da != db) return da;
          return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    std::function<void()> fn = std::move(next->fn);
    tasks_.erase(next);
    busy_ = true;
    // The task runs unlocked, since it may call after(), which takes the same mutex.
    lock.unlock();
    fn();
    fn = nullptr;  // what the task captured goes on this thread, before we report idle
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace pf::ads
