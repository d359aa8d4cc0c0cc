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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/GameScene.h"
#include "engine/core/World.h"
#include "engine/platform/desktop/GlRenderer.h"
#include "engine/platform/desktop/GlWindow.h"
#include "engine/render/DrawList.h"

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

// Plays and draws one frame an iteration, timing the draw (gathered, submitted
// and waited for) and the whole frame.
void Measure(benchmark::State& state, engine::World& world, engine::desktop::GlRenderer& renderer, glm::ivec2 pixels) {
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

void BusiestLevelDrawn(benchmark::State& state) {
  std::string error;
  engine::desktop::GlWindow window;
  engine::desktop::GlRenderer renderer;
  if (!window.Open(kScreen, error) || !renderer.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    bench::GameScene scene(10, 128);
    engine::World& world = scene.world;
    if (!scene.loaded) {
      state.SkipWithError("the game scene did not load");
    } else if (!scene.AddCopies("Level10", static_cast<int>(state.range(0)) - 1, error)) {
      state.SkipWithError(error.c_str());
    } else {
      scene.BringEveryCustomer();
      // Two seconds in, the first customers are through the door.
      for (int frame = 0; frame < 120; ++frame) world.Frame(1.0F / 60.0F);
      Measure(state, world, renderer, window.Size());
    }
  }
  renderer.Shutdown();
  window.Close();
}
BENCHMARK(BusiestLevelDrawn)->ArgName("layouts")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
