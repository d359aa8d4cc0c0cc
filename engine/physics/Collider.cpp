/*
 * Turns the settings of box, sphere and capsule colliders into world-space shapes and ties each
 * collider to its world's physics stage. Activation attaches the collider and deactivation
 * detaches it; in between, the stage calls ScaledShape and SafeCenter whenever it needs the
 * current shape. These repair bad fields in place before using them, so a bad value is logged when
 * it is found and not again on every sync. Each computed shape passes through Bounded last, which
 * keeps its sizes finite and within kLargest.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);
ENGINE_REGISTER_COMPONENT(SphereCollider);
ENGINE_REGISTER_COMPONENT(CapsuleCollider);

namespace {

// Zero is allowed; infinity, NaN and negative values are not.
bool IsSize(float value) { return std::isfinite(value) && value >= 0.0F; }

glm::vec3 Magnitudes(const glm::vec3& scale) { return glm::abs(scale); }

// A huge scale can carry a good setting past any float (or to inf x 0).
float Bounded(float extent) {
  // NaN needs its own test: std::min(NaN, kLargest) compares false and would return the NaN.
  // Infinity needs none and is cut to kLargest.
  if (std::isnan(extent)) return 0.0F;
  return std::min(extent, ColliderShape::kLargest);
}

ColliderShape Bounded(ColliderShape shape) {
  // Every sync asks for the shape: the common case costs five comparisons (false for NaN).
  const glm::vec3& half = shape.halfExtents;
  constexpr float kMost = ColliderShape::kLargest;
  if (half.x <= kMost && half.y <= kMost && half.z <= kMost && shape.radius <= kMost && shape.length <= kMost)
    return shape;
  for (int axis = 0; axis < 3; ++axis) shape.halfExtents[axis] = Bounded(shape.halfExtents[axis]);
  shape.radius = Bounded(shape.radius);
  shape.length = Bounded(shape.length);
  return shape;
}

} // namespace

void Collider::OnActivate() {
  Physics* physics = GetWorld().FindStage<Physics>();
  if (physics == nullptr) {
    if (!saidNoPhysics_)
      log::Error(fmt::format("physics: {} on '{}' is in a world without a physics stage; it does nothing",
                             Type().Name(), Object().Name()));
    // The flag stays set, so switching the collider off and on again does not repeat the message.
    saidNoPhysics_ = true;
    return;
  }
  physics->Attach(*this);
}

void Collider::OnDeactivate() {
  // A collider that was not attached, for want of a physics stage for example, has nothing to take
  // back.
  if (body_ < 0) return;
  if (Physics* physics = GetWorld().FindStage<Physics>()) physics->Detach(*this);
}

void Collider::Refuse(const char* setting, const char* limit, const char* safe) {
  log::Error(fmt::format("physics: {} on '{}' has a {} that is not {}; using {}", Type().Name(), Object().Name(),
                         setting, limit, safe));
}

glm::vec3 Collider::SafeCenter() {
  if (!std::isfinite(Center.x) || !std::isfinite(Center.y) || !std::isfinite(Center.z)) {
    Refuse("Center", "a finite point", "(0, 0, 0)");
    Center = glm::vec3(0.0F);
  }
  return Center;
}

ColliderShape BoxCollider::ScaledShape(const glm::vec3& scale) {
  if (!IsSize(Size.x) || !IsSize(Size.y) || !IsSize(Size.z)) {
    Refuse("Size", ">= 0", "(1, 1, 1)");
    Size = glm::vec3(1.0F);
  }
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  // Half extents are half the scaled size, and a mirrored object keeps a positive one: Size 2 at
  // scale -3 gives 2 x 3 x 0.5 = 3.
  shape.halfExtents = Size * Magnitudes(scale) * 0.5F;
  return Bounded(shape);
}

ColliderShape SphereCollider::ScaledShape(const glm::vec3& scale) {
  if (!IsSize(Radius)) {
    Refuse("Radius", ">= 0", "0.5");
    Radius = 0.5F;
  }
  const glm::vec3 magnitudes = Magnitudes(scale);
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  // A sphere cannot be stretched, so the largest magnitude counts: Radius 0.5 at scale (1, 2, -3)
  // gives 1.5.
  shape.radius = Radius * std::max({magnitudes.x, magnitudes.y, magnitudes.z});
  return Bounded(shape);
}

ColliderShape CapsuleCollider::ScaledShape(const glm::vec3& scale) {
  if (!IsSize(Radius)) {
    Refuse("Radius", ">= 0", "0.5");
    Radius = 0.5F;
  }
  if (!IsSize(Height)) {
    Refuse("Height", ">= 0", "2");
    Height = 2.0F;
  }
  // Direction indexes the scale vector below, so it has to be in range before that.
  if (Direction < 0 || Direction > 2) {
    Refuse("Direction", "0, 1 or 2", "1 (y)");
    Direction = 1;
  }
  const glm::vec3 magnitudes = Magnitudes(scale);
  const int axis = Direction;
  // The caps take the larger of the two scales across the long axis.
  const float across = std::max(magnitudes[(axis + 1) % 3], magnitudes[(axis + 2) % 3]);
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.axis = axis;
  shape.radius = Radius * across;
  // The caps take one radius at each end. Height 2 with radius 0.5 leaves 1 between the cap
  // centres; with radius 2 it would be -2, so it becomes 0 and the capsule is a sphere.
  shape.length = std::max(0.0F, Height * magnitudes[axis] - 2.0F * shape.radius);
  return Bounded(shape);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
  type.Name("BoxCollider");
  // IsTrigger and Center belong to Collider but are listed in each of the three Describe methods,
  // so a new field in the base needs a line in each.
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
