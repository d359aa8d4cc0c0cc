#include "shop/PlayerController.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/tween/TweenRequest.h"
#include "engine/tween/Tweener.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CustomerScript.h"
#include "shop/ShoeHolder.h"
#include "shop/StoragePlace.h"
#include "ui/TutorialScript.h"

namespace game {

namespace {

constexpr std::string_view kShoesInHand = "PlayerController.ShoeSelectedParent";
constexpr std::string_view kBoxesInHand = "PlayerController.BoxesSelectedParent";

void ShowTheWholeShelf() {
  if (GameManager* manager = GameManager::Instance.Get()) manager->ActivateAllTheShoes();
}

void PlayTargetPageSound() {
  if (SoundManager* sounds = SoundManager::Instance.Get()) sounds->TargetPageSound_play();
}

void ShowHelp(int step) {
  if (TutorialScript* tutorial = TutorialScript::Instance.Get()) tutorial->ShowHelpObject(step);
}

// Looks the place up through the GameManager at each use; a null result has already been logged
// with the given step, so callers just skip.
StoragePlace* TheStoragePlace(const char* step) {
  GameManager* manager = GameManager::Instance.Get();
  StoragePlace* storage = manager != nullptr ? manager->StoragePlaceReff.Get() : nullptr;
  if (storage == nullptr)
    engine::log::Error(std::string("PlayerController: ") + step + ": GameManager names no StoragePlaceReff; skipped");
  return storage;
}

} // namespace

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
  type.Statics([] {
    Instance = nullptr;
    shoe_holder::ForgetReported();
  });
}

void PlayerController::OnCreate() {
  PlayerAnim = Object().GetComponent<engine::Animator>();
  Instance = this;
  agent = Object().GetComponent<engine::NavAgent>();
  if (!PlayerAnim)
    engine::log::Error("PlayerController on '" + Object().Name() + "': no Animator; \"Equals\" drives nothing");
  if (!agent) engine::log::Error("PlayerController on '" + Object().Name() + "': no NavAgent; taps walk nowhere");
}

void PlayerController::OnFrame() {
  // MoveToPosition does not raise PlayerUnderMove, so an arrival is looked for only once other
  // code has set it. While GameRunning is false a walk stays pending and is checked again later.
  if (!GameManager::GameRunning || !PlayerUnderMove) return;
  engine::SceneObject* marker = moveToObj.Get();
  if (marker == nullptr) {
    // A walk flagged without a marker, or one whose marker was removed: it can
    // never arrive, so it waits for the next tap.
    if (!reportedNoMarker_)
      engine::log::Error("PlayerController: a walk is under way with no destination marker; waiting for a tap");
    reportedNoMarker_ = true;
    return;
  }
  dist = glm::distance(Object().Position(), marker->Position());
  if (dist > kArrivalDistance) return;

  // Cleared before the arrival runs, so each walk is handled once. The shoe flag falls on any
  // arrival and ArriveAtShoe raises it again; PlayerHoldingShoeIndex keeps its value for
  // ArriveAtBox to use.
  PlayerUnderMove = false;
  PlayerHoldingShoe = false;
  // Tags must match the scene's spelling exactly, "Pisition_BoxReady" included. A marker with
  // another tag ends the walk and does nothing more.
  if (marker->CompareTag("Position_Shoe"))
    ArriveAtShoe();
  else if (marker->CompareTag("Position_Box"))
    ArriveAtBox();
  else if (marker->CompareTag("Position_Customer"))
    ArriveAtCustomer();
  else if (marker->CompareTag("Pisition_BoxReady"))
    ArriveAtBoxReady();
  else if (marker->CompareTag("StoragePlace"))
    ArriveAtStorage();
}

void PlayerController::MoveToPosition(engine::SceneObject& MovePos) {
  const glm::vec3 destination = MovePos.Position();
  if (glm::distance(Object().Position(), destination) > kTurnDistance) Face(destination);
  if (engine::NavAgent* walker = agent.Get()) walker->SetDestination(destination);
  moveToObj = MovePos;
  reportedNoMarker_ = false;
  // The condition covers the whole "or": 4 with a shoe or box in hand, 1 with neither. A carried
  // shoe still counts here, because its flag falls on arrival and not at the start of a walk.
  SetEquals(PlayerHoldingShoe || PlayerHoldingBox ? 4 : 1);
}

void PlayerController::ArriveAtShoe() {
  PlayerHoldingBox = false;
  HideAllShoesInPlayerHand(false);
  SetEquals(3);
  shoe_holder::Show(ShoeSelectedParent.Get(), PlayerHoldingShoeIndex, kShoesInHand);
  PlayerHoldingShoe = true;
  // Showing the whole shelf first closes an earlier gap: only the shoe in hand is missing.
  if (GameManager* manager = GameManager::Instance.Get()) {
    manager->ActivateAllTheShoes();
    // Must follow ActivateAllTheShoes, which would bring the taken shoe back onto the shelf.
    shoe_holder::Hide(manager->ShoesInSet_Parent.Get(), PlayerHoldingShoeIndex, "GameManager.ShoesInSet_Parent");
  }
  PlayTargetPageSound();
  if (TutorialScript::Instance) {
    ShowHelp(3);
    // The camera pulls back to show the packing table the next hint points at.
    if (GameManager* manager = GameManager::Instance.Get())
      Tweens().Start({.kind = engine::TweenKind::MoveTo,
                      .target = manager->Object(),
                      .values = kTutorialCameraPosition,
                      .space = engine::Space::Local,
                      .duration = 1.0F,
                      .delay = 1.0F,
                      .ease = engine::Ease::Linear});
  }
}

