#pragma once
// Shared set-up for the camera tests: the engine fixture with the screen back at
// its headless size around each test, and a camera made in one line.

#include <glm/geometric.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {

class CameraTest : public EngineTest {
protected:
  CameraTest() { screen::ResetSize(); }
  ~CameraTest() override { screen::ResetSize(); }

  Camera& MakeCamera(const char* name, const glm::vec3& position, const glm::vec3& euler = {},
                     SceneObject* parent = nullptr) {
    SceneObject& object = world.CreateObject(name, parent);
    object.SetLocalPosition(position);
    object.SetLocalEulerAngles(euler);
    return object.AddComponent<Camera>();
  }
};

// How far `point` lies from the line of `ray` (world units).
inline float DistanceFromRay(const Ray& ray, const glm::vec3& point) {
  const glm::vec3 offset = point - ray.origin;
  return glm::length(offset - ray.direction * glm::dot(offset, ray.direction));
}

} // namespace engine::testing
