// Cost of one ray pick among the shop's colliders, as the press dispatch makes
// it for a tap: every collider is brought to where its object stands, then the
// ray meets the nearest.
//
// Targets (checked by reading the output, not asserted):
//   RayPickInTheShop             under 5 us per pick, about 40 colliders
//   RayPickWhileCharactersWalk   the same, with the assistant and customers moved
//                                before each pick
//   FrameWithWalkingCharacters   (no target; for scale) one frame of that shop at
//                                60 Hz: the colliders synced, one fixed step, the
//                                door's trigger checked
//   PileOfBodiesFrame/N          the first second of N boxes with rigid bodies piled
//                                in one place, as a hostile scene piles them:
//                                `worst_frame_ms` under 16.7 at the budget a scene
//                                may have (content::kMaxRigidBodies, the middle
//                                one), `frame_ms` the mean; half and twice it for scale

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/SceneCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace {

engine::SceneObject& Box(engine::World& world, const char* name, engine::SceneObject* parent, const glm::vec3& at,
                         const glm::vec3& size) {
  engine::SceneObject& object = world.CreateObject(name, parent);
  object.SetLocalPosition(at);
  object.AddComponent<engine::BoxCollider>().Size = size;
  return object;
}

engine::SceneObject& Character(engine::World& world, const std::string& name, const glm::vec3& at) {
  engine::SceneObject& object = world.CreateObject(name);
  object.SetPosition(at);
  object.AddComponent<engine::CapsuleCollider>();
  object.AddComponent<engine::RigidBody>().IsKinematic = true;
  return object;
}

// The shop floor: room, shelf of shoes, packing table with its boxes, storage,
// props, the door's trigger, the assistant and customers. Returns the characters.
std::vector<engine::SceneObject*> BuildShop(engine::World& world) {
  Box(world, "Floor", nullptr, {0.0F, -0.05F, 0.0F}, {20.0F, 0.1F, 20.0F});
  for (int i = 0; i < 4; ++i) {
    const float side = i % 2 == 0 ? 10.0F : -10.0F;
    Box(world, "Wall", nullptr, i < 2 ? glm::vec3(side, 1.5F, 0.0F) : glm::vec3(0.0F, 1.5F, side),
        i < 2 ? glm::vec3(0.2F, 3.0F, 20.0F) : glm::vec3(20.0F, 3.0F, 0.2F));
  }
  engine::SceneObject& shelf = Box(world, "Shelf", nullptr, {-6.0F, 1.0F, 6.0F}, {4.0F, 2.0F, 1.0F});
  for (int i = 0; i < 8; ++i)
    Box(world, "Shoe", &shelf, {-1.5F + 0.4F * static_cast<float>(i), 1.1F, 0.0F}, {0.3F, 0.2F, 0.5F});
  engine::SceneObject& table = Box(world, "Table", nullptr, {4.0F, 0.5F, 4.0F}, {3.0F, 1.0F, 1.5F});
  for (int b = 0; b < 2; ++b) {
    engine::SceneObject& open =
        Box(world, "OpenBox", &table, {-0.8F + 1.6F * static_cast<float>(b), 0.6F, 0.0F}, {0.6F, 0.3F, 0.4F});
    engine::SceneObject& ready = world.CreateObject("BoxesForShoesReady", &open);
    for (int i = 0; i < 6; ++i) {
      engine::SceneObject& packed = Box(world, "PackedBox", &ready, {0.0F, 0.5F, 0.0F}, {0.5F, 0.3F, 0.4F});
      packed.SetActive(i == b); // one shown per box, as after a packing
    }
  }
  Box(world, "StoragePlace", nullptr, {7.0F, 0.4F, -6.0F}, {1.5F, 0.8F, 1.5F});
  for (int i = 0; i < 6; ++i)
    Box(world, "Prop", nullptr, {-8.0F + 3.0F * static_cast<float>(i), 0.5F, -8.0F}, {1.0F, 1.0F, 1.0F});
  engine::SceneObject& door = Box(world, "Door", nullptr, {0.0F, 1.0F, -9.5F}, {2.0F, 2.0F, 1.0F});
  door.GetComponent<engine::Collider>()->IsTrigger = true;

  std::vector<engine::SceneObject*> characters;
  characters.push_back(&Character(world, "Assistant", {0.0F, 1.0F, 0.0F}));
  for (int i = 0; i < 5; ++i)
    characters.push_back(&Character(world, "Customer", {-4.0F + 2.0F * static_cast<float>(i), 1.0F, -4.0F}));
  return characters;
}

// Rays from the orthographic shop camera's direction, over the tap targets.
std::vector<engine::Ray> Taps() {
  const glm::vec3 down = glm::normalize(glm::vec3(-1.0F, -1.4F, -1.0F));
  std::vector<engine::Ray> rays;
  for (const glm::vec3 target : {glm::vec3(-6.0F, 2.1F, 6.0F), glm::vec3(3.2F, 1.1F, 4.0F), glm::vec3(4.8F, 1.6F, 4.0F),
                                 glm::vec3(7.0F, 0.8F, -6.0F), glm::vec3(0.0F)})
    rays.push_back({target - down * 40.0F, down});
  return rays;
}

void RayPickInTheShop(benchmark::State& state) {
  engine::Physics physics;
  engine::World world;
  world.AddStage(engine::StageSlot::Simulation, physics);
  BuildShop(world);
  world.Frame(1.0F / 60.0F);
  const std::vector<engine::Ray> rays = Taps();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(physics.Raycast(rays[next]));
    next = (next + 1) % rays.size();
  }
  world.RemoveStage(physics);
}
BENCHMARK(RayPickInTheShop);

