// What a record's digests hold, and when a record takes one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/StateDigest.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

std::string ValueOf(const std::vector<engine::DigestItem>& items, const std::string& name) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&name](const engine::DigestItem& item) { return item.name == name; });
  return found == items.end() ? "missing" : found->value;
}

class StateDigestTest : public GameTest {};

// Due after a level's first frame, every 5 game seconds, after the frame the level
// is decided, and again after the first frame of the next load.
TEST_F(StateDigestTest, ADigestIsDueAtALevelsStartEveryFiveSecondsAtItsEndAndAtTheNextLoad) {
  StartLevel(2);
  DigestSchedule schedule;
  std::vector<double> dueAt;
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Frames(1);
      if (schedule.Due(world)) dueAt.push_back(world.GetClock().Time());
    }
  };
  frames(60 * 11); // 11 s
  ASSERT_EQ(dueAt.size(), 3U);
  EXPECT_NEAR(dueAt[1] - dueAt[0], DigestSchedule::kEverySeconds, 1.0 / 60.0);
  EXPECT_NEAR(dueAt[2] - dueAt[1], DigestSchedule::kEverySeconds, 1.0 / 60.0);

  Win();
  const double wonAt = world.GetClock().Time();
  frames(1);
  ASSERT_EQ(dueAt.size(), 4U) << "the frame after the decision";
  EXPECT_NEAR(dueAt.back(), wonAt + 1.0 / 60.0, 1e-6);
  frames(60);
  EXPECT_EQ(dueAt.size(), 4U) << "a decided level is not digested again at once";

  ASSERT_TRUE(world.ReloadScene());
  frames(1);
  EXPECT_EQ(dueAt.size(), 5U) << "the next load's first frame";
}

// Items by name: objects by path with their switch and position in millimetres,
// a name shared among siblings told apart, the customers and the assistant's state,
// the level and the pages.
TEST_F(StateDigestTest, ItemsNameEachObjectByPathAndHoldTheGamesState) {
  StartLevel(1);
  std::vector<engine::DigestItem> items;
  TakeStateDigest(world, items);
  EXPECT_EQ(ValueOf(items, "ShopFloor/Assistant/flags"), "000");
  EXPECT_EQ(ValueOf(items, "level/cash"), "0");
  EXPECT_EQ(ValueOf(items, "game/running"), GameManager::GameRunning ? "1" : "0");
  EXPECT_NE(ValueOf(items, "pages"), "missing");

  engine::SceneObject& moved = world.CreateObject("Probe");
  world.CreateObject("Probe").SetActive(false);
  moved.SetLocalPosition({1.2344F, -0.0004F, -2.5F});
  TakeStateDigest(world, items);
  EXPECT_EQ(ValueOf(items, "Probe/object"), "1@1.234,0.000,-2.500");
  EXPECT_EQ(ValueOf(items, "Probe#1/object"), "0@0.000,0.000,0.000");

  const std::size_t before = items.size();
  world.Remove(moved);
  Frames(1);
  TakeStateDigest(world, items);
  EXPECT_EQ(items.size(), before - 1) << "a kept list shrinks with the world";
  EXPECT_EQ(ValueOf(items, "Probe/object"), "0@0.000,0.000,0.000");
}

} // namespace
} // namespace game::testing
