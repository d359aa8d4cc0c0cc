#pragma once
// Handle<T>: how one part of the game keeps hold of a scene object or component.
//
// A handle reads as none (false, Get() == nullptr) once its target has been
// removed, that is from the end of the frame in which the removal was asked for.
// Keep handles, never raw pointers, in fields and class-wide `Instance`s: a raw
// pointer outlives its target silently.

#include <cassert>
#include <cstddef>
#include <type_traits>

#include "engine/core/HandleTable.h"

namespace engine {

class SceneObject;
class Component;

template <class T>
class Handle {
  // Checked lazily: SceneObject may still be incomplete where a Handle<SceneObject> is declared.
  static constexpr bool kIsObject = std::is_same_v<std::remove_cv_t<T>, SceneObject>;

public:
  Handle() = default;
  Handle(std::nullptr_t) {} // NOLINT: a handle may be set to none like a pointer
  Handle(T* target) : id_(target != nullptr ? target->Slot() : SlotId{}) {} // NOLINT
  Handle(T& target) : id_(target.Slot()) {}                                 // NOLINT

  // A handle to a derived component converts to one of its base. (The formatter
  // of this toolchain mangles requires-clauses.)
  // clang-format off
  template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
  Handle(const Handle<U>& other) : id_(other.Id()) {} // NOLINT
  // clang-format on

  T* Get() const {
    void* target = HandleTable::Global().Resolve(id_);
    if (target == nullptr) return nullptr;
    if constexpr (kIsObject) {
      return static_cast<T*>(target);
    } else {
      static_assert(std::is_base_of_v<Component, T>, "Handle<T> names a SceneObject or a Component type");
      return static_cast<T*>(static_cast<Component*>(target));
    }
  }

  T* operator->() const {
    T* target = Get();
    assert(target != nullptr && "Handle is none: its target was removed or never set; test it before use");
    return target;
  }
  T& operator*() const { return *operator->(); }

  explicit operator bool() const { return Get() != nullptr; }
  bool IsNone() const { return Get() == nullptr; }

  // Two handles are equal when they name the same target (or both were taken
  // from the same, since removed, target).
  bool operator==(const Handle& other) const { return id_ == other.id_; }
  bool operator==(std::nullptr_t) const { return IsNone(); }

  SlotId Id() const { return id_; }

private:
  SlotId id_{};
};

} // namespace engine
