// The assistant's walk and arrival check on a small hand-built floor: markers
// placed by hand, the assistant moved by hand, no navigation.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/FixedStepRunner.h"
#include "game/GameManager.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/ShoeHolder.h"

namespace game {
namespace {

// Checks how the assistant's controller starts a walk and handles its arrival, with no navigation
// to move it. A test places a tagged marker, raises the walk flag, calls MoveToPosition and steps
// the world; the frame that finds the assistant close enough lowers the flag and acts on the
// marker's tag. Results are read from the holding flags, the model shown in hand and the "Equals"
// value. The derived fixture adds a customer for arrivals at the serving spot. The game-running
// switch is static, so the fixture sets it before each test.
class PlayerArrivalTest : public ::testing::Test {
protected:
  PlayerArrivalTest() {
    // Members are built before this body runs, so the world and its objects already exist here;
    // the components are added after the reset.
    engine::ComponentType::ResetAllStatics();
    GameManager::GameRunning = true;
    // The Animator goes on before the controller, which reports a missing one at its own creation.
    assistant.AddComponent<engine::Animator>();
    player = &assistant.AddComponent<PlayerController>();
    // Child order gives the index: the first child is shoe 1, and ShownIndex gives 0 while all are
    // hidden, as they are at the start.
    for (const char* name : {"ShoeInHand1", "ShoeInHand2", "ShoeInHand3"})
      world.CreateObject(name, &shoesInHand).SetActive(false);
    for (const char* name : {"BoxInHand1", "BoxInHand2", "BoxInHand3"})
      world.CreateObject(name, &boxesInHand).SetActive(false);
    player->ShoeSelectedParent = shoesInHand;
    player->BoxesSelectedParent = boxesInHand;
  }
  // Statics outlive the fixture, so they are reset here too, before the members and the world are
  // destroyed.
  ~PlayerArrivalTest() override { engine::ComponentType::ResetAllStatics(); }

  // The tag selects what the arrival does; the name is just a label. The world owns the marker, so
  // the reference is good until it is removed.
  engine::SceneObject& Marker(const char* tag, const glm::vec3& at) {
    engine::SceneObject& marker = world.CreateObject(std::string("Marker ") + tag);
    marker.SetTag(tag);
    marker.SetPosition(at);
    return marker;
  }
  // A tap's part: the walk flag first, then the walk.
  void WalkTo(engine::SceneObject& marker) {
    player->PlayerUnderMove = true;
    player->MoveToPosition(marker);
  }
  // Reads the animator's copy, not the controller's own. The tests expect 1 for walking
  // empty-handed, 4 for walking with goods, 3 for holding goods after an arrival, 2 for empty
  // hands after one, and 5 while a hand-over is pending.
  std::int32_t Equals() const { return assistant.GetComponent<engine::Animator>()->GetInteger("Equals"); }

