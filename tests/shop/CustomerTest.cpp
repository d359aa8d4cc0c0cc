// Customers on the game scene, played through the input path: they come in, wait,
// are greeted and served by taps on them, pay and walk out, or leave angry; and
// the level is decided by their outcomes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioBackend.h"
#include "engine/camera/Camera.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CoinEffectScript.h"
#include "shop/CustomerScript.h"
#include "shop/ParticleCoinCollectAndFollowPath.h"
#include "shop/PlayerController.h"
#include "tests/game/GameFixture.h"
#include "ui/IngameDetails.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

class Customers : public GameTest {
protected:
  // Level 1 is the tutorial with one customer; level 2 has three, 300 to earn.
  void StartLevel(std::int32_t level) {
    GameTest::StartLevel(level);
    ASSERT_TRUE(GameManager::GameRunning);
    ASSERT_TRUE(LevelController::Instance);
  }

  static LevelController& Level() { return *LevelController::Instance; }
  static PlayerController& Player() { return *PlayerController::Instance; }
  static GameManager& Manager() { return *GameManager::Instance; }
  // The k-th customer to come in (from 1).
  static CustomerScript& Customer(std::size_t k) {
    return *Level().CustomerCharacters.at(k - 1)->GetComponent<CustomerScript>();
  }
  static engine::Handle<engine::SceneObject> ObjectOf(std::size_t k) { return Level().CustomerCharacters.at(k - 1); }
  static std::int32_t EqualsOf(const CustomerScript& customer) {
    return customer.Object().GetComponent<engine::Animator>()->GetInteger("Equals");
  }
  double Now() const { return world.GetClock().Time(); }

  // Runs frames until `done` holds; false when `seconds` of game time pass first.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Now() + seconds;
    while (!done()) {
      if (Now() > end) return false;
      Frames(1);
    }
    return true;
  }
  void WaitAtTheCounter(std::size_t k) {
    ASSERT_TRUE(
        RunUntil([k] { return ObjectOf(k) && ObjectOf(k)->ActiveInScene() && Customer(k).CustomerStatus == 1; }, 60.0))
        << "customer " << k << " never reached its standing place";
  }
  void Greet(std::size_t k) {
    WaitAtTheCounter(k);
    Tap(Customer(k).Object());
    ASSERT_TRUE(WalkUntilArrived());
    ASSERT_EQ(Customer(k).CustomerStatus, 2);
  }
  // Fetches shoe `index`, packs it and carries the packed box.
  void CarryBox(std::int32_t index) {
    Tap(Manager().ShoesInSet_Parent->Child(static_cast<std::size_t>(index) - 1));
    ASSERT_TRUE(WalkUntilArrived());
    ClickOnBoxToPack& open = *Manager().PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
    Tap(open.Object());
    ASSERT_TRUE(WalkUntilArrived());
    Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.1);
    Tap(open.BoxesForShoesReady->Child(static_cast<std::size_t>(index) - 1));
    ASSERT_TRUE(WalkUntilArrived());
    ASSERT_TRUE(Player().PlayerHoldingBox);
    ASSERT_EQ(Player().PlayerHoldingBoxIndex, index);
  }
  // The second tap on a following customer, up to the frame its hand-over ran. The
  // tap lands on its head, where a player sees a follower that stands behind a
  // customer served before it.
  void HandOver(std::size_t k) {
    engine::ScriptedInput script;
    script.Tap(ScreenPointOf(Customer(k).Object().Position() + glm::vec3(0.0F, 1.45F, 0.0F)));
    Play(std::move(script));
    ASSERT_TRUE(WalkUntilArrived());
    Seconds(PlayerController::kHandOverSeconds + 0.02);
  }
  // Runs until the following customer k has caught up with the assistant.
  bool CaughtUp(std::size_t k) {
    return RunUntil(
        [k] { return glm::distance(Customer(k).Object().Position(), Player().Object().Position()) <= 1.2F; }, 5.0);
  }
  void Serve(std::size_t k) {
    Greet(k);
    CarryBox(Customer(k).MyOrderedShoeIndex);
    ASSERT_TRUE(CaughtUp(k));
    HandOver(k);
    ASSERT_EQ(Customer(k).CustomerStatus, 3);
  }
  // The walk to pay itself is played out in the first test; here the customer is
  // set down at the payment place and its next frame finds it there.
  void ArriveToPay(std::size_t k) {
    Customer(k).Object().SetPosition(Manager().CustomerPaymentPosition->Position());
    Frames(1);
    ASSERT_EQ(Customer(k).CustomerStatus, 4);
  }
  static std::string CashText() { return IngameDetails::Instance->CoinsEarnedTxt->Text; }
  static float CashBar() { return IngameDetails::Instance->barFill->FillAmount; }
  static std::vector<std::string> PlayedClips() {
    std::vector<std::string> clips;
    for (const engine::AudioEvent& event : engine::audio::Recorder().Events())
      if (event.kind == engine::AudioEvent::Kind::Play) clips.push_back(event.clip);
    return clips;
  }
  // Where the coins of the coin flight are, in the order they were made.
  std::vector<glm::vec3> CoinPositions() const {
    std::vector<glm::vec3> found;
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (world.Root(i).Name() == "Coin") found.push_back(world.Root(i).Position());
    return found;
  }
  static int HeavyHaptics() {
    int count = 0;
    for (engine::HapticKind kind : engine::haptics::Recorder().Played())
      count += kind == engine::HapticKind::HeavyImpact ? 1 : 0;
    return count;
  }
};

