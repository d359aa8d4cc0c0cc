#pragma once
// Colliders: the shapes the physics stage (Physics.h) knows an object by. Each
// sits on its object, centred at `Center` in the object's local space, and moves
// and scales with it: a collider without a dynamic RigidBody follows its object's
// transform (static scenery, and characters walked by agents or tweens); one with
// a dynamic RigidBody is moved by the simulation, which writes the object's
// transform.
//
// The enabled switch (Component::SetEnabled) takes a collider out of the physics
// world at once: no ray hits it, no trigger sees it, until it is switched on again.
// Hiding its object does the same.
//
// A trigger (IsTrigger) blocks nothing and is never picked by the press dispatch;
// it reports each collider with a RigidBody (kinematic or dynamic) on the same
// object that enters it, to OnTriggerEntered of the components on the trigger's
// object.
//
// A collider reaches the Physics stage of its own world (World::FindStage); in a
// world without one it does nothing and says so once in the log. A setting no
// shape can have (a negative size, a NaN radius) is logged once with the object's
// name and replaced by the default.

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Physics;

// A collider's shape in world units, its object's scale applied: what the
// physics world builds. Bad settings never reach it.
struct ColliderShape {
  // World units; a shape scaled past this is cut to it, so that no bounding box
  // overflows.
  static constexpr float kLargest = 1e5F;
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  glm::vec3 halfExtents{0.5F}; // box
  float radius = 0.0F;         // sphere and capsule
  float length = 0.0F;         // capsule: between the centres of its two caps
  int axis = 1;                // capsule: 0 x, 1 y, 2 z
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
  bool IsTrigger = false;
  glm::vec3 Center{0.0F}; // local offset of the shape's centre

  void OnActivate() override;
  void OnDeactivate() override;

protected:
  Collider() = default;
  // Replaces a bad setting by `safe` and logs it, naming the object.
  void Refuse(const char* setting, const char* limit, const char* safe);

private:
  friend class Physics;
  // The shape at `scale` (the object's world scale). Repairs bad settings first.
  virtual ColliderShape ScaledShape(const glm::vec3& scale) = 0;
  glm::vec3 SafeCenter();

  int body_ = -1; // the shape's slot in the physics world, -1 when not in it
  bool saidNoPhysics_ = false;
};

class BoxCollider : public Collider {
public:
  static void Describe(TypeBuilder<BoxCollider>& type);
  glm::vec3 Size{1.0F, 1.0F, 1.0F}; // local size, scaled with the object [Limit: >= 0]

private:
  ColliderShape ScaledShape(const glm::vec3& scale) override;
};

class SphereCollider : public Collider {
public:
  static void Describe(TypeBuilder<SphereCollider>& type);
  float Radius = 0.5F; // scaled by the object's largest scale [Limit: >= 0]

private:
  ColliderShape ScaledShape(const glm::vec3& scale) override;
};

class CapsuleCollider : public Collider {
public:
  static void Describe(TypeBuilder<CapsuleCollider>& type);
  float Radius = 0.5F;        // [Limit: >= 0]
  float Height = 2.0F;        // end to end, caps included; below 2 x Radius it is a sphere [Limit: >= 0]
  std::int32_t Direction = 1; // the long axis: 0 x, 1 y, 2 z

private:
  ColliderShape ScaledShape(const glm::vec3& scale) override;
};

} // namespace engine
