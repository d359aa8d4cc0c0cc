#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "game/GameManager.h"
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
  engine::SceneObject& poses = At("Level1/Tutorial/Poses");
  poses.SetLocalPosition({1.5F, 0.0F, -2.0F});
  poses.SetLocalEulerAngles({0.0F, 40.0F, 0.0F});
  for (int k = 1; k <= 5; ++k)
    At("Level1/Tutorial/Poses/Pose" + std::to_string(k))
        .SetLocalEulerAngles({10.0F * static_cast<float>(k), -25.0F * static_cast<float>(k), 5.0F});
  const glm::vec3 probe{0.3F, 0.5F, 1.0F}; // a direction turned by the whole rotation

  TutorialScript& tutorial = *TutorialScript::Instance;
  for (int step : {1, 3, 5, 5}) {
    tutorial.ShowHelpObject(step);
    EXPECT_TRUE(ShownAt("Level1/Tutorial/Hand"));
    const engine::SceneObject& hand = At("Level1/Tutorial/Hand");
    const engine::SceneObject& pose = At("Level1/Tutorial/Poses/Pose" + std::to_string(step));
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

} // namespace
} // namespace game::testing