TEST_F(Customers, OneCustomerIsServedFromGreetingToRemoval) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  const engine::Handle<engine::SceneObject> object = ObjectOf(1);
  WaitAtTheCounter(1);
  EXPECT_EQ(EqualsOf(customer), 1);
  EXPECT_TRUE(customer.BarDecreasing->Parent()->ActiveSelf()) << "the patience bar shows at the counter";

  Greet(1);
  EXPECT_TRUE(customer.SpeechBubble->ActiveInScene());
  EXPECT_EQ(Player().CustomerScriptReff.Get(), &customer);
  CarryBox(customer.MyOrderedShoeIndex);
  EXPECT_EQ(customer.CustomerStatus, 2);
  EXPECT_TRUE(CaughtUp(1)) << "the customer follows the assistant";
  Frames(1);
  EXPECT_EQ(EqualsOf(customer), 1) << "and stands by it";

  HandOver(1);
  EXPECT_EQ(customer.CustomerStatus, 3);
  EXPECT_EQ(Manager().SatsfiedPlayersCount, 1);
  EXPECT_EQ(EqualsOf(customer), 2);
  EXPECT_EQ(ShownShoe(*customer.MyBoxesPack), customer.MyOrderedShoeIndex);
  EXPECT_FALSE(customer.SpeechBubble->ActiveSelf());

  // The receiving pause: 1.5 s before the customer sets off to pay.
  const engine::NavAgent& agent = *customer.Object().GetComponent<engine::NavAgent>();
  const glm::vec3 payment = Manager().CustomerPaymentPosition->Position();
  const auto headsToPay = [&] {
    const glm::vec3 to = agent.Destination();
    return glm::distance(glm::vec2(to.x, to.z), glm::vec2(payment.x, payment.z)) < 0.3F;
  };
  Seconds(1.5 - 0.1);
  EXPECT_FALSE(headsToPay());
  Seconds(0.2);
  EXPECT_TRUE(headsToPay());
  // The assistant stays where it handed the box over: the customer gets past it.
  ASSERT_TRUE(RunUntil([&] { return customer.CustomerStatus == 4; }, 20.0))
      << "never reached the payment place: stands at " << customer.Object().Position().x << ","
      << customer.Object().Position().y << "," << customer.Object().Position().z << " heading for "
      << customer.Object().GetComponent<engine::NavAgent>()->Destination().x << ","
      << customer.Object().GetComponent<engine::NavAgent>()->Destination().z;
  const double paid = Now();
  EXPECT_EQ(Level().TotalCashEarned, 100);
  EXPECT_EQ(EqualsOf(customer), 3);
  EXPECT_TRUE(Manager().CashOnTable->ActiveSelf());
  EXPECT_NEAR(customer.Object().EulerAngles().y, 90.0F, 0.5F);

  // The count-up runs 2.5 s from 0 to 100 of the level's target.
  const auto target = static_cast<float>(Level().TargetCash);
  Seconds(1.25);
  EXPECT_EQ(CashText(), "50/" + std::to_string(Level().TargetCash));
  EXPECT_NEAR(CashBar(), 50.0F / target, 0.01F);
  Seconds(1.3);
  EXPECT_EQ(CashText(), "100/" + std::to_string(Level().TargetCash));
  EXPECT_FLOAT_EQ(CashBar(), 100.0F / target);

  // 3 s after paying it turns to the door and walks out on a 5 s tween.
  RunUntil([&] { return Now() >= paid + 3.0 - 0.05; }, 5.0);
  EXPECT_EQ(EqualsOf(customer), 3);
  Seconds(0.1);
  EXPECT_EQ(EqualsOf(customer), 2);
  EXPECT_FALSE(Manager().CashOnTable->ActiveSelf());
  Seconds(5.0 - 0.2);
  ASSERT_TRUE(object) << "still walking out";
  EXPECT_EQ(customer.CustomerStatus, 4);
  Seconds(0.2);
  EXPECT_FALSE(object) << "removed when the walk-out tween ends";
}

