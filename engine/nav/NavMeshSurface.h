#pragma once
// NavMeshSurface and NavMeshObstacle: what the navigation mesh is built from.
// Each is a box centred on its object (turned and scaled with it): a surface's
// top face is walkable floor, an obstacle's whole volume is cut out of the floor
// (with the agents' radius around it), and nothing on top of it is ever floor.
// A box of an impossible size (negative, NaN, or flat in x or z) is named in the
// log when the mesh is built, and left out of it; one past the build's limits
// (Navigation::kMaxReach, kMaxGridCells) is named and no mesh is built.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavMeshSurface : public Component {
public:
  static void Describe(TypeBuilder<NavMeshSurface>& type);
  glm::vec3 Size{20.0F, 0.0F, 20.0F}; // world units; y 0 is a flat floor at the object's height
  glm::vec3 Center{0.0F};             // local offset of the box's centre
};

class NavMeshObstacle : public Component {
public:
  static void Describe(TypeBuilder<NavMeshObstacle>& type);
  glm::vec3 Size{1.0F, 1.0F, 1.0F};
  glm::vec3 Center{0.0F};
};

} // namespace engine
