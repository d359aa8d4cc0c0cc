#include "engine/render/DirectionalLight.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DirectionalLight);

void DirectionalLight::Describe(TypeBuilder<DirectionalLight>& type) {
  type.Name("DirectionalLight");
  type.Field<&DirectionalLight::Direction>("Direction");
  type.Field<&DirectionalLight::Color>("Color");
}

void DirectionalLight::OnCreate() {
  const float length = glm::length(Direction);
  if (!(std::isfinite(length) && length > 0.0F)) {
    log::Error(fmt::format("render: the light of '{}' has the direction ({}, {}, {}), which points nowhere; using "
                           "({}, {}, {})",
                           Object().Name(), Direction.x, Direction.y, Direction.z, kDefaultDirection.x,
                           kDefaultDirection.y, kDefaultDirection.z));
    Direction = kDefaultDirection;
  }
  bool colorRepaired = false;
  for (int i = 0; i < 3; ++i) {
    if (std::isfinite(Color[i]) && Color[i] >= 0.0F) continue;
    // Below 0 is dark; a NaN or an overflow is taken as full light.
    Color[i] = std::isnan(Color[i]) || Color[i] > 0.0F ? 1.0F : 0.0F;
    colorRepaired = true;
  }
  if (colorRepaired)
    log::Error(fmt::format("render: the light of '{}' has a colour part below 0 or not finite; using ({}, {}, {})",
                           Object().Name(), Color.r, Color.g, Color.b));
}

glm::vec3 DirectionalLight::WorldDirection() const {
  // A direction written after creation is not checked there: one that points
  // nowhere lights the frame as the default would, rather than with NaNs.
  const float length = glm::length(Direction);
  const glm::vec3 own = std::isfinite(length) && length > 0.0F ? Direction : kDefaultDirection;
  return glm::normalize(Object().Rotation() * own);
}

} // namespace engine