TEST_F(Customers, AWrongBoxLeavesTheCustomerFollowingAndNothingCounted) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  Greet(1);
  const std::int32_t wrong = customer.MyOrderedShoeIndex % 6 + 1;
  CarryBox(wrong);
  HandOver(1);
  EXPECT_EQ(customer.CustomerStatus, 2);
  EXPECT_EQ(Manager().SatsfiedPlayersCount + Manager().AngryPlayersCount, 0);
  EXPECT_TRUE(Player().PlayerHoldingBox);
  EXPECT_EQ(Player().CustomerScriptReff.Get(), &customer);
  Seconds(2.0);
  EXPECT_EQ(customer.CustomerStatus, 2);
  EXPECT_EQ(Level().TotalCashEarned, 0);
}

TEST_F(Customers, PatienceCountsGameTime) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  WaitAtTheCounter(1);
  const float before = customer.Patience();
  world.GetClock().SetTimeScale(2.0F);
  Frames(180); // three seconds of real time, six of game time
  world.GetClock().SetTimeScale(1.0F);
  EXPECT_NEAR(customer.Patience() - before, 4.0F * 6.0F, 0.2F);
}

TEST_F(Customers, PatienceTurnsImpatientAtTwelveAndAHalfSecondsAndAngryAfterTwentyFive) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  const engine::Handle<engine::SceneObject> object = ObjectOf(1);
  WaitAtTheCounter(1);
  const double arrived = Now();
  engine::SceneObject& emojis = *customer.EmojieParent;

  RunUntil([&] { return Now() >= arrived + 12.4; }, 20.0);
  EXPECT_EQ(EqualsOf(customer), 1);
  EXPECT_EQ(ShownShoe(emojis), 0);
  Seconds(0.2);
  EXPECT_EQ(EqualsOf(customer), 4) << "impatient";
  EXPECT_EQ(ShownShoe(emojis), 2);
  EXPECT_NEAR(customer.BarDecreasing->LocalScale().x, customer.Patience(), 1e-4F);
  EXPECT_NEAR(customer.Patience(), 50.0F, 1.0F);

  RunUntil([&] { return Now() >= arrived + 24.9; }, 20.0);
  EXPECT_EQ(customer.CustomerStatus, 1);
  EXPECT_EQ(HeavyHaptics(), 0);
  // The counter passes 100 on one frame and the customer turns angry on the next.
  ASSERT_TRUE(RunUntil([&] { return customer.Patience() > 100.0F || customer.CustomerStatus != 1; }, 0.3));
  EXPECT_EQ(customer.CustomerStatus, 1);
  Frames(1);
  EXPECT_EQ(customer.CustomerStatus, 5) << "angry";
  EXPECT_NEAR(Now() - arrived, 25.0, 0.05);
  EXPECT_EQ(Manager().AngryPlayersCount, 1);
  EXPECT_EQ(HeavyHaptics(), 1);
  EXPECT_EQ(EqualsOf(customer), 6);
  EXPECT_EQ(ShownShoe(emojis), 4);
  EXPECT_FALSE(customer.BarDecreasing->Parent()->ActiveSelf());

  // After its 4 s it walks to the exit and is removed within 0.25 of it.
  Seconds(4.0 - 0.1);
  EXPECT_EQ(EqualsOf(customer), 6);
  Seconds(0.2);
  EXPECT_EQ(EqualsOf(customer), 0);
  const glm::vec3 exit = Manager().CustomerCreatePosition->Position();
  float closest = 1e9F;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (!object) return true;
        closest = glm::distance(object->Position(), exit);
        return false;
      },
      30.0))
      << "never removed";
  EXPECT_LE(closest, 0.25F + 0.1F);
  EXPECT_EQ(Manager().AngryPlayersCount, 1) << "counted once";
}

