/*
 * Turns an Animator's current state name into a pose offset for one scene object. OnCreate must
 * run first: it stores the rest pose, finds the Animator and brings each per-state list to the
 * length of States, which lets Motion index them unchecked. Each frame OnFrame asks StateIndex for
 * the state, Motion for that state's offset, blends it with the offset held at the last change,
 * and writes the result on top of the rest pose.
 */
#include "engine/anim/StateMotion.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/ext/scalar_constants.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(StateMotion);

void StateMotion::Describe(TypeBuilder<StateMotion>& type) {
  type.Name("StateMotion");
  type.Field<&StateMotion::States>("States");
  type.Field<&StateMotion::Turn>("Turn");
  type.Field<&StateMotion::Swing>("Swing");
  type.Field<&StateMotion::Bob>("Bob");
  type.Field<&StateMotion::Rate>("Rate");
  type.Field<&StateMotion::Phase>("Phase");
  type.Field<&StateMotion::Blend>("Blend");
}

namespace {

// A broken coordinate becomes 0; whether there was one.
bool RepairValue(float& value) {
  if (std::isfinite(value)) return false;
  value = 0.0F;
  return true;
}
bool RepairValue(glm::vec3& value) {
  bool broken = false;
  // The call stands left of || so that short-circuiting cannot skip the later coordinates once one
  // is broken.
  for (int i = 0; i < 3; ++i) broken = RepairValue(value[i]) || broken;
  return broken;
}

// Pads a list to one value per state, with 0 for what is missing or broken; says
// so once per list.
template <class T>
void Repair(std::vector<T>& list, std::size_t states, const char* field, const std::string& object) {
  bool broken = false;
  for (T& value : list) broken = RepairValue(value) || broken;
  if (broken)
    log::Error(fmt::format("anim: state motion of '{}' has a {} that is not a finite number; it is 0", object, field));
  if (list.size() != states)
    log::Error(fmt::format("anim: state motion of '{}' has {} States but {} {}; a missing {} is 0", object, states,
                           list.size(), field, field));
  // Also cuts off surplus entries, so after this any index into States is valid in the list.
  list.resize(states, T(0.0F));
}

} // namespace

void StateMotion::OnCreate() {
  const std::string& name = Object().Name();
  restPosition_ = Object().LocalPosition();
  restRotation_ = Object().LocalRotation();

  for (SceneObject* at = &Object(); at != nullptr; at = at->Parent())
    if (Animator* found = at->GetComponent<Animator>()) {
      animator_ = Handle<Animator>(found);
      break;
    }
  if (!animator_)
    log::Error(
        fmt::format("anim: state motion of '{}' finds no Animator on its object or above it; it stands still", name));

  Repair(Turn, States.size(), "Turn", name);
  Repair(Swing, States.size(), "Swing", name);
  Repair(Bob, States.size(), "Bob", name);
  Repair(Rate, States.size(), "Rate", name);
  if (!std::isfinite(Phase)) {
    log::Error(fmt::format("anim: state motion of '{}' has Phase {}; using 0", name, Phase));
    Phase = 0.0F;
  }
  if (!std::isfinite(Blend) || Blend < 0.0F) {
    log::Error(fmt::format("anim: state motion of '{}' has Blend {}; it must be 0 s or more, so using 0", name, Blend));
    Blend = 0.0F;
  }
}

// Gives -1 without an Animator or for an unlisted name; when States repeats a name, the first
// entry wins.
int StateMotion::StateIndex() const {
  const Animator* animator = animator_.Get();
  if (animator == nullptr) return -1;
  const std::string& current = animator->CurrentState();
  const auto found = std::find(States.begin(), States.end(), current);
  return found == States.end() ? -1 : static_cast<int>(found - States.begin());
}

StateMotion::Offset StateMotion::Motion(int state, float seconds) const {
  if (state < 0) return {};
  const auto k = static_cast<std::size_t>(state);
  // A state without swing or bob (most, standing) needs no sine: a finite sway times 0 is 0.
  if (Swing[k] == glm::vec3(0.0F) && Bob[k] == glm::vec3(0.0F)) return {Turn[k], glm::vec3(0.0F)};
  // With Rate 1, Phase 0.25 and 0 seconds the sine is that of a quarter turn, 1, so a Swing of 30
  // adds its full 30 degrees.
  const float sway = std::sin(2.0F * glm::pi<float>() * (Rate[k] * seconds + Phase));
  return {Turn[k] + Swing[k] * sway, Bob[k] * std::abs(sway)};
}

void StateMotion::OnFrame() {
  const int state = StateIndex();
  if (state != state_) {
    // shown_ may itself be halfway through a blend; starting from it keeps a quick second change
    // free of jumps.
    from_ = shown_;
    state_ = state;
    seconds_ = 0.0F;
  } else {
    seconds_ += Time().DeltaTime();
  }

  Offset now = Motion(state_, seconds_);
  // A Blend of 0 never enters here, which also avoids dividing by zero. With Blend 0.15, 0.05
  // seconds in, w is 1/3: a turn going from 0 to -70 stands near -23.3.
  if (seconds_ < Blend) {
    const float w = seconds_ / Blend;
    now.turn = glm::mix(from_.turn, now.turn, w);
    now.position = glm::mix(from_.position, now.position, w);
  }
  // A part at rest is written once, so a still figure leaves the world's poses alone.
  if (written_ && now.turn == shown_.turn && now.position == shown_.position) return;
  // Both writes start from the stored rest pose, not the current one, so offsets do not add up
  // over frames.
  Object().SetLocalPosition(restPosition_ + now.position);
  Object().SetLocalRotation(restRotation_ * QuatFromEuler(now.turn));
  shown_ = now;
  written_ = true;
}

} // namespace engine
