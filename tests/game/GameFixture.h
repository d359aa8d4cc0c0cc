#pragma once
// The game scene from the real content folder, played headless at the fixed step,
// with its own temporary data folder, recorded audio and haptics, and analytics
// written to that folder. Class-wide fields are reset around each test.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/audio/AudioBackend.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/log/Log.h"
#include "engine/platform/EngineStages.h"
#include "engine/time/FixedStepRunner.h"
#include "engine/ui/UIText.h"
#include "game/GameData.h"

namespace game::testing {

class GameTest : public ::testing::Test {
protected:
  GameTest();
  ~GameTest() override;

  // Loads the game scene, as the game does at start and on every reload.
  void Start();
  void Frames(std::uint64_t count) { runner.RunFrames(count); }
  void Seconds(double seconds) { runner.RunFor(seconds); }

  std::filesystem::path SavePath() const;
  void WriteSave(const GameData& data) const;
  GameData ReadSave() const;

  // The object at a path of names from a root ("Canvas/IngamePage/TimerText").
  engine::SceneObject& At(std::string_view path) const;
  std::string TextAt(std::string_view path) const;
  bool ShownAt(std::string_view path) const { return At(path).ActiveInScene(); }
  // Every customer of the level served with `earned` cash in (the target, for Win),
  // or every customer angry; then the level decides, as a customer's last outcome does.
  void Win();
  void WinWith(std::int32_t earned);
  void Lose();
  // Presses the UI button at `path`, as a player's tap would.
  void Click(std::string_view path) const;
  // Event lines the two analytics services wrote.
  std::vector<std::string> SocialLines() const;
  std::vector<std::string> DesignLines() const;

  engine::CaptureSink log;
  std::filesystem::path dataFolder;
  engine::analytics::AnalyticsSettings analytics;
  // Before the world: its scene's colliders and agents leave these stages as it goes.
  engine::EngineStages stages;
  engine::World world;
  engine::FixedStepRunner runner{world};
  engine::content::ContentFolder content;
  engine::analytics::ServicesStage services;
};

} // namespace game::testing
