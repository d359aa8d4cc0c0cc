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
// - Switching the target off (itself or an ancestor) settles the tweens under way
//   and drops those still in their delay: the rule is written once, with the other
//   rules for switched-off objects, in World.h.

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

  // Called by the world when `object` stops being active in the scene: its
  // tweens under way finish, those still in their delay are dropped.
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
