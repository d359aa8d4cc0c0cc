// Cost of the camera conversions the input dispatch and the bot make: finding
// the main camera and casting a ray through a tap, and placing the shop's tap
// targets on screen from one view.
//
// Targets (checked by reading the output, not asserted):
//   MainCameraTapRay      under 1 us per tap, in a scene of a few hundred objects
//   TargetsOnScreen       under 50 ns per point once the view is taken

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

// The shop camera's pose and lens, behind a floor full of other objects.
engine::Camera& BuildShop(engine::World& world) {
  for (int i = 0; i < 300; ++i) world.CreateObject("Prop");
  engine::SceneObject& object = world.CreateObject("Main Camera");
  object.SetTag(std::string(engine::Camera::kMainTag));
  object.SetLocalPosition({40.7F, 55.7F, 41.4F});
  object.SetLocalEulerAngles({44.0F, 225.0F, 0.0F});
  auto& camera = object.AddComponent<engine::Camera>();
  camera.Orthographic = true;
  camera.OrthographicSize = 4.0F;
  return camera;
}

void MainCameraTapRay(benchmark::State& state) {
  engine::World world;
  BuildShop(world);
  glm::vec2 tap{360.0F, 640.0F};
  for (auto _ : state) {
    const engine::Ray ray = engine::Camera::Main(world)->ScreenToRay(tap);
    benchmark::DoNotOptimize(ray);
    tap.x = tap.x > 700.0F ? 10.0F : tap.x + 1.0F;
  }
}
BENCHMARK(MainCameraTapRay);

void TargetsOnScreen(benchmark::State& state) {
  engine::World world;
  const engine::Camera& camera = BuildShop(world);
  std::vector<glm::vec3> targets;
  for (int i = 0; i < 32; ++i) targets.emplace_back(static_cast<float>(i % 8), 0.0F, static_cast<float>(i / 8));
  for (auto _ : state) {
    const engine::CameraView view = camera.View();
    for (const glm::vec3& target : targets) benchmark::DoNotOptimize(view.WorldToScreen(target));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(targets.size()));
}
BENCHMARK(TargetsOnScreen);

} // namespace
