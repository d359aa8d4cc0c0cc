// Cost of the game scene's shop floor as the content lays it out: the navigation
// mesh built from its floor and obstacles when the scene loads, one tap's pick at
// a shelf shoe (camera ray and physics), and one whole frame of the running level.
//
// Targets (checked by reading the output, not asserted):
//   GameSceneMeshBuild  under 50 ms
//   GameSceneTapPick    under 5 us

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/platform/EngineStages.h"
#include "game/GameManager.h"

namespace {

// The game scene loaded into its own world, with a scratch data folder so that
// a run neither reads nor writes anyone's progress.
class GameScene {
public:
  GameScene()
      : data_(std::filesystem::temp_directory_path() / ("shoeshop-bench-" + std::to_string(::getpid()))),
        content_(SHOE_CONTENT_DIR) {
    engine::log::SetSink(&quiet_);
    std::filesystem::create_directories(data_);
    engine::SetDataFolder(data_);
    stages_.AddTo(world);
    world.Scenes().AddSource(content_);
    loaded = world.LoadSceneNow("Game");
    if (loaded) world.Frame(1.0F / 60.0F);
  }
  ~GameScene() {
    engine::log::SetSink(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  engine::Navigation& Navigation() { return stages_.navigation; }
  engine::Physics& Physics() { return stages_.physics; }

  engine::CaptureSink quiet_;
  std::filesystem::path data_;
  engine::content::ContentFolder content_;
  engine::EngineStages stages_; // before the world, which leaves them as it goes
  engine::World world;
  bool loaded = false;
};

void GameSceneMeshBuild(benchmark::State& state) {
  GameScene scene;
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  for (auto _ : state) {
    scene.Navigation().Invalidate();
    benchmark::DoNotOptimize(scene.Navigation().EnsureBuilt(scene.world));
  }
  state.SetLabel(scene.Navigation().Built() ? "built" : "failed");
}
BENCHMARK(GameSceneMeshBuild)->Unit(benchmark::kMillisecond);

void GameSceneTapPick(benchmark::State& state) {
  GameScene scene;
  const engine::Handle<engine::Camera> camera = engine::Camera::Main(scene.world);
  const game::GameManager* manager = game::GameManager::Instance.Get();
  if (!scene.loaded || !camera || manager == nullptr || !manager->ShoesInSet_Parent) {
    state.SkipWithError("the game scene has no main camera or shelf");
    return;
  }
  const glm::vec2 tap = camera->WorldToScreen(manager->ShoesInSet_Parent->Child(0).Position()).position;
  bool hit = false;
  for (auto _ : state) {
    const std::optional<engine::RaycastHit> found = scene.Physics().Raycast(camera->ScreenToRay(tap));
    hit = found.has_value();
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(hit ? "hit" : "missed");
}
BENCHMARK(GameSceneTapPick);

void GameSceneFrame(benchmark::State& state) {
  GameScene scene;
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  for (auto _ : state) scene.world.Frame(1.0F / 60.0F);
}
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
