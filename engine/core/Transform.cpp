#include "engine/core/Transform.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace engine {
namespace {

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0F);
  if (wrapped < 0.0F) wrapped += 360.0F;
  // fmod of a tiny negative leaves 360 after the addition.
  return wrapped >= 360.0F ? 0.0F : wrapped;
}

glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
  auto divide = [](float x, float y) { return y == 0.0F ? 0.0F : x / y; };
  return {divide(a.x, b.x), divide(a.y, b.y), divide(a.z, b.z)};
}

} // namespace

glm::quat QuatFromEuler(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& rotation) {
  // With R = Ry * Rx * Rz: R[2][1] (row 1 of the z column... in glm's column-major
  // indexing m[col][row]) holds -sin(x); the rest follow from it.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float sinX = -m[2][1];
  float x = 0.0F;
  float y = 0.0F;
  float z = 0.0F;
  if (std::abs(sinX) < 0.99999F) {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    x = sinX > 0.0F ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0F;
  }
  const glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
  return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float length = glm::length(forward);
  if (length < 1e-6F) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = forward / length;
  glm::vec3 right = glm::cross(up, f);
  if (glm::length(right) < 1e-6F) {
    // forward is parallel to up: any right that is perpendicular will do.
    right = glm::cross(glm::abs(f.y) < 0.9F ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
  }
  right = glm::normalize(right);
  const glm::vec3 trueUp = glm::cross(f, right);
  return glm::quat_cast(glm::mat3(right, trueUp, f));
}

Pose Pose::Compose(const Pose& local) const {
  Pose world;
  world.position = TransformPoint(local.position);
  world.rotation = rotation * local.rotation;
  world.scale = scale * local.scale;
  return world;
}

Pose Pose::Relative(const Pose& world) const {
  Pose local;
  local.position = InverseTransformPoint(world.position);
  local.rotation = glm::inverse(rotation) * world.rotation;
  local.scale = SafeDivide(world.scale, scale);
  return local;
}

glm::vec3 Pose::TransformPoint(const glm::vec3& local) const { return position + rotation * (scale * local); }

glm::vec3 Pose::InverseTransformPoint(const glm::vec3& world) const {
  return SafeDivide(glm::inverse(rotation) * (world - position), scale);
}

} // namespace engine
