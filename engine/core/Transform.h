#pragma once
// Rotation and pose math shared by scene objects, tweens and later cameras.
//
// Axes: x right, y up, z forward (an object looks along its local +z).
// Euler angles are in degrees and are applied about z, then x, then y, each about
// the fixed parent axes: q = qy * qx * qz. Reading angles back gives each in
// [0, 360), which is how designers write them in scene files.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& rotation);

// The rotation whose +z points along `forward` with its +y as close to `up` as
// possible. A zero `forward`, or one parallel to `up`, keeps what can be kept:
// the first gives identity, the second turns about the axis that still works.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up);

// Position, rotation and scale of one object, relative to its parent or to the world.
struct Pose {
  glm::vec3 position{0.0F};
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
  glm::vec3 scale{1.0F};

  // The pose of a child with local pose `local` under this pose. Under a
  // non-uniform scale and a rotated child the world scale is the lossy one: the
  // shear that such a pair would need is dropped.
  Pose Compose(const Pose& local) const;
  // The local pose that gives `world` under this pose (the inverse of Compose).
  Pose Relative(const Pose& world) const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
};

} // namespace engine
