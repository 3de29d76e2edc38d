#pragma once
// Waiting routines as C++ coroutines:
//   Routine countdown() { co_await WaitSeconds{2}; ...; co_await NextFrame{}; }
//   startRoutine(countdown());
// A routine runs at once up to its first wait; the Scheduler resumes it when the wait is over.

#include <coroutine>
#include <functional>
#include <utility>

namespace platform {

struct WaitSeconds {  // game time: stands still at time scale 0
  float seconds;
};
struct WaitRealSeconds {  // real time
  float seconds;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    std::function<bool()> condition;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitSeconds w) {
      kind = WaitKind::GameSeconds;
      seconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitRealSeconds w) {
      kind = WaitKind::RealSeconds;
      seconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      kind = WaitKind::NextFrame;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      kind = WaitKind::Until;
      condition = std::move(w.condition);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

}  // namespace platform
