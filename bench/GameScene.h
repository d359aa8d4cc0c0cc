#pragma once
// The game scene loaded into a world of its own for a benchmark, with a scratch
// data folder so that a run neither reads nor writes anyone's progress, and the
// log kept quiet. Its end leaves the game's statics as a fresh start finds them,
// so the next scene starts its level anew.
//
//   GameScene scene(10);                 // saved progress at layout 10
//   if (!scene.loaded) ... skip
//   scene.BringEveryCustomer();          // the whole layout in at once
//   for (auto _ : state) scene.world.Frame(1.0F / 60.0F);

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/content/ContentFolder.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/EngineStages.h"
#include "game/GameData.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace bench {

class GameScene {
public:
  // `layout`: the level layout the saved progress names, so the scene starts there.
  // `crowd`: how many agents the navigation crowd takes.
  explicit GameScene(std::int32_t layout = 1, int crowd = engine::Navigation::Settings{}.maxAgents)
      : data_(std::filesystem::temp_directory_path() / ("shoeshop-bench-" + std::to_string(::getpid()))),
        content_(SHOE_CONTENT_DIR), stages_{.navigation = engine::Navigation(CrowdOf(crowd))} {
    std::filesystem::create_directories(data_);
    engine::SetDataFolder(data_);
    engine::prefs::SetInt("GameDataAvailable_1", 1);
    game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{layout, layout, 0, 1, 1});
    stages_.AddTo(world);
    world.Scenes().AddSource(content_);
    loaded = world.LoadSceneNow("Game");
    if (loaded) world.Frame(1.0F / 60.0F);
  }
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  engine::Navigation& Navigation() { return stages_.navigation; }
  engine::Physics& Physics() { return stages_.physics; }

  // Adds `copies` more of the layout template `name` to the scene; false, with
  // `error` saying why, when there is no such template.
  bool AddCopies(std::string_view name, int copies, std::string& error) {
    const engine::TemplateRef layout = content_.LoadTemplate(name, error);
    if (!layout) return false;
    for (int copy = 0; copy < copies; ++copy) world.Instantiate(*layout);
    return true;
  }

  // Brings in every customer of every layout in the scene at once; how many came.
  int BringEveryCustomer() {
    int brought = 0;
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (auto* level = world.Root(i).GetComponent<game::LevelController>())
        for (; level->NumberOfCustomersOnScreen < level->TotalCustomersInLevel; ++brought) level->BringNextCustomer();
    return brought;
  }

  static engine::Navigation::Settings CrowdOf(int agents) {
    engine::Navigation::Settings settings;
    settings.maxAgents = agents;
    return settings;
  }

private:
  // Declared before the folder, the stages and the world, so it goes after them.
  struct Cleanup {
    std::filesystem::path data;
    ~Cleanup() {
      engine::ComponentType::ResetAllStatics();
      std::error_code ignored;
      std::filesystem::remove_all(data, ignored);
    }
  };
  engine::CaptureSink quiet_;
  std::filesystem::path data_;
  Cleanup cleanup_{data_};

public:
  engine::content::ContentFolder content_;
  engine::EngineStages stages_; // before the world, which leaves them as it goes
  engine::World world;
  bool loaded = false;
};

} // namespace bench
