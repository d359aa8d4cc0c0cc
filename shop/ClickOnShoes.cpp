/*
 * Turns a tap on a display shoe into an errand for the assistant: PressCondition decides whether
 * the press counts, and Released starts the walk and records the shoe on the PlayerController.
 * OnCreate only reports an index that Released will refuse.
 */
#include "shop/ClickOnShoes.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"
#include "shop/PlayerController.h"
#include "ui/TutorialScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnShoes);

void ClickOnShoes::Describe(engine::TypeBuilder<ClickOnShoes>& type) {
  type.Name("ClickOnShoes");
  type.Field<&ClickOnShoes::ShoeIndex>("ShoeIndex");
  type.Field<&ClickOnShoes::MyPositio>("MyPositio");
  type.Field<&ClickOnShoes::HelpShoesClickable>("HelpShoesClickable");
}

void ClickOnShoes::OnCreate() {
  if (ShoeIndex < 1)
    engine::log::Error("ClickOnShoes on '" + Object().Name() + "': ShoeIndex " + std::to_string(ShoeIndex) +
                       " names no shoe (they count from 1); its taps start no walk");
}

bool ClickOnShoes::PressCondition() const {
  return GameManager::GameRunning && (!TutorialScript::Instance || HelpShoesClickable);
}

void ClickOnShoes::Released() {
  // The index is stored only together with a walk, so a missing marker leaves the carried shoe
  // unchanged. Whatever these checks decide, the tutorial hint is hidden and the tap is answered
  // below.
  PlayerController* player = Assistant();
  if (player != nullptr && !player->PlayerHoldingBox && ShoeIndex >= 1)
    if (engine::SceneObject* marker = Marker()) {
      player->PlayerUnderMove = true;
      player->MoveToPosition(*marker);
      player->PlayerHoldingShoeIndex = ShoeIndex;
      player->HideAllShoesInPlayerHand(true);
      if (GameManager* manager = GameManager::Instance.Get()) manager->ActivateAllTheShoes();
    }
  if (TutorialScript* tutorial = TutorialScript::Instance.Get()) tutorial->HideHelpObject();
  AnswerTap(true);
}

} // namespace game
