// The assistant on the game scene, played through the input path: a finger taps a
// target, the press dispatch sends the assistant, the navigation walks it there,
// and the arrival shows what the player sees and hears.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/audio/AudioBackend.h"
#include "game/GameManager.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

class ShopFloorPlay : public GameTest {
protected:
  // Level 2 has no tutorial; level 1 is the tutorial.
  void StartLevel(std::int32_t level) {
    GameTest::StartLevel(level);
    ASSERT_TRUE(GameManager::GameRunning);
    ASSERT_TRUE(PlayerController::Instance);
    ASSERT_EQ(TutorialScript::Instance.IsNone(), level != 1);
  }

  PlayerController& Player() const { return *PlayerController::Instance; }
  engine::SceneObject& Shelf() const { return *GameManager::Instance->ShoesInSet_Parent; }
  engine::SceneObject& ShelfShoe(std::int32_t index) const {
    return Shelf().Child(static_cast<std::size_t>(index) - 1);
  }
  engine::SceneObject& ShoesInHand() const { return *Player().ShoeSelectedParent; }
  engine::SceneObject& BoxesInHand() const { return *Player().BoxesSelectedParent; }
  ClickOnBoxToPack& OpenBox() const {
    return *GameManager::Instance->PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
  }
  ClickOnBoxToDeliver& PackedBox(std::int32_t index) const {
    return *OpenBox()
                .BoxesForShoesReady->Child(static_cast<std::size_t>(index) - 1)
                .GetComponent<ClickOnBoxToDeliver>();
  }
  StoragePlace& Storage() const { return *GameManager::Instance->StoragePlaceReff; }

  // The shoe indexes the shelf is missing.
  std::vector<std::int32_t> ShelfGaps() const {
    std::vector<std::int32_t> gaps;
    for (std::size_t i = 0; i < Shelf().ChildCount(); ++i)
      if (!Shelf().Child(i).ActiveSelf()) gaps.push_back(static_cast<std::int32_t>(i) + 1);
    return gaps;
  }
  // How often a sound of the sound manager has started since the recorder was cleared.
  static int Plays(const std::string& sound) {
    int plays = 0;
    for (const engine::AudioEvent& event : engine::audio::Recorder().Events())
      plays += event.kind == engine::AudioEvent::Kind::Play && event.object == sound ? 1 : 0;
    return plays;
  }
  // The tutorial step whose speech text shows; 0 for none.
  static int HintShown() {
    const TutorialScript& tutorial = *TutorialScript::Instance;
    for (std::size_t i = 0; i < tutorial.SpeechTextArray.size(); ++i)
      if (tutorial.SpeechTextArray[i]->ActiveInScene()) return static_cast<int>(i) + 1;
    return 0;
  }

  // A tap, then the walk to its arrival, with the sounds recorded from the tap on
  // (taps sound the button click; arrivals the others). A marker the assistant
  // already stands on is reached in the tap's own frame.
  void TapAndArrive(const engine::SceneObject& target) {
    engine::audio::Recorder().Clear();
    Tap(target);
    ASSERT_TRUE(WalkUntilArrived()) << "the assistant did not reach '" << target.Name() << "'";
  }
  // Fetches shoe k, packs it at the first open box and waits for the packed box to
  // take presses.
  void PackShoe(std::int32_t index) {
    TapAndArrive(ShelfShoe(index));
    TapAndArrive(OpenBox().Object());
    Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.1);
  }
  // Carries packed box k from the table.
  void PickUpBox(std::int32_t index) {
    PackShoe(index);
    TapAndArrive(PackedBox(index).Object());
  }
};

TEST_F(ShopFloorPlay, TakingAShoeShowsItInHandLeavesItsGapOnTheShelfAndSounds) {
  StartLevel(2);
  TapAndArrive(ShelfShoe(3));
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_TRUE(Player().PlayerHoldingShoe);
  EXPECT_FALSE(Player().PlayerHoldingBox);
  EXPECT_EQ(ShownShoe(ShoesInHand()), 3);
  EXPECT_EQ(ShelfGaps(), std::vector<std::int32_t>{3});
  EXPECT_EQ(Plays("TargetPageSound"), 1);

  // Another shoe: the first leaves the hand and its gap closes as the new one is taken.
  TapAndArrive(ShelfShoe(5));
  EXPECT_EQ(ShownShoe(ShoesInHand()), 5);
  int shown = 0;
  for (std::size_t i = 0; i < ShoesInHand().ChildCount(); ++i) shown += ShoesInHand().Child(i).ActiveSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ShelfGaps(), std::vector<std::int32_t>{5});
}

