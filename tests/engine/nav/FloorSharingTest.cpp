// How walkers share the floor: no push from afar, no jam that lasts, and a
// follower that never walks into its leader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "tests/engine/nav/NavFixture.h"

namespace engine::testing {
namespace {

constexpr float kArrival = 0.12F;
// How far short of its leader a follower aims.
constexpr float kStandOff = 0.9F;

class FloorSharing : public NavFixture {
protected:
  struct Walk {
    const char* who;
    glm::vec3 from, to;
    float speed = 3.5F;
  };

  // Sends every walker off at once; true when all have arrived within `seconds`.
  bool AllArrive(const std::vector<Walk>& walks, double seconds) {
    agents.clear();
    for (const Walk& walk : walks) {
      agents.push_back(&AddAgent(walk.who, walk.from));
      agents.back()->Speed = walk.speed;
      agents.back()->Acceleration = 30.0F;
    }
    runner.Step();
    for (std::size_t i = 0; i < walks.size(); ++i)
      if (!agents[i]->SetDestination(walks[i].to)) return false;
    return runner.RunUntil(
        [&] { return std::none_of(agents.begin(), agents.end(), [](NavAgent* a) { return a->HasPath(); }); }, seconds);
  }

  void RemoveAll() {
    for (NavAgent* agent : agents) world.Remove(agent->Object());
    agents.clear();
    runner.Step();
  }

  std::vector<NavAgent*> agents;
};

// Two or three walkers meeting where only one fits: each is held up for a moment
// and then presses on through, so every one arrives, none waits for ever.
TEST_F(FloorSharing, WalkersMeetingInALaneOneCharacterWideAllGetPastEachOther) {
  // 1.3 wide: with the clearance of 0.3 from each edge, 0.7 is walkable, room for one.
  AddFloor({12.0F, 0.21F, 1.3F});
  const glm::vec3 west{-5.0F, kFloorY, 0.0F};
  const glm::vec3 east{5.0F, kFloorY, 0.0F};
  const glm::vec3 step{1.0F, 0.0F, 0.0F};
  struct Case {
    const char* what;
    std::vector<Walk> walks;
  };
  const Case cases[] = {
      {"head on", {{"A", west, east}, {"B", east, west}}},
      {"head on, one slower", {{"A", west, east}, {"B", east, west, 2.5F}}},
      {"two against one", {{"A", west, east}, {"B", west - step, east - step}, {"C", east, west}}},
      {"to each other's start", {{"A", west + step * 3.0F, east - step * 3.0F}, {"B", east - step * 3.0F, west}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The longest walk is 10 units at 2.5 a second: 4 s, and a few moments held up.
    EXPECT_TRUE(AllArrive(test.walks, 8.0));
    for (std::size_t i = 0; i < agents.size(); ++i)
      EXPECT_LT(glm::distance(agents[i]->Object().Position(), test.walks[i].to), kArrival) << test.walks[i].who;
    RemoveAll();
  }
}

// Walkers only steer round each other and bump: a walker passing another a
// metre off keeps its own line, where a push from afar would bend both.
TEST_F(FloorSharing, WalkersPassingAMetreApartKeepTheirLines) {
  AddFloor();
  const std::vector<Walk> walks = {{"A", {-5.0F, kFloorY, -0.5F}, {5.0F, kFloorY, -0.5F}},
                                   {"B", {5.0F, kFloorY, 0.5F}, {-5.0F, kFloorY, 0.5F}}};
  float widest = 0.0F;
  agents.clear();
  for (const Walk& walk : walks) {
    agents.push_back(&AddAgent(walk.who, walk.from));
    agents.back()->Acceleration = 30.0F;
  }
  runner.Step();
  for (std::size_t i = 0; i < walks.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(walks[i].to));
  ASSERT_TRUE(runner.RunUntil(
      [&] {
        for (std::size_t i = 0; i < walks.size(); ++i)
          widest = std::max(widest, std::abs(agents[i]->Object().Position().z - walks[i].from.z));
        return !agents[0]->HasPath() && !agents[1]->HasPath();
      },
      8.0));
  EXPECT_LT(widest, 0.05F);
}

TEST_F(FloorSharing, AWalkShortOfAPointEndsThatFarFromItTowardTheWalkerOrAtAWallOnTheWay) {
  AddShop();
  const glm::vec3 leader{0.0F, kFloorY, -3.0F};
  const glm::vec3 byTheShelf{0.0F, kFloorY, 0.5F};
  struct Case {
    const char* what;
    glm::vec3 target, from;
    glm::vec3 end; // where the walk ends
  };
  const Case cases[] = {
      {"from the west", leader, {-4.0F, kFloorY, -3.0F}, {-kStandOff, kFloorY, -3.0F}},
      {"from the south-east", leader, {3.0F, kFloorY, -7.0F}, leader + glm::vec3(0.6F, 0.0F, -0.8F) * kStandOff},
      {"nearer than that: it stays", leader, {0.5F, kFloorY, -3.0F}, {0.5F, kFloorY, -3.0F}},
      // The shelf stands on the straight way: the end is the floor's edge on the point's side.
      {"across the shelf",
       byTheShelf,
       {0.0F, kFloorY, 3.5F},
       {0.0F, kFloorY, kShelfCenter.z - kShelfSize.z * 0.5F - 0.3F}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    NavAgent& follower = AddAgent("Follower", test.from);
    ASSERT_TRUE(follower.SetDestinationShortOf(test.target, kStandOff));
    EXPECT_NEAR(follower.Destination().x, test.end.x, 0.12F);
    EXPECT_NEAR(follower.Destination().y, kFloorY, 0.01F);
    EXPECT_NEAR(follower.Destination().z, test.end.z, 0.12F);
    ASSERT_TRUE(WalkEnds(follower));
    EXPECT_LT(glm::distance(follower.Object().Position(), test.end), kArrival);
    world.Remove(follower.Object());
    runner.Step();
  }
}

} // namespace
} // namespace engine::testing
