/*
 * Passes a component's sequence, delayed-call and tween requests to the world reached through its
 * object, which must be set first, and settles enabling here with the component's own flags.
 */
#include "engine/core/Component.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

World& Component::GetWorld() const { return object_->GetWorld(); }

Tweener& Component::Tweens() const { return GetWorld().Tweens(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Under an inactive object, enabling only records the flag. active_ changes before the hook
  // runs, so a nested SetEnabled sees the new state.
  if (enabled && created_ && !removed_ && object_->ActiveInScene() && !active_) {
    active_ = true;
    OnActivate();
  } else if (!enabled && active_) {
    active_ = false;
    OnDeactivate();
  }
}

void Component::StartSequence(Sequence sequence) { GetWorld().Sequences().Start(*this, std::move(sequence)); }

void Component::StopSequences() { GetWorld().Sequences().StopHosted(*this); }

void Component::CallLater(std::string_view method, float seconds) {
  const MethodId id = InternMethodName(method);
  const MethodEntry* entry = type_->FindMethod(id);
  // A method taking a float has only callFloat set, so it is refused too.
  if (entry == nullptr || entry->call == nullptr) {
    log::Error(fmt::format("sequence: {} has no method '{}()' to call later", type_->Name(), method));
    return;
  }
  GetWorld().Sequences().CallLater(*this, id, seconds);
}

void Component::CancelCalls(std::string_view method) {
  GetWorld().Sequences().CancelCalls(*this, InternMethodName(method));
}

// Interned ids start at 1, so 0 never stands for a named method.
void Component::CancelAllCalls() { GetWorld().Sequences().CancelCalls(*this, 0); }

} // namespace engine
