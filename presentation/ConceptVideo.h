#pragma once
// ConceptVideo: the hands-off sequence of the promotional recording. It reads no
// input and none of the game's state, and runs once, from its start step:
//
//   0 s      the start step asks for the customer's walk
//   5 s      the customer's object moves in a straight line to MoveCustomerPos
//   7 s      it arrives: TweenCompleted_1 sets the customer's "Equals" to 1
//   7.8 s    ShowNow: HideShoes hidden, ShowShoes shown
//   8 s      PlayNow: the assistant's "Equals" to 1, then the receptionist's
//
// The walk takes its 2 s whatever the distance; it is a tween on game time, not a
// navigation walk, and the arrival is its completion callback, delivered by name
// to this component's object. ShowNow and PlayNow are delayed calls by name.
//
// Switching the scene off before 8 s cuts the sequence short, and showing it again
// brings back nothing of what was cut (the engine's rule for switched-off objects,
// World.h):
//   before 5 s   the walk is still in its delay and never begins: the customer
//                stays where it stands and no arrival comes, so nothing follows;
//   5 s to 7 s   the walk under way settles: the customer is put on the spot at
//                once and its arrival is told then ("Equals" 1 on the customer),
//                but ShowNow and PlayNow fall due on this switched-off component
//                and are dropped;
//   7 s to 8 s   whichever of ShowNow and PlayNow has not come is dropped.
// Switching off only this object leaves the walk alone, as it is the customer's
// tween: the customer walks on and is told its arrival at 7 s, and nothing after
// that comes.
//
// A missing reference is logged with this object's name when it is first needed
// and its step is skipped; the others keep their times (without a customer or a
// spot to walk to, the arrival still comes at 7 s).

#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace engine {
class Animator;
}

namespace game {

class ConceptVideo : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ConceptVideo>& type);

  static constexpr float kWalkDelay = 5.0F;   // game seconds from the start step
  static constexpr float kWalkSeconds = 2.0F; // game seconds
  static constexpr float kShowDelay = 0.8F;   // game seconds after the arrival
  static constexpr float kPlayDelay = 1.0F;   // game seconds after the arrival

  engine::Handle<engine::Animator> Player;    // the assistant
  engine::Handle<engine::Animator> Customer;  // its object is the one that walks
  engine::Handle<engine::Animator> Reception; // the receptionist
  engine::Handle<engine::SceneObject> MoveCustomerPos;
  engine::Handle<engine::SceneObject> HideShoes; // shown until the change
  engine::Handle<engine::SceneObject> ShowShoes; // shown from the change

  void OnStart() override;

  void TweenCompleted_1();
  void ShowNow();
  void PlayNow();

private:
  void Missing(const char* field, const char* consequence) const;
  // One info line a step, with the game seconds since the start step, so a run of
  // the promo shows its own timing.
  void Said(const char* what) const;

  double startTime_ = 0.0;
};

} // namespace game
