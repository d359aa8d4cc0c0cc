/*
 * Keeps a list of tweens and moves each one along its curve, frame by frame. A request is copied
 * into the list with its ease and method names resolved; a later Step counts its delay down, lets
 * it take over the property from others on the same object, reads the start values and then writes
 * blended ones. Ending a tween only marks it dead, and the sweep at the end of Step removes it.
 * Callbacks into game code may add tweens and so move the list, which is why the loops go by index
 * and copy a tween before calling out.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {

// As with timed waits: steps of 1/60 s add up to a hair under a whole second.
constexpr double kTimeEpsilon = 1e-6;

// What two tweens compete for: on one object, those with the same Property replace each other,
// except Value.
enum class Property { Position, Scale, Rotation, Value };

// The To and From kinds share a property, so a MoveFrom can stop a running MoveTo and the reverse.
Property PropertyOf(TweenKind kind) {
  switch (kind) {
  case TweenKind::MoveTo:
  case TweenKind::MoveFrom:
    return Property::Position;
  case TweenKind::ScaleTo:
  case TweenKind::ScaleFrom:
    return Property::Scale;
  case TweenKind::RotateTo:
    return Property::Rotation;
  case TweenKind::Value:
    break;
  }
  return Property::Value;
}

// Bit n of the mask stands for coordinate n: XZ is 5, binary 101, so axes 0 and 2 are given and 1
// is not.
bool Given(Axes axes, int axis) { return (static_cast<unsigned>(axes) & (1U << static_cast<unsigned>(axis))) != 0; }

glm::vec3 Replace(glm::vec3 current, const glm::vec3& values, Axes axes) {
  for (int axis = 0; axis < 3; ++axis)
    if (Given(axes, axis)) current[axis] = values[axis];
  return current;
}

glm::vec3 ReadVector(const SceneObject& object, Property property, Space space) {
  if (property == Property::Scale) return object.LocalScale();
  return space == Space::World ? object.Position() : object.LocalPosition();
}

// Writes only the given coordinates, so another tween or script may own the rest.
void WriteVector(SceneObject& object, Property property, Space space, const glm::vec3& value, Axes axes) {
  // With all three coordinates given, the current value need not be read back first.
  const bool whole = axes == Axes::XYZ;
  if (property == Property::Scale) {
    object.SetLocalScale(whole ? value : Replace(object.LocalScale(), value, axes));
  } else if (space == Space::World) {
    object.SetPosition(whole ? value : Replace(object.Position(), value, axes));
  } else {
    object.SetLocalPosition(whole ? value : Replace(object.LocalPosition(), value, axes));
  }
}

glm::quat ReadRotation(const SceneObject& object, Space space) {
  return space == Space::World ? object.Rotation() : object.LocalRotation();
}

void WriteRotation(SceneObject& object, Space space, const glm::quat& rotation) {
  if (space == Space::World)
    object.SetRotation(rotation);
  else
    object.SetLocalRotation(rotation);
}

// A name may be registered with or without a float argument; only the form the tween will call
// counts.
bool HasMethod(const SceneObject& object, MethodId method, bool withValue) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    const MethodEntry* entry = object.ComponentAt(i).Type().FindMethod(method);
    if (entry != nullptr && (withValue ? entry->callFloat != nullptr : entry->call != nullptr)) return true;
  }
  return false;
}

} // namespace

TweenId Tweener::Start(const TweenRequest& request) {
  SceneObject* target = request.target.Get();
  if (target == nullptr) {
    log::Error("tween: request without a live target ignored");
    return {};
  }
  const bool isValue = request.kind == TweenKind::Value;
  Tween tween{};
  tween.kind = request.kind;
  tween.axes = request.axes;
  tween.space = request.space;
  // Default is resolved here, so SameSettings sees a move with Default and one with EaseOutExpo as
  // equal.
  tween.ease = request.ease != Ease::Default ? request.ease : (isValue ? Ease::Linear : Ease::EaseOutExpo);
  tween.loop = request.loop;
  tween.realTime = request.realTime;
  tween.values = request.values;
  tween.from = request.from;
  tween.to = request.to;
  tween.duration = request.duration;
  tween.delay = request.delay;
  tween.onStep = request.onStep.empty() ? 0 : InternMethodName(request.onStep);
  tween.onComplete = request.onComplete.empty() ? 0 : InternMethodName(request.onComplete);
  tween.target = request.target;
  tween.completeTarget = request.onCompleteTarget ? request.onCompleteTarget : request.target;
  tween.id = nextId_++;
  // Id 0 is what a refused request returns, so the counter skips it when it wraps.
  if (nextId_ == 0) nextId_ = 1;
  tween.bornFrame = clock_.Frame();
  tween.alive = true;

  // A missing method is only logged; the tween still runs.
  if (tween.onStep != 0 && !HasMethod(*target, tween.onStep, true))
    log::Error(fmt::format("tween: no component of '{}' has a method '{}(float)'", target->Name(), request.onStep));
  if (tween.onComplete != 0 && !HasMethod(*tween.completeTarget, tween.onComplete, false))
    log::Error(fmt::format("tween: no component of '{}' has a method '{}()'", tween.completeTarget->Name(),
                           request.onComplete));

  if (tween.kind == TweenKind::MoveFrom || tween.kind == TweenKind::ScaleFrom) {
    // The way back is fixed now: to the values the object has at the request.
    const Property property = PropertyOf(tween.kind);
    // With the object at x = 5 and a MoveFrom giving x = 2, end holds 5 and start 2. The object
    // jumps to 2 now, even if a delay follows.
    tween.end = ReadVector(*target, property, tween.space);
    tween.start = Replace(tween.end, tween.values, tween.axes);
    WriteVector(*target, property, tween.space, tween.start, tween.axes);
  }

  tweens_.push_back(tween);
  // The object's own count lets StopAll, Settle and Begin skip the list when there is nothing to
  // find. Kill takes it down again.
  ++target->tweenCount_;
  ++live_;
  return {tween.id};
}

// Leaves the entry in place, so indexes and references held by a running loop stay good. The alive
// check keeps both counts from dropping twice for one tween.
void Tweener::Kill(Tween& tween) {
  if (!tween.alive) return;
  tween.alive = false;
  dirty_ = true;
  --live_;
  if (SceneObject* target = tween.target.Get()) --target->tweenCount_;
}

void Tweener::Stop(TweenId id) {
  for (Tween& tween : tweens_)
    if (tween.alive && tween.id == id.value) Kill(tween);
}

bool Tweener::IsRunning(TweenId id) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [id](const Tween& tween) { return tween.alive && tween.id == id.value; });
}

void Tweener::StopAll(const SceneObject& object) {
  if (object.tweenCount_ == 0) return;
  for (Tween& tween : tweens_)
    if (tween.alive && tween.target.Id() == object.Slot()) Kill(tween);
}

void Tweener::Forget(SceneObject& object) { StopAll(object); }

// The target is not compared, as Begin has already matched it. All three values count, even those
// the axes leave out.
bool Tweener::SameSettings(const Tween& a, const Tween& b) const {
  return a.kind == b.kind && a.axes == b.axes && a.space == b.space && a.ease == b.ease && a.loop == b.loop &&
         a.realTime == b.realTime && a.values == b.values && a.from == b.from && a.to == b.to &&
         a.duration == b.duration && a.delay == b.delay && a.onStep == b.onStep && a.onComplete == b.onComplete &&
         a.completeTarget == b.completeTarget;
}

bool Tweener::Begin(std::size_t index, SceneObject& target) {
  Tween& tween = tweens_[index];
  const Property property = PropertyOf(tween.kind);
  // The count includes this tween, so 1 means it has no rival.
  if (property != Property::Value && target.tweenCount_ > 1) {
    auto rival = [&](const Tween& other) {
      // Neither axes nor space is compared: a move on x stops a running move on y. Tweens still in
      // their delay are not rivals yet.
      return &other != &tween && other.alive && other.started && other.target == tween.target &&
             PropertyOf(other.kind) == property;
    };
    // Looks for a duplicate before stopping anything, so a dropped request leaves the running
    // tweens untouched.
    for (const Tween& other : tweens_) {
      if (rival(other) && SameSettings(other, tween)) {
        Kill(tween);
        return false;
      }
    }
    for (Tween& other : tweens_)
      if (rival(other)) Kill(other);
  }
  Capture(tween, target);
  tween.started = true;
  return true;
}

// Runs when the delay is over, not at the request, so the tween sets out from wherever the object
// is by then.
void Tweener::Capture(Tween& tween, SceneObject& target) {
  switch (tween.kind) {
  case TweenKind::MoveTo:
  case TweenKind::ScaleTo:
    tween.start = ReadVector(target, PropertyOf(tween.kind), tween.space);
    tween.end = Replace(tween.start, tween.values, tween.axes);
    break;
  case TweenKind::RotateTo:
    tween.startRotation = ReadRotation(target, tween.space);
    // With some axes left out, the current Euler angles fill them in. The result is one whole
    // rotation, and each step writes all of it.
    tween.endRotation = QuatFromEuler(
        tween.axes == Axes::XYZ ? tween.values : Replace(EulerFromQuat(tween.startRotation), tween.values, tween.axes));
    break;
  case TweenKind::MoveFrom:
  case TweenKind::ScaleFrom:
  case TweenKind::Value:
    break; // fixed at the request, or nothing to read
  }
}

void Tweener::Apply(const Tween& tween, SceneObject& target, float eased, bool atEnd) const {
  switch (PropertyOf(tween.kind)) {
  case Property::Position:
  case Property::Scale:
    WriteVector(target, PropertyOf(tween.kind), tween.space,
                atEnd ? tween.end : glm::mix(tween.start, tween.end, eased), tween.axes);
    break;
  case Property::Rotation:
    WriteRotation(target, tween.space,
                  atEnd ? tween.endRotation : glm::slerp(tween.startRotation, tween.endRotation, eased));
    break;
  case Property::Value: {
    // The last step hands over the end value exactly, not a rounded neighbour.
    const float value = atEnd ? tween.to : tween.from + (tween.to - tween.from) * eased;
    if (tween.onStep != 0) target.CallMethod(tween.onStep, value); // may add tweens: `tween` is not used after
    break;
  }
  }
}

void Tweener::Finish(std::size_t index, SceneObject& target) {
  const Tween tween = tweens_[index]; // callbacks may add tweens and move the vector
  // Killed before the callbacks, so game code called from here already sees the tween as finished.
  Kill(tweens_[index]);
  Apply(tween, target, 1.0F, true);
  if (tween.onComplete != 0)
    if (SceneObject* receiver = tween.completeTarget.Get()) receiver->CallMethod(tween.onComplete);
}

// A tween past its delay jumps to its end and reports completion; a looping one goes back to its
// start without onComplete.
void Tweener::Settle(SceneObject& object) {
  if (object.tweenCount_ == 0) return;
  // Tweens added by callbacks during the loop lie beyond this count and are not settled.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween& tween = tweens_[i];
    if (!tween.alive || tween.target.Id() != object.Slot()) continue;
    if (!tween.started && tween.elapsed + kTimeEpsilon < static_cast<double>(tween.delay)) {
      // Still waiting: it never begins, so nothing of it is told. A "from" request
      // has already shown its start values; the object gets back the ones it had.
      const Tween copy = tween;
      Kill(tween);
      if (copy.kind == TweenKind::MoveFrom || copy.kind == TweenKind::ScaleFrom)
        WriteVector(object, PropertyOf(copy.kind), copy.space, copy.end, copy.axes);
      continue;
    }
    if (tween.loop == Loop::None) {
      // Due but not yet stepped: the end values must be worked out before Finish can write them.
      if (!tween.started) Capture(tween, object);
      Finish(i, object);
    } else {
      const Tween copy = tween;
      Kill(tween);
      if (copy.started) Apply(copy, object, 0.0F, false);
    }
  }
}

void Tweener::Step() {
  const std::uint64_t frame = clock_.Frame();
  const double gameDelta = clock_.DeltaTime();
  const double realDelta = clock_.RealDeltaTime();
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween& tween = tweens_[i];
    if (!tween.alive) continue;
    SceneObject* target = tween.target.Get();
    if (target == nullptr) {
      Kill(tween);
      continue;
    }
    // Time counts from the frame after the request, otherwise the tween would end one frame early.
    if (tween.bornFrame == frame) continue;
    if (!target->ActiveInScene()) {
      // Asked for while switched off: settle like a tween switched off mid-way.
      Settle(*target);
      continue;
    }
    tween.elapsed += tween.realTime ? realDelta : gameDelta;
    if (tween.elapsed + kTimeEpsilon < static_cast<double>(tween.delay)) continue;
    if (!tween.started && !Begin(i, *target)) continue;

    // Time past the delay is kept: with a delay of 0.1 and 0.25 elapsed, the first step already
    // shows 0.15 seconds of movement.
    const double run = tween.elapsed - static_cast<double>(tween.delay);
    const double progress = tween.duration > 0.0F ? run / static_cast<double>(tween.duration) : 1.0;
    if (tween.loop == Loop::None) {
      if (progress + kTimeEpsilon >= 1.0) {
        Finish(i, *target);
        continue;
      }
      Apply(tween, *target, Evaluate(tween.ease, static_cast<float>(progress)), false);
    } else {
      // Each leg plays the curve; the way back is the way there played backwards.
      const double leg = std::floor(progress);
      double within = progress - leg;
      // Odd legs run backwards: progress 1.25 is leg 1 with 0.25 done, so the curve is read at
      // 0.75; progress 2.25 reads it at 0.25.
      if (std::fmod(leg, 2.0) != 0.0) within = 1.0 - within;
      Apply(tween, *target, Evaluate(tween.ease, static_cast<float>(within)), false);
    }
  }
  // The sweep waits until the loop is over, since erasing earlier would shift the entries still to
  // be visited.
  if (dirty_) {
    std::erase_if(tweens_, [](const Tween& tween) { return !tween.alive; });
    dirty_ = false;
  }
}

} // namespace engine
