/*
 * Sets up one headless run of the game scene per test and offers the helpers that drive it. A test
 * writes a save, loads the scene, then plays frames; input helpers feed scripted gestures into the
 * input stage ahead of each frame, so a tap takes the same route as a finger. The scene itself is
 * reached by name paths or through the class-wide Instance handles. Those handles, the random
 * stream, the recorders and the analytics services are shared by the whole process, so the
 * constructor and destructor put them back around each test.
 */
#include "tests/game/GameFixture.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "engine/analytics/DesignService.h"
#include "engine/analytics/EventFile.h"
#include "engine/analytics/SocialService.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Listener.h"
#include "engine/camera/Camera.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/DataFolder.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "shop/PlayerController.h"
#include "shop/ShoeHolder.h"

namespace game::testing {
namespace fs = std::filesystem;

namespace {
// Joined with the process id to name the data folder, so fixtures in one process and test programs
// running side by side each get their own.
int fixtureCount = 0;
}

// Deletes whatever is under folder before creating it again, so pass a path that holds nothing
// worth keeping. A folder that does not exist yet is fine.
void StartDataFolder(const fs::path& folder, const engine::analytics::AnalyticsSettings& settings) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  engine::SetDataFolder(folder);
  auto& social = engine::analytics::SocialService::Instance();
  auto& design = engine::analytics::DesignService::Instance();
  // Both services are process-wide objects, so they drop what an earlier run left before they are
  // pointed at the new folder.
  social.Reset();
  design.Reset();
  social.Configure(folder, settings);
  design.Configure(folder, settings);
}

GameTest::GameTest()
    : dataFolder(fs::temp_directory_path() /
                 ("shoeshop-game-" + std::to_string(::getpid()) + "-" + std::to_string(++fixtureCount))),
      content(SHOE_CONTENT_DIR) {
  engine::ComponentType::ResetAllStatics();
  // A fixed seed makes the random draws repeat from run to run.
  engine::Random::Seed(1);
  engine::audio::SetListenerVolume(1.0F);
  engine::audio::Recorder().Clear();
  engine::haptics::Recorder().Clear();
  // Has to be set before StartDataFolder, which hands these settings to the services.
  analytics.socialInitFrames = 30;
  StartDataFolder(dataFolder, analytics);
  world.AddStage(engine::StageSlot::Input, services);
  stages.AddTo(world);
  world.Scenes().AddSource(content);
}

// The body runs while the members still exist, so the class-wide fields are reset before the world
// and its scene go.
GameTest::~GameTest() {
  engine::ComponentType::ResetAllStatics();
  world.GetClock().SetTimeScale(1.0F);
  engine::analytics::SocialService::Instance().Reset();
  engine::analytics::DesignService::Instance().Reset();
  std::error_code ignored;
  // A test may have taken permissions off the folder, which would block the removal. The
  // error_code overloads keep a failed cleanup from throwing out of a destructor.
  fs::permissions(dataFolder, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dataFolder, ignored);
}

void GameTest::StartLevel(std::int32_t level) {
  // The level number serves as both the layout and the count of levels played, with no coins.
  WriteSave({level, level, 0, 1, 1});
  Start();
  Frames(1);
  engine::audio::Recorder().Clear();
  engine::haptics::Recorder().Clear();
}

void GameTest::Start() { ASSERT_TRUE(world.LoadSceneNow("Game")) << ::testing::PrintToString(log.Texts()); }

fs::path GameTest::SavePath() const { return SaveData::FilePath(); }

void GameTest::WriteSave(const GameData& data) const {
  const std::vector<std::uint8_t> bytes = EncodeGameData(data);
  ASSERT_TRUE(engine::WriteFileAtomically(SavePath(), bytes, false).ok);
}

// Returns a value, so it cannot use ASSERT; a missing or unreadable save is reported with
// ADD_FAILURE and default data comes back.
GameData GameTest::ReadSave() const {
  const auto bytes = engine::ReadWholeFile(SavePath());
  if (!bytes) ADD_FAILURE() << "no save file";
  const DecodeResult decoded = DecodeGameData(bytes.value_or(std::vector<std::uint8_t>{}));
  if (!decoded.data) ADD_FAILURE() << decoded.error;
  return decoded.data.value_or(GameData{});
}

// Walks one name at a time, first among the roots, then among the children of the last match. For
// "Canvas/IngamePage" the first name ends at 6, the second at the path's end, 17, and begin then
// becomes 18 and stops the loop. A name that is not found throws, so the reference returned is
// valid.
engine::SceneObject& GameTest::At(std::string_view path) const {
  engine::SceneObject* object = nullptr;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view name = path.substr(begin, end - begin);
    engine::SceneObject* next = nullptr;
    if (object == nullptr) {
      for (std::size_t i = 0; i < world.RootCount() && next == nullptr; ++i)
        if (world.Root(i).Name() == name) next = &world.Root(i);
    } else {
      next = object->FindChild(name);
    }
    if (next == nullptr) throw std::runtime_error("no object at " + std::string(path));
    object = next;
    begin = end + 1;
  }
  return *object;
}

