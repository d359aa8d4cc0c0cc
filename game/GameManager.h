#pragma once
// GameManager: starts each level. It loads the saved progress, copies the
// current level's layout into the scene, shows the HUD and starts the timer and
// the customer arrivals. It holds the progress fields, the scene references the
// shop floor shares, and the class-wide game flags every other part reads.
//
// It sits on the camera's object (billboards face it). The page manager and the
// sound manager must come before it in the scene: its creation step uses both.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace game {

class HapticFeedback;
class StoragePlace;

class GameManager : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<GameManager>& type);

  static inline engine::Handle<GameManager> Instance;
  // Class-wide game flags: false at program start, kept across scene reloads.
  static inline bool GameRunning = false;        // play is live
  static inline bool LevelCompletedBool = false; // this level has been won
  static inline bool LevelFailedBool = false;    // this level has been lost
  static inline bool RunTimer = false;           // the level timer counts down

  engine::Handle<engine::SceneObject> PlayerReff;
  std::vector<engine::TemplateRef> AllLevels; // layout of level n is entry n - 1
  std::vector<engine::Handle<engine::SceneObject>> ConfiteEffects;
  engine::Handle<HapticFeedback> VibrationManager;
  engine::Handle<engine::SceneObject> CustomerCreatePosition;
  engine::Handle<engine::SceneObject> CustomerPaymentPosition;
  engine::Handle<engine::SceneObject> CashOnTable;
  engine::Handle<StoragePlace> StoragePlaceReff; // the one storage place of the scene
  std::int32_t CurrentLevel = 0;
  std::int32_t TotalLevelsPlayed = 0;
  std::int32_t GameCoins = 0;
  std::int32_t Sound = 0;   // 1 on, 0 off
  std::int32_t Haptics = 0; // 1 on, 0 off
  engine::Handle<engine::SceneObject> ShoesInSet_Parent;
  std::vector<engine::Handle<engine::SceneObject>> PackingBoxes_Open;
  std::int32_t AngryPlayersCount = 0;
  std::int32_t SatsfiedPlayersCount = 0;
  engine::Handle<engine::SceneObject> LevelReff;

  void OnCreate() override;

  void SaveGameData();
  void LoadData();
  void DefaultGameData();
  void LoadLevel();
  void ShowIngame();
  void IncreaseLevel();
  void NextLevelClick();
  engine::Sequence ShowConfiteEffect();
  void ActivateAllTheShoes();

private:
  // A level outside the layouts (a shortened list, a damaged or edited save) is
  // put where the looping rule would go and logged; in memory only, so the file
  // keeps it until the next save.
  void CorrectCurrentLevel();
  std::int32_t LayoutCount() const;
};

} // namespace game
