#pragma once
// Ray: a half-line in world space, as a camera casts it through a screen point
// for picking.

#include <glm/vec3.hpp>

namespace engine {

struct Ray {
  glm::vec3 origin{0.0F};                // world units
  glm::vec3 direction{0.0F, 0.0F, 1.0F}; // unit length

  glm::vec3 PointAt(float distance) const { return origin + direction * distance; }
};

} // namespace engine
