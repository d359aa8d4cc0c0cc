// Drawing the busiest level: the largest layout with all ten of its customers
// brought in at once (more than play ever has in the shop together), and as a
// stress, nine more copies of them, a hundred in all, walking in and crowding at
// the counter with their bubbles and bars, the assistant, the shelf and the HUD, drawn
// at 720 x 1280 in a hidden window (SDL's offscreen driver, this machine's software
// renderer). One iteration is one frame: the world's step, the gather and the draw,
// waited for until the frame is finished.
//
// Counters: p50_ms, p90_ms and p99_ms of the gather and draw alone, frame_p99_ms
// with the world's step as well, gather_p50_ms of the gather alone and
// submit_p50_ms of handing the frame to OpenGL (the rest is the drawing itself),
// and draw_calls and meshes per frame.
//
// Targets (checked by reading the output, not asserted):
//   BusiestLevelDrawn/layouts:1    p99_ms under 16.7 (a frame of a 60 Hz display)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentFolder.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/EngineStages.h"
#include "engine/platform/desktop/GlRenderer.h"
#include "engine/platform/desktop/GlWindow.h"
#include "engine/render/DrawList.h"
#include "game/GameData.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace {

constexpr glm::ivec2 kScreen{720, 1280};

double Percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BusiestLevelDrawn(benchmark::State& state) {
  engine::CaptureSink quiet;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("shoeshop-render-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  engine::SetDataFolder(data);
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{10, 10, 0, 1, 1});

  std::string error;
  engine::desktop::GlWindow window;
  engine::desktop::GlRenderer renderer;
  if (!window.Open(kScreen, error) || !renderer.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    engine::content::ContentFolder content(SHOE_CONTENT_DIR);
    engine::EngineStages stages{.navigation = engine::Navigation([] {
                                  engine::Navigation::Settings settings;
                                  settings.maxAgents = 128;
                                  return settings;
                                }())};
    engine::World world;
    stages.AddTo(world);
    world.Scenes().AddSource(content);
    if (!world.LoadSceneNow("Game")) {
      state.SkipWithError("the game scene did not load");
      return;
    }
    world.Frame(1.0F / 60.0F);
    const engine::TemplateRef layout = content.LoadTemplate("Level10", error);
    if (!layout) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (std::int64_t copy = 1; copy < state.range(0); ++copy) world.Instantiate(*layout);
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (auto* controller = world.Root(i).GetComponent<game::LevelController>())
        while (controller->NumberOfCustomersOnScreen < controller->TotalCustomersInLevel)
          controller->BringNextCustomer();
    // Two seconds in, the first customers are through the door.
    for (int frame = 0; frame < 120; ++frame) world.Frame(1.0F / 60.0F);

    const glm::ivec2 pixels = window.Size();
    engine::DrawList list;
    std::vector<std::uint8_t> corner;
    std::vector<double> drawTimes;
    std::vector<double> frameTimes;
    std::vector<double> gatherTimes;
    std::vector<double> submitTimes;
    int drawCalls = 0;
    std::size_t meshes = 0;
    for (auto _ : state) {
      const auto frameStart = std::chrono::steady_clock::now();
      world.Frame(1.0F / 60.0F);
      const auto drawStart = std::chrono::steady_clock::now();
      engine::GatherDrawList(world, glm::vec2{kScreen}, list);
      gatherTimes.push_back(MillisecondsSince(drawStart));
      const auto submitStart = std::chrono::steady_clock::now();
      renderer.Draw(list, pixels);
      submitTimes.push_back(MillisecondsSince(submitStart));
      // Reading one pixel back waits for the whole frame to be drawn.
      renderer.ReadPixels({1, 1}, corner);
      drawTimes.push_back(MillisecondsSince(drawStart));
      frameTimes.push_back(MillisecondsSince(frameStart));
      drawCalls = renderer.LastDrawCalls();
      meshes = list.meshes.size();
    }
    state.counters["p50_ms"] = Percentile(drawTimes, 0.5);
    state.counters["p90_ms"] = Percentile(drawTimes, 0.9);
    state.counters["p99_ms"] = Percentile(drawTimes, 0.99);
    state.counters["frame_p99_ms"] = Percentile(frameTimes, 0.99);
    state.counters["gather_p50_ms"] = Percentile(gatherTimes, 0.5);
    state.counters["submit_p50_ms"] = Percentile(submitTimes, 0.5);
    state.counters["draw_calls"] = drawCalls;
    state.counters["meshes"] = static_cast<double>(meshes);
  }
  renderer.Shutdown();
  window.Close();
  engine::ComponentType::ResetAllStatics();
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}
BENCHMARK(BusiestLevelDrawn)->ArgName("layouts")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
