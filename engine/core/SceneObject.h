#pragma once
// SceneObject: a node of the scene tree. It has a name, a tag, an active switch, a
// parent and ordered children, a transform, and its components.
//
// Objects are made by World::CreateObject or by copying a Template, and end by
// World::Remove. The world owns them; keep Handle<SceneObject> to refer to one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/ChangeJournal.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class SceneObject {
public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& GetWorld() const { return *world_; }
  SlotId Slot() const { return slot_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // ---- Active switch --------------------------------------------------------
  // ActiveSelf is this object's own switch; ActiveInScene also needs every
  // ancestor switched on and the object placed in the scene (not mid-build).
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInScene() const { return activeInScene_; }
  void SetActive(bool active);

  // ---- Tree -----------------------------------------------------------------
  SceneObject* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  // Child by index in order; asserts on a bad index.
  SceneObject& Child(std::size_t index) const;
  SceneObject* FindChild(std::string_view name) const;
  bool IsDescendantOf(const SceneObject& ancestor) const;
  // Moves this object under `parent` (nullptr: to the scene root), last among its
  // children. With keepWorldPose the object stays where it is on screen; without
  // it the local pose is kept and the world pose follows the new parent.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);

  // ---- Transform ------------------------------------------------------------
  const glm::vec3& LocalPosition() const { return local_.position; }
  void SetLocalPosition(const glm::vec3& position) {
    local_.position = position;
    PoseChanged();
  }
  const glm::quat& LocalRotation() const { return local_.rotation; }
  void SetLocalRotation(const glm::quat& rotation) {
    local_.rotation = glm::normalize(rotation);
    PoseChanged();
  }
  glm::vec3 LocalEulerAngles() const { return EulerFromQuat(local_.rotation); }
  void SetLocalEulerAngles(const glm::vec3& degrees) {
    local_.rotation = QuatFromEuler(degrees);
    PoseChanged();
  }
  const glm::vec3& LocalScale() const { return local_.scale; }
  void SetLocalScale(const glm::vec3& scale) {
    local_.scale = scale;
    PoseChanged();
  }
  const Pose& LocalPose() const { return local_; }

  Pose WorldPose() const;
  // A number that stays the same while the world pose does and changes with it: a
  // reader keeps it and skips its work on the pose while it holds (ticks of one
  // program-wide clock are never reused).
  std::uint64_t WorldPoseStamp() const {
    CachedWorldPose();
    return parent_ != nullptr ? worldAt_ : changedAt_;
  }
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  // The world scale, lossy under rotated non-uniform parents.
  glm::vec3 LossyScale() const { return WorldPose().scale; }

  // Turns the object so that its +z points at `point`, +y as near `up` as it can.
  void LookAt(const glm::vec3& point, const glm::vec3& up = glm::vec3(0, 1, 0));
  // Rotates about the object's own axes by Euler degrees.
  void Rotate(const glm::vec3& degrees) { SetLocalRotation(local_.rotation * QuatFromEuler(degrees)); }
  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

  // ---- Components -----------------------------------------------------------
  // Adds a component. On an object active in the scene its OnCreate and
  // OnActivate run before this returns; otherwise at the object's first activation.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);

  // Adds a component by its registered type, as scene files do; nullptr when the
  // type cannot be made without constructor arguments.
  Component* AddComponent(const ComponentType& type);

  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  std::size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(std::size_t index) const { return *components_[index]; }

  // Calls the named method on every component of this object that has it.
  // Returns how many were called.
  int CallMethod(MethodId method);
  int CallMethod(MethodId method, float value);
  int CallMethod(std::string_view method) { return CallMethod(InternMethodName(method)); }
  int CallMethod(std::string_view method, float value) { return CallMethod(InternMethodName(method), value); }

  bool IsBeingRemoved() const { return removing_; }
  bool KeptAcrossLoads() const { return keepAcrossLoads_; }

private:
  friend class World;
  friend class Tweener;
  friend class ChangeJournal;

  SceneObject(World& world, std::string name);
  Component& Attach(std::unique_ptr<Component> component, const ComponentType& type);

  // The world pose is read far more often than any pose changes (every collider,
  // every tap, every position read walks up the tree), so each object keeps its
  // last one. Every write to a local pose takes a new tick of one program-wide
  // clock; a kept world pose holds while no object on its chain has a newer tick.
  static std::uint64_t& PoseClock() {
    static std::uint64_t clock = 0;
    return clock;
  }
  void PoseChanged() {
    changedAt_ = ++PoseClock();
    // Poses are written many times a frame; once listed, an object costs one test.
    if (!posedListed_) ChangeJournal::Posed(*this);
  }
  // The component as a T, or nullptr; its registered type answers once for all.
  template <class T>
  static T* As(Component& component);
  const Pose& CachedWorldPose() const;

  World* world_;
  SlotId slot_{};
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInScene_ = false;
  bool inScene_ = false; // false while its template or scene is being built
  bool removing_ = false;
  bool doomed_ = false; // taken by the removal now being applied
  bool keepAcrossLoads_ = false;
  bool posedListed_ = false;    // listed by the open ChangeJournal since its last read
  bool reshapedListed_ = false;
  int tweenCount_ = 0; // tweens targeting it, so deactivation skips the search when 0
  Pose local_;
  std::uint64_t changedAt_ = 0;           // the pose clock's tick at the last write to local_
  mutable std::uint64_t worldAt_ = ~0ULL; // the newest tick on the chain when worldPose_ was kept
  mutable Pose worldPose_{};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Each component's type, beside it: a search by type reads this one array and
  // touches a component only when its type answers.
  std::vector<const ComponentType*> componentTypes_;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& added = *component;
  Attach(std::move(component), TypeOf<T>());
  return added;
}

template <class T>
T* SceneObject::As(Component& component) {
  if (component.type_ == nullptr) return dynamic_cast<T*>(&component);
  return component.type_->IsA<T>(component) ? static_cast<T*>(&component) : nullptr;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (componentTypes_[i]->IsA<T>(*components_[i]) && !components_[i]->removed_)
      return static_cast<T*>(components_[i].get());
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (componentTypes_[i]->IsA<T>(*components_[i]) && !components_[i]->removed_)
      out.push_back(static_cast<T*>(components_[i].get()));
}

} // namespace engine
