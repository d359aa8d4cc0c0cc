#pragma once
// Scheduler: the timed sequences, delayed calls and delayed removals of a world.
//
// Everything here counts game time and is checked once per frame, in the frame's
// sequence step (see World.h). An entry is due on the first frame after the one
// it was made in at which the game time since it was made reaches its delay.
// Entries are checked in the order they were made. A delayed call that falls due
// while its component is not active is dropped (World.h, "Switched off"). Steady
// state allocates nothing: due entries are cleared in place and the lists
// compacted after the step.

#include <cstdint>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Handle.h"
#include "engine/sequence/Sequence.h"

namespace engine {

class Clock;
class Component;
class SceneObject;

class Scheduler {
public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `sequence` now up to its first wait, hosted on `host`.
  void Start(Component& host, Sequence sequence);
  // Ends every sequence hosted on `host`: their frames are destroyed.
  void StopHosted(Component& host);

  void CallLater(Component& target, MethodId method, float seconds);
  // Cancels pending calls of `method` on `target`; method 0 cancels them all.
  void CancelCalls(const Component& target, MethodId method);

  void RemoveLater(SceneObject& object, float seconds);
  void RemoveLater(Component& component, float seconds);

  // The frame's sequence step: resumes due sequences, then runs due calls, then
  // asks for due removals.
  void Step();

  std::size_t ParkedCount() const { return parked_.size(); }
  std::size_t PendingCallCount() const { return calls_.size(); }

  // Called by the waits of a running sequence.
  void ParkFor(Sequence::Handle handle, float seconds);
  void ParkForFrame(Sequence::Handle handle);

private:
  struct Due {
    double begin = 0.0;
    float seconds = 0.0F;
    std::uint64_t frame = 0;
  };
  struct Parked {
    Sequence::Handle handle;
    Due due;
    bool frameOnly = false;
  };
  struct Call {
    Handle<Component> target;
    MethodId method = 0;
    Due due;
  };
  struct Removal {
    Handle<SceneObject> object;
    Handle<Component> component;
    Due due;
  };

  Due DueIn(float seconds) const;
  bool IsDue(const Due& due) const;
  void Resume(Sequence::Handle handle);
  void Destroy(Sequence::Handle handle);

  const Clock& clock_;
  std::vector<Parked> parked_;
  std::vector<Call> calls_;
  std::vector<Removal> removals_;
  bool stepping_ = false;
};

} // namespace engine
