// Cost of the shop's navigation: building the mesh from the shop floor when its
// scene loads, and one crowd step with the assistant and twenty customers walking.
//
// Targets (checked by reading the output, not asserted):
//   ShopMeshBuild         under 50 ms
//   CrowdStepOf21Walking  under 0.2 ms

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"

namespace {

void AddBox(engine::World& world, std::string name, const glm::vec3& center, const glm::vec3& size) {
  engine::SceneObject& object = world.CreateObject(std::move(name));
  object.SetPosition(center);
  object.AddComponent<engine::NavMeshObstacle>().Size = size;
}

// A shop-sized floor with a display shelf, a packing table, a counter, a storage
// place and the four walls round it.
void BuildShop(engine::World& world) {
  engine::SceneObject& floor = world.CreateObject("Floor");
  floor.AddComponent<engine::NavMeshSurface>().Size = {14.0F, 0.0F, 12.0F};
  AddBox(world, "Shelf", {0.0F, 1.0F, 4.5F}, {6.0F, 2.0F, 0.8F});
  AddBox(world, "PackingTable", {-4.5F, 0.45F, 0.0F}, {1.6F, 0.9F, 2.4F});
  AddBox(world, "Counter", {4.0F, 0.5F, -3.0F}, {3.0F, 1.0F, 1.0F});
  AddBox(world, "StoragePlace", {5.5F, 0.6F, 3.5F}, {1.5F, 1.2F, 1.5F});
  AddBox(world, "WallNorth", {0.0F, 1.5F, 6.1F}, {14.4F, 3.0F, 0.2F});
  AddBox(world, "WallSouth", {0.0F, 1.5F, -6.1F}, {14.4F, 3.0F, 0.2F});
  AddBox(world, "WallEast", {7.1F, 1.5F, 0.0F}, {0.2F, 3.0F, 12.0F});
  AddBox(world, "WallWest", {-7.1F, 1.5F, 0.0F}, {0.2F, 3.0F, 12.0F});
}

void ShopMeshBuild(benchmark::State& state) {
  engine::World world;
  engine::Navigation navigation;
  BuildShop(world);
  for (auto _ : state) {
    navigation.Invalidate();
    benchmark::DoNotOptimize(navigation.EnsureBuilt(world));
  }
  state.SetLabel(navigation.Built() ? "built" : "failed");
}
BENCHMARK(ShopMeshBuild)->Unit(benchmark::kMillisecond);

void CrowdStepOf21Walking(benchmark::State& state) {
  engine::World world;
  engine::Navigation navigation;
  world.AddStage(engine::StageSlot::Simulation, navigation);
  BuildShop(world);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < 21; ++i) {
    engine::SceneObject& object = world.CreateObject("Customer");
    object.SetPosition({-5.5F + 0.55F * static_cast<float>(i), 0.0F, -5.0F});
    agents.push_back(&object.AddComponent<engine::NavAgent>());
  }
  // Back and forth across the shop, round the table and the shelf.
  auto sendOn = [&](engine::NavAgent& agent, int i) {
    const float z = agent.Object().Position().z < 0.0F ? 3.0F : -5.0F;
    agent.SetDestination({5.5F - 0.55F * static_cast<float>(i), 0.0F, z});
  };
  for (int i = 0; i < 21; ++i) sendOn(*agents[static_cast<std::size_t>(i)], i);
  world.Frame(1.0F / 60.0F); // the crowd's step is the clock's frame
  for (auto _ : state) {
    navigation.Step(world);
    for (int i = 0; i < 21; ++i) {
      engine::NavAgent& agent = *agents[static_cast<std::size_t>(i)];
      if (!agent.HasPath()) {
        state.PauseTiming();
        sendOn(agent, i);
        state.ResumeTiming();
      }
    }
  }
  world.RemoveStage(navigation);
}
BENCHMARK(CrowdStepOf21Walking)->Unit(benchmark::kMicrosecond);

} // namespace
