#pragma once
// Sequence: a timed sequence written as a C++20 coroutine.
//
//   engine::Sequence Door::OpenSlowly() {
//     SetAngle(30);
//     co_await engine::WaitSeconds(0.5F);   // game seconds; held while time scale is 0
//     SetAngle(90);
//     co_await engine::NextFrame();
//   }
//   ...
//   StartSequence(OpenSlowly());           // runs now, up to the first wait
//
// A Sequence does nothing until a component starts it; the component then hosts
// it, and its removal ends the sequence (the coroutine frame is destroyed and its
// locals' destructors run). A sequence that starts another does not wait for it.
// Only the waits below may be awaited.

#include <coroutine>
#include <cstddef>
#include <utility>

namespace engine {

class Scheduler;
class Component;

class Sequence {
public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    Component* host = nullptr;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code runs without exceptions; one escaping a sequence is a bug.
    [[noreturn]] void unhandled_exception();

    // Counted so tests can show that a long-running game keeps a fixed number of frames.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine to its new owner (the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

  // Coroutine frames alive right now, across all sequences.
  static std::size_t LiveFrames();

private:
  explicit Sequence(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Waits `seconds` of game time. The wait ends on the first frame at which game
// time since the wait began reaches `seconds`, and never in the frame it began.
struct WaitSeconds {
  explicit constexpr WaitSeconds(float waitSeconds) noexcept : seconds(waitSeconds) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

// Waits until the next frame's sequence step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle handle) const;
  void await_resume() const noexcept {}
};

} // namespace engine