TEST_F(Customers, ATapOnAnotherWaitingCustomerSendsTheEngagedOneAwayAngryButTheSameOneTwiceDoesNot) {
  StartLevel(2);
  CustomerScript& first = Customer(1);
  CustomerScript& second = Customer(2);
  WaitAtTheCounter(1);
  Tap(first.Object());
  Tap(first.Object());
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(first.CustomerStatus, 2);
  EXPECT_EQ(Manager().AngryPlayersCount, 0) << "the same customer tapped twice";

  WaitAtTheCounter(2);
  engine::haptics::Recorder().Clear();
  Tap(second.Object());
  EXPECT_EQ(first.CustomerStatus, 5);
  EXPECT_EQ(Manager().AngryPlayersCount, 1);
  EXPECT_EQ(HeavyHaptics(), 1);
  EXPECT_EQ(Player().CustomerScriptReff.Get(), &second);
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(second.CustomerStatus, 2);
}

// A drag pans the shop camera, so the customer stays under the finger as long as the
// view can follow it: only a drag that takes the view to its edge and on leaves the
// customer, and cancels the tap.
TEST_F(Customers, ADragPansTheViewAndOnlyOneThatLeavesTheCustomerCancelsTheTap) {
  StartLevel(2);
  WaitAtTheCounter(1);
  const engine::SceneObject& camera = At("CameraRig/Main Camera");
  const glm::vec3 from = camera.Position();
  // Straight up the screen from the customer, onto the floor beneath the HUD.
  const engine::Ray up = engine::Camera::Main(world)->ScreenToRay({ScreenPointOf(Customer(1).Object()).x, 250.0F});
  DragOff(Customer(1).Object(), up.PointAt(-up.origin.y / up.direction.y));
  EXPECT_GT(glm::distance(camera.Position(), from), 1.0F) << "the view followed the finger";
  EXPECT_FALSE(Player().PlayerUnderMove);
  EXPECT_TRUE(Player().CustomerScriptReff.IsNone());
  EXPECT_TRUE(Customer(1).BarDecreasing->Parent()->ActiveSelf());

  // A short drag: the view follows the finger all the way, the customer never leaves
  // it, and the release greets the customer.
  const glm::vec2 on = ScreenPointOf(Customer(1).Object());
  engine::ScriptedInput script;
  script.Drag(on, on + glm::vec2(60.0F, 0.0F), 10);
  Play(std::move(script));
  EXPECT_EQ(Player().CustomerScriptReff.Get(), &Customer(1)) << "the short drag was a tap on the customer";
}

