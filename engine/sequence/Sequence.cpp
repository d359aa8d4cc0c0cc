/*
 * Owns a sequence's coroutine frame until it is released, counts the frames alive, and passes each
 * wait on to the scheduler stored in the promise.
 */
#include "engine/sequence/Sequence.h"

#include <cstdio>
#include <exception>
#include <new>

#include "engine/sequence/Scheduler.h"

namespace engine {
namespace {
std::size_t liveFrames = 0;
} // namespace

void Sequence::promise_type::unhandled_exception() {
  std::fputs("engine: an exception escaped a timed sequence\n", stderr);
  // Ending here keeps the exception from leaving resume() and unwinding through Scheduler::Step.
  std::terminate();
}

void* Sequence::promise_type::operator new(std::size_t size) {
  ++liveFrames;
  return ::operator new(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t /*size*/) {
  --liveFrames;
  // Unsized: not every compiler enables sized deallocation by default.
  ::operator delete(frame);
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    // The frame held so far is destroyed first, or its handle would be lost; the source is left
    // empty, so one owner remains.
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

std::size_t Sequence::LiveFrames() { return liveFrames; }

void WaitSeconds::await_suspend(Sequence::Handle handle) const { handle.promise().scheduler->ParkFor(handle, seconds); }

void NextFrame::await_suspend(Sequence::Handle handle) const { handle.promise().scheduler->ParkForFrame(handle); }

} // namespace engine
