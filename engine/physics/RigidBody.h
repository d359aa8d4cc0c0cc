#pragma once
// RigidBody: makes its object's collider a body. Dynamic (the default) bodies are
// moved by forces and gravity and write their object's transform after each
// physics step; kinematic ones follow their object and push dynamic ones. Either
// kind is reported when it enters a trigger.
//
// Forces are kept until the next physics step and applied inside its fixed steps,
// so a force given in any step of the frame acts once, whatever the frame time.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class RigidBody : public Component {
public:
  static void Describe(TypeBuilder<RigidBody>& type);

  float Mass = 1.0F;         // [Limit: > 0]
  float Drag = 0.0F;         // linear damping, per second [Limit: >= 0]
  float AngularDrag = 0.05F; // [Limit: >= 0]
  bool UseGravity = true;
  bool IsKinematic = false;

  // A force in world axes, or in the object's own axes, for the next physics step.
  void AddForce(const glm::vec3& force);
  void AddRelativeForce(const glm::vec3& force);
  glm::vec3 Velocity() const { return velocity_; }

private:
  friend class Physics;
  glm::vec3 pendingForce_{0.0F}; // world axes
  glm::vec3 velocity_{0.0F};
};

} // namespace engine
