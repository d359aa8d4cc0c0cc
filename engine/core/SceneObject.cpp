/*
 * Implements a tree of scene objects that own their children and components and store a local
 * pose, from which the world pose is worked out on demand. World getters go through the parent's
 * cached pose; world setters turn the value into a local one and then call PoseChanged. Changes of
 * name, tag, parent and components are reported to ChangeJournal, and a change of parent or
 * activity ends in the world's Refresh.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
  name_ = std::move(name);
  // A path holds the name, and a sibling's "#k" counts it.
  ChangeJournal::Reshaped(*world_, parent_);
}

void SceneObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  // What a search by tag found may have changed.
  ChangeJournal::Reshaped(*world_, parent_);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ChangeJournal::Posed(*this);
  world_->Refresh(*this);
}

SceneObject& SceneObject::Child(std::size_t index) const {
  assert(index < children_.size() && "SceneObject::Child: index past the last child; check ChildCount() first");
  return *children_[index];
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  assert(parent != this && (parent == nullptr || !parent->IsDescendantOf(*this)) &&
         "SceneObject::SetParent: an object cannot move under itself or its own descendant");
  // Taken while the old parent still applies; once parent_ changes, the same call would give
  // another pose.
  const Pose world = WorldPose();
  std::unique_ptr<SceneObject> owned = world_->Detach(*this);
  parent_ = parent;
  (parent != nullptr ? parent->children_ : world_->roots_).push_back(std::move(owned));
  ChangeJournal::Reshaped(*world_, parent);
  if (keepWorldPose) local_ = parent != nullptr ? parent->WorldPose().Relative(world) : world;
  PoseChanged();
  // An object still outside the scene is noted when it lands among the roots or under a parent in
  // the scene; under a parent also outside, nothing is noted here.
  if (!inScene_ && (parent == nullptr || parent->inScene_)) world_->NoteBuildRoot(*this);
  world_->Refresh(*this);
}

const Pose& SceneObject::CachedWorldPose() const {
  if (parent_ == nullptr) return local_;
  const Pose& above = parent_->CachedWorldPose();
  // The recursive call above has brought the parent's worldAt_ up to date; a root returns before
  // that stamp is written, so its changedAt_ stands in. With a root parent changed at 7 and this
  // object changed and cached at 5, newest is 7, so the pose is composed again and stamped 7.
  const std::uint64_t aboveAt = parent_->parent_ == nullptr ? parent_->changedAt_ : parent_->worldAt_;
  const std::uint64_t newest = std::max(aboveAt, changedAt_);
  if (worldAt_ != newest) {
    worldPose_ = above.Compose(local_);
    worldAt_ = newest;
  }
  return worldPose_;
}

Pose SceneObject::WorldPose() const { return CachedWorldPose(); }

glm::vec3 SceneObject::Position() const {
  return parent_ != nullptr ? parent_->CachedWorldPose().TransformPoint(local_.position) : local_.position;
}

void SceneObject::SetPosition(const glm::vec3& world) {
  local_.position = parent_ != nullptr ? parent_->CachedWorldPose().InverseTransformPoint(world) : world;
  PoseChanged();
}

glm::quat SceneObject::Rotation() const {
  return parent_ != nullptr ? parent_->CachedWorldPose().rotation * local_.rotation : local_.rotation;
}

void SceneObject::SetRotation(const glm::quat& world) {
  const glm::quat normalized = glm::normalize(world);
  // Solves world = parent * local, the product that Rotation() forms, for the local rotation.
  local_.rotation =
      parent_ != nullptr ? glm::normalize(glm::inverse(parent_->CachedWorldPose().rotation) * normalized) : normalized;
  PoseChanged();
}

void SceneObject::LookAt(const glm::vec3& point, const glm::vec3& up) {
  const glm::vec3 forward = point - Position();
  if (forward.x == 0.0F && forward.y == 0.0F && forward.z == 0.0F) return; // already there: keep the rotation
  SetRotation(LookRotation(forward, up));
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const ComponentType& type) {
  Component& attached = *component;
  // These links are set before world_->Enter, because Object(), Time() and Type() dereference them
  // without a test.
  attached.object_ = this;
  attached.clock_ = &world_->GetClock();
  attached.type_ = &type;
  attached.slot_ = HandleTable::Global().Acquire(&attached);
  components_.push_back(std::move(component));
  componentTypes_.push_back(&type);
  ChangeJournal::Reshaped(*world_, parent_);
  if (activeInScene_) world_->Enter(attached);
  return attached;
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> component = type.Create();
  return component != nullptr ? &Attach(std::move(component), type) : nullptr;
}

int SceneObject::CallMethod(MethodId method) {
  int called = 0;
  // Walks by index and reads the size afresh each turn, since a called method may add a component
  // and make the vector reallocate; the added one is then reached too.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& component = *components_[i];
    const MethodEntry* entry = component.Type().FindMethod(method);
    if (entry != nullptr && entry->call != nullptr) {
      entry->call(component);
      ++called;
    }
  }
  return called;
}

int SceneObject::CallMethod(MethodId method, float value) {
  int called = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& component = *components_[i];
    const MethodEntry* entry = component.Type().FindMethod(method);
    // A method described without a parameter has no callFloat, so it is passed over and not
    // counted.
    if (entry != nullptr && entry->callFloat != nullptr) {
      entry->callFloat(component, value);
      ++called;
    }
  }
  return called;
}

} // namespace engine