TEST_F(Customers, GreetingAWaitingCustomerCostsTheCarriedBox) {
  StartLevel(2);
  CarryBox(3);
  WaitAtTheCounter(1);
  Tap(Customer(1).Object());
  EXPECT_FALSE(Player().PlayerHoldingBox);
  EXPECT_EQ(ShownShoe(*Player().BoxesSelectedParent), 0);
  EXPECT_TRUE(Player().PlayerUnderMove);
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(Customer(1).CustomerStatus, 2);
  EXPECT_FALSE(Player().PlayerHoldingBox);
}

TEST_F(Customers, AHandOverToACustomerReplacedWithinTheHalfSecondServesNobody) {
  StartLevel(2);
  CustomerScript& first = Customer(1);
  CustomerScript& second = Customer(2);
  Greet(1);
  CarryBox(first.MyOrderedShoeIndex);
  WaitAtTheCounter(2);
  // The same order, so that a hand-over to the wrong customer would be accepted.
  second.MyOrderedShoeIndex = first.MyOrderedShoeIndex;
  Tap(first.Object());
  ASSERT_TRUE(WalkUntilArrived());
  Tap(second.Object());
  Seconds(PlayerController::kHandOverSeconds);
  EXPECT_EQ(first.CustomerStatus, 5);
  EXPECT_LT(second.CustomerStatus, 3) << "not served";
  EXPECT_EQ(Manager().SatsfiedPlayersCount, 0);
}

TEST_F(Customers, AHandOverToACustomerThatTurnedAngryWithinTheHalfSecondKeepsTheBoxInHand) {
  StartLevel(2);
  CustomerScript& first = Customer(1);
  Greet(1);
  CarryBox(first.MyOrderedShoeIndex);
  Tap(first.Object());
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_FALSE(Player().PlayerHoldingBox) << "the arrival lets go of the flag for the half second";
  first.StartSequence(first.AngryAndWalkAway());
  Seconds(PlayerController::kHandOverSeconds);
  EXPECT_EQ(first.CustomerStatus, 5);
  EXPECT_EQ(Manager().SatsfiedPlayersCount, 0);
  EXPECT_TRUE(Player().PlayerHoldingBox) << "the box shown in hand is carried";
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_EQ(ShownShoe(*Player().BoxesSelectedParent), first.MyOrderedShoeIndex);
}

TEST_F(Customers, TheLastOutcomeStopsTheTimerAndTheLevelIsDecidedByCash) {
  struct Case {
    const char* what;
    bool served;
    bool won;
  };
  for (const Case& c : {Case{"served", true, true}, Case{"angry", false, false}}) {
    SCOPED_TRACE(c.what);
    StartLevel(1);
    if (c.served) {
      Serve(1);
    } else {
      WaitAtTheCounter(1);
      ASSERT_TRUE(RunUntil([] { return Customer(1).CustomerStatus == 5; }, 30.0));
    }
    EXPECT_FALSE(GameManager::RunTimer) << "the last outcome stops the timer at once";
    const float timer = Level().LevelTimer;
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Level().LevelTimer, timer);
    EXPECT_FALSE(GameManager::LevelCompletedBool || GameManager::LevelFailedBool)
        << "decided with the payment or at the end of the angry wait";
    if (c.served)
      ArriveToPay(1);
    else
      Seconds(4.0 - 1.0 + 0.05);
    EXPECT_EQ(GameManager::LevelCompletedBool, c.won);
    EXPECT_EQ(GameManager::LevelFailedBool, !c.won);
  }
}