  // Declared first so that it is built before the world and catches what is logged while the
  // fixture sets up; the members below need the world in turn.
  engine::CaptureSink log;
  engine::World world;
  engine::FixedStepRunner runner{world};
  engine::SceneObject& assistant = world.CreateObject("Assistant");
  engine::SceneObject& shoesInHand = world.CreateObject("ShoesInHand", &assistant);
  engine::SceneObject& boxesInHand = world.CreateObject("BoxesInHand", &assistant);
  PlayerController* player = nullptr;
};

TEST_F(PlayerArrivalTest, ArrivesWithinPointTwelveInThreeDimensionsInclusive) {
  // The next float above the limit: 0.12 itself must arrive and this must not, which pins the
  // comparison as inclusive.
  const float justAbove = std::nextafter(PlayerController::kArrivalDistance, 1.0F);
  struct Case {
    const char* what;
    glm::vec3 offset;
    bool arrives;
  };
  const Case cases[] = {
      {"exactly 0.12 along x", {0.12F, 0.0F, 0.0F}, true},
      {"exactly 0.12 straight up", {0.0F, 0.12F, 0.0F}, true},
      {"just above 0.12", {0.0F, 0.0F, justAbove}, false},
      // 0.099 on the floor, 0.121 counting the height.
      {"0.07 on every axis", {0.07F, 0.07F, 0.07F}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->PlayerHoldingShoeIndex = 2;
    // The fixture lives through the whole loop. Left true by the second case, this flag would
    // start the third walk as carrying, and Equals would read 4 instead of 1.
    player->PlayerHoldingShoe = false;
    shoe_holder::HideAll(&shoesInHand, "test");
    // From the origin, so that the distance is the offset to the last bit.
    engine::SceneObject& marker = Marker("Position_Shoe", c.offset);
    WalkTo(marker);
    runner.RunFrames(1);
    EXPECT_EQ(player->PlayerUnderMove, !c.arrives);
    EXPECT_EQ(player->PlayerHoldingShoe, c.arrives);
    EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), c.arrives ? 2 : 0);
    EXPECT_EQ(Equals(), c.arrives ? 3 : 1);
    // A case that did not arrive is still walking; end that walk before its marker is removed.
    player->PlayerUnderMove = false;
    world.Remove(marker);
  }
}

TEST_F(PlayerArrivalTest, AWalkStartsTurnedToTheMarkerOnlyBeyondPointTwo) {
  struct Case {
    float distance;
    bool turns;
  };
  const Case cases[] = {{0.2F, false}, {std::nextafter(0.2F, 1.0F), true}, {3.0F, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // With zero rotation the assistant faces +z, and the markers lie along +x, so a turn shows as
    // forward going from (0, 0, 1) to (1, 0, 0).
    assistant.SetEulerAngles(glm::vec3(0.0F));
    engine::SceneObject& marker = Marker("Position_Shoe", glm::vec3(c.distance, 0.0F, 0.0F));
    // No frame is run: the turn has to happen inside this call.
    player->MoveToPosition(marker);
    const glm::vec3 facing = assistant.Forward();
    EXPECT_NEAR(facing.x, c.turns ? 1.0F : 0.0F, 1e-4F);
    EXPECT_NEAR(facing.z, c.turns ? 0.0F : 1.0F, 1e-4F);
    world.Remove(marker);
  }
}

TEST_F(PlayerArrivalTest, AWalkStartsEmptyHandedOrCarrying) {
  engine::SceneObject& marker = Marker("Position_Shoe", glm::vec3(2.0F, 0.0F, 0.0F));
  struct Case {
    bool shoe, box;
    std::int32_t equals;
  };
  for (const Case& c : {Case{false, false, 1}, Case{true, false, 4}, Case{false, true, 4}}) {
    player->PlayerHoldingShoe = c.shoe;
    player->PlayerHoldingBox = c.box;
    player->MoveToPosition(marker);
    EXPECT_EQ(Equals(), c.equals) << "shoe " << c.shoe << ", box " << c.box;
    // The controller keeps its own value, which must agree with the animator's.
    EXPECT_EQ(player->Equals(), c.equals);
  }
}

TEST_F(PlayerArrivalTest, NoArrivalIsHandledWhileTheGameIsNotRunningAndItIsOnTheFirstFrameItRuns) {
  player->PlayerHoldingShoeIndex = 1;
  // The marker is at distance zero, so the stopped game is what holds the arrival back.
  WalkTo(Marker("Position_Shoe", assistant.Position()));
  GameManager::GameRunning = false;
  runner.RunFrames(5);
  EXPECT_TRUE(player->PlayerUnderMove);
  EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), 0);
  EXPECT_EQ(Equals(), 1);

  GameManager::GameRunning = true;
  runner.RunFrames(1);
  EXPECT_FALSE(player->PlayerUnderMove);
  EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), 1);
  EXPECT_EQ(Equals(), 3);
}

