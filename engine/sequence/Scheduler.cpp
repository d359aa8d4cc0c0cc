/*
 * Keeps three lists on game time: suspended coroutines, delayed method calls and delayed removals.
 * Each entry is stamped with the time and frame it was made in, and Step works through the lists
 * in that order. A resumed sequence that waits again comes back as a new entry, while one that
 * finishes has its frame destroyed.
 */
#include "engine/sequence/Scheduler.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {
// Game time adds up one frame's step at a time, so 60 steps of 1/60 s can fall a
// hair short of 1 s. Within this margin a wait counts as over.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

Scheduler::~Scheduler() {
  // Sequences still waiting are not resumed; destroying their frames runs the destructors of their
  // live locals.
  for (Parked& parked : parked_)
    if (parked.handle) Destroy(parked.handle);
}

Scheduler::Due Scheduler::DueIn(float seconds) const { return {clock_.Time(), seconds, clock_.Frame()}; }

// A 1 s wait made at 2.0 s is due at 2.9999995 s, since 0.9999995 + 0.000001 reaches 1. The frame
// test holds back a zero delay, which passes the time test at once.
bool Scheduler::IsDue(const Due& due) const {
  return clock_.Frame() > due.frame && clock_.Time() - due.begin + kTimeEpsilon >= static_cast<double>(due.seconds);
}

void Scheduler::Start(Component& host, Sequence sequence) {
  Sequence::Handle handle = sequence.Release();
  if (!handle) return;
  // Set before the first resume, because a wait reached in it parks through ParkFor, which reads
  // the host.
  handle.promise().scheduler = this;
  handle.promise().host = &host;
  Resume(handle);
}

void Scheduler::Resume(Sequence::Handle handle) {
  handle.resume();
  if (handle.done()) Destroy(handle);
}

void Scheduler::Destroy(Sequence::Handle handle) { handle.destroy(); }

void Scheduler::ParkFor(Sequence::Handle handle, float seconds) {
  parked_.push_back({handle, DueIn(seconds), false});
  // Must match the host's handles in the list: StopHosted skips its search at zero.
  ++handle.promise().host->parkedSequences_;
}

void Scheduler::ParkForFrame(Sequence::Handle handle) {
  // With zero seconds the frame test decides: parked in frame 10, resumed in frame 11.
  parked_.push_back({handle, DueIn(0.0F), true});
  ++handle.promise().host->parkedSequences_;
}

void Scheduler::StopHosted(Component& host) {
  if (host.parkedSequences_ == 0) return;
  for (Parked& parked : parked_) {
    if (parked.handle && parked.handle.promise().host == &host) {
      Destroy(std::exchange(parked.handle, {}));
      --host.parkedSequences_;
    }
  }
  // During a step the entries are only emptied, since erasing would shift those Step is indexing.
  if (!stepping_) std::erase_if(parked_, [](const Parked& p) { return !p.handle; });
}

void Scheduler::CallLater(Component& target, MethodId method, float seconds) {
  calls_.push_back({Handle<Component>(target), method, DueIn(seconds)});
}

void Scheduler::CancelCalls(const Component& target, MethodId method) {
  // Cancelled calls stay in the list, and in PendingCallCount, until the next step erases them.
  for (Call& call : calls_)
    if (call.method != 0 && call.target.Id() == target.Slot() && (method == 0 || call.method == method))
      call.method = 0;
}

void Scheduler::RemoveLater(SceneObject& object, float seconds) {
  removals_.push_back({Handle<SceneObject>(object), nullptr, DueIn(seconds)});
}

void Scheduler::RemoveLater(Component& component, float seconds) {
  removals_.push_back({nullptr, Handle<Component>(component), DueIn(seconds)});
}

void Scheduler::Step() {
  stepping_ = true;

  // New entries made while stepping are appended and, being made this frame, are
  // not due yet; so each loop may stop at the size it started with.
  const std::size_t parkedCount = parked_.size();
  for (std::size_t i = 0; i < parkedCount; ++i) {
    Parked& parked = parked_[i];
    if (!parked.handle || !IsDue(parked.due)) continue;
    // Taken out before resuming, so a StopHosted from inside the sequence cannot destroy the frame
    // that is running. The count drops first too, as Resume may destroy the promise that names the
    // host.
    Sequence::Handle handle = std::exchange(parked.handle, {});
    --handle.promise().host->parkedSequences_;
    Resume(handle); // may append to parked_: `parked` is not used after this
  }
  std::erase_if(parked_, [](const Parked& p) { return !p.handle; });

  const std::size_t callCount = calls_.size();
  for (std::size_t i = 0; i < callCount; ++i) {
    if (calls_[i].method == 0 || !IsDue(calls_[i].due)) continue;
    // Copied and marked spent first, because the called method may add calls and reallocate the
    // list.
    const Call call = calls_[i];
    calls_[i].method = 0;
    Component* target = call.target.Get();
    if (target == nullptr || !target->IsActive()) continue; // switched off: dropped (World.h)
    if (const MethodEntry* entry = target->Type().FindMethod(call.method); entry != nullptr && entry->call != nullptr)
      entry->call(*target);
  }
  std::erase_if(calls_, [](const Call& c) { return c.method == 0 || c.target.IsNone(); });

  const std::size_t removalCount = removals_.size();
  for (std::size_t i = 0; i < removalCount; ++i) {
    Removal& removal = removals_[i];
    if (!IsDue(removal.due)) continue;
    if (SceneObject* object = removal.object.Get()) object->GetWorld().Remove(*object);
    if (Component* component = removal.component.Get()) component->GetWorld().Remove(*component);
    removal.object = nullptr;
    removal.component = nullptr;
  }
  std::erase_if(removals_, [](const Removal& r) { return r.object.IsNone() && r.component.IsNone(); });

  stepping_ = false;
}

} // namespace engine
