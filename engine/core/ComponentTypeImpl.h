#pragma once
// The template half of TypeOf<T>(); included by Component.h, where Component is
// complete and a frame-step override can be told apart from the default.

#include <typeinfo>

#include "engine/core/ComponentType.h"

namespace engine {

template <class T>
bool TypeBuilder<T>::Build(ComponentType& type) {
  static_assert(std::is_base_of_v<Component, T>, "TypeOf<T>: T must derive from engine::Component");
  TypeBuilder<T> builder(type);
  builder.Name(detail::DemangledName(typeid(T).name()));
  if constexpr (detail::Describable<T>) T::Describe(builder);
  // Only classes that override a step are walked for it each frame: a component
  // without a per-frame step costs nothing per frame.
  type.takesFrameStep_ = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
  type.takesAfterFrameStep_ = !std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>;
  if constexpr (std::is_default_constructible_v<T>)
    type.create_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
  ComponentType::Register(&type);
  return true;
}

template <class T>
const ComponentType& TypeOf() {
  static ComponentType type;
  [[maybe_unused]] static const bool built = TypeBuilder<T>::Build(type);
  return type;
}

} // namespace engine
