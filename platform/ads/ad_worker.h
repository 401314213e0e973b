// The thread the simulated ad networks deliver their callbacks on, as a real network's SDK does.
//
// Tasks run on the worker thread once its clock reaches their due time. The clock does not follow
// the wall: the ads system moves it by each frame's real time, so a load that takes 1 s takes 60
// frames of 1/60 s in a headless run and in a window alike. settle() waits until every task due
// by now has run, which makes a run deterministic (tests, scripts); without it the callbacks race
// the frame exactly as a real SDK's would.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pf::ads {

class Worker {
 public:
  Worker();
  ~Worker();  // stop()
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs fn on the worker thread `delay` seconds of worker time from now. Tasks due at the same
  // time run in the order they were queued. Safe from any thread, the worker's own included.
  void after(double delay, std::function<void()> fn);
  void advance(double seconds);
  void settle();
  double now() const;
  size_t pending() const;
  // Drops what is still queued and joins the thread; later tasks are dropped too.
  void stop();
  bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  struct Task {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  void run();
  bool anyDueLocked() const;

  mutable std::mutex m_;
  std::condition_variable wake_, idle_;
  std::vector<Task> tasks_;
  double now_ = 0;
  uint64_t order_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pf::ads
