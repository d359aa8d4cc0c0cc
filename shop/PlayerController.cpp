#include "shop/PlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CustomerScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerController);

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& type) {
  type.Name("PlayerController");
  type.Field<&PlayerController::PlayerHoldingShoeIndex>("PlayerHoldingShoeIndex");
  type.Field<&PlayerController::PlayerHoldingBoxIndex>("PlayerHoldingBoxIndex");
  type.Field<&PlayerController::ShoeSelectedParent>("ShoeSelectedParent");
  type.Field<&PlayerController::BoxesSelectedParent>("BoxesSelectedParent");
  type.Field<&PlayerController::speed>("speed");
  type.Field<&PlayerController::EffectObject>("EffectObject");
  type.Method<&PlayerController::GiveBoxToCustomer>("GiveBoxToCustomer");
  type.Method<&PlayerController::KeepBoxInRack>("KeepBoxInRack");
  type.Method<&PlayerController::TweenCompleted>("TweenCompleted");
  type.Statics([] { Instance = nullptr; });
}

void PlayerController::OnCreate() { Instance = this; }
void PlayerController::OnFrame() {}
void PlayerController::MoveToPosition(engine::SceneObject& /*MovePos*/) {}
void PlayerController::HideAllShoesInPlayerHand(bool /*walk*/) {}
void PlayerController::ShowSelectedBoxOnPlayer(std::int32_t /*Index*/) {}
void PlayerController::HideBoxinPlayerShowEmptyBox() {}
void PlayerController::GiveBoxToCustomer() {}
void PlayerController::KeepBoxInRack() {}
void PlayerController::TweenCompleted() {}
std::int32_t PlayerController::Equals() const { return 0; }
void PlayerController::SetEquals(std::int32_t /*value*/) {}

} // namespace game
