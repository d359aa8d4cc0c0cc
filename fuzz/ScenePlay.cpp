#include "fuzz/ScenePlay.h"

#include <system_error>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/DesignService.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/analytics/SocialService.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/Listener.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/ScriptedInput.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/EngineStages.h"
#include "fuzz/FuzzSupport.h"
#include "game/ContentRules.h"

namespace fuzz {
namespace fs = std::filesystem;

ScenePlay::ScenePlay(std::string_view target)
    : content_(ScratchFolder(target) / "content"), data_(ScratchFolder(target) / "data") {
  QuietLog();
  std::error_code error;
  fs::create_directories(Scenes(), error);
  fs::create_directories(Templates(), error);
  fs::create_directories(data_, error);
  Require(!error, "the scratch content and data folders can be made");
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SHOE_CONTENT_DIR) / "templates", error))
    if (entry.path().extension() == ".json") fs::copy_file(entry.path(), Templates() / entry.path().filename(), error);
  Require(!error, "the game's templates can be copied into the scratch content folder");
  engine::SetDataFolder(data_);
}

void ScenePlay::Run() const {
  EmptyFolder(data_);
  engine::prefs::Reload();
  engine::ComponentType::ResetAllStatics();
  engine::Random::Seed(1);
  engine::audio::SetListenerVolume(1.0F);
  engine::audio::Recorder().Clear();
  engine::haptics::Recorder().Clear();

  // The game starts its services quickly here, so that the few frames reach them.
  engine::analytics::AnalyticsSettings settings;
  settings.socialInitFrames = 1;
  auto& social = engine::analytics::SocialService::Instance();
  auto& design = engine::analytics::DesignService::Instance();
  social.Reset();
  design.Reset();
  social.Configure(data_, settings);
  design.Configure(data_, settings);

  {
    engine::content::ContentFolder content(content_);
    engine::analytics::ServicesStage services;
    // The stages the game runs, so that hostile colliders, agents and floors are
    // built, stepped and picked as they would be in play.
    engine::EngineStages stages;
    engine::World world;
    world.AddStage(engine::StageSlot::Input, services);
    stages.AddTo(world);
    world.Scenes().AddSource(content);
    // As `--validate` checks it: the budgets, the mesh with each layout placed, the markers.
    if (const engine::content::ReadResult read = content.ReadScene("Fuzz"); read.document)
      (void)engine::content::CheckScene(*read.document, game::ContentRules());
    if (world.LoadSceneNow("Fuzz")) {
      // A tap and a drag through the middle of the screen reach whatever colliders,
      // buttons and cameras the file set up.
      engine::ScriptedInput script;
      script.Tap({360.0F, 640.0F}).Drag({360.0F, 640.0F}, {100.0F, 200.0F}, 3);
      for (int frame = 0; frame < kFrames; ++frame) {
        script.FeedNextFrame(stages.input.State());
        world.Frame(kStep);
      }
    }
  }

  engine::ComponentType::ResetAllStatics();
  social.Reset();
  design.Reset();
}

} // namespace fuzz