TEST_F(ShopFloorPlay, PackingEmptiesTheHandsClosesTheGapAndHalfASecondLaterThePackedBoxStands) {
  StartLevel(2);
  TapAndArrive(ShelfShoe(2));
  TapAndArrive(OpenBox().Object());
  EXPECT_EQ(AssistantEquals(), 2);
  EXPECT_FALSE(Player().PlayerHoldingShoe);
  EXPECT_EQ(ShownShoe(ShoesInHand()), 0);
  EXPECT_TRUE(ShelfGaps().empty());
  EXPECT_EQ(ShownShoe(*OpenBox().MyShoesParent), 2);
  EXPECT_EQ(Player().PlayerHoldingShoeIndex, 2) << "the packing reads it";

  Seconds(0.45);
  EXPECT_TRUE(OpenBox().Object().ActiveInScene());
  EXPECT_EQ(ShownShoe(*OpenBox().BoxesForShoesReady), 0);
  Seconds(0.1);
  EXPECT_FALSE(OpenBox().Object().ActiveInScene());
  EXPECT_EQ(ShownShoe(*OpenBox().BoxesForShoesReady), 2);
}

TEST_F(ShopFloorPlay, ShoeChosenDuringThePackingIsTheOneWhoseBoxIsPacked) {
  StartLevel(2);
  TapAndArrive(ShelfShoe(2));
  TapAndArrive(OpenBox().Object());
  Tap(ShelfShoe(6));
  Seconds(0.6);
  EXPECT_EQ(ShownShoe(*OpenBox().BoxesForShoesReady), 6);
}

TEST_F(ShopFloorPlay, PickingUpAPackedBoxPutsItInHandAndTakesItOffTheTable) {
  StartLevel(2);
  PickUpBox(4);
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_TRUE(Player().PlayerHoldingBox);
  EXPECT_FALSE(Player().PlayerHoldingShoe);
  EXPECT_EQ(Player().PlayerHoldingBoxIndex, 4);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 4);
  EXPECT_FALSE(PackedBox(4).Object().ActiveSelf());
  EXPECT_EQ(Plays("TargetPageSound"), 2) << "shown in hand, then once more as it is taken";
}

TEST_F(ShopFloorPlay, AtAnEmptyStorageTheBoxIsPutDownAfterAQuarterSecondWhileTheAssistantTurnsToIt) {
  StartLevel(2);
  PickUpBox(4);
  Player().Object().SetEulerAngles({0.0F, 70.0F, 0.0F});
  TapAndArrive(Storage().Object());
  EXPECT_EQ(AssistantEquals(), 5);
  EXPECT_FALSE(Player().PlayerHoldingBox);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 4) << "the box stays in hand until it is put down";
  EXPECT_EQ(Storage().SavedBoxIndex, 0);

  Seconds(0.2);
  EXPECT_EQ(ShownShoe(*Storage().SavedBoxParent), 0);
  Seconds(0.1);
  EXPECT_EQ(AssistantEquals(), 2);
  EXPECT_EQ(ShownShoe(*Storage().SavedBoxParent), 4);
  EXPECT_EQ(Storage().SavedBoxIndex, 4);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 0);
  EXPECT_TRUE(OpenBox().Object().ActiveInScene()) << "the packing table is reset";
  EXPECT_EQ(ShownShoe(*OpenBox().MyShoesParent), 0);
  EXPECT_GT(glm::length(Player().Object().EulerAngles()), 1.0F) << "the turn takes half a second";

  Seconds(0.25);
  EXPECT_NEAR(std::abs(glm::dot(Player().Object().Rotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F))), 1.0F, 1e-4F)
      << "the assistant stands at world rotation (0, 0, 0)";
}

