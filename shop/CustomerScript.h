#pragma once
// CustomerScript: one customer of a level. The level controller activates it at
// the entrance and gives it its standing place (MyStandingIndex); from then on it
// runs its own state machine on CustomerStatus, once per frame while the game runs:
//
//   0 walking in        to its standing place; within 0.12 of a "CustomerStand" place -> 1
//   1 waiting           patience rises by 4 per game second: impatient at 50, angry above 100
//   2 following         the assistant greeted it; walks after it (toward a point short of
//                       it, never at its spot), stands within 1.2 of it
//   3 going to pay      the right box was handed over; after 1.5 s walks to the payment place
//   4 paid, leaving     within 0.25 of the payment place it pays; 3 s later a 5 s walk out,
//                       removed when that walk's tween ends
//   5 leaving angry     4 s after turning angry walks to the exit, removed within 0.25 of it
//
// Each customer adds once to the game manager's served or angry count; the last
// outcome stops the level timer, and the level is decided by checkLevelStatus.
//
// A tap on it (TapTarget's press flag; taps are taken in status 1 and 2) greets it,
// or hands it the carried box; a tap on another waiting customer sends an engaged
// one away angry. Customers are told apart by their object names there.
//
// Limits: a standing index with no entry in the level's CharacterPositions is
// logged and the customer stays where it came in, at status 0, taking no taps.

#include <cstdint>

#include "engine/core/Component.h"
#include "shop/TapTarget.h"

namespace engine {
class Animator;
class NavAgent;
} // namespace engine

namespace game {

class CustomerScript : public TapTarget {
public:
  static void Describe(engine::TypeBuilder<CustomerScript>& type);

  static constexpr float kStandArrival = 0.12F;  // world units, 3D, inclusive
  static constexpr float kFollowDistance = 1.2F; // stands still this near the assistant, inclusive
  // A follower walks toward the point this far short of the assistant, so it stops
  // at kFollowDistance while still under way, two radii clear of the assistant.
  static constexpr float kFollowStandOff = 0.9F;
  static constexpr float kPlaceArrival = 0.25F;     // payment place and exit, inclusive
  static constexpr float kPatiencePerSecond = 4.0F; // patience points per game second
  static constexpr float kImpatient = 50.0F;        // reached: the impatient reaction, once
  static constexpr float kPatienceLimit = 100.0F;   // passed: angry on the next frame
  static constexpr float kReceivingSeconds = 1.5F;  // from the hand-over to the walk to pay
  static constexpr float kAngrySeconds = 4.0F;      // from turning angry to the walk out
  static constexpr float kPayingSeconds = 3.0F;     // from reaching the payment place to MoveOutside
  static constexpr float kWalkOutSeconds = 5.0F;    // the paid customer's tweened walk to the exit
  static constexpr float kCountUpSeconds = 2.5F;    // the HUD's cash count-up of one payment
  static constexpr std::int32_t kPayment = 100;

  engine::Handle<engine::SceneObject> SpeechBubble;
  engine::Handle<engine::SceneObject> SpeechBubbleParent; // one order picture per shoe
  engine::Handle<engine::SceneObject> BarDecreasing;      // its parent is the whole patience bar
  engine::Handle<engine::SceneObject> EmojieParent;       // reaction picture k is child k - 1
  // MyPositio (TapTarget): the serving spot, tagged "Position_Customer".
  engine::Handle<engine::SceneObject> MyBoxesPack;
  std::int32_t MyOrderedShoeIndex = 0;
  std::int32_t MyStandingIndex = 0; // 1-based, written by the level controller on activation
  bool CustomerUnderMove = false;
  std::int32_t CustomerStatus = 0; // 0 walking in ... 5 leaving angry

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  void DefineTheShoeNumber();
  // Hides every reaction picture, then shows picture `show` (1-based); 0 shows none.
  void HideEmojieShowOne(std::int32_t show);
  void TweenCompleted();
  void SetTalkingAnimation();
  void MoveOutside();
  void TweenCompleted1();

  // The customer's side of a hand-over of the right box, hosted on the assistant.
  engine::Sequence ReceiveTheBox();
  // Hosted on this customer (patience) or on the customer tapped instead of it.
  engine::Sequence AngryAndWalkAway();
  void PaymentDoneAddCash();
  // The cash count-up's step: the HUD's cash text and bar at `newValue` of the target.
  void changeMotionBlur(float newValue);

  float Patience() const { return timeLeft; }

protected:
  bool PressCondition() const override;
  void Released() override;
  bool LeaveClears() const override { return CustomerStatus == 1 || CustomerStatus == 2; }

private:
  void SetEquals(std::int32_t value);
  void ShowPatienceBar(bool shown);
  // A walk to `place`; a missing place or agent is logged and the customer stands.
  void WalkTo(const engine::SceneObject* place, const char* what);
  // Once every customer of the level has an outcome, the level timer stops.
  static void StopTimerIfLastOutcome();

  engine::Handle<engine::Animator> CustomerAnim;
  engine::Handle<engine::NavAgent> agent;
  engine::Handle<engine::SceneObject> CustStandPos;
  float dist = 0.0F;
  bool ShowDullAnim = false;
  float timeLeft = 0.0F;
};

} // namespace game