void RayPickWhileCharactersWalk(benchmark::State& state) {
  engine::Physics physics;
  engine::World world;
  world.AddStage(engine::StageSlot::Simulation, physics);
  const std::vector<engine::SceneObject*> characters = BuildShop(world);
  world.Frame(1.0F / 60.0F);
  const std::vector<engine::Ray> rays = Taps();
  std::size_t next = 0;
  float step = 0.01F;
  for (auto _ : state) {
    for (engine::SceneObject* character : characters)
      character->SetPosition(character->Position() + glm::vec3(step, 0.0F, 0.0F));
    step = -step;
    benchmark::DoNotOptimize(physics.Raycast(rays[next]));
    next = (next + 1) % rays.size();
  }
  world.RemoveStage(physics);
}
BENCHMARK(RayPickWhileCharactersWalk);

void FrameWithWalkingCharacters(benchmark::State& state) {
  engine::Physics physics;
  engine::World world;
  world.AddStage(engine::StageSlot::Simulation, physics);
  const std::vector<engine::SceneObject*> characters = BuildShop(world);
  world.Frame(1.0F / 60.0F);
  float step = 0.01F;
  for (auto _ : state) {
    for (engine::SceneObject* character : characters)
      character->SetPosition(character->Position() + glm::vec3(step, 0.0F, 0.0F));
    step = -step;
    world.Frame(1.0F / 60.0F);
  }
  world.RemoveStage(physics);
}
BENCHMARK(FrameWithWalkingCharacters);

// Every pair of the pile touches at first, and the solver pushes them apart over
// the first frames: those cost the most, so each iteration is a fresh pile's
// first second, and the worst of its frames is what a player would feel.
void PileOfBodiesFrame(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  double worst = 0.0;
  double total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto physics = std::make_unique<engine::Physics>();
    auto world = std::make_unique<engine::World>();
    world->AddStage(engine::StageSlot::Simulation, *physics);
    Box(*world, "Floor", nullptr, {0.0F, -0.05F, 0.0F}, {20.0F, 0.1F, 20.0F});
    for (int i = 0; i < count; ++i) {
      engine::SceneObject& box = Box(*world, "Box", nullptr, {0.0F, 0.5F, 0.0F}, {0.5F, 0.3F, 0.4F});
      box.AddComponent<engine::RigidBody>();
    }
    state.ResumeTiming();
    for (int frame = 0; frame < 60; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      world->Frame(1.0F / 60.0F);
      const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, took);
      total += took;
    }
    state.PauseTiming();
    world->RemoveStage(*physics);
    world.reset();
    physics.reset();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frame_ms"] = total / (static_cast<double>(state.iterations()) * 60.0);
}
BENCHMARK(PileOfBodiesFrame)
    ->Arg(engine::content::kMaxRigidBodies / 2)
    ->Arg(engine::content::kMaxRigidBodies)
    ->Arg(2 * engine::content::kMaxRigidBodies)
    ->Unit(benchmark::kMillisecond);

} // namespace