// The stored box is discarded, index and all, when the carried one is put down
// over it, so a second tap on the storage place within the quarter second cannot
// take the discarded box back and lose the carried one.
TEST_F(ShopFloorPlay, AFullStorageAndACarriedBoxSwapsNothingTheStoredBoxIsGoneAndNoTapLosesTheCarriedOne) {
  for (const bool tappedAgain : {false, true}) {
    SCOPED_TRACE(tappedAgain ? "tapped again during the put-down" : "left to put down");
    StartLevel(2);
    PickUpBox(4);
    TapAndArrive(Storage().Object());
    Seconds(0.3);
    ASSERT_EQ(Storage().SavedBoxIndex, 4);

    PickUpBox(1);
    TapAndArrive(Storage().Object());
    EXPECT_EQ(ShownShoe(*Storage().SavedBoxParent), 0) << "the stored box is discarded at once";
    EXPECT_EQ(Storage().SavedBoxIndex, 0);
    EXPECT_EQ(AssistantEquals(), 5);
    if (tappedAgain) Tap(Storage().Object());
    Seconds(0.3);
    EXPECT_EQ(ShownShoe(*Storage().SavedBoxParent), 1);
    EXPECT_EQ(Storage().SavedBoxIndex, 1);
    EXPECT_FALSE(Player().PlayerHoldingBox);
    EXPECT_EQ(ShownShoe(BoxesInHand()), 0);
  }
}

TEST_F(ShopFloorPlay, EmptyHandsTakeTheStoredBoxAndTheLastChosenPackedBoxIsHidden) {
  StartLevel(2);
  PickUpBox(4);
  TapAndArrive(Storage().Object());
  Seconds(0.3);
  // The table shows packed box 2 again, as a later packing would.
  PackShoe(2);
  ASSERT_TRUE(PackedBox(2).Object().ActiveInScene());
  Player().BoxToDeliverShoes = PackedBox(2);

  log.Clear();
  TapAndArrive(Storage().Object());
  EXPECT_TRUE(log.Contains("Storage Place------Box in Storage------Player No Box--------"));
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_TRUE(Player().PlayerHoldingBox);
  EXPECT_EQ(Player().PlayerHoldingBoxIndex, 4);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 4);
  EXPECT_EQ(Storage().SavedBoxIndex, 0);
  EXPECT_EQ(ShownShoe(*Storage().SavedBoxParent), 0);
  EXPECT_FALSE(PackedBox(2).Object().ActiveSelf());
  EXPECT_EQ(Plays("TargetPageSound"), 1);
}

TEST_F(ShopFloorPlay, AStoredBoxIsTakenWhenNoPackedBoxWasEverChosen) {
  StartLevel(2);
  // A box already on the storage place as the level starts: nothing was ever picked up.
  Storage().SavedBoxIndex = 3;
  Storage().SavedBoxParent->Child(2).SetActive(true);
  ASSERT_FALSE(Player().BoxToDeliverShoes);

  TapAndArrive(Storage().Object());
  EXPECT_TRUE(Player().PlayerHoldingBox);
  EXPECT_EQ(Player().PlayerHoldingBoxIndex, 3);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 3);
  EXPECT_EQ(Storage().SavedBoxIndex, 0);
}

TEST_F(ShopFloorPlay, ARedirectedWalkRunsOnlyTheLastMarkersBranchAndOnce) {
  StartLevel(2);
  // The assistant starts by the last shoe's marker: it walks away along the shelf
  // toward the first, and is sent back before it gets there.
  Tap(ShelfShoe(1));
  Frames(20);
  ASSERT_TRUE(Player().PlayerUnderMove);
  ASSERT_GT(
      glm::distance(Player().Object().Position(), ShelfShoe(6).GetComponent<ClickOnShoes>()->MyPositio->Position()),
      0.3F);
  TapAndArrive(ShelfShoe(6));
  Seconds(2.0);
  EXPECT_EQ(Plays("TargetPageSound"), 1);
  EXPECT_EQ(ShownShoe(ShoesInHand()), 6);
  EXPECT_EQ(ShelfGaps(), std::vector<std::int32_t>{6});
}

TEST_F(ShopFloorPlay, APressDraggedOffAnotherShoeLeavesTheWalkUnderWayAsItWas) {
  StartLevel(2);
  Tap(ShelfShoe(1));
  glm::vec3 floor = (ShelfShoe(4).Position() + OpenBox().Object().Position()) * 0.5F;
  floor.y = 0.0F;
  DragOff(ShelfShoe(4), floor);
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(ShownShoe(ShoesInHand()), 1);
  EXPECT_EQ(ShelfGaps(), std::vector<std::int32_t>{1});
}

