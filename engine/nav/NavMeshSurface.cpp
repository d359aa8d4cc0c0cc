/*
 * Registers the surface and obstacle components and describes each under its own type name with
 * the same two fields, Size and Center, bound to its own members.
 */
#include "engine/nav/NavMeshSurface.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(NavMeshSurface);
ENGINE_REGISTER_COMPONENT(NavMeshObstacle);

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& type) {
  type.Name("NavMeshSurface");
  type.Field<&NavMeshSurface::Size>("Size");
  type.Field<&NavMeshSurface::Center>("Center");
}

void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& type) {
  type.Name("NavMeshObstacle");
  type.Field<&NavMeshObstacle::Size>("Size");
  type.Field<&NavMeshObstacle::Center>("Center");
}

} // namespace engine
