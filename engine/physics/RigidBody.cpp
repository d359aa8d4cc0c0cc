#include "engine/physics/RigidBody.h"

#include "engine/core/SceneObject.h"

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

void RigidBody::AddForce(const glm::vec3& force) { pendingForce_ += force; }
void RigidBody::AddRelativeForce(const glm::vec3& force) { pendingForce_ += Object().Rotation() * force; }

} // namespace engine
