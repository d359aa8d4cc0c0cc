#pragma once
// ShapeRaycast: where a ray first meets one collider's shape, exactly, in the
// shape's own frame (its centre at the origin, its axes the object's). The
// physics stage finds the candidates by bounding box and asks this for each,
// so a pick lands on the face a player sees, not a collision margin short of it.
//
// A ray that starts inside a shape does not hit it (a tap from within a box
// picks what lies beyond).

#include <optional>

#include "engine/camera/Ray.h"
#include "engine/physics/Collider.h"

namespace engine {

// The distance along `local` (its direction of unit length) to the shape's
// surface, or none when the ray misses it or starts inside it.
std::optional<float> ShapeRaycast(const ColliderShape& shape, const Ray& local);

} // namespace engine
