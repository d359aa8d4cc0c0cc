#include "engine/nav/Navigation.h"

// Skeleton: the mesh build and the crowd are not wired yet.

namespace engine {

struct Navigation::Impl {
  Settings settings;
};

Navigation::Navigation() : Navigation(Settings{}) {}
Navigation::Navigation(const Settings& settings) : impl_(std::make_unique<Impl>()) { impl_->settings = settings; }
Navigation::~Navigation() = default;

void Navigation::Step(World& /*world*/) {}
void Navigation::OnSceneUnload(World& /*world*/) {}
bool Navigation::EnsureBuilt(World& /*world*/) { return false; }
void Navigation::Invalidate() {}
bool Navigation::Built() const { return false; }

std::optional<glm::vec3> Navigation::NearestPoint(World& /*world*/, const glm::vec3& /*point*/,
                                                  const glm::vec3& /*searchExtents*/) {
  return std::nullopt;
}

std::optional<float> Navigation::PathLength(World& /*world*/, const glm::vec3& /*from*/, const glm::vec3& /*to*/) {
  return std::nullopt;
}

} // namespace engine
