#pragma once
// The game scene from the real content folder, played headless at the fixed step,
// with its own temporary data folder, recorded audio and haptics, and analytics
// written to that folder. Class-wide fields are reset around each test.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/audio/AudioBackend.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/platform/EngineStages.h"
#include "engine/time/FixedStepRunner.h"
#include "engine/ui/UIText.h"
#include "game/GameData.h"

namespace game::testing {

// A fresh, empty data folder for the game, with both analytics services writing
// into it as a start of the game sets them up.
void StartDataFolder(const std::filesystem::path& folder, const engine::analytics::AnalyticsSettings& settings);

class GameTest : public ::testing::Test {
protected:
  GameTest();
  ~GameTest() override;

  // Loads the game scene, as the game does at start and on every reload.
  void Start();
  // Starts the layout `level` as a saved progress names it, runs its first frame,
  // and clears the recorded sounds and haptics.
  void StartLevel(std::int32_t level);
  void Frames(std::uint64_t count) { runner.RunFrames(count); }
  void Seconds(double seconds) { runner.RunFor(seconds); }

  std::filesystem::path SavePath() const;
  void WriteSave(const GameData& data) const;
  GameData ReadSave() const;

  // Every component of type T in the scene, hidden objects included, in scene order.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> found;
    for (std::size_t i = 0; i < world.RootCount(); ++i) Collect(world.Root(i), found);
    return found;
  }

  // The object at a path of names from a root ("Canvas/IngamePage/TimerText").
  engine::SceneObject& At(std::string_view path) const;
  std::string TextAt(std::string_view path) const;
  bool ShownAt(std::string_view path) const { return At(path).ActiveInScene(); }
  // Every customer of the level served with `earned` cash in (the target, for Win),
  // or every customer angry; then the level decides, as a customer's last outcome does.
  void Win();
  void WinWith(std::int32_t earned);
  void Lose();
  // Taps the middle of the UI button at `path` through the input path, as a
  // player would: down on one frame, up on the next, and the release frame has run.
  // The test fails when another button takes the press. From inside a frame (a
  // stage's step) no frames can be played, and the button is clicked at once.
  void Click(std::string_view path);
  // ---- Playing through the input path ----------------------------------------
  // Gestures go into stages.input one frame's worth before each frame, so the press
  // dispatch, the tap targets and the assistant see what a finger would do.

  // Where a world point, or an object (its collider's centre; its position when it
  // has no collider), shows on screen through the main camera. A point behind the
  // camera, or a scene without a main camera, fails the test.
  glm::vec2 ScreenPointOf(const glm::vec3& point) const;
  glm::vec2 ScreenPointOf(const engine::SceneObject& object) const;
  // Runs frames until every frame of the script has been played.
  void Play(engine::ScriptedInput script);
  // Down on the object on one frame, up on the next; the release frame has run.
  void Tap(const engine::SceneObject& object);
  void TapAt(std::string_view path) { Tap(At(path)); }
  // Down on the object, then off over `frames` frames to the world point `floor`
  // (empty floor), released there.
  void DragOff(const engine::SceneObject& object, const glm::vec3& floor, int frames = 10);
  // Runs frames until the assistant's walk has been handled (PlayerUnderMove reads
  // false) or `maxFrames` have passed; whether it was handled.
  bool WalkUntilArrived(std::uint64_t maxFrames = 1200);
  // The assistant's "Equals" as its state machine holds it.
  std::int32_t AssistantEquals() const;
  // The shoe index (1-based) of the first model shown in a per-shoe holder; 0 for none.
  static std::int32_t ShownShoe(const engine::SceneObject& holder);

  // Event lines the two analytics services wrote.
  std::vector<std::string> SocialLines() const;
  std::vector<std::string> DesignLines() const;

  template <class T>
  static void Collect(engine::SceneObject& object, std::vector<T*>& found) {
    object.GetComponents(found);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.Child(i), found);
  }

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