TEST_F(ShopFloorPlay, AShoeIndexWithNoModelIsLoggedOnceAndTheArrivalGoesOnWithoutIt) {
  StartLevel(2);
  ClickOnShoes& broken = *ShelfShoe(2).GetComponent<ClickOnShoes>();
  broken.ShoeIndex = 9;
  TapAndArrive(broken.Object());
  const std::string models = " (" + std::to_string(Shelf().ChildCount()) + " models); skipped";
  EXPECT_TRUE(log.Contains("shop: PlayerController.ShoeSelectedParent '" + ShoesInHand().Name() +
                           "' has no model for shoe 9" + models));
  EXPECT_TRUE(
      log.Contains("shop: GameManager.ShoesInSet_Parent '" + Shelf().Name() + "' has no model for shoe 9" + models));
  EXPECT_EQ(ShownShoe(ShoesInHand()), 0);
  EXPECT_TRUE(ShelfGaps().empty());
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_EQ(Plays("TargetPageSound"), 1);

  log.Clear();
  TapAndArrive(ShelfShoe(5));
  TapAndArrive(broken.Object());
  for (const std::string& line : log.Texts())
    EXPECT_EQ(line.find("shoe 9"), std::string::npos) << "told again: " << line;
}

TEST_F(ShopFloorPlay, AWalkWhileTheGameStandsStillArrivesOnTheFirstFrameItRunsAgain) {
  StartLevel(2);
  Tap(ShelfShoe(3));
  ASSERT_TRUE(Player().PlayerUnderMove);
  GameManager::GameRunning = false;
  Seconds(10.0);
  EXPECT_TRUE(Player().PlayerUnderMove) << "no arrival is handled while the game does not run";
  EXPECT_EQ(ShownShoe(ShoesInHand()), 0);

  GameManager::GameRunning = true;
  Frames(1);
  EXPECT_FALSE(Player().PlayerUnderMove);
  EXPECT_EQ(ShownShoe(ShoesInHand()), 3);
  EXPECT_EQ(AssistantEquals(), 3);
}

TEST_F(ShopFloorPlay, InTheTutorialTheShoeShowsHintThreeAndPullsTheCameraBackThenPackingShowsHintFour) {
  StartLevel(1);
  ClickOnShoes* marked = nullptr;
  for (std::size_t i = 0; i < Shelf().ChildCount() && marked == nullptr; ++i)
    if (auto* shoe = Shelf().Child(i).GetComponent<ClickOnShoes>(); shoe != nullptr && shoe->HelpShoesClickable)
      marked = shoe;
  ASSERT_NE(marked, nullptr) << "the tutorial marks a shelf shoe";

  // Under a moved parent, so that only a tween in local coordinates lands there.
  engine::SceneObject& camera = GameManager::Instance->Object();
  engine::SceneObject& rig = world.CreateObject("CameraRig");
  rig.SetPosition({5.0F, -3.0F, 2.0F});
  camera.SetParent(&rig, true);
  const glm::vec3 from = camera.LocalPosition();
  const glm::vec3 to = PlayerController::kTutorialCameraPosition;
  ASSERT_GT(glm::distance(from, to), 1.0F);
  TapAndArrive(marked->Object());
  EXPECT_EQ(HintShown(), 3);

  Seconds(0.9);
  EXPECT_LT(glm::distance(camera.LocalPosition(), from), 1e-3F) << "the camera waits a second";
  Seconds(0.6); // 1.5 s: halfway, linearly
  EXPECT_LT(glm::distance(camera.LocalPosition(), (from + to) * 0.5F), 0.05F * glm::distance(from, to));
  Seconds(0.6);
  EXPECT_LT(glm::distance(camera.LocalPosition(), glm::vec3(38.0F, 54.0F, 43.0F)), 1e-3F);
  EXPECT_LT(glm::distance(camera.Position(), glm::vec3(43.0F, 51.0F, 45.0F)), 1e-3F);

  TapAndArrive(OpenBox().Object());
  EXPECT_EQ(HintShown(), 4);
}

