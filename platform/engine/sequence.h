// Timed sequences as C++20 coroutines:
//
//   pf::Sequence ParkingProgressBar::Fill() {
//     while (value < 100) { value += 1; co_await pf::seconds(0.03f); }
//   }
//   ...  startSequence(Fill());
//
// A wait always ends in a later frame. Scaled waits stop while the time scale is 0; real-time and
// next-frame waits do not. The engine owns the coroutine frame once startSequence() is called.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace pf {

enum class WaitKind { None, NextFrame, Scaled, Real };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;    // clock value that ends the wait
  uint64_t frame = 0;  // frame in which the wait began
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // nothing throws through the frame loop
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

 private:
  Handle h_;
};

// Awaitables. They record the wait in the promise; the engine resumes the sequence when it is over.
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitAwaiter seconds(double s) { return {WaitKind::Scaled, s}; }
inline WaitAwaiter realSeconds(double s) { return {WaitKind::Real, s}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }

}  // namespace pf
