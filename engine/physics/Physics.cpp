#include "engine/physics/Physics.h"

// Skeleton: no simulation yet.

namespace engine {

struct Physics::Impl {
  glm::vec3 gravity{0.0F, -9.81F, 0.0F};
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::Step(World& /*world*/) {}
void Physics::OnSceneUnload(World& /*world*/) {}

std::optional<RaycastHit> Physics::Raycast(const Ray& /*ray*/, float /*maxDistance*/) { return std::nullopt; }

glm::vec3 Physics::Gravity() const { return impl_->gravity; }
void Physics::SetGravity(const glm::vec3& gravity) { impl_->gravity = gravity; }

} // namespace engine
