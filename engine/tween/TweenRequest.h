#pragma once
// TweenRequest: asks for one scene object to be animated. Fill in what differs
// from the defaults, with designated initialisers:
//
//   world.Tweens().Start({.kind = TweenKind::MoveTo, .target = customer,
//                         .values = exit->Position(), .duration = 5, .ease = Ease::Linear,
//                         .onComplete = "TweenCompleted1"});
//
// Kinds: MoveTo / MoveFrom animate the position, in world or local space;
// ScaleTo / ScaleFrom the local scale; RotateTo the rotation (Euler degrees, world
// or local, along the shortest arc); Value a number from `from` to `to`, handed
// to `onStep` on the target each step. `axes` says which of x, y, z the request
// gives; the others keep their value. A "From" request sets the given coordinates
// at once and animates back to the values the object had when asked.

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"

namespace engine {

class SceneObject;

enum class TweenKind : std::uint8_t { MoveTo, MoveFrom, ScaleTo, ScaleFrom, RotateTo, Value };

enum class Axes : std::uint8_t { X = 1, Y = 2, Z = 4, XY = 3, XZ = 5, YZ = 6, XYZ = 7 };

enum class Space : std::uint8_t { World, Local };

enum class Loop : std::uint8_t { None, PingPong }; // ping-pong: there and back endlessly, each leg one duration

struct TweenRequest {
  TweenKind kind = TweenKind::MoveTo;
  Handle<SceneObject> target;
  glm::vec3 values{0.0F}; // move, scale, rotate: the given coordinates
  Axes axes = Axes::XYZ;
  float from = 0.0F; // value tweens
  float to = 0.0F;
  Space space = Space::World; // scale is always local
  float duration = 1.0F;      // seconds; [Limit: > 0] a zero or negative one ends on its first step
  float delay = 0.0F;         // seconds before it starts
  Ease ease = Ease::Default;
  Loop loop = Loop::None;
  bool realTime = false; // counts real seconds, unaffected by the time scale
  // Method names, called on every component of the object that has them.
  std::string_view onStep;              // void M(float): the current value, each step (value tweens)
  std::string_view onComplete;          // void M(): when a tween that does not loop ends
  Handle<SceneObject> onCompleteTarget; // receiver of onComplete; none: the target
};

// Names one tween, to stop it early. Reads as finished once the tween has ended.
struct TweenId {
  std::uint32_t value = 0;
  bool operator==(const TweenId&) const = default;
};

} // namespace engine
