#pragma once
// RigidBody: makes its object's colliders a body. Dynamic (the default) bodies are
// moved by forces and gravity and write their object's transform after each
// physics step; kinematic ones follow their object and push dynamic ones. Either
// kind is reported when it enters a trigger. The body takes the colliders on its
// own object (without one it does nothing); a dynamic one is simulated with the
// first of them (a second collider on it follows the object as a kinematic one
// does).
//
// Forces are kept until the next fixed step of the physics stage and act during
// that one step (force x step is the push), so a force given at any point of a
// frame acts once, whatever the frame time; a body asleep is woken by a force.
// A write to the object's transform moves a dynamic body there (a teleport).

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class RigidBody : public Component {
public:
  static void Describe(TypeBuilder<RigidBody>& type);

  float Mass = 1.0F;         // [Limit: > 0]
  float Drag = 0.0F;         // linear damping, per second [Limit: >= 0]
  float AngularDrag = 0.05F; // per second [Limit: >= 0]
  bool UseGravity = true;
  bool IsKinematic = false;

  void OnActivate() override;
  void OnDeactivate() override;

  // A force in world axes, or in the object's own axes (turned by the object's
  // rotation at the call), for the next physics step.
  void AddForce(const glm::vec3& force);
  void AddRelativeForce(const glm::vec3& force);
  // A dynamic body's speed in world units per second, as of the last physics step.
  glm::vec3 Velocity() const { return velocity_; }

private:
  friend class Physics;
  // Replaces bad settings by their defaults, logging each once.
  void Repair();

  glm::vec3 pendingForce_{0.0F}; // world axes
  glm::vec3 velocity_{0.0F};
};

} // namespace engine
