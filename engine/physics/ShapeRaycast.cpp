/*
 * Finds where a ray enters a box, sphere or capsule centred at the origin, by solving for the
 * distance along the ray. ShapeRaycast picks the solver by the shape's kind, and the capsule
 * reuses the sphere's for its caps. The sphere and capsule formulas leave out the direction's
 * squared length, so they hold only for a unit direction.
 */
#include "engine/physics/ShapeRaycast.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace engine {

namespace {

// Intersects the ray's spans between the three pairs of faces. With a half extent of 1, an origin
// at -3 and direction +1 on one axis, that axis gives enter 2 and leave 4.
std::optional<float> Box(const glm::vec3& half, const Ray& ray) {
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = ray.origin[axis];
    const float direction = ray.direction[axis];
    // A ray parallel to these faces never crosses them, and dividing would give NaN for an origin
    // exactly on one.
    if (direction == 0.0F) {
      if (origin < -half[axis] || origin > half[axis]) return std::nullopt;
      continue;
    }
    float near = (-half[axis] - origin) / direction;
    float far = (half[axis] - origin) / direction;
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
  }
  // A negative enter means the ray starts inside or the box lies behind it.
  if (enter > leave || enter < 0.0F) return std::nullopt;
  return enter;
}

std::optional<float> Sphere(const glm::vec3& center, float radius, const Ray& ray) {
  const glm::vec3 offset = ray.origin - center;
  const float along = glm::dot(offset, ray.direction);
  const float outside = glm::dot(offset, offset) - radius * radius;
  if (outside < 0.0F) return std::nullopt;
  const float discriminant = along * along - outside;
  // A positive along means the ray is heading away from the centre. Radius 1 seen from 3 away,
  // head on: along -3, outside 8, discriminant 1, distance 2.
  if (along > 0.0F || discriminant < 0.0F) return std::nullopt;
  return -along - std::sqrt(discriminant);
}

// The capsule as the points within `radius` of the segment from -axis to +axis
// (`axis` being half the length between the caps' centres).
std::optional<float> Capsule(const glm::vec3& axis, float radius, const Ray& ray) {
  const glm::vec3 base = -axis;
  const glm::vec3 span = 2.0F * axis;
  const float spanSquared = glm::dot(span, span);
  const glm::vec3 fromBase = ray.origin - base;
  const float spanAlongRay = glm::dot(span, ray.direction);
  const float spanAlongOrigin = glm::dot(span, fromBase);
  // The squared distance of the origin from the core segment, to refuse a start inside.
  const float onSegment = std::clamp(spanAlongOrigin / spanSquared, 0.0F, 1.0F);
  const glm::vec3 fromCore = fromBase - span * onSegment;
  if (glm::dot(fromCore, fromCore) < radius * radius) return std::nullopt;

  // The side: the infinite cylinder around the core, kept between the caps.
  const float a = spanSquared - spanAlongRay * spanAlongRay;
  // a, b and c are all scaled by spanSquared, which saves normalising the axis and cancels out in
  // t.
  const float b = spanSquared * glm::dot(ray.direction, fromBase) - spanAlongOrigin * spanAlongRay;
  const float c =
      spanSquared * glm::dot(fromBase, fromBase) - spanAlongOrigin * spanAlongOrigin - radius * radius * spanSquared;
  // Nearly parallel to the core, a is close to 0 and dividing by it would be unstable.
  if (a > 1e-8F * spanSquared) {
    const float discriminant = b * b - a * c;
    // The infinite cylinder contains the caps too, so missing it misses everything.
    if (discriminant < 0.0F) return std::nullopt;
    const float t = (-b - std::sqrt(discriminant)) / a;
    const float along = spanAlongOrigin + t * spanAlongRay;
    if (along > 0.0F && along < spanSquared) return t >= 0.0F ? std::optional<float>(t) : std::nullopt;
  }
  // Otherwise it meets a cap first, or runs along the core.
  const std::optional<float> low = Sphere(base, radius, ray);
  const std::optional<float> high = Sphere(axis, radius, ray);
  if (low && high) return std::min(*low, *high);
  return low ? low : high;
}

} // namespace

std::optional<float> ShapeRaycast(const ColliderShape& shape, const Ray& local) {
  switch (shape.kind) {
  case ColliderShape::Kind::Box:
    return Box(shape.halfExtents, local);
  case ColliderShape::Kind::Sphere:
    return Sphere(glm::vec3(0.0F), shape.radius, local);
  case ColliderShape::Kind::Capsule: {
    glm::vec3 axis(0.0F);
    axis[shape.axis] = shape.length * 0.5F;
    // A zero length would make spanSquared 0 and Capsule would divide by it.
    if (shape.length <= 0.0F) return Sphere(glm::vec3(0.0F), shape.radius, local);
    return Capsule(axis, shape.radius, local);
  }
  }
  return std::nullopt;
}

} // namespace engine
