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

TEST_F(Tutorial, AStepShowsTheHandAtItsPoseWithItsSpeechTextOnly) {
  Start();
  TutorialScript& tutorial = *TutorialScript::Instance;
  for (int step : {1, 5, 5}) {
    tutorial.ShowHelpObject(step);
    EXPECT_TRUE(ShownAt("Level1/Tutorial/Hand"));
    EXPECT_EQ(At("Level1/Tutorial/Hand").Position(),
              At("Level1/Tutorial/Poses/Pose" + std::to_string(step)).Position());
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
