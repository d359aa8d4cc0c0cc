#pragma once
// A world with the navigation stage and a small shop floor built in code: a 14 x 12
// floor whose top is at kFloorY, off the voxel grid on purpose so that the mesh
// surface floats above it, and a long shelf across its middle that a walk must go round.

#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/time/FixedStepRunner.h"

namespace engine::testing {

constexpr float kFloorY = 0.37F;
// The shelf: 8 long in x, 1 deep in z, centred at x 0, z 2.
constexpr glm::vec3 kShelfCenter{0.0F, kFloorY + 0.6F, 2.0F};
constexpr glm::vec3 kShelfSize{8.0F, 1.2F, 1.0F};

class NavFixture : public ::testing::Test {
protected:
  NavFixture() { world.AddStage(StageSlot::Simulation, navigation); }
  ~NavFixture() override { world.RemoveStage(navigation); }

  // A slab 0.21 thick: its underside, off the grid too, sets where the voxels start.
  SceneObject& AddFloor(const glm::vec3& size = {14.0F, 0.21F, 12.0F}) {
    SceneObject& floor = world.CreateObject("Floor");
    floor.SetPosition({0.0F, kFloorY - size.y * 0.5F, 0.0F});
    floor.AddComponent<NavMeshSurface>().Size = size;
    return floor;
  }
  SceneObject& AddObstacle(std::string name, const glm::vec3& center, const glm::vec3& size) {
    SceneObject& object = world.CreateObject(std::move(name));
    object.SetPosition(center);
    object.AddComponent<NavMeshObstacle>().Size = size;
    return object;
  }
  SceneObject& AddShop() {
    SceneObject& floor = AddFloor();
    AddObstacle("Shelf", kShelfCenter, kShelfSize);
    return floor;
  }
  NavAgent& AddAgent(std::string name, const glm::vec3& at, float stoppingDistance = 0.05F) {
    SceneObject& object = world.CreateObject(std::move(name));
    object.SetPosition(at);
    NavAgent& agent = object.AddComponent<NavAgent>();
    agent.StoppingDistance = stoppingDistance;
    return agent;
  }
  // Runs until the agent's walk ends by itself; false if it is still walking after `seconds`.
  bool WalkEnds(const NavAgent& agent, double seconds = 20.0) {
    return runner.RunUntil([&] { return !agent.HasPath(); }, seconds);
  }

  CaptureSink log;
  World world;
  Navigation navigation;
  FixedStepRunner runner{world};
};

} // namespace engine::testing