TEST_F(Customers, AnAngryCustomersCheckWaitsForThePaymentOfTheLastServedOne) {
  StartLevel(2);
  Level().TotalCustomersInLevel = 2;
  Level().TargetCash = 100;
  Serve(1);
  // A slow walk to pay, so that the other customer's patience runs out and its
  // angry wait ends while this payment is still to come.
  engine::NavAgent& agent = *Customer(1).Object().GetComponent<engine::NavAgent>();
  const float speed = agent.Speed;
  agent.Speed = 0.01F;
  ASSERT_TRUE(RunUntil([] { return Customer(2).CustomerStatus == 5; }, 60.0));
  const double angry = Now();
  RunUntil([&] { return Now() >= angry + 4.0 + 0.05; }, 10.0);
  ASSERT_EQ(Customer(1).CustomerStatus, 3) << "the case needs the payment still to come";
  EXPECT_FALSE(GameManager::LevelFailedBool) << "judged without the payment it is owed";
  agent.Speed = speed;
  ArriveToPay(1);
  EXPECT_TRUE(GameManager::LevelCompletedBool);
  EXPECT_FALSE(GameManager::LevelFailedBool);
}

TEST_F(Customers, TwoPaymentsWithinTheCountUpSettleTheDisplayOnTheirSum) {
  StartLevel(2);
  Serve(1);
  // The first customer dawdles so that the second is served before it pays.
  engine::NavAgent& agent = *Customer(1).Object().GetComponent<engine::NavAgent>();
  agent.Speed = 0.01F;
  Serve(2);
  ArriveToPay(1);
  Seconds(1.0);
  ArriveToPay(2);
  EXPECT_EQ(Level().TotalCashEarned, 200);
  Seconds(1.0);
  EXPECT_EQ(CashText(), "140/300") << "the later count-up is written last";
  Seconds(1.6);
  EXPECT_EQ(CashText(), "200/300");
  EXPECT_FLOAT_EQ(CashBar(), 200.0F / 300.0F);
}

// The hand-over's tap left the customer's press flag set, and once served it no
// longer clears it: every later tap on it is released, and must only be answered.
// The hand-over's tap is over once its finger lifts: a later tap on the served
// customer (receiving, on the way to pay, paid) takes no press and does nothing.
TEST_F(Customers, ATapOnACustomerAlreadyServedDoesNothingItIsNeitherServedNorCountedNorPaidTwice) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  const auto tapAndExpectNothing = [&](const char* when) {
    SCOPED_TRACE(when);
    engine::SceneObject& gap = Manager().ShoesInSet_Parent->Child(0);
    gap.SetActive(false);
    const std::int32_t status = customer.CustomerStatus;
    const bool holding = Player().PlayerHoldingBox;
    engine::audio::Recorder().Clear();
    engine::haptics::Recorder().Clear();
    Tap(customer.Object());
    EXPECT_THAT(PlayedClips(), ::testing::IsEmpty());
    EXPECT_THAT(engine::haptics::Recorder().Played(), ::testing::IsEmpty());
    EXPECT_FALSE(gap.ActiveSelf()) << "the shelf is left as it was";
    EXPECT_FALSE(Player().PlayerUnderMove);
    EXPECT_TRUE(Player().CustomerScriptReff.IsNone());
    EXPECT_EQ(Player().PlayerHoldingBox, holding);
    EXPECT_EQ(customer.CustomerStatus, status);
    EXPECT_EQ(Manager().SatsfiedPlayersCount, 1);
    EXPECT_EQ(Manager().AngryPlayersCount, 0);
  };

  Serve(1);
  tapAndExpectNothing("in the receiving pause");
  // A slow walk to pay, and another box in hand: a tap taken for a hand-over
  // would send the assistant.
  engine::NavAgent& agent = *customer.Object().GetComponent<engine::NavAgent>();
  const float speed = agent.Speed;
  agent.Speed = 0.01F;
  CarryBox(customer.MyOrderedShoeIndex);
  ASSERT_EQ(customer.CustomerStatus, 3);
  tapAndExpectNothing("on the way to pay");
  agent.Speed = speed;
  ArriveToPay(1);
  tapAndExpectNothing("paid");
  Seconds(CustomerScript::kCountUpSeconds + 0.1);
  EXPECT_EQ(Level().TotalCashEarned, 100);
  EXPECT_EQ(CashText(), "100/300");
}

