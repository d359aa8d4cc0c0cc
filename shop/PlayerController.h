#pragma once
// PlayerController: the shop assistant. Taps on the shop floor hand it a
// destination marker (MoveToPosition); each frame it checks whether it has
// arrived, and the marker's tag decides what the arrival does: take a shoe from
// the shelf, pack it, greet or serve a customer, pick up a packed box, put a box
// into the storage place or take it out. It is the one place where carried items
// change hands; the tap targets only decide whether a walk may start.
//
// What it carries: nothing, one shoe (PlayerHoldingShoe, index
// PlayerHoldingShoeIndex) or one packed box (PlayerHoldingBox, index
// PlayerHoldingBoxIndex), never both. The model of shoe index k is child k - 1
// of every per-shoe holder; a step that meets an index outside its holder logs it
// and leaves that holder as it is.
//
// Limits: turns toward a marker or a customer are about the vertical axis only,
// so a marker off the floor's height never tips the character. A hand-over whose
// customer no longer follows (removed, angry, or no longer the engaged one after
// the half second) hands nothing over: the walk and the shoe flag are cleared, and
// a box still shown in the hands is carried again.

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class NavAgent;
} // namespace engine

namespace game {

class ClickOnBoxToPack;
class ClickOnBoxToDeliver;
class CustomerScript;

class PlayerController : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<PlayerController>& type);

  static constexpr float kArrivalDistance = 0.12F; // world units, 3D, inclusive
  static constexpr float kTurnDistance = 0.2F;     // this near or nearer a walk starts without turning
  static constexpr float kHandOverSeconds = 0.5F;  // from reaching a following customer to the hand-over
  static constexpr float kPutDownSeconds = 0.25F;  // from reaching the storage place to the box standing there
  static constexpr float kStorageTurnSeconds = 0.5F;
  // Where the tutorial's camera goes once the first shoe is taken: local to the camera's parent.
  static constexpr glm::vec3 kTutorialCameraPosition{38.0F, 54.0F, 43.0F};

  static inline engine::Handle<PlayerController> Instance;

  // Run-time state that other components read and write (not scene settings).
  bool PlayerUnderMove = false;
  bool PlayerHoldingShoe = false;
  bool PlayerHoldingBox = false;
  engine::Handle<ClickOnBoxToPack> BoxToPackShoes;
  engine::Handle<ClickOnBoxToDeliver> BoxToDeliverShoes;
  engine::Handle<CustomerScript> CustomerScriptReff;
  // Scene settings.
  std::int32_t PlayerHoldingShoeIndex = 0;
  std::int32_t PlayerHoldingBoxIndex = 0;
  engine::Handle<engine::SceneObject> ShoeSelectedParent;
  engine::Handle<engine::SceneObject> BoxesSelectedParent;
  engine::Handle<engine::SceneObject> EffectObject; // declared for the scene; nothing reads it

  void OnCreate() override;
  void OnFrame() override;

  void MoveToPosition(engine::SceneObject& MovePos);
  void HideAllShoesInPlayerHand(bool walk);
  void ShowSelectedBoxOnPlayer(std::int32_t Index);
  void HideBoxinPlayerShowEmptyBox();
  void GiveBoxToCustomer();
  void KeepBoxInRack();
  void TweenCompleted();

  // The assistant's "Equals" as last set; 0 before the first.
  std::int32_t Equals() const;

private:
  void SetEquals(std::int32_t value);
  // Turns the assistant about its vertical axis toward `point`; its tilt stays.
  void Face(const glm::vec3& point);
  void ArriveAtShoe();
  void ArriveAtBox();
  void ArriveAtCustomer();
  void ArriveAtBoxReady();
  void ArriveAtStorage();
  // Puts the carried box down at the storage place in 0.25 s, turning the assistant
  // to the place's rotation meanwhile.
  void StartPuttingDown();

  engine::Handle<engine::Animator> PlayerAnim;
  engine::Handle<engine::NavAgent> agent;
  float speed = 0.0F;                                 // declared for the scene; nothing reads it
  [[maybe_unused]] bool CharacterHittingWall = false; // declared; nothing reads or writes it
  engine::Handle<engine::SceneObject> moveToObj;
  engine::Handle<CustomerScript> handOverFor_; // the customer the pending hand-over was walked to
  float dist = 0.0F;
  std::int32_t equals_ = 0;
  bool reportedNoMarker_ = false;
};

} // namespace game
