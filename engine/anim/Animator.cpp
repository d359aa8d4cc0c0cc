#include "engine/anim/Animator.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator);

void Animator::Describe(TypeBuilder<Animator>& type) {
  type.Name("Animator");
  type.Field<&Animator::Parameter>("Parameter");
  type.Field<&Animator::States>("States");
  type.Field<&Animator::StateValues>("StateValues");
}

void Animator::SetInteger(std::string_view name, std::int32_t value) {
  auto entry = std::find_if(values_.begin(), values_.end(), [&](const Value& known) { return known.name == name; });
  if (entry != values_.end())
    entry->value = value;
  else
    values_.push_back({std::string(name), value});
  if (name != Parameter) return;

  const std::size_t paired = std::min(States.size(), StateValues.size());
  for (std::size_t i = 0; i < paired; ++i)
    if (StateValues[i] == value) {
      if (i != state_) Enter(i);
      return;
    }
}

std::int32_t Animator::GetInteger(std::string_view name) const {
  for (const Value& entry : values_)
    if (entry.name == name) return entry.value;
  return 0;
}

const std::string& Animator::CurrentState() const {
  static const std::string none;
  return state_ < States.size() ? States[state_] : none;
}

void Animator::OnCreate() {
  enteredFrame_ = Time().Frame(); // the entry state begins with the animator
  const std::string& name = Object().Name();
  if (States.size() != StateValues.size())
    log::Error(fmt::format("anim: animator of '{}' has {} States but {} StateValues; only the first {} pair up", name,
                           States.size(), StateValues.size(), std::min(States.size(), StateValues.size())));
  const std::size_t paired = std::min(States.size(), StateValues.size());
  for (std::size_t i = 0; i < paired; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (StateValues[j] == StateValues[i]) {
        log::Error(fmt::format("anim: animator of '{}': states '{}' and '{}' both have the value {}; '{}' is entered",
                               name, States[j], States[i], StateValues[i], States[j]));
        break;
      }
}

void Animator::OnFrame() {
  // A state entered during this frame (before this step or after it) has not lived
  // through the time that led up to the frame, so StateTime does not hang on the
  // order of the steps that set the value.
  if (Time().Frame() != enteredFrame_) stateTime_ += Time().DeltaTime();
}

void Animator::Enter(std::size_t state) {
  state_ = state;
  stateTime_ = 0.0F;
  enteredFrame_ = Time().Frame();
}

} // namespace engine