void PlayerController::ArriveAtBox() {
  PlayerHoldingBox = false;
  ShowTheWholeShelf();
  if (ClickOnBoxToPack* box = BoxToPackShoes.Get())
    box->ShowTheShoes();
  else
    engine::log::Error("PlayerController: reached an open box with no BoxToPackShoes; nothing packed");
  HideAllShoesInPlayerHand(false);
  SetEquals(2);
  shoe_holder::Hide(ShoeSelectedParent.Get(), PlayerHoldingShoeIndex, kShoesInHand);
  ShowHelp(4);
}

void PlayerController::ArriveAtCustomer() {
  // The engaged customer, whichever serving spot was reached: the customer taps
  // make the two the same.
  CustomerScript* customer = CustomerScriptReff.Get();
  if (customer == nullptr) return;
  // Serving takes two visits: the first finds status 1, opens the speech bubble and moves the
  // status to 2; a later one finds 2 and schedules the hand-over. Another status leaves the
  // customer as it is.
  if (customer->CustomerStatus == 1) {
    if (engine::SceneObject* bubble = customer->SpeechBubble.Get()) bubble->SetActive(true);
    customer->CustomerStatus = 2;
    SetEquals(2);
    Face(customer->Object().Position());
    ShowHelp(2);
  } else if (customer->CustomerStatus == 2) {
    // The box stays in the hands until the hand-over, though the flag reads false meanwhile.
    PlayerHoldingBox = false;
    ShowTheWholeShelf();
    SetEquals(5);
    // Remembered because CustomerScriptReff can point to another customer before the delayed call
    // runs; GiveBoxToCustomer compares the two.
    handOverFor_ = customer;
    CallLater("GiveBoxToCustomer", kHandOverSeconds);
    Face(customer->Object().Position());
  }
}

void PlayerController::ArriveAtBoxReady() {
  PlayerHoldingBox = false;
  ShowTheWholeShelf();
  ClickOnBoxToDeliver* box = BoxToDeliverShoes.Get();
  if (box == nullptr) {
    engine::log::Error("PlayerController: reached a packed box with no BoxToDeliverShoes; nothing picked up");
    return;
  }
  ShowSelectedBoxOnPlayer(box->ShoeIndex);
  box->Object().SetActive(false);
  PlayerHoldingBox = true;
  PlayerHoldingBoxIndex = box->ShoeIndex;
  PlayTargetPageSound();
}

void PlayerController::ArriveAtStorage() {
  StoragePlace* storage = TheStoragePlace("reached the storage place");
  if (storage == nullptr) return;
  if (storage->SavedBoxIndex == 0) {
    PlayerHoldingBox = false;
    ShowTheWholeShelf();
    StartPuttingDown();
  } else if (PlayerHoldingBox) {
    // The stored box is discarded: the carried one takes its place. It goes now,
    // index and all, as it already went from sight: a second storage tap during
    // the put-down would otherwise take it back, and the put-down then store it in
    // place of the carried box, which would be lost.
    ShowTheWholeShelf();
    shoe_holder::HideAll(storage->SavedBoxParent.Get(), "StoragePlace.SavedBoxParent");
    storage->SavedBoxIndex = 0;
    StartPuttingDown();
    PlayerHoldingBox = false;
  } else {
    engine::log::Info("Storage Place------Box in Storage------Player No Box--------");
    shoe_holder::HideAll(storage->SavedBoxParent.Get(), "StoragePlace.SavedBoxParent");
    ShowTheWholeShelf();
    ShowSelectedBoxOnPlayer(storage->SavedBoxIndex);
    // None when no packed box was ever chosen for pick-up (the stored box came from
    // a table box that was never tapped again): nothing on the table to hide.
    if (ClickOnBoxToDeliver* chosen = BoxToDeliverShoes.Get()) chosen->Object().SetActive(false);
    PlayerHoldingBox = true;
    PlayerHoldingBoxIndex = storage->SavedBoxIndex;
    storage->SavedBoxIndex = 0;
  }
}

void PlayerController::StartPuttingDown() {
  SetEquals(5);
  // Due at 0.25 s, halfway through the 0.5 s turn to zero world rotation, so the assistant is
  // still turning when the box changes place.
  CallLater("KeepBoxInRack", kPutDownSeconds);
  Tweens().Start({.kind = engine::TweenKind::RotateTo,
                  .target = Object(),
                  .values = glm::vec3(0.0F),
                  .space = engine::Space::World,
                  .duration = kStorageTurnSeconds,
                  .ease = engine::Ease::Linear});
}

