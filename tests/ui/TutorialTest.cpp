#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/ui/UIText.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

using Tutorial = GameTest;

TEST_F(Tutorial, OnlyTheTutorialLayoutCarriesTheHints) {
  Start(); // first run: level 1, the tutorial
  ASSERT_TRUE(TutorialScript::Instance);
  WriteSave({2, 4, 0, 1, 1});
  world.ReloadScene();
  Frames(1);
  EXPECT_FALSE(TutorialScript::Instance) << "after a reload into another level the handle reads none";
}

// Within a small tolerance in every coordinate.
::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected) {
  if (glm::all(glm::epsilonEqual(actual, expected, 1e-4F))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST_F(Tutorial, AStepShowsTheHandAtItsPoseWithItsSpeechTextOnly) {
  Start();
  // Poses turned each its own way under a moved and turned parent, so that only
  // the world pose, position and rotation both, puts the hand where it belongs.
  TutorialScript& tutorial = *TutorialScript::Instance;
  ASSERT_EQ(tutorial.HelpPositionsArray.size(), 5U);
  engine::SceneObject& poses = At("Level1/Tutorial/Poses");
  poses.SetLocalPosition({1.5F, 0.0F, -2.0F});
  poses.SetLocalEulerAngles({0.0F, 40.0F, 0.0F});
  for (int k = 1; k <= 5; ++k)
    tutorial.HelpPositionsArray.at(static_cast<std::size_t>(k - 1))
        ->SetLocalEulerAngles({10.0F * static_cast<float>(k), -25.0F * static_cast<float>(k), 5.0F});
  const glm::vec3 probe{0.3F, 0.5F, 1.0F}; // a direction turned by the whole rotation

  for (int step : {1, 3, 5, 5}) {
    tutorial.ShowHelpObject(step);
    EXPECT_TRUE(ShownAt("Level1/Tutorial/Hand"));
    const engine::SceneObject& hand = At("Level1/Tutorial/Hand");
    const engine::SceneObject& pose = *tutorial.HelpPositionsArray.at(static_cast<std::size_t>(step - 1));
    EXPECT_TRUE(Near(hand.Position(), pose.Position())) << "step " << step;
    EXPECT_TRUE(Near(hand.Rotation() * probe, pose.Rotation() * probe)) << "step " << step;
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(ShownAt("Level1/Tutorial/Speech/Speech" + std::to_string(k)), k == step) << step << " " << k;
  }
  tutorial.HideHelpObject();
  EXPECT_FALSE(ShownAt("Level1/Tutorial/Hand"));
  EXPECT_TRUE(ShownAt("Level1/Tutorial/Speech/Speech5")) << "hiding the hand leaves the text";
  tutorial.ShowHelpObject(6);
  EXPECT_TRUE(log.Contains("tutorial: no step 6"));
}

class TutorialPlay : public GameTest {
protected:
  // The tutorial level with its hand's poses each at a still place of its own: the
  // layout puts some at the same one and rides one on the customer, and a hand at
  // the wrong step's pose must show.
  void StartTheTutorial() {
    StartLevel(1);
    ASSERT_TRUE(TutorialScript::Instance);
    std::vector<engine::Handle<engine::SceneObject>>& poses = TutorialScript::Instance->HelpPositionsArray;
    ASSERT_EQ(poses.size(), 5U);
    for (int k = 1; k <= 5; ++k) {
      engine::SceneObject& still = world.CreateObject("StillPose" + std::to_string(k));
      still.SetPosition({static_cast<float>(k), 3.0F, 0.0F});
      poses[static_cast<std::size_t>(k - 1)] = still;
    }
  }

  // What the tutorial shows: "hidden", or the poses the hand stands at and the
  // speech texts shown ("pose 2: Fetch the shoe from the shelf").
  std::string Hint() const {
    if (!ShownAt("Level1/Tutorial/Hand")) return "hidden";
    std::string shown = "pose";
    for (int k = 1; k <= 5; ++k)
      if (glm::distance(At("Level1/Tutorial/Hand").Position(), At("StillPose" + std::to_string(k)).Position()) < 1e-4F)
        shown += " " + std::to_string(k);
    shown += ":";
    for (int k = 1; k <= 5; ++k) {
      const std::string speech = "Level1/Tutorial/Speech/Speech" + std::to_string(k);
      if (ShownAt(speech)) shown += " " + TextAt(speech);
    }
    return shown;
  }

  static CustomerScript& TheCustomer() {
    return *LevelController::Instance->CustomerCharacters.at(0)->GetComponent<CustomerScript>();
  }
  static GameManager& Manager() { return *GameManager::Instance; }
  static PlayerController& Player() { return *PlayerController::Instance; }
};

TEST_F(TutorialPlay, TheServingCycleShowsHintsOneToFiveInTurnAndTapsNotAskedForDoNotMoveThem) {
  StartTheTutorial();
  EXPECT_EQ(Hint(), "hidden");
  ASSERT_TRUE(runner.RunUntil([] { return TheCustomer().CustomerStatus == 1; }, 30.0));
  EXPECT_EQ(Hint(), "pose 1: Tap the customer to take the order");

  Tap(TheCustomer().Object());
  EXPECT_EQ(Hint(), "hidden");
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_EQ(TheCustomer().CustomerStatus, 2);
  EXPECT_EQ(Hint(), "pose 2: Fetch the shoe from the shelf");

  // Only the tutorial's shoe takes a press: another one sends nobody and leaves the hint.
  engine::SceneObject& shelf = *Manager().ShoesInSet_Parent;
  Tap(shelf.Child(0));
  EXPECT_FALSE(Player().PlayerUnderMove);
  EXPECT_EQ(Hint(), "pose 2: Fetch the shoe from the shelf");

  Tap(shelf.Child(1));
  EXPECT_EQ(Hint(), "hidden");
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(Hint(), "pose 3: Pack the shoe into a box");

  ClickOnBoxToPack& open = *Manager().PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
  Tap(open.Object());
  EXPECT_EQ(Hint(), "hidden");
  ASSERT_TRUE(WalkUntilArrived());
  EXPECT_EQ(Hint(), "pose 4: Pick up the packed box");

  Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.1);
  Tap(open.BoxesForShoesReady->Child(1));
  EXPECT_EQ(Hint(), "pose 5: Hand the box to the customer");
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_TRUE(Player().PlayerHoldingBox);
  EXPECT_EQ(Hint(), "pose 5: Hand the box to the customer");

  // The box parked on the storage place and taken back: the tutorial asks for
  // neither, and the storage place leaves its hint alone.
  const engine::SceneObject& storage = Manager().StoragePlaceReff->Object();
  for (const bool parking : {true, false}) {
    SCOPED_TRACE(parking ? "parked" : "taken back");
    Tap(storage);
    EXPECT_EQ(Hint(), "pose 5: Hand the box to the customer");
    ASSERT_TRUE(WalkUntilArrived());
    Seconds(PlayerController::kStorageTurnSeconds + 0.1);
    EXPECT_EQ(Player().PlayerHoldingBox, !parking);
    EXPECT_EQ(Hint(), "pose 5: Hand the box to the customer");
  }
  ASSERT_TRUE(Player().PlayerHoldingBox);

  Tap(TheCustomer().Object());
  EXPECT_EQ(Hint(), "hidden");
  ASSERT_TRUE(WalkUntilArrived());
  Seconds(PlayerController::kHandOverSeconds + 0.1);
  ASSERT_EQ(TheCustomer().CustomerStatus, 3);
  ASSERT_TRUE(runner.RunUntil([] { return TheCustomer().CustomerStatus == 4; }, 20.0));
  EXPECT_EQ(Hint(), "hidden") << "nothing after the hand-over shows it again";
}

} // namespace
} // namespace game::testing
