/*
 * Holds a body's settings and the forces waiting for it, while the simulating is left to the
 * world's Physics stage. Activating and deactivating both ask that stage to rebuild the object,
 * and do nothing when the world has no such stage. Forces only add up here, in world axes.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigidBody);

void RigidBody::Describe(TypeBuilder<RigidBody>& type) {
  type.Name("RigidBody");
  type.Field<&RigidBody::Mass>("Mass");
  type.Field<&RigidBody::Drag>("Drag");
  type.Field<&RigidBody::AngularDrag>("AngularDrag");
  type.Field<&RigidBody::UseGravity>("UseGravity");
  type.Field<&RigidBody::IsKinematic>("IsKinematic");
}

// The colliders already in the physics world change kind with the body.
void RigidBody::OnActivate() {
  if (Physics* physics = GetWorld().FindStage<Physics>()) physics->Rebuild(Object());
}

void RigidBody::OnDeactivate() {
  if (Physics* physics = GetWorld().FindStage<Physics>()) physics->Rebuild(Object());
}

void RigidBody::AddForce(const glm::vec3& force) { pendingForce_ += force; }
// Turned to world axes now, so a later rotation of the object does not redirect a force already
// given.
void RigidBody::AddRelativeForce(const glm::vec3& force) { pendingForce_ += Object().Rotation() * force; }

void RigidBody::Repair() {
  const auto refuse = [&](float& value, const char* setting, const char* limit, float safe) {
    log::Error(fmt::format("physics: RigidBody on '{}' has a {} of {} that is not {}; using {}", Object().Name(),
                           setting, value, limit, safe));
    value = safe;
  };
  // NaN fails every comparison, so the range test alone would let it through. A repaired value
  // passes the next call, which then logs nothing.
  if (!std::isfinite(Mass) || Mass <= 0.0F) refuse(Mass, "Mass", "> 0", 1.0F);
  if (!std::isfinite(Drag) || Drag < 0.0F) refuse(Drag, "Drag", ">= 0", 0.0F);
  if (!std::isfinite(AngularDrag) || AngularDrag < 0.0F) refuse(AngularDrag, "AngularDrag", ">= 0", 0.05F);
}

} // namespace engine
