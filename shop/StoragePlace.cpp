/*
 * Lets a tap on the storage place send the assistant to its marker. PressCondition decides at the
 * press whether the tap counts; Released then empties the assistant's hand of a shoe and starts
 * the walk. SavedBoxIndex is only read by these two, and as any nonzero value counts as a stored
 * box, OnCreate sets a negative one to 0 first.
 */
#include "shop/StoragePlace.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"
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

bool StoragePlace::PressCondition() const {
  if (!GameManager::GameRunning) return false;
  const PlayerController* player = PlayerController::Instance.Get();
  return (player != nullptr && player->PlayerHoldingBox) || SavedBoxIndex != 0;
}

void StoragePlace::Released() {
  if (PlayerController* player = Assistant()) {
    // A shoe in hand is dropped even when no walk follows.
    if (player->PlayerHoldingShoe) {
      player->PlayerHoldingShoe = false;
      player->HideAllShoesInPlayerHand(true);
    }
    // Asked again at the release, because PressCondition was tested only when the press began.
    if (player->PlayerHoldingBox || SavedBoxIndex != 0)
      if (engine::SceneObject* marker = Marker()) {
        // Set only once a marker is found, so a missing one does not leave the assistant marked as
        // moving.
        player->PlayerUnderMove = true;
        player->MoveToPosition(*marker);
      }
  }
  // No sound and no tutorial step here, unlike the other targets.
  AnswerTap(false);
}

} // namespace game
