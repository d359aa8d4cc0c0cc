#pragma once
// Tweener: runs the tween requests of one world.
//
// Rules, each one a promise game code relies on:
// - A tween is requested in one frame and first steps in the next: a request of
//   d seconds made at game time T ends at T + delay + d.
// - Game time drives it, unless the request is on real time.
// - When a move, scale or rotate tween starts (after its delay) on an object that
//   already runs one of the same property, the running one stops where it is;
//   but if every setting of the two is the same, the new one is dropped instead.
//   Value tweens run side by side.
// - Removing the target ends its tweens, without callbacks.
// - Switching the target off (itself or an ancestor) settles its tweens at once:
//   a one-shot tween jumps to its end value and completes (last step callback,
//   completion callback); a ping-pong one returns to where it started and ends.
//   So an element hidden mid-animation and shown again animates afresh from its
//   designed values and never drifts. A request for an object that is switched off
//   settles on the next step.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/ComponentType.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenRequest.h"

namespace engine {

class Clock;
class SceneObject;

class Tweener {
public:
  explicit Tweener(const Clock& clock) : clock_(clock) {}

  // Starts a tween; a request without a live target is logged and ignored.
  TweenId Start(const TweenRequest& request);
  void Stop(TweenId id);
  // Ends every tween on `object`, where they stand, without callbacks.
  void StopAll(const SceneObject& object);
  bool IsRunning(TweenId id) const;

  // The frame's tween step.
  void Step();

  // Called by the world when `object` stops being active in the scene.
  void Settle(SceneObject& object);
  // Called by the world when `object` is removed.
  void Forget(SceneObject& object);

  std::size_t Count() const { return live_; }

private:
  struct Tween {
    // Settings, as requested (ease resolved, names interned).
    TweenKind kind;
    Axes axes;
    Space space;
    Ease ease;
    Loop loop;
    bool realTime;
    glm::vec3 values;
    float from;
    float to;
    float duration;
    float delay;
    MethodId onStep;
    MethodId onComplete;
    Handle<SceneObject> target;
    Handle<SceneObject> completeTarget;
    // State.
    std::uint32_t id;
    std::uint64_t bornFrame;
    double elapsed;
    bool started;
    bool alive;
    glm::vec3 start; // move and scale: values at the start, and at the end
    glm::vec3 end;
    glm::quat startRotation;
    glm::quat endRotation;
  };

  bool SameSettings(const Tween& a, const Tween& b) const;
  bool Begin(std::size_t index, SceneObject& target);
  void Capture(Tween& tween, SceneObject& target);
  void Apply(const Tween& tween, SceneObject& target, float eased, bool atEnd) const;
  void Finish(std::size_t index, SceneObject& target);
  void Kill(Tween& tween);

  const Clock& clock_;
  std::vector<Tween> tweens_;
  std::uint32_t nextId_ = 1;
  std::size_t live_ = 0;
  bool dirty_ = false;
};

} // namespace engine
