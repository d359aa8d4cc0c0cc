// Cost of gathering one frame of the game scene into a draw list, as a window
// does before it draws: the busiest layout with every customer brought in and
// 10 s played, so the shop floor, the shadows, the bubbles and the HUD all count.
// Counters: what one gather holds (meshes, shadows, sprites, canvas entries).
//
// Target (read from the output, not asserted): GatherBusiestFrame under 0.5 ms,
// a small share of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/content/ContentFolder.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/EngineStages.h"
#include "engine/render/DrawList.h"
#include "game/GameData.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace {

constexpr std::int32_t kBusiestLayout = 10;

void GatherBusiestFrame(benchmark::State& state) {
  engine::CaptureSink quiet;
  engine::log::SetSink(&quiet);
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("shoeshop-gather-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data);
  engine::SetDataFolder(data);
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{kBusiestLayout, kBusiestLayout, 0, 1, 1});
  {
    engine::content::ContentFolder content(SHOE_CONTENT_DIR);
    engine::EngineStages stages; // before the world, which leaves them as it goes
    engine::World world;
    stages.AddTo(world);
    world.Scenes().AddSource(content);
    if (!world.LoadSceneNow("Game")) {
      state.SkipWithError("the game scene did not load");
    } else {
      world.Frame(1.0F / 60.0F);
      for (std::size_t i = 0; i < world.RootCount(); ++i)
        if (auto* level = world.Root(i).GetComponent<game::LevelController>())
          while (level->NumberOfCustomersOnScreen < level->TotalCustomersInLevel) level->BringNextCustomer();
      for (int frame = 0; frame < 60 * 10; ++frame) world.Frame(1.0F / 60.0F);

      engine::DrawList list;
      for (auto _ : state) {
        engine::GatherDrawList(world, {720.0F, 1280.0F}, list);
        benchmark::DoNotOptimize(list.meshes.data());
      }
      state.counters["meshes"] = static_cast<double>(list.meshes.size());
      state.counters["shadows"] = static_cast<double>(list.shadows.size());
      state.counters["sprites"] = static_cast<double>(list.sprites.size());
      state.counters["canvas"] = static_cast<double>(list.ui.size());
    }
  }
  engine::ComponentType::ResetAllStatics();
  engine::log::SetSink(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}
BENCHMARK(GatherBusiestFrame)->Unit(benchmark::kMicrosecond);

} // namespace
