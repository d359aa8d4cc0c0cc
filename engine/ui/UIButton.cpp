#include "engine/ui/UIButton.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/PointerDispatch.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIButton);

void UIButton::Click() {
  if (!Interactable || !Enabled() || !Object().ActiveInScene()) return;
  if (Method.empty()) {
    log::Error(fmt::format("ui: button '{}' has no Method to call", Object().Name()));
    return;
  }
  if (clicking_) {
    log::Error(fmt::format("ui: button '{}': '{}()' clicks the same button again; ignored", Object().Name(), Method));
    return;
  }
  SceneObject* target = TargetObject();
  if (target == nullptr) return;
  clicking_ = true;
  const int called = target->CallMethod(Method);
  clicking_ = false;
  if (called == 0) LogMissingMethod(*target);
}

bool UIButton::Pressed() const {
  const PointerDispatch* dispatch = GetWorld().FindStage<PointerDispatch>();
  return dispatch != nullptr && dispatch->PressedButton().Get() == this;
}

void UIButton::OnCreate() {
  // Code that adds a button sets its fields after this step; only a named method can be a typo.
  if (Method.empty()) return;
  SceneObject* target = TargetObject();
  if (target != nullptr && !TargetHasMethod(*target)) LogMissingMethod(*target);
}

SceneObject* UIButton::TargetObject() const {
  // A handle that was never set reads as the zero slot; one whose object has gone
  // keeps its slot but resolves to nothing.
  if (Target.Id() == SlotId{}) return &Object();
  SceneObject* target = Target.Get();
  if (target == nullptr) log::Error(fmt::format("ui: button '{}': its target was removed", Object().Name()));
  return target;
}

bool UIButton::TargetHasMethod(const SceneObject& target) const {
  const MethodId id = InternMethodName(Method);
  for (std::size_t i = 0; i < target.ComponentCount(); ++i) {
    const MethodEntry* entry = target.ComponentAt(i).Type().FindMethod(id);
    if (entry != nullptr && entry->call != nullptr) return true;
  }
  return false;
}

void UIButton::LogMissingMethod(const SceneObject& target) const {
  log::Error(
      fmt::format("ui: button '{}': no component of '{}' has a method '{}()'", Object().Name(), target.Name(), Method));
}

} // namespace engine
