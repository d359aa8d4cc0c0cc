#include "tests/game/GameFixture.h"

#include <unistd.h>

#include <stdexcept>

#include "engine/analytics/DesignService.h"
#include "engine/analytics/EventFile.h"
#include "engine/analytics/SocialService.h"
#include "engine/audio/Listener.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/DataFolder.h"
#include "engine/ui/UIButton.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/SaveData.h"

namespace game::testing {
namespace fs = std::filesystem;

namespace {
int fixtureCount = 0;
}

GameTest::GameTest()
    : dataFolder(fs::temp_directory_path() /
                 ("shoeshop-game-" + std::to_string(::getpid()) + "-" + std::to_string(++fixtureCount))),
      content(SHOE_CONTENT_DIR) {
  engine::ComponentType::ResetAllStatics();
  engine::Random::Seed(1);
  fs::remove_all(dataFolder);
  fs::create_directories(dataFolder);
  engine::SetDataFolder(dataFolder);
  engine::audio::SetListenerVolume(1.0F);
  engine::audio::Recorder().Clear();
  engine::haptics::Recorder().Clear();
  analytics.socialInitFrames = 30;
  auto& social = engine::analytics::SocialService::Instance();
  auto& design = engine::analytics::DesignService::Instance();
  social.Reset();
  design.Reset();
  social.Configure(dataFolder, analytics);
  design.Configure(dataFolder, analytics);
  world.AddStage(engine::StageSlot::Input, services);
  stages.AddTo(world);
  world.Scenes().AddSource(content);
}

GameTest::~GameTest() {
  engine::ComponentType::ResetAllStatics();
  world.GetClock().SetTimeScale(1.0F);
  engine::analytics::SocialService::Instance().Reset();
  engine::analytics::DesignService::Instance().Reset();
  std::error_code ignored;
  fs::permissions(dataFolder, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dataFolder, ignored);
}

void GameTest::Start() { ASSERT_TRUE(world.LoadSceneNow("Game")) << ::testing::PrintToString(log.Texts()); }

fs::path GameTest::SavePath() const { return SaveData::FilePath(); }

void GameTest::WriteSave(const GameData& data) const {
  const std::vector<std::uint8_t> bytes = EncodeGameData(data);
  ASSERT_TRUE(engine::WriteFileAtomically(SavePath(), bytes, false).ok);
}

GameData GameTest::ReadSave() const {
  const auto bytes = engine::ReadWholeFile(SavePath());
  if (!bytes) ADD_FAILURE() << "no save file";
  const DecodeResult decoded = DecodeGameData(bytes.value_or(std::vector<std::uint8_t>{}));
  if (!decoded.data) ADD_FAILURE() << decoded.error;
  return decoded.data.value_or(GameData{});
}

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

void GameTest::Click(std::string_view path) const {
  engine::UIButton* button = At(path).GetComponent<engine::UIButton>();
  if (button == nullptr) throw std::runtime_error("no button at " + std::string(path));
  button->Click();
}

std::vector<std::string> GameTest::SocialLines() const {
  return engine::analytics::ReadEventLines(dataFolder / engine::analytics::SocialService::kFileName);
}

std::vector<std::string> GameTest::DesignLines() const {
  return engine::analytics::ReadEventLines(dataFolder / engine::analytics::DesignService::kFileName);
}

} // namespace game::testing
