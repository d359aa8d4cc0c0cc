/*
 * Takes one customer from the walk in to its removal, as a state machine on CustomerStatus: 0
 * walks to its standing place, 1 waits while patience runs, 2 follows the assistant, 3 has its box
 * and goes to pay, 4 has paid and leaves, 5 is angry and leaves. OnFrame polls distances and time
 * to move between states, while ReceiveTheBox and AngryAndWalkAway set 3 and 5 themselves and
 * count the outcome on GameManager. The paid and the angry way out both end in TweenCompleted1,
 * which removes the object.
 */
#include "shop/CustomerScript.h"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenRequest.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "game/LevelController.h"
#include "game/SoundManager.h"
#include "shop/CoinEffectScript.h"
#include "shop/PlayerController.h"
#include "shop/ShoeHolder.h"
#include "ui/IngameDetails.h"
#include "ui/TutorialScript.h"

namespace game {

namespace {

constexpr glm::vec3 kFacingTheCounter{0.0F, 90.0F, 0.0F};
constexpr glm::vec3 kFacingTheDoor{0.0F, -90.0F, 0.0F};
constexpr float kStandTurnSeconds = 0.2F;
// The tutorial's camera, local to its parent: over the counter for the hand-over,
// and closer in on the customer once it is greeted.
constexpr glm::vec3 kTutorialHandOverCamera{40.8F, 54.7F, 38.8F};
constexpr glm::vec3 kTutorialGreetingCamera{40.7F, 55.7F, 41.4F};

constexpr std::string_view kBoxes = "CustomerScript.MyBoxesPack";

// The argument picks the GameManager field to read. The result is null without a manager or when
// that field is unset, so callers must test it.
engine::SceneObject* SharedPlace(engine::Handle<engine::SceneObject> GameManager::*place) {
  GameManager* manager = GameManager::Instance.Get();
  return manager != nullptr ? (manager->*place).Get() : nullptr;
}

// Does nothing outside a tutorial. The delay comes on top of the duration: a call with 2 and 3 has
// the camera in place 5 seconds after the tap.
void MoveTutorialCamera(const glm::vec3& position, float delay, float duration) {
  TutorialScript* tutorial = TutorialScript::Instance.Get();
  if (tutorial == nullptr) return;
  tutorial->HideHelpObject();
  if (GameManager* manager = GameManager::Instance.Get())
    manager->Tweens().Start({.kind = engine::TweenKind::MoveTo,
                             .target = manager->Object(),
                             .values = position,
                             .space = engine::Space::Local,
                             .duration = duration,
                             .delay = delay,
                             .ease = engine::Ease::Linear});
}

} // namespace

ENGINE_REGISTER_COMPONENT(CustomerScript);

void CustomerScript::Describe(engine::TypeBuilder<CustomerScript>& type) {
  type.Name("CustomerScript");
  type.Field<&CustomerScript::SpeechBubble>("SpeechBubble");
  type.Field<&CustomerScript::SpeechBubbleParent>("SpeechBubbleParent");
  type.Field<&CustomerScript::BarDecreasing>("BarDecreasing");
  type.Field<&CustomerScript::EmojieParent>("EmojieParent");
  type.Field<&CustomerScript::MyPositio>("MyPositio");
  type.Field<&CustomerScript::MyBoxesPack>("MyBoxesPack");
  type.Field<&CustomerScript::MyOrderedShoeIndex>("MyOrderedShoeIndex");
  type.Field<&CustomerScript::CustomerStatus>("CustomerStatus");
  // Delayed calls and tween callbacks find methods by these names, so "MoveOutside",
  // "TweenCompleted1" and "changeMotionBlur" must match the strings passed further down.
  type.Method<&CustomerScript::TweenCompleted>("TweenCompleted");
  type.Method<&CustomerScript::SetTalkingAnimation>("SetTalkingAnimation");
  type.Method<&CustomerScript::MoveOutside>("MoveOutside");
  type.Method<&CustomerScript::TweenCompleted1>("TweenCompleted1");
  type.Method<&CustomerScript::changeMotionBlur>("changeMotionBlur");
}

void CustomerScript::OnCreate() {
  agent = Object().GetComponent<engine::NavAgent>();
  if (!agent) engine::log::Error("CustomerScript on '" + Object().Name() + "': no NavAgent; it walks nowhere");
}

void CustomerScript::OnStart() {
  const LevelController* level = LevelController::Instance.Get();
  // MyStandingIndex counts from 1: index 3 reads entry 2. An index of 0 wraps to a huge entry
  // here, but the condition below refuses anything under 1 before the list is read.
  const auto entry = static_cast<std::size_t>(MyStandingIndex - 1);
  if (level != nullptr && MyStandingIndex >= 1 && entry < level->CharacterPositions.size())
    CustStandPos = level->CharacterPositions[entry];
  // Tests the handle, not the index, so an empty entry in CharacterPositions is reported too.
  if (!CustStandPos)
    engine::log::Error(fmt::format("CustomerScript on '{}': standing index {} names no standing place in "
                                   "LevelController.CharacterPositions; it stays where it is",
                                   Object().Name(), MyStandingIndex));
  DefineTheShoeNumber();
  CustomerAnim = Object().GetComponent<engine::Animator>();
  if (!CustomerAnim)
    engine::log::Error("CustomerScript on '" + Object().Name() + "': no Animator; \"Equals\" drives nothing");
  if (engine::SceneObject* stand = CustStandPos.Get()) {
    WalkTo(stand, "its standing place");
    CustomerUnderMove = true;
  }
  HideEmojieShowOne(0);
  ShowPatienceBar(false);
}

void CustomerScript::DefineTheShoeNumber() {
  engine::SceneObject* pictures = SpeechBubbleParent.Get();
  const int count = pictures != nullptr ? static_cast<int>(pictures->ChildCount()) : 0;
  // Drawn even when the tutorial fixes the order, so a seeded game draws the same
  // numbers whatever level it plays.
  const int drawn = engine::Random::Range(0, count);
  // Shoe indices start at 1, so a draw of 0 orders shoe 1; a tutorial orders shoe 2 whatever was
  // drawn.
  MyOrderedShoeIndex = TutorialScript::Instance ? 2 : drawn + 1;
  if (pictures == nullptr) {
    engine::log::Error("CustomerScript on '" + Object().Name() + "': no SpeechBubbleParent; it orders shoe " +
                       std::to_string(MyOrderedShoeIndex) + " with no picture");
    return;
  }
  shoe_holder::HideAll(pictures, "CustomerScript.SpeechBubbleParent");
  shoe_holder::Show(pictures, MyOrderedShoeIndex, "CustomerScript.SpeechBubbleParent");
}

// Picture numbers start at 1, and 0 leaves them hidden. EmojieParent itself is not switched on
// here, so under a hidden parent the picture stays unseen.
void CustomerScript::HideEmojieShowOne(std::int32_t show) {
  engine::SceneObject* pictures = EmojieParent.Get();
  shoe_holder::HideAll(pictures, "CustomerScript.EmojieParent");
  if (show != 0) shoe_holder::Show(pictures, show, "CustomerScript.EmojieParent");
}

// A status change made in one block counts for the blocks after it: a customer that reaches its
// stand starts to lose patience in the same frame. While GameRunning is false none of these checks
// run and patience stands still.
void CustomerScript::OnFrame() {
  if (!GameManager::GameRunning) return;
  const glm::vec3 here = Object().Position();

  if (CustomerUnderMove)
    if (engine::SceneObject* stand = CustStandPos.Get()) {
      dist = glm::distance(here, stand->Position());
      if (dist <= kStandArrival) {
        CustomerUnderMove = false;
        // Following the assistant sets CustomerUnderMove too, so a follower passing near its stand
        // gets here again; the test for status 0 keeps it from being put back to waiting. A place
        // without the tag ends the walk but does not start the patience.
        if (stand->CompareTag("CustomerStand") && CustomerStatus == 0) {
          CustomerStatus = 1;
          TweenCompleted();
          ShowPatienceBar(true);
          Tweens().Start({.kind = engine::TweenKind::RotateTo,
                          .target = Object(),
                          .values = kFacingTheCounter,
                          .space = engine::Space::World,
                          .duration = kStandTurnSeconds,
                          .ease = engine::Ease::Linear});
          if (TutorialScript* tutorial = TutorialScript::Instance.Get()) tutorial->ShowHelpObject(1);
        }
      }
    }

  // Measured again each frame, as the assistant moves. Beyond kFollowDistance the walk is aimed
  // afresh; within it the customer's own position becomes the destination, which replaces the last
  // target and so stops it.
  if (CustomerStatus == 2)
    if (const PlayerController* player = PlayerController::Instance.Get()) {
      const glm::vec3 assistant = player->Object().Position();
      dist = glm::distance(here, assistant);
      engine::NavAgent* walker = agent.Get();
      if (dist <= kFollowDistance) {
        if (engine::SceneObject* bubble = SpeechBubble.Get()) bubble->SetActive(true);
        CustomerUnderMove = false;
        SetEquals(1);
        if (walker != nullptr) walker->SetDestination(here);
      } else {
        SetEquals(0);
        CustomerUnderMove = true;
        // Short of the assistant, on the customer's own side: aimed at the assistant's
        // own spot, the follower would walk into it and push it off its way.
        if (walker != nullptr) walker->SetDestinationShortOf(assistant, kFollowStandOff);
      }
    }

  if (CustomerStatus == 3)
    if (const engine::SceneObject* payment = SharedPlace(&GameManager::CustomerPaymentPosition)) {
      dist = glm::distance(here, payment->Position());
      if (dist <= kPlaceArrival) {
        // The way out is a position tween, so the agent is stopped and its path dropped first;
        // otherwise it could go on steering the customer against the tween.
        if (engine::NavAgent* walker = agent.Get()) {
          walker->SetStopped(true);
          walker->ResetPath();
        }
        SetEquals(3);
        Object().SetEulerAngles(kFacingTheCounter);
        if (engine::SceneObject* cash = SharedPlace(&GameManager::CashOnTable)) cash->SetActive(true);
        CallLater("MoveOutside", kPayingSeconds);
        // No block of OnFrame handles 4, so the payment is taken once and not again while
        // MoveOutside is pending.
        CustomerStatus = 4;
        PaymentDoneAddCash();
      }
    }

  if (CustomerStatus == 1) {
    // Compared before it is raised: the counter passes the limit on one frame and
    // the customer turns angry on the next.
    if (timeLeft > kPatienceLimit)
      StartSequence(AngryAndWalkAway());
    else
      timeLeft += kPatiencePerSecond * Time().DeltaTime();
    if (timeLeft >= kImpatient && !ShowDullAnim) {
      ShowDullAnim = true;
      HideEmojieShowOne(2);
      SetEquals(4);
    }
    // timeLeft counts up and is itself the fill's x scale, so the bar grows as patience runs out:
    // 0.5 draws it at half its unscaled width.
    if (engine::SceneObject* bar = BarDecreasing.Get()) bar->SetLocalScale(glm::vec3(timeLeft, 0.062F, 1.0F));
  }

  // The angry customer leaves by a navigation walk, which has no completion callback here as the
  // paid customer's tween has, so its arrival is found by distance.
  if (CustomerStatus == 5)
    if (const engine::SceneObject* exit = SharedPlace(&GameManager::CustomerCreatePosition)) {
      dist = glm::distance(here, exit->Position());
      if (dist <= kPlaceArrival) TweenCompleted1();
    }
}

void CustomerScript::TweenCompleted() { SetEquals(1); }

void CustomerScript::SetTalkingAnimation() { SetEquals(5); }

// The walk out takes kWalkOutSeconds whatever the distance, and its completion removes the
// customer. The cash leaves the table even when there is no exit to walk to.
void CustomerScript::MoveOutside() {
  SetEquals(2);
  Object().SetEulerAngles(kFacingTheDoor);
  if (const engine::SceneObject* exit = SharedPlace(&GameManager::CustomerCreatePosition))
    Tweens().Start({.kind = engine::TweenKind::MoveTo,
                    .target = Object(),
                    .values = exit->Position(),
                    .space = engine::Space::World,
                    .duration = kWalkOutSeconds,
                    .ease = engine::Ease::Linear,
                    .onComplete = "TweenCompleted1"});
  else
    engine::log::Error("CustomerScript on '" + Object().Name() +
                       "': GameManager names no CustomerCreatePosition; "
                       "the paid customer stays");
  if (engine::SceneObject* cash = SharedPlace(&GameManager::CashOnTable)) cash->SetActive(false);
}

void CustomerScript::TweenCompleted1() { GetWorld().Remove(Object()); }

bool CustomerScript::PressCondition() const {
  return GameManager::GameRunning && (CustomerStatus == 1 || CustomerStatus == 2);
}

// In status 2 a tap sends the assistant over if it carries a box; in status 1 it makes this the
// customer being served. The tap is answered and the shoes are activated even when the assistant
// has nowhere to go.
void CustomerScript::Released() {
  PlayerController* player = Assistant();
  if (CustomerStatus == 2) {
    if (player != nullptr && player->PlayerHoldingBox)
      if (engine::SceneObject* marker = Marker()) {
        player->PlayerUnderMove = true;
        player->MoveToPosition(*marker);
      }
    MoveTutorialCamera(kTutorialHandOverCamera, 2.0F, 3.0F);
  } else if (CustomerStatus == 1) {
    if (player != nullptr) {
      if (engine::SceneObject* marker = Marker()) {
        player->PlayerUnderMove = true;
        player->MoveToPosition(*marker);
      }
      // Read before CustomerScriptReff is overwritten below. A different customer still waiting or
      // following is given up and leaves angry. The comparison by name keeps a second tap on the
      // same customer from angering it, so customers need distinct names.
      CustomerScript* engaged = player->CustomerScriptReff.Get();
      if (engaged != nullptr && engaged->Object().Name() != Object().Name() &&
          (engaged->CustomerStatus == 1 || engaged->CustomerStatus == 2))
        StartSequence(engaged->AngryAndWalkAway());
      if (player->PlayerHoldingBox) player->HideBoxinPlayerShowEmptyBox();
      player->PlayerHoldingBox = false;
      shoe_holder::HideAll(player->BoxesSelectedParent.Get(), "PlayerController.BoxesSelectedParent");
      player->CustomerScriptReff = this;
      player->HideAllShoesInPlayerHand(false);
      if (const GameManager* manager = GameManager::Instance.Get())
        if (const engine::SceneObject* character = manager->PlayerReff.Get())
          if (engine::Animator* animator = character->GetComponent<engine::Animator>())
            animator->SetInteger("Equals", 1);
    }
    // Hides the bar but does not end the wait: this method leaves CustomerStatus at 1, and while
    // it is 1 OnFrame goes on raising timeLeft.
    ShowPatienceBar(false);
    if (engine::SceneObject* pictures = EmojieParent.Get()) pictures->SetActive(false);
    MoveTutorialCamera(kTutorialGreetingCamera, 0.5F, 1.0F);
  }
  AnswerTap(true);
  if (GameManager* manager = GameManager::Instance.Get()) manager->ActivateAllTheShoes();
}

// Each start counts one satisfied customer, so start it once per customer. Status 3 is set before
// the wait, which ends the following and refuses further taps at once; the walk to the payment
// place begins only after kReceivingSeconds.
engine::Sequence CustomerScript::ReceiveTheBox() {
  // Hosted on the assistant: this customer may be gone when the wait ends.
  const engine::Handle<CustomerScript> self = this;
  if (GameManager* manager = GameManager::Instance.Get()) manager->SatsfiedPlayersCount += 1;
  StopTimerIfLastOutcome();
  CustomerStatus = 3;
  if (engine::SceneObject* bubble = SpeechBubble.Get()) bubble->SetActive(false);
  SetEquals(2);
  shoe_holder::HideAll(MyBoxesPack.Get(), kBoxes);
  shoe_holder::Show(MyBoxesPack.Get(), MyOrderedShoeIndex, kBoxes);
  co_await engine::WaitSeconds(kReceivingSeconds);
  if (!self) co_return;
  WalkTo(SharedPlace(&GameManager::CustomerPaymentPosition), "the payment place");
}

// Serves both a customer whose patience ran out and one given up for another. The outcome is
// counted at once, but checkLevelStatus is called only after kAngrySeconds, once the customer has
// been sent to the exit.
engine::Sequence CustomerScript::AngryAndWalkAway() {
  // Possibly hosted on another customer: this one may be gone when the wait ends.
  const engine::Handle<CustomerScript> self = this;
  if (GameManager* manager = GameManager::Instance.Get()) manager->AngryPlayersCount += 1;
  StopTimerIfLastOutcome();
  CustomerStatus = 5;
  ShowPatienceBar(false);
  if (engine::SceneObject* bubble = SpeechBubble.Get()) bubble->SetActive(false);
  // Released switches this parent off when the customer is tapped while waiting; left off, it
  // would keep the angry picture below unseen.
  if (engine::SceneObject* pictures = EmojieParent.Get()) pictures->SetActive(true);
  shoe_holder::HideAll(MyBoxesPack.Get(), kBoxes);
  SetEquals(6);
  HideEmojieShowOne(4);
  RequestHaptic(engine::HapticKind::HeavyImpact);
  co_await engine::WaitSeconds(kAngrySeconds);
  if (!self) co_return;
  SetEquals(0);
  WalkTo(SharedPlace(&GameManager::CustomerCreatePosition), "the exit");
  if (LevelController* level = LevelController::Instance.Get()) level->checkLevelStatus();
}

// The whole payment is credited before checkLevelStatus is called; the tween only counts the
// display up from the old total to the new one. Without a LevelController nothing is credited, and
// neither coins nor sound follow.
void CustomerScript::PaymentDoneAddCash() {
  LevelController* level = LevelController::Instance.Get();
  if (level == nullptr) {
    engine::log::Error("CustomerScript on '" + Object().Name() + "': no LevelController takes the payment");
    return;
  }
  const std::int32_t old = level->TotalCashEarned;
  level->TotalCashEarned = old + kPayment;
  Tweens().Start({.kind = engine::TweenKind::Value,
                  .target = Object(),
                  .from = static_cast<float>(old),
                  .to = static_cast<float>(old + kPayment),
                  .duration = kCountUpSeconds,
                  .ease = engine::Ease::Linear,
                  .onStep = "changeMotionBlur"});
  if (CoinEffectScript* coins = CoinEffectScript::Instance.Get())
    StartSequence(coins->CoinEffect());
  else
    engine::log::Error("CustomerScript on '" + Object().Name() + "': no CoinEffectScript; the payment flies no coins");
  level->checkLevelStatus();
  if (SoundManager* sounds = SoundManager::Instance.Get()) sounds->CoinsAdded_Play();
}

void CustomerScript::changeMotionBlur(float newValue) {
  const IngameDetails* hud = IngameDetails::Instance.Get();
  const LevelController* level = LevelController::Instance.Get();
  if (hud == nullptr || level == nullptr) return;
  if (hud->CoinsEarnedTxt)
    hud->CoinsEarnedTxt->SetText(
        fmt::format("{}/{}", static_cast<std::int64_t>(std::trunc(newValue)), level->TargetCash));
  // A target of 0 is reached by any cash: a full bar rather than a division by zero.
  if (hud->barFill)
    hud->barFill->SetFillAmount(level->TargetCash != 0 ? newValue / static_cast<float>(level->TargetCash) : 1.0F);
}

// Values sent here: 0 to walk empty-handed, 1 to stand, 2 with the box, 3 at the payment place, 4
// when impatient, 5 from SetTalkingAnimation, 6 when angry.
void CustomerScript::SetEquals(std::int32_t value) {
  if (engine::Animator* animator = CustomerAnim.Get()) animator->SetInteger("Equals", value);
}

// BarDecreasing is only the fill; its parent is switched so that the whole bar comes and goes.
void CustomerScript::ShowPatienceBar(bool shown) {
  if (const engine::SceneObject* fill = BarDecreasing.Get())
    if (engine::SceneObject* bar = fill->Parent()) bar->SetActive(shown);
}

// The position is read once, so a place that moves later is not followed. A missing agent is
// passed over without a message, as OnCreate has logged it.
void CustomerScript::WalkTo(const engine::SceneObject* place, const char* what) {
  engine::NavAgent* walker = agent.Get();
  if (place == nullptr) {
    engine::log::Error(fmt::format("CustomerScript on '{}': no {} to walk to; it stands", Object().Name(), what));
    return;
  }
  if (walker != nullptr) walker->SetDestination(place->Position());
}

// Call it after raising a count: in a level of 5 customers, 3 satisfied and 2 angry stop the
// timer.
void CustomerScript::StopTimerIfLastOutcome() {
  const GameManager* manager = GameManager::Instance.Get();
  const LevelController* level = LevelController::Instance.Get();
  if (manager == nullptr || level == nullptr) return;
  if (manager->SatsfiedPlayersCount + manager->AngryPlayersCount >= level->TotalCustomersInLevel)
    GameManager::RunTimer = false;
}

} // namespace game