// A press that began while the customer followed, held while it receives its box:
// its release is only answered, with the button sound, the medium haptic and the
// refilled shelf; no one is served twice and the assistant stays.
TEST_F(Customers, APressHeldWhileTheCustomerReceivesItsBoxIsOnlyAnsweredAtItsRelease) {
  StartLevel(2);
  CustomerScript& customer = Customer(1);
  Greet(1);
  const glm::vec2 at = ScreenPointOf(customer.Object());
  stages.input.State().Queue(engine::InputEvent::TouchDown(1, at));
  Frames(1);
  Player().StartSequence(customer.ReceiveTheBox());
  ASSERT_EQ(customer.CustomerStatus, 3);
  engine::SceneObject& gap = Manager().ShoesInSet_Parent->Child(0);
  gap.SetActive(false);
  engine::audio::Recorder().Clear();
  engine::haptics::Recorder().Clear();
  stages.input.State().Queue(engine::InputEvent::TouchUp(1, at));
  Frames(1);
  EXPECT_THAT(PlayedClips(), ::testing::ElementsAre("button"));
  EXPECT_THAT(engine::haptics::Recorder().Played(), ::testing::ElementsAre(engine::HapticKind::MediumImpact));
  EXPECT_TRUE(gap.ActiveSelf()) << "the shelf is refilled";
  EXPECT_FALSE(Player().PlayerUnderMove);
  EXPECT_EQ(Manager().SatsfiedPlayersCount, 1);
}

// The pause page holds game time: a payment's coins, its count-up and the cash
// pile's bursts wait with it; the burst's flight, on real time, does not.
TEST_F(Customers, ThePausePageHoldsAPaymentsCoinsCountUpAndBurstButNotTheBurstsFlight) {
  StartLevel(2);
  Serve(1);
  ArriveToPay(1);
  const std::vector<ParticleCoinCollectAndFollowPath*> bursts = All<ParticleCoinCollectAndFollowPath>();
  ASSERT_EQ(bursts.size(), 1U);
  const engine::Handle<ParticleCoinCollectAndFollowPath> burst = bursts[0];
  const glm::vec3 from = burst->startingPosition->Position();
  const glm::vec3 onto = burst->targetPosition->Position();
  const auto allParticles = static_cast<std::size_t>(burst->totalParticlesToEmit);
  const std::size_t allCoins = CoinEffectScript::Instance->Positions->ChildCount();
  const auto allAt = [&](const glm::vec3& point) {
    std::vector<engine::Particle> live(burst->ps->ParticleCount());
    burst->ps->GetParticles(live);
    for (const engine::Particle& particle : live)
      if (glm::distance(particle.position, point) > 1e-3F) return false;
    return !live.empty();
  };

  Seconds(0.1); // some bursts and coins out, not all
  Click("Canvas/IngamePage/PauseButton");
  ASSERT_EQ(world.GetClock().TimeScale(), 0.0F);
  std::vector<glm::vec3> coins = CoinPositions();
  const std::size_t emitted = burst->ps->ParticleCount();
  const std::string cash = CashText();
  ASSERT_GE(coins.size(), 1U);
  ASSERT_LT(coins.size(), allCoins);
  ASSERT_GE(emitted, 1U);
  ASSERT_LT(emitted, allParticles);
  Frames(300);
  EXPECT_EQ(CoinPositions(), coins) << "no coin leaves, moves or goes";
  EXPECT_EQ(burst->ps->ParticleCount(), emitted);
  EXPECT_EQ(CashText(), cash);

  Click("Canvas/PausePage/CloseButton");
  ASSERT_TRUE(RunUntil([&] { return burst->ps->ParticleCount() == allParticles && !allAt(from); }, 1.0))
      << "the rest of the bursts, the hang, then the flight";
  Click("Canvas/IngamePage/PauseButton");
  coins = CoinPositions();
  ASSERT_EQ(coins.size(), allCoins);
  bool landed = false;
  for (int frame = 0; frame < 90 && burst; ++frame) {
    landed = landed || allAt(onto);
    Frames(1);
  }
  EXPECT_TRUE(landed) << "the flight lands on the pile in real time";
  EXPECT_FALSE(burst) << "and the burst goes";
  EXPECT_EQ(CoinPositions(), coins);

  Click("Canvas/PausePage/CloseButton");
  Seconds(2.0);
  EXPECT_TRUE(CoinPositions().empty());
  EXPECT_EQ(CashText(), "100/300");
}

