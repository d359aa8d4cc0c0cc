/*
 * Writes level progress into the HUD texts and passes the pause press on to the page manager. The
 * level number and customer count are written at creation, the cash text at each activation and
 * whenever UpdateTargetText is called. Values are read from the GameManager and LevelController
 * singletons at the moment of writing, and a missing singleton or unset text skips that write.
 */
#include "ui/IngameDetails.h"

#include <string>

#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "game/LevelController.h"
#include "ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(IngameDetails);

void IngameDetails::Describe(engine::TypeBuilder<IngameDetails>& type) {
  type.Name("IngameDetails");
  type.Field<&IngameDetails::LevelNumber>("LevelNumber");
  type.Field<&IngameDetails::TimerText>("TimerText");
  type.Field<&IngameDetails::RemainingEnemiesTxt>("RemainingEnemiesTxt");
  type.Field<&IngameDetails::CoinsEarnedTxt>("CoinsEarnedTxt");
  type.Field<&IngameDetails::CashParticle>("CashParticle");
  type.Field<&IngameDetails::barFill>("barFill");
  type.Method<&IngameDetails::UpdateTargetText>("UpdateTargetText");
  type.Method<&IngameDetails::ShowPausePage>("ShowPausePage");
  type.Statics([] { Instance = nullptr; });
}

void IngameDetails::OnCreate() {
  Instance = this;
  UpdateIngameText(false);
  // LevelController::Instance has to be set by now; if it is not, the text keeps what the scene
  // gave it.
  if (const LevelController* level = LevelController::Instance.Get(); level != nullptr && RemainingEnemiesTxt)
    RemainingEnemiesTxt->SetText(std::to_string(level->TotalCustomersInLevel));
}

void IngameDetails::UpdateIngameText(bool /*Punch: no effect*/) {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager != nullptr && LevelNumber) LevelNumber->SetText("Level " + std::to_string(manager->TotalLevelsPlayed));
}

void IngameDetails::UpdateTargetText() {
  const LevelController* level = LevelController::Instance.Get();
  // With 30 earned towards a target of 120 the text reads "30/120".
  if (level != nullptr && CoinsEarnedTxt)
    CoinsEarnedTxt->SetText(std::to_string(level->TotalCashEarned) + "/" + std::to_string(level->TargetCash));
}

void IngameDetails::ShowPausePage() {
  if (UIManager* pages = UIManager::Instance.Get()) pages->ShowPausePage();
  RequestHaptic(engine::HapticKind::Selection);
}

} // namespace game