// With `walk` set Equals becomes 1; the arrivals pass false because they set their own value
// straight after.
void PlayerController::HideAllShoesInPlayerHand(bool walk) {
  shoe_holder::HideAll(ShoeSelectedParent.Get(), kShoesInHand);
  if (walk) SetEquals(1);
}

// Shows the box and raises the flag but leaves PlayerHoldingBoxIndex alone, so callers store the
// index themselves, as ArriveAtBoxReady and ArriveAtStorage do.
void PlayerController::ShowSelectedBoxOnPlayer(std::int32_t Index) {
  SetEquals(3);
  shoe_holder::Show(BoxesSelectedParent.Get(), Index, kBoxesInHand);
  PlayerHoldingBox = true;
  PlayTargetPageSound();
}

// Empties the hands even without a GameManager, then makes each listed open box that still exists
// active again with its shoes hidden, ready for the next packing.
void PlayerController::HideBoxinPlayerShowEmptyBox() {
  shoe_holder::HideAll(BoxesSelectedParent.Get(), kBoxesInHand);
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  for (const engine::Handle<engine::SceneObject>& open : manager->PackingBoxes_Open) {
    engine::SceneObject* box = open.Get();
    if (box == nullptr) continue;
    box->SetActive(true);
    if (const ClickOnBoxToPack* packing = box->GetComponent<ClickOnBoxToPack>())
      shoe_holder::HideAll(packing->MyShoesParent.Get(), "ClickOnBoxToPack.MyShoesParent");
  }
}

void PlayerController::GiveBoxToCustomer() {
  PlayerUnderMove = false;
  PlayerHoldingShoe = false;
  CustomerScript* customer = CustomerScriptReff.Get();
  // Within the half second the customer may have been removed, turned angry, or
  // been replaced by a tap on another one: nobody is served who was not greeted
  // for this walk.
  if (customer == nullptr || customer != handOverFor_.Get() || customer->CustomerStatus != 2) {
    engine::log::Info("PlayerController: the customer of this hand-over no longer follows; nothing handed over");
    // The box never left the hands (unless a tap gave it up meanwhile): it is
    // carried again, as after a refused box, so the player can still use it.
    if (PlayerHoldingBoxIndex > 0 && shoe_holder::ShownIndex(BoxesSelectedParent.Get()) == PlayerHoldingBoxIndex) {
      PlayerHoldingBox = true;
      SetEquals(3);
    }
    return;
  }
  // Carrying box 4 to a customer who ordered 4 empties the hands and drops the engaged customer.
  // Carrying box 2 to the same customer raises the flag again and keeps CustomerScriptReff and
  // status 2, so a later visit can try another box.
  if (PlayerHoldingBoxIndex == customer->MyOrderedShoeIndex) {
    PlayerHoldingBox = false;
    SetEquals(2);
    StartSequence(customer->ReceiveTheBox());
    HideBoxinPlayerShowEmptyBox();
    CustomerScriptReff = nullptr;
    if (SoundManager* sounds = SoundManager::Instance.Get()) sounds->Collected_Play();
  } else {
    PlayerHoldingBox = true;
    SetEquals(3);
    if (SoundManager* sounds = SoundManager::Instance.Get()) sounds->Wrong_Play();
    engine::log::Info("I Didnt order this Shoes.............");
  }
}

void PlayerController::KeepBoxInRack() {
  PlayerHoldingBox = false;
  SetEquals(2);
  if (StoragePlace* storage = TheStoragePlace("putting the box down")) {
    shoe_holder::HideAll(storage->SavedBoxParent.Get(), "StoragePlace.SavedBoxParent");
    shoe_holder::Show(storage->SavedBoxParent.Get(), PlayerHoldingBoxIndex, "StoragePlace.SavedBoxParent");
    storage->SavedBoxIndex = PlayerHoldingBoxIndex;
  }
  ShowTheWholeShelf();
  HideBoxinPlayerShowEmptyBox();
}

void PlayerController::TweenCompleted() { SetEquals(2); }

std::int32_t PlayerController::Equals() const { return equals_; }

void PlayerController::SetEquals(std::int32_t value) {
  // Kept apart from the Animator so that Equals() answers even when none is present.
  equals_ = value;
  if (engine::Animator* animator = PlayerAnim.Get()) animator->SetInteger("Equals", value);
}

void PlayerController::Face(const glm::vec3& point) {
  // Level with the assistant: a marker a little above or below the floor must
  // not tip the character over.
  const glm::vec3 from = Object().Position();
  const glm::vec3 level(point.x, from.y, point.z);
  // A point straight above, such as (2, 5, 3) seen from (2, 0, 3), levels to the assistant's own
  // position and gives no direction to look in, so the rotation is kept.
  if (glm::distance(from, level) < 1e-4F) return;
  Object().LookAt(level);
}

} // namespace game
