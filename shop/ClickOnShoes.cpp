#include "shop/ClickOnShoes.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "game/SoundManager.h"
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

void ClickOnShoes::OnPressBegan() {
  if (!GameManager::GameRunning) return;
  if (TutorialScript::Instance && !HelpShoesClickable) return;
  posHit = true;
}

void ClickOnShoes::OnPointerLeft() { posHit = false; }

void ClickOnShoes::OnPressReleased() {
  if (!posHit) return;
  PlayerController* player = PlayerController::Instance.Get();
  if (player == nullptr) engine::log::Error("ClickOnShoes on '" + Object().Name() + "': no PlayerController to send");
  if (player != nullptr && !player->PlayerHoldingBox && ShoeIndex >= 1) {
    if (engine::SceneObject* marker = MyPositio.Get()) {
      player->PlayerUnderMove = true;
      player->MoveToPosition(*marker);
      player->PlayerHoldingShoeIndex = ShoeIndex;
      player->HideAllShoesInPlayerHand(true);
      if (GameManager* manager = GameManager::Instance.Get()) manager->ActivateAllTheShoes();
    } else {
      engine::log::Error("ClickOnShoes on '" + Object().Name() + "': no MyPositio; the tap starts no walk");
    }
  }
  if (TutorialScript* tutorial = TutorialScript::Instance.Get()) tutorial->HideHelpObject();
  if (SoundManager* sound = SoundManager::Instance.Get()) sound->ButtonSound_play();
  RequestHaptic(engine::HapticKind::MediumImpact);
}

} // namespace game