std::string GameTest::TextAt(std::string_view path) const {
  const engine::UIText* text = At(path).GetComponent<engine::UIText>();
  return text != nullptr ? text->GetText() : "<no text>";
}

void GameTest::Win() { WinWith(LevelController::Instance->TargetCash); }

// Writes the outcome counters directly, with no customer having to play through. The scene must be
// loaded, since both Instance handles are dereferenced.
void GameTest::WinWith(std::int32_t earned) {
  LevelController& level = *LevelController::Instance;
  level.TotalCashEarned = earned;
  GameManager::Instance->SatsfiedPlayersCount = level.TotalCustomersInLevel;
  level.checkLevelStatus();
}

void GameTest::Lose() {
  LevelController& level = *LevelController::Instance;
  GameManager::Instance->AngryPlayersCount = level.TotalCustomersInLevel;
  level.checkLevelStatus();
}

void GameTest::Click(std::string_view path) {
  engine::SceneObject& object = At(path);
  engine::UIButton* button = object.GetComponent<engine::UIButton>();
  if (button == nullptr) throw std::runtime_error("no button at " + std::string(path));
  // Frames cannot be nested, so a call from a stage's step skips the input path and its check of
  // who took the press.
  if (world.InFrame()) {
    button->Click();
    return;
  }
  const auto* rect = object.GetComponent<engine::UIRect>();
  if (rect == nullptr) throw std::runtime_error("no UIRect at " + std::string(path) + ": the button is never hit");
  engine::ScriptedInput script;
  script.Tap(rect->ScreenCentre());
  script.FeedNextFrame(stages.input.State());
  Frames(1);
  // Checked between press and release, while the dispatch still holds the button that took the
  // press. Play then feeds what is left of the script.
  if (stages.dispatch.PressedButton() != engine::Handle<engine::UIButton>(button))
    ADD_FAILURE() << "the tap on " << path << " was taken by "
                  << (stages.dispatch.PressedButton() ? stages.dispatch.PressedButton()->Object().Name() : "nothing");
  Play(std::move(script));
}

glm::vec2 GameTest::ScreenPointOf(const glm::vec3& point) const {
  const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
  if (!camera) {
    ADD_FAILURE() << "the scene has no main camera to tap through";
    return glm::vec2(0.0F);
  }
  const engine::ScreenPoint onScreen = camera->WorldToScreen(point);
  if (!onScreen.inFront)
    ADD_FAILURE() << "(" << point.x << ", " << point.y << ", " << point.z << ") is behind the main camera";
  return onScreen.position;
}

glm::vec2 GameTest::ScreenPointOf(const engine::SceneObject& object) const {
  // The collider's centre is given in the object's own space, so the world pose carries it into
  // the scene first.
  if (const auto* collider = object.GetComponent<engine::Collider>())
    return ScreenPointOf(object.WorldPose().TransformPoint(collider->Center));
  return ScreenPointOf(object.Position());
}

void GameTest::Play(engine::ScriptedInput script) {
  while (!script.Done()) {
    script.FeedNextFrame(stages.input.State());
    Frames(1);
  }
}

void GameTest::Tap(const engine::SceneObject& object) {
  engine::ScriptedInput script;
  script.Tap(ScreenPointOf(object));
  Play(std::move(script));
}

void GameTest::DragOff(const engine::SceneObject& object, const glm::vec3& floor, int frames) {
  engine::ScriptedInput script;
  // Both ends are projected once, before the first frame, so the gesture does not follow an object
  // or camera that moves meanwhile.
  script.Drag(ScreenPointOf(object), ScreenPointOf(floor), frames);
  Play(std::move(script));
}

bool GameTest::WalkUntilArrived(std::uint64_t maxFrames) {
  if (!PlayerController::Instance) {
    ADD_FAILURE() << "the scene has no assistant";
    return false;
  }
  for (std::uint64_t frame = 0; frame < maxFrames; ++frame) {
    if (!PlayerController::Instance->PlayerUnderMove) return true;
    Frames(1);
  }
  // Catches a walk handled in the last frame allowed, which the check at the top of the loop does
  // not see.
  return !PlayerController::Instance->PlayerUnderMove;
}

std::int32_t GameTest::AssistantEquals() const {
  if (!PlayerController::Instance) {
    ADD_FAILURE() << "the scene has no assistant";
    return 0;
  }
  const auto* animator = PlayerController::Instance->Object().GetComponent<engine::Animator>();
  if (animator == nullptr) {
    ADD_FAILURE() << "the assistant has no state machine";
    return 0;
  }
  return animator->GetInteger("Equals");
}

std::int32_t GameTest::ShownShoe(const engine::SceneObject& holder) { return shoe_holder::ShownIndex(&holder); }

std::vector<std::string> GameTest::SocialLines() const {
  return engine::analytics::ReadEventLines(dataFolder / engine::analytics::SocialService::kFileName);
}

std::vector<std::string> GameTest::DesignLines() const {
  return engine::analytics::ReadEventLines(dataFolder / engine::analytics::DesignService::kFileName);
}

} // namespace game::testing
