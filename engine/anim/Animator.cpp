#include "engine/anim/Animator.h"

#include "engine/time/Clock.h"

// Skeleton: values are kept; states come next.

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator);

void Animator::Describe(TypeBuilder<Animator>& type) {
  type.Name("Animator");
  type.Field<&Animator::Parameter>("Parameter");
  type.Field<&Animator::States>("States");
  type.Field<&Animator::StateValues>("StateValues");
}

void Animator::SetInteger(std::string_view name, std::int32_t value) {
  for (Value& entry : values_)
    if (entry.name == name) {
      entry.value = value;
      return;
    }
  values_.push_back({std::string(name), value});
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

void Animator::OnCreate() {}
void Animator::OnFrame() { stateTime_ += Time().DeltaTime(); }

} // namespace engine