TEST_F(PlayerArrivalTest, AMarkerOfAnotherTagEndsTheWalkAndDropsTheShoeFlagOnly) {
  player->PlayerHoldingShoe = true;
  player->PlayerHoldingBox = true;
  WalkTo(Marker("Untagged", assistant.Position()));
  runner.RunFrames(1);
  EXPECT_FALSE(player->PlayerUnderMove);
  EXPECT_FALSE(player->PlayerHoldingShoe);
  EXPECT_TRUE(player->PlayerHoldingBox);
  // No branch sets a new value for this tag, so the 4 from the start of the walk stays.
  EXPECT_EQ(Equals(), 4);
}

TEST_F(PlayerArrivalTest, OnlyTheLastMarkersBranchRunsAndOnlyOnce) {
  player->PlayerHoldingShoeIndex = 1;
  engine::SceneObject& first = Marker("Position_Shoe", assistant.Position());
  engine::SceneObject& last = Marker("Position_Shoe", glm::vec3(4.0F, 0.0F, 0.0F));
  WalkTo(first);
  // The second call replaces the target, so standing on the first marker no longer counts as an
  // arrival.
  WalkTo(last);
  runner.RunFrames(3); // standing on the first marker
  EXPECT_TRUE(player->PlayerUnderMove);
  EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), 0);

  assistant.SetPosition(last.Position());
  runner.RunFrames(1);
  EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), 1);
  // Hiding the shoe makes a repeat visible: a second run of the branch would show model 1 again.
  shoe_holder::HideAll(&shoesInHand, "test");
  runner.RunFrames(3);
  EXPECT_EQ(shoe_holder::ShownIndex(&shoesInHand), 0) << "the branch ran again";
}

TEST_F(PlayerArrivalTest, AnAssistantWithoutStateMachineOrAgentSaysSoAtCreationAndStillArrives) {
  EXPECT_TRUE(log.Contains("PlayerController on 'Assistant': no NavAgent; taps walk nowhere"));
  engine::SceneObject& bare = world.CreateObject("Bare");
  auto& other = bare.AddComponent<PlayerController>();
  EXPECT_TRUE(log.Contains("PlayerController on 'Bare': no Animator; \"Equals\" drives nothing"));
  EXPECT_TRUE(log.Contains("PlayerController on 'Bare': no NavAgent; taps walk nowhere"));

  // Drops the creation messages, so the line checked at the end must come from the arrival.
  log.Clear();
  // WalkTo drives the fixture's assistant, so the same two steps are written out for this one.
  other.PlayerUnderMove = true;
  other.MoveToPosition(Marker("Position_Shoe", bare.Position()));
  runner.RunFrames(1);
  EXPECT_FALSE(other.PlayerUnderMove);
  EXPECT_TRUE(other.PlayerHoldingShoe);
  EXPECT_EQ(other.Equals(), 3) << "kept for reading though nothing animates";
  // The missing parent costs just the model in hand; the holding flag and Equals are still set.
  EXPECT_TRUE(log.Contains("shop: PlayerController.ShoeSelectedParent is not set; skipped"));
}

class CustomerArrivalTest : public PlayerArrivalTest {
protected:
  // The base constructor has already run, so the player is ready to be given its customer here.
  CustomerArrivalTest() {
    customer = &customerObject.AddComponent<CustomerScript>();
    // The assistant's side alone: the customer's own steps would choose its order and walk it.
    customer->SetEnabled(false);
    customer->SpeechBubble = bubble;
    customer->MyOrderedShoeIndex = 2;
    bubble.SetActive(false);
    player->CustomerScriptReff = customer;
  }
  // The marker lies under the assistant, so one frame is enough to arrive. Each call adds a new
  // marker.
  void ArriveAtTheServingSpot() {
    WalkTo(Marker("Position_Customer", assistant.Position()));
    runner.RunFrames(1);
  }
  engine::SceneObject& customerObject = world.CreateObject("Customer");
  engine::SceneObject& bubble = world.CreateObject("SpeechBubble", &customerObject);
  CustomerScript* customer = nullptr;
};

