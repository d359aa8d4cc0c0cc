#pragma once
// Colliders: the shapes the physics stage (Physics.h) knows an object by. Each
// sits on its object, centred at `Center` in the object's local space, and moves
// with it: a collider without a dynamic RigidBody follows its object's transform
// (static scenery, and characters walked by agents or tweens); one with a dynamic
// RigidBody is moved by the simulation, which writes the object's transform.
//
// The enabled switch (Component::SetEnabled) takes a collider out of the physics
// world at once: no ray hits it, no trigger sees it, until it is switched on again.
//
// A trigger (IsTrigger) blocks nothing and is never picked by the press dispatch;
// it reports each collider with a RigidBody (kinematic or dynamic) that enters it,
// to OnTriggerEntered of the components on the trigger's object.

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Physics;

class Collider : public Component {
public:
  bool IsTrigger = false;
  glm::vec3 Center{0.0F}; // local offset of the shape's centre

  void OnActivate() override;
  void OnDeactivate() override;

protected:
  Collider() = default;

private:
  friend class Physics;
  int body_ = -1; // the shape's slot in the physics world, -1 when not in it
};

class BoxCollider : public Collider {
public:
  static void Describe(TypeBuilder<BoxCollider>& type);
  glm::vec3 Size{1.0F, 1.0F, 1.0F}; // local size, scaled with the object [Limit: >= 0]
};

class SphereCollider : public Collider {
public:
  static void Describe(TypeBuilder<SphereCollider>& type);
  float Radius = 0.5F; // [Limit: >= 0]
};

class CapsuleCollider : public Collider {
public:
  static void Describe(TypeBuilder<CapsuleCollider>& type);
  float Radius = 0.5F;
  float Height = 2.0F;        // end to end, caps included [Limit: >= 2 x Radius]
  std::int32_t Direction = 1; // the long axis: 0 x, 1 y, 2 z
};

} // namespace engine
