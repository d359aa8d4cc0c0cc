/*
 * Carries the player's progress from the save file into a playable level and back. On creation the
 * manager publishes itself, loads the progress, instantiates the layout the current level points
 * at, and then opens the in-game page and starts the customer arrivals. Moving on to the next
 * level raises the counters, saves them and reloads the scene, so that level starts from the file
 * again. The level number is checked against the layout list after each load and again before it
 * is used as an index.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Listener.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/Preferences.h"
#include "game/HapticFeedback.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SoundManager.h"
#include "shop/StoragePlace.h"
#include "ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameManager);

namespace {

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kCoinsPerLevel = 150;

// The progress counters stop at the 32-bit limit: a wrapped count would reach
// the save file, the HUD and both analytics services as a negative number.
// [Limit: amount >= 0]
std::int32_t AddUpToLimit(std::int32_t value, std::int32_t amount) {
  // Subtracts from the limit instead of adding to the value, because signed overflow is undefined.
  // With a value 100 below the limit and an amount of 150 the test holds and the limit is
  // returned.
  return value > kMaxCount - amount ? kMaxCount : value + amount;
}

} // namespace

void GameManager::Describe(engine::TypeBuilder<GameManager>& type) {
  type.Name("GameManager");
  type.Field<&GameManager::PlayerReff>("PlayerReff");
  type.Field<&GameManager::AllLevels>("AllLevels");
  type.Field<&GameManager::ConfiteEffects>("ConfiteEffects");
  type.Field<&GameManager::VibrationManager>("VibrationManager");
  type.Field<&GameManager::CustomerCreatePosition>("CustomerCreatePosition");
  type.Field<&GameManager::CustomerPaymentPosition>("CustomerPaymentPosition");
  type.Field<&GameManager::CashOnTable>("CashOnTable");
  type.Field<&GameManager::StoragePlaceReff>("StoragePlaceReff");
  type.Field<&GameManager::CurrentLevel>("CurrentLevel");
  type.Field<&GameManager::TotalLevelsPlayed>("TotalLevelsPlayed");
  type.Field<&GameManager::GameCoins>("GameCoins");
  type.Field<&GameManager::Sound>("Sound");
  type.Field<&GameManager::Haptics>("Haptics");
  type.Field<&GameManager::ShoesInSet_Parent>("ShoesInSet_Parent");
  type.Field<&GameManager::PackingBoxes_Open>("PackingBoxes_Open");
  type.Field<&GameManager::AngryPlayersCount>("AngryPlayersCount");
  type.Field<&GameManager::SatsfiedPlayersCount>("SatsfiedPlayersCount");
  type.Method<&GameManager::SaveGameData>("SaveGameData");
  type.Method<&GameManager::LoadData>("LoadData");
  type.Method<&GameManager::IncreaseLevel>("IncreaseLevel");
  type.Method<&GameManager::NextLevelClick>("NextLevelClick");
  type.Method<&GameManager::ActivateAllTheShoes>("ActivateAllTheShoes");
  type.Statics([] {
    Instance = nullptr;
    GameRunning = false;
    LevelCompletedBool = false;
    LevelFailedBool = false;
    RunTimer = false;
  });
}

void GameManager::OnCreate() {
  // Must come before LoadData: when the save file is missing, SaveData::LoadData reaches the
  // manager through Instance to fill in the defaults, and without it would return nothing.
  Instance = this;
  LoadData();
  engine::log::Info(fmt::format("CurrentLevel : {}---GameCoins : {}", CurrentLevel, GameCoins));
  LoadLevel();
}

void GameManager::SaveGameData() { SaveData::SaveGameData(*this); }

void GameManager::LoadData() {
  if (const std::optional<GameData> data = SaveData::LoadData()) {
    CurrentLevel = data->CurrentLevel;
    TotalLevelsPlayed = data->TotalLevelsPlayed;
    GameCoins = data->GameCoins;
    Sound = data->Sound;
    Haptics = data->Haptics;
  }
  // Every read, not only the first: the file keeps a bad level until the next
  // save, and the pause page reads it again.
  CorrectCurrentLevel();
}

void GameManager::DefaultGameData() {
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  CurrentLevel = 1;
  TotalLevelsPlayed = 1;
  GameCoins = 0;
  Sound = 1;
  Haptics = 1;
  // Saved only after the fields are set, since SaveData copies them from this object.
  // SaveData::LoadData then reads the new file back.
  SaveData::SaveGameData(*this);
  engine::log::Error("Default Game Data Pushed");
}

std::int32_t GameManager::LayoutCount() const {
  return static_cast<std::int32_t>(std::min<std::size_t>(AllLevels.size(), kMaxCount));
}

void GameManager::CorrectCurrentLevel() {
  const std::int32_t count = LayoutCount();
  if (CurrentLevel >= 1 && CurrentLevel <= count) return;
  // With 10 layouts, 0 becomes 1 and 11 becomes 2, the level at which IncreaseLevel restarts its
  // loop. With fewer than two layouts there is no layout 2, so the answer is 1.
  const std::int32_t corrected = CurrentLevel < 1 || count < 2 ? 1 : 2;
  engine::log::Error(fmt::format("level: saved CurrentLevel {} is outside the {} layouts; playing layout {}",
                                 CurrentLevel, count, corrected));
  CurrentLevel = corrected;
}

void GameManager::LoadLevel() {
  if (AllLevels.empty()) {
    engine::log::Error("level: the game manager has no level layouts (AllLevels is empty)");
    return;
  }
  CorrectCurrentLevel(); // again: the level may have been set since LoadData
  const engine::TemplateRef& layout = AllLevels[static_cast<std::size_t>(CurrentLevel - 1)];
  if (!layout) {
    engine::log::Error(fmt::format("level: layout {} of AllLevels is empty", CurrentLevel));
    return;
  }
  // The layout has to exist first: its LevelController sets the Instance that ShowIngame looks up,
  // and also clears GameRunning and RunTimer, which ShowIngame then turns on.
  LevelReff = GetWorld().Instantiate(*layout);
  ShowIngame();
  engine::audio::SetListenerVolume(static_cast<float>(Sound));
}

void GameManager::ShowIngame() {
  if (UIManager* pages = UIManager::Instance.Get()) pages->ShowIngamePage();
  if (SoundManager* sounds = SoundManager::Instance.Get()) SoundManager::Play(sounds->PlayArea);
  RunTimer = true;
  GameRunning = true;
  LevelController* level = LevelController::Instance.Get();
  if (level == nullptr) {
    engine::log::Error("level: the layout carries no LevelController");
    return;
  }
  StartSequence(level->CreateCustomerCharacter());
  if (engine::SceneObject* hint = level->saveHereHelpImage.Get())
    hint->SetActive(true);
  else
    engine::log::Info("Gameobject not found");
}

void GameManager::IncreaseLevel() {
  // Compared before adding, so that no level, however large, wraps.
  if (CurrentLevel >= LayoutCount()) {
    // After the last layout, play goes on at 2, so layout 1 is left out of the loop: with 10
    // layouts the order is 9, 10, 2, 3.
    engine::log::Error("Levels Looping");
    CurrentLevel = 2;
  } else {
    CurrentLevel = CurrentLevel + 1;
  }
  TotalLevelsPlayed = AddUpToLimit(TotalLevelsPlayed, 1);
  GameCoins = AddUpToLimit(GameCoins, kCoinsPerLevel);
  SaveData::SaveGameData(*this);
}

void GameManager::NextLevelClick() {
  // Saves before the reload, because OnCreate takes the progress from the file.
  IncreaseLevel();
  GetWorld().ReloadScene();
}

// Hosted by the page manager: the game manager may be gone when a wait ends.
engine::Sequence GameManager::ShowConfiteEffect() {
  // Kept in the coroutine, so that after a wait it can be tested before any member is touched.
  const engine::Handle<GameManager> self = this;
  for (std::size_t burst = 0; burst < 2; ++burst) {
    co_await engine::WaitSeconds(burst == 0 ? 4.0F : 0.5F);
    if (!self) co_return;
    // The bursts come 4 and 4.5 seconds after the start. A missing effect is skipped, but its
    // sound is still requested.
    if (burst < ConfiteEffects.size() && ConfiteEffects[burst]) ConfiteEffects[burst]->SetActive(true);
    if (SoundManager* sounds = SoundManager::Instance.Get()) SoundManager::Play(sounds->PaperBlast);
  }
}

void GameManager::ActivateAllTheShoes() {
  engine::SceneObject* shelf = ShoesInSet_Parent.Get();
  if (shelf == nullptr) return;
  // Reaches the direct children only; objects nested deeper keep their own active setting.
  for (std::size_t i = 0; i < shelf->ChildCount(); ++i) shelf->Child(i).SetActive(true);
}

} // namespace game
