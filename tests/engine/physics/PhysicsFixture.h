#pragma once
// Shared set-up for physics tests: a world with the physics stage at the fixed
// step, a captured log, and helpers that place colliders and cast rays.

#include <optional>
#include <string>

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/time/FixedStepRunner.h"

namespace engine::testing {

inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3F) {
  if (glm::all(glm::epsilonEqual(actual, expected, tolerance))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest() { world.AddStage(StageSlot::Simulation, physics); }

  SceneObject& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size = glm::vec3(1.0F)) {
    SceneObject& object = world.CreateObject(name);
    object.SetPosition(position);
    object.AddComponent<BoxCollider>().Size = size;
    return object;
  }

  // A ray straight down onto the floor plan point (x, z), from high above.
  std::optional<RaycastHit> Down(float x, float z) { return physics.Raycast(Ray{{x, 50.0F, z}, {0.0F, -1.0F, 0.0F}}); }

  // The name of the object a downward ray at (x, z) picks, or "" for none.
  std::string PickedAt(float x, float z) {
    const auto hit = Down(x, z);
    return hit && hit->collider ? hit->collider->Object().Name() : "";
  }

  void Frames(int count) { runner.RunFrames(static_cast<std::uint64_t>(count)); }

  CaptureSink log;
  Physics physics; // outlives the world: its colliders leave it as the world goes
  World world;
  FixedStepRunner runner{world};
};

} // namespace engine::testing
