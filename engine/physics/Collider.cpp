#include "engine/physics/Collider.h"

// Skeleton: colliders do not reach a physics world yet.

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);
ENGINE_REGISTER_COMPONENT(SphereCollider);
ENGINE_REGISTER_COMPONENT(CapsuleCollider);

void Collider::OnActivate() {}
void Collider::OnDeactivate() {}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
  type.Name("BoxCollider");
  type.Field<&BoxCollider::IsTrigger>("IsTrigger");
  type.Field<&BoxCollider::Center>("Center");
  type.Field<&BoxCollider::Size>("Size");
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
  type.Name("SphereCollider");
  type.Field<&SphereCollider::IsTrigger>("IsTrigger");
  type.Field<&SphereCollider::Center>("Center");
  type.Field<&SphereCollider::Radius>("Radius");
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& type) {
  type.Name("CapsuleCollider");
  type.Field<&CapsuleCollider::IsTrigger>("IsTrigger");
  type.Field<&CapsuleCollider::Center>("Center");
  type.Field<&CapsuleCollider::Radius>("Radius");
  type.Field<&CapsuleCollider::Height>("Height");
  type.Field<&CapsuleCollider::Direction>("Direction");
}

} // namespace engine