TEST_F(CustomerArrivalTest, AWaitingCustomerIsGreetedAndFollows) {
  // Placed along -x, away from the starting direction +z, so facing (-1, 0, 0) proves that the
  // arrival turned the assistant.
  customerObject.SetPosition(glm::vec3(-3.0F, 0.0F, 0.0F));
  customer->CustomerStatus = 1;
  player->PlayerHoldingShoe = true;
  ArriveAtTheServingSpot();
  EXPECT_TRUE(bubble.ActiveSelf());
  EXPECT_EQ(customer->CustomerStatus, 2);
  EXPECT_EQ(Equals(), 2);
  EXPECT_FALSE(player->PlayerHoldingShoe);
  EXPECT_NEAR(assistant.Forward().x, -1.0F, 1e-4F) << "the assistant faces the customer";
}

TEST_F(CustomerArrivalTest, TheHandOverComesHalfASecondAfterReachingAFollowingCustomer) {
  struct Case {
    std::int32_t carried;
    bool served;
  };
  // The order is shoe 2: box 2 is served, box 3 is refused.
  for (const Case& c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.carried);
    log.Clear();
    // Serving clears this link and moves the status to 3, so both are set again for the refused
    // case.
    player->CustomerScriptReff = customer;
    customer->CustomerStatus = 2;
    player->PlayerHoldingBox = true;
    player->PlayerHoldingBoxIndex = c.carried;
    shoe_holder::HideAll(&boxesInHand, "test");
    shoe_holder::Show(&boxesInHand, c.carried, "test");

    ArriveAtTheServingSpot();
    EXPECT_EQ(Equals(), 5);
    // The flag drops on arrival, ahead of the model; a refusal raises it again half a second
    // later.
    EXPECT_FALSE(player->PlayerHoldingBox);
    EXPECT_EQ(shoe_holder::ShownIndex(&boxesInHand), c.carried) << "the box stays in hand until the hand-over";

    // The two waits bracket the half second: nothing at 0.45 s, done by 0.55 s.
    runner.RunFor(0.45);
    EXPECT_EQ(Equals(), 5);
    runner.RunFor(0.1);
    EXPECT_EQ(player->PlayerHoldingBox, !c.served);
    EXPECT_EQ(Equals(), c.served ? 2 : 3);
    EXPECT_EQ(shoe_holder::ShownIndex(&boxesInHand), c.served ? 0 : c.carried);
    EXPECT_EQ(player->CustomerScriptReff == nullptr, c.served);
    EXPECT_EQ(customer->CustomerStatus, c.served ? 3 : 2) << "a wrong box leaves the customer following";
    EXPECT_EQ(log.Contains("I Didnt order this Shoes............."), !c.served);
  }
}

TEST_F(CustomerArrivalTest, ACustomerPayingOrLeavingOrNoneEngagedMakesTheArrivalDoNothingMore) {
  // Statuses 1 and 2 are the ones the arrival acts on; these others must end the walk and leave
  // box, status and Equals alone.
  for (std::int32_t status : {0, 3, 4, 5}) {
    SCOPED_TRACE(status);
    customer->CustomerStatus = status;
    player->PlayerHoldingBox = true;
    ArriveAtTheServingSpot();
    EXPECT_FALSE(player->PlayerUnderMove);
    EXPECT_EQ(customer->CustomerStatus, status);
    EXPECT_TRUE(player->PlayerHoldingBox);
    EXPECT_EQ(Equals(), 4);
  }
  player->CustomerScriptReff = nullptr;
  // This status would be greeted if the customer were linked, so the unchanged status and hidden
  // bubble come from the empty link.
  customer->CustomerStatus = 1;
  ArriveAtTheServingSpot();
  EXPECT_EQ(customer->CustomerStatus, 1);
  EXPECT_FALSE(bubble.ActiveSelf());
}

} // namespace
} // namespace game
