// Cost of gathering one frame of the game scene into a draw list, as a window
// does before it draws: the busiest layout with every customer brought in and
// 10 s played, so the shop floor, the shadows, the bubbles and the HUD all count.
// Counters: what one gather holds (meshes, shadows, sprites, canvas entries).
//
// Target (read from the output, not asserted): GatherBusiestFrame under 0.5 ms,
// a small share of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include "bench/GameScene.h"
#include "engine/render/DrawList.h"

namespace {

void GatherBusiestFrame(benchmark::State& state) {
  bench::GameScene scene(10);
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  scene.BringEveryCustomer();
  for (int frame = 0; frame < 60 * 10; ++frame) scene.world.Frame(1.0F / 60.0F);

  engine::DrawList list;
  for (auto _ : state) {
    engine::GatherDrawList(scene.world, {720.0F, 1280.0F}, list);
    benchmark::DoNotOptimize(list.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(list.meshes.size());
  state.counters["shadows"] = static_cast<double>(list.shadows.size());
  state.counters["sprites"] = static_cast<double>(list.sprites.size());
  state.counters["canvas"] = static_cast<double>(list.ui.size());
}
BENCHMARK(GatherBusiestFrame)->Unit(benchmark::kMicrosecond);

} // namespace
