#include "shop/ClickOnBoxToPack.h"

#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"
#include "shop/PlayerController.h"
#include "shop/ShoeHolder.h"
#include "ui/TutorialScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnBoxToPack);

void ClickOnBoxToPack::Describe(engine::TypeBuilder<ClickOnBoxToPack>& type) {
  type.Name("ClickOnBoxToPack");
  type.Field<&ClickOnBoxToPack::MyPositio>("MyPositio");
  type.Field<&ClickOnBoxToPack::TopLid>("TopLid");
  type.Field<&ClickOnBoxToPack::MyShoesParent>("MyShoesParent");
  type.Field<&ClickOnBoxToPack::BoxesForShoesReady>("BoxesForShoesReady");
  type.Method<&ClickOnBoxToPack::AnimateBox>("AnimateBox");
}

void ClickOnBoxToPack::OnActivate() {
  // A packed box of this table still waiting means the box was already used:
  // it stays hidden until that box is picked up and the table is reset.
  if (engine::SceneObject* ready = BoxesForShoesReady.Get())
    for (std::size_t i = 0; i < ready->ChildCount(); ++i)
      if (ready->Child(i).ActiveInScene()) Object().SetActive(false);
  shoe_holder::HideAll(MyShoesParent.Get(), "ClickOnBoxToPack.MyShoesParent");
}

bool ClickOnBoxToPack::PressCondition() const { return GameManager::GameRunning; }

void ClickOnBoxToPack::Released() {
  PlayerController* player = Assistant();
  if (player != nullptr && player->PlayerHoldingShoe && !player->PlayerHoldingBox)
    if (engine::SceneObject* marker = Marker()) {
      player->PlayerUnderMove = true;
      player->MoveToPosition(*marker);
      player->BoxToPackShoes = this;
    }
  if (TutorialScript* tutorial = TutorialScript::Instance.Get()) tutorial->HideHelpObject();
  AnswerTap(true);
}

void ClickOnBoxToPack::ShowTheShoes() {
  engine::SceneObject* shoes = MyShoesParent.Get();
  shoe_holder::HideAll(shoes, "ClickOnBoxToPack.MyShoesParent");
  if (shoes != nullptr)
    if (auto* packing = shoes->GetComponent<engine::Animation>()) {
      packing->SetEnabled(false);
      packing->SetEnabled(true);
    }
  if (const PlayerController* player = PlayerController::Instance.Get())
    shoe_holder::Show(shoes, player->PlayerHoldingShoeIndex, "ClickOnBoxToPack.MyShoesParent");
  CallLater("AnimateBox", kPackingSeconds);
}

void ClickOnBoxToPack::AnimateBox() {
  // The index is read now, not at ShowTheShoes: a shoe chosen on the shelf during
  // the packing is the one whose packed box appears.
  if (const PlayerController* player = PlayerController::Instance.Get())
    shoe_holder::Show(BoxesForShoesReady.Get(), player->PlayerHoldingShoeIndex, "ClickOnBoxToPack.BoxesForShoesReady");
  Object().SetActive(false);
}

} // namespace game