TEST_F(Customers, TheTutorialsCustomerOrdersShoeTwoAndItsTapsMoveTheCamera) {
  StartLevel(1);
  WaitAtTheCounter(1);
  EXPECT_EQ(Customer(1).MyOrderedShoeIndex, 2);
  EXPECT_EQ(ShownShoe(*Customer(1).SpeechBubbleParent), 2);

  engine::SceneObject& camera = Manager().Object();
  const glm::vec3 before = camera.LocalPosition();
  Tap(Customer(1).Object());
  Seconds(0.45);
  EXPECT_EQ(camera.LocalPosition(), before) << "the greeting's camera move waits 0.5 s";
  Seconds(1.1);
  EXPECT_LT(glm::distance(camera.LocalPosition(), glm::vec3(40.7F, 55.7F, 41.4F)), 1e-3F);
}

TEST_F(Customers, AStandingIndexWithNoStandingPlaceIsToldAndTheCustomerStays) {
  StartLevel(2);
  Level().CharacterPositions.clear();
  ASSERT_TRUE(RunUntil([] { return ObjectOf(1)->ActiveInScene(); }, 2.0));
  const glm::vec3 entrance = ObjectOf(1)->Position();
  Seconds(5.0);
  EXPECT_TRUE(log.Contains("standing index 1 names no standing place"));
  EXPECT_LT(glm::distance(ObjectOf(1)->Position(), entrance), 0.01F);
  EXPECT_EQ(Customer(1).CustomerStatus, 0);
}

// Served customers walk to pay together from wherever they stand, through a shop
// full of customers walking in: every one gets there, pays and walks out.
TEST_F(Customers, EveryCustomerOfTheLargestLayoutBroughtInAtOnceIsServedPaysAndWalksOut) {
  StartLevel(10);
  const std::size_t customers = static_cast<std::size_t>(Level().TotalCustomersInLevel);
  while (Level().NumberOfCustomersOnScreen < Level().TotalCustomersInLevel) Level().BringNextCustomer();
  std::vector<bool> served(customers, false);
  // Each is handed its box as soon as it waits at the counter, so all walk to pay at about once.
  const bool allGone = RunUntil(
      [&] {
        bool anyLeft = false;
        for (std::size_t k = 1; k <= customers; ++k) {
          if (!ObjectOf(k)) continue;
          anyLeft = true;
          if (!served[k - 1] && Customer(k).CustomerStatus == 1) {
            served[k - 1] = true;
            Player().StartSequence(Customer(k).ReceiveTheBox());
          }
        }
        return !anyLeft;
      },
      90.0);
  for (std::size_t k = 1; k <= customers; ++k)
    if (ObjectOf(k))
      ADD_FAILURE() << "customer " << k << " still in the shop, status " << Customer(k).CustomerStatus << " at ("
                    << ObjectOf(k)->Position().x << ", " << ObjectOf(k)->Position().z << ")";
  ASSERT_TRUE(allGone);
  EXPECT_EQ(Manager().SatsfiedPlayersCount, Level().TotalCustomersInLevel);
  EXPECT_EQ(Manager().AngryPlayersCount, 0);
  EXPECT_EQ(Level().TotalCashEarned, Level().TotalCustomersInLevel * CustomerScript::kPayment);
  EXPECT_TRUE(GameManager::LevelCompletedBool);
}

} // namespace
} // namespace game::testing
