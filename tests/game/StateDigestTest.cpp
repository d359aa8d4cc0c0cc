// What a record's digests hold, and when a record takes one.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/StateDigest.h"
#include "shop/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

std::string ValueOf(const engine::DigestList& items, const std::string& name) {
  const std::string* value = items.Find(name);
  return value == nullptr ? "missing" : *value;
}

// The names of the items whose stamps are newer than `stamp`.
std::vector<std::string> ChangedSince(const engine::DigestList& items, std::uint64_t stamp) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < items.Size(); ++i)
    if (items.StampOf(i) > stamp) names.push_back(items[i].name);
  return names;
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
  StateDigest digest;
  digest.Take(world);
  const engine::DigestList& items = digest.Items();
  EXPECT_EQ(ValueOf(items, "ShopFloor/Assistant/flags"), "000");
  EXPECT_EQ(ValueOf(items, "level/cash"), "0");
  EXPECT_EQ(ValueOf(items, "game/running"), GameManager::GameRunning ? "1" : "0");
  EXPECT_NE(ValueOf(items, "pages"), "missing");

  engine::SceneObject& moved = world.CreateObject("Probe");
  world.CreateObject("Probe").SetActive(false);
  moved.SetLocalPosition({1.2344F, -0.0004F, -2.5F});
  digest.Take(world);
  EXPECT_EQ(ValueOf(items, "Probe/object"), "1@1234,0,-2500");
  EXPECT_EQ(ValueOf(items, "Probe#1/object"), "0@0,0,0");
  moved.SetLocalPosition({std::numeric_limits<float>::infinity(), 2e12F, -0.0015F});
  digest.Take(world);
  EXPECT_EQ(ValueOf(items, "Probe/object"), "1@inf,2000000000000,-2");

  const std::size_t before = items.Size();
  world.Remove(moved);
  Frames(1);
  digest.Take(world);
  EXPECT_EQ(items.Size(), before - 1) << "a kept list shrinks with the world";
  EXPECT_EQ(ValueOf(items, "Probe/object"), "0@0,0,0");
}

// A digest kept from one take to the next, which makes text only for what changed,
// holds what a digest taken afresh holds, and stamps just the items that changed,
// whether it reads every object again or only those the world lists as changed.
TEST_F(StateDigestTest, AKeptDigestHoldsWhatAFreshOneHoldsAndStampsOnlyWhatChanged) {
  StartLevel(3);
  world.GetClock().SetTimeScale(0.0F); // nothing moves but what a change moves
  StateDigest rereading;
  StateDigest following(StateDigest::Reading::Changes);
  rereading.Take(world);
  following.Take(world);
  ASSERT_TRUE(PlayerController::Instance);
  engine::SceneObject* assistant = &PlayerController::Instance->Object();
  engine::SceneObject& floor = *assistant->Parent();
  struct Change {
    const char* what;
    std::function<void()> make;
    // What the changed items' names start with; nullptr: nothing changes; "": anything.
    const char* changed;
    // The same for the digest that reads the changes, where it differs: where items
    // only go, that digest changes none of those that stay.
    std::optional<const char*> changedFollowing = std::nullopt;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}, nullptr},
      {"the assistant moved, and what it carries",
       [&] { assistant->SetLocalPosition(assistant->LocalPosition() + glm::vec3(0.5F, 0, 0)); },
       "ShopFloor/Assistant/"},
      {"the assistant moved less than half a millimetre",
       [&] { assistant->SetLocalPosition(assistant->LocalPosition() + glm::vec3(0.0001F, 0, 0)); }, nullptr},
      {"the assistant switched off", [&] { assistant->SetActive(false); }, "ShopFloor/Assistant/object"},
      {"the assistant's state", [&] { assistant->GetComponent<PlayerController>()->PlayerHoldingShoe = true; },
       "ShopFloor/Assistant/flags"},
      {"the floor moved, and everything on it",
       [&] { floor.SetLocalPosition(floor.LocalPosition() + glm::vec3(0, 1, 0)); }, "ShopFloor/"},
      {"the assistant renamed", [&] { assistant->SetName("Helper"); }, ""},
      {"objects made early in the tree, one sharing a name",
       [&] {
         world.CreateObject("Helper", &floor);
         world.CreateObject("Probe", &floor);
         world.CreateObject("Spare", &floor);
       },
       ""},
      {"the first of them removed, the others kept", [&] { world.Remove(floor.Child(floor.ChildCount() - 3)); }, "",
       nullptr},
      {"the level played on",
       [&] {
         world.GetClock().SetTimeScale(1.0F);
         Frames(90);
       },
       ""},
  };
  ASSERT_NE(floor.ChildCount(), 0U);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::uint64_t stamps[] = {rereading.Items().Stamp(), following.Items().Stamp()};
    change.make();
    Frames(1); // removals take effect at the frame's end
    StateDigest fresh;
    fresh.Take(world);
    int which = 0;
    for (StateDigest* kept : {&rereading, &following}) {
      SCOPED_TRACE(kept == &rereading ? "reading every object" : "reading the changes");
      kept->Take(world);
      EXPECT_EQ(kept->Items(), fresh.Items());
      EXPECT_EQ(kept->Items().Hash(), fresh.Items().Hash());
      std::vector<std::string> changed = ChangedSince(kept->Items(), stamps[which++]);
      // The shop's turning shoe turns a step every frame, whatever the time scale.
      std::erase_if(changed, [](const std::string& name) { return name.find("/TurningShoe/") != std::string::npos; });
      const char* expected = kept == &following && change.changedFollowing ? *change.changedFollowing : change.changed;
      if (expected == nullptr) {
        EXPECT_EQ(changed, std::vector<std::string>{});
        continue;
      }
      // A removal may only take items out, which changes no item left.
      if (*expected != '\0') {
        ASSERT_FALSE(changed.empty());
      }
      for (const std::string& name : changed) EXPECT_TRUE(name.starts_with(expected)) << name;
    }
  }
}

} // namespace
} // namespace game::testing