// Customers come with their own behaviour; until their taps exist, the walk to a
// serving spot is started as a customer tap starts it.
class ServingOnTheShopFloor : public ShopFloorPlay {
protected:
  void BringInTheFirstCustomer(std::int32_t level) {
    StartLevel(level);
    Seconds(1.1); // the level brings its first customer in 1 s after the start
    customer = LevelCustomer();
    ASSERT_NE(customer, nullptr);
    ASSERT_TRUE(customer->Object().ActiveInScene());
    customer->MyOrderedShoeIndex = 2;
    customer->CustomerStatus = 1;
    Player().CustomerScriptReff = customer;
  }
  CustomerScript* LevelCustomer() const {
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (engine::SceneObject* customers = world.Root(i).FindChild("Customers"))
        return customers->Child(0).GetComponent<CustomerScript>();
    return nullptr;
  }
  void WalkToTheCustomer() {
    engine::audio::Recorder().Clear();
    Player().PlayerUnderMove = true;
    Player().MoveToPosition(*customer->MyPositio);
    ASSERT_TRUE(WalkUntilArrived()) << "the assistant did not reach the serving spot";
  }
  // On the serving spot with the back to the customer: only the arrival's own turn
  // can make it face the customer (a walk's last steps turn it roughly that way).
  void StandOnTheSpotWithTheBackToTheCustomer() {
    engine::SceneObject& assistant = Player().Object();
    assistant.SetPosition(customer->MyPositio->Position());
    const glm::vec3 away = 2.0F * assistant.Position() - customer->Object().Position();
    assistant.LookAt(glm::vec3(away.x, assistant.Position().y, away.z));
    ASSERT_FALSE(FacesTheCustomer());
  }
  bool FacesTheCustomer() const {
    glm::vec3 toCustomer = customer->Object().Position() - Player().Object().Position();
    toCustomer.y = 0.0F;
    return glm::dot(glm::normalize(toCustomer), Player().Object().Forward()) > 0.999F;
  }

  CustomerScript* customer = nullptr;
};

TEST_F(ServingOnTheShopFloor, GreetingAWaitingCustomerShowsItsBubbleAndItFollows) {
  BringInTheFirstCustomer(2);
  StandOnTheSpotWithTheBackToTheCustomer();
  WalkToTheCustomer();
  EXPECT_TRUE(customer->SpeechBubble->ActiveSelf());
  EXPECT_EQ(customer->CustomerStatus, 2);
  EXPECT_EQ(AssistantEquals(), 2);
  EXPECT_TRUE(FacesTheCustomer());
}

TEST_F(ServingOnTheShopFloor, InTheTutorialGreetingTheCustomerShowsHintTwo) {
  BringInTheFirstCustomer(1);
  WalkToTheCustomer();
  EXPECT_EQ(HintShown(), 2);
}

TEST_F(ServingOnTheShopFloor, AWrongBoxIsRefusedWithItsSoundAndTheRightOneIsTaken) {
  BringInTheFirstCustomer(2);
  WalkToTheCustomer();
  PickUpBox(3);
  log.Clear();
  StandOnTheSpotWithTheBackToTheCustomer();
  WalkToTheCustomer();
  EXPECT_EQ(AssistantEquals(), 5);
  EXPECT_TRUE(FacesTheCustomer());
  EXPECT_EQ(ShownShoe(BoxesInHand()), 3) << "the box stays in hand until the hand-over";
  Seconds(0.45);
  EXPECT_EQ(Plays("Wrong"), 0);
  Seconds(0.1);
  EXPECT_EQ(Plays("Wrong"), 1);
  EXPECT_TRUE(log.Contains("I Didnt order this Shoes............."));
  EXPECT_EQ(AssistantEquals(), 3);
  EXPECT_TRUE(Player().PlayerHoldingBox);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 3);
  EXPECT_EQ(customer->CustomerStatus, 2);
  EXPECT_EQ(Player().CustomerScriptReff, engine::Handle<CustomerScript>(customer));

  customer->MyOrderedShoeIndex = 3; // read at the hand-over, not at the greeting
  WalkToTheCustomer();
  Seconds(0.55);
  EXPECT_EQ(Plays("Collected"), 1);
  EXPECT_EQ(Plays("Wrong"), 0);
  EXPECT_EQ(AssistantEquals(), 2);
  EXPECT_FALSE(Player().PlayerHoldingBox);
  EXPECT_EQ(ShownShoe(BoxesInHand()), 0);
  EXPECT_FALSE(Player().CustomerScriptReff);
  for (const engine::Handle<engine::SceneObject>& open : GameManager::Instance->PackingBoxes_Open)
    EXPECT_TRUE(open->ActiveInScene()) << open->Name() << " is shown again on the packing table";
}

} // namespace
} // namespace game::testing
