#include "shop/StoragePlace.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "shop/PlayerController.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StoragePlace);

void StoragePlace::Describe(engine::TypeBuilder<StoragePlace>& type) {
  type.Name("StoragePlace");
  type.Field<&StoragePlace::MyPositio>("MyPositio");
  type.Field<&StoragePlace::SavedBoxParent>("SavedBoxParent");
  type.Field<&StoragePlace::SavedBoxIndex>("SavedBoxIndex");
}

void StoragePlace::OnCreate() {
  if (SavedBoxIndex >= 0) return;
  engine::log::Error("StoragePlace on '" + Object().Name() + "': SavedBoxIndex " + std::to_string(SavedBoxIndex) +
                     " is below 0; it starts empty");
  SavedBoxIndex = 0;
}

void StoragePlace::OnPressBegan() {
  if (!GameManager::GameRunning) return;
  const PlayerController* player = PlayerController::Instance.Get();
  const bool boxCarried = player != nullptr && player->PlayerHoldingBox;
  if (boxCarried || SavedBoxIndex != 0) posHit = true;
}

void StoragePlace::OnPointerLeft() { posHit = false; }

void StoragePlace::OnPressReleased() {
  if (!posHit) return;
  PlayerController* player = PlayerController::Instance.Get();
  if (player == nullptr) {
    engine::log::Error("StoragePlace on '" + Object().Name() + "': no PlayerController to send");
  } else {
    // A shoe in hand is dropped even when no walk follows.
    if (player->PlayerHoldingShoe) {
      player->PlayerHoldingShoe = false;
      player->HideAllShoesInPlayerHand(true);
    }
    if (player->PlayerHoldingBox || SavedBoxIndex != 0) {
      if (engine::SceneObject* marker = MyPositio.Get()) {
        player->PlayerUnderMove = true;
        player->MoveToPosition(*marker);
      } else {
        engine::log::Error("StoragePlace on '" + Object().Name() + "': no MyPositio; the tap starts no walk");
      }
    }
  }
  // No sound and no tutorial step here, unlike the other targets.
  RequestHaptic(engine::HapticKind::MediumImpact);
}

} // namespace game
