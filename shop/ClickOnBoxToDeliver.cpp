/*
 * Turns a tap on the box into a walk order for the assistant and keeps the box's collider off for
 * a short wait after each activation. Released leaves this box in the player's BoxToDeliverShoes
 * along with the walk. The wait ends through a delayed call by name to ActivateCollider.
 */
#include "shop/ClickOnBoxToDeliver.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "game/GameManager.h"
#include "shop/PlayerController.h"
#include "ui/TutorialScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnBoxToDeliver);

void ClickOnBoxToDeliver::Describe(engine::TypeBuilder<ClickOnBoxToDeliver>& type) {
  type.Name("ClickOnBoxToDeliver");
  type.Field<&ClickOnBoxToDeliver::ShoeIndex>("ShoeIndex");
  type.Field<&ClickOnBoxToDeliver::MyPositio>("MyPositio");
  type.Method<&ClickOnBoxToDeliver::ActivateCollider>("ActivateCollider");
}

void ClickOnBoxToDeliver::OnCreate() {
  // Only logs; the index is left as it is, and Released tests it again. An index of 0 is reported
  // here and fails the >= 1 test there.
  if (ShoeIndex < 1)
    engine::log::Error("ClickOnBoxToDeliver on '" + Object().Name() + "': ShoeIndex " + std::to_string(ShoeIndex) +
                       " names no shoe (they count from 1); its taps start no walk");
}

void ClickOnBoxToDeliver::OnActivate() {
  SwitchCollider(false);
  // A box hidden and shown again within the wait gets the whole wait again, not
  // what is left of the earlier one.
  CancelCalls("ActivateCollider");
  // The string must match the name registered in Describe, or the collider would stay off.
  CallLater("ActivateCollider", kColliderOffSeconds);
}

bool ClickOnBoxToDeliver::PressCondition() const { return GameManager::GameRunning; }

void ClickOnBoxToDeliver::Released() {
  PlayerController* player = Assistant();
  // The player's state is touched only once every condition holds, marker included, so a refused
  // tap leaves the shoe in hand and any current walk alone.
  if (player != nullptr && !player->PlayerHoldingBox && ShoeIndex >= 1)
    if (engine::SceneObject* marker = Marker()) {
      player->PlayerHoldingShoe = false;
      player->HideAllShoesInPlayerHand(true);
      player->PlayerUnderMove = true;
      player->MoveToPosition(*marker);
      player->BoxToDeliverShoes = this;
    }
  // Runs even when no walk was started: the tutorial and the tap's answer do not depend on the
  // conditions above.
  if (TutorialScript* tutorial = TutorialScript::Instance.Get()) {
    tutorial->HideHelpObject();
    tutorial->ShowHelpObject(5);
  }
  AnswerTap(true);
}

void ClickOnBoxToDeliver::ActivateCollider() { SwitchCollider(true); }

void ClickOnBoxToDeliver::SwitchCollider(bool on) {
  if (auto* collider = Object().GetComponent<engine::BoxCollider>()) {
    collider->SetEnabled(on);
  } else if (!saidNoCollider_) {
    // Each activation switches the collider off and later on, so without this flag a box with no
    // collider would log twice per showing.
    saidNoCollider_ = true;
    engine::log::Error("ClickOnBoxToDeliver on '" + Object().Name() + "': no BoxCollider to switch");
  }
}

} // namespace game
