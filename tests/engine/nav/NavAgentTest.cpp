#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <gmock/gmock.h>

#include "tests/engine/nav/NavFixture.h"

namespace engine::testing {
namespace {

using NavAgentTest = NavFixture;

// Where the shop assistant must come to rest: within this of its marker in each coordinate.
constexpr float kArrival = 0.12F;

float Yaw(const SceneObject& object) {
  const glm::vec3 forward = object.Forward();
  return glm::degrees(std::atan2(forward.x, forward.z));
}

struct TargetCase {
  const char* what;
  glm::vec3 marker;
  glm::vec3 rest;     // where the agent comes to rest: the marker, or its snap onto the mesh
  bool roundTheShelf; // the path must be longer than the straight line
};

TEST_F(NavAgentTest, ComesToRestAtItsMarkerInAllThreeCoordinates) {
  AddShop();
  const float shelfBack = kShelfCenter.z + kShelfSize.z * 0.5F;
  const TargetCase cases[] = {
      {"open floor ahead", {3.0F, kFloorY, -4.0F}, {3.0F, kFloorY, -4.0F}, false},
      {"open floor to the side", {-5.5F, kFloorY, 0.5F}, {-5.5F, kFloorY, 0.5F}, false},
      {"behind the shelf", {0.5F, kFloorY, shelfBack + 0.4F}, {0.5F, kFloorY, shelfBack + 0.4F}, true},
      // Snapped to the mesh's edge: the agents' radius and the floor's own edge cell inside the floor.
      {"off the mesh, past the far wall", {2.0F, kFloorY, 6.6F}, {2.0F, kFloorY, 6.0F - 0.3F - 0.1F}, true},
      {"far off the mesh, beside the shop", {12.0F, kFloorY, -1.0F}, {7.0F - 0.3F - 0.1F, kFloorY, -1.0F}, false},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    NavAgent& agent = AddAgent("Assistant", {0.0F, kFloorY, -2.0F});
    const glm::vec3 start = agent.Object().Position();
    if (c.roundTheShelf) {
      EXPECT_GT(*navigation.PathLength(world, start, c.marker), glm::distance(start, c.marker) + 1.0F);
    }
    ASSERT_TRUE(agent.SetDestination(c.marker));
    EXPECT_NEAR(agent.Destination().x, c.rest.x, kArrival);
    EXPECT_NEAR(agent.Destination().z, c.rest.z, kArrival);
    ASSERT_TRUE(WalkEnds(agent));
    const glm::vec3 at = agent.Object().Position();
    EXPECT_NEAR(at.x, c.rest.x, kArrival);
    EXPECT_NEAR(at.y, c.rest.y, kArrival);
    EXPECT_NEAR(at.z, c.rest.z, kArrival);
    // On the floor itself, not on the mesh surface floating above it.
    EXPECT_NEAR(at.y, kFloorY, 0.01F);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0F));
    EXPECT_EQ(agent.RemainingDistance(), 0.0F);
    // The walk is over: the agent stays put.
    runner.RunFor(0.5);
    EXPECT_EQ(agent.Object().Position(), at);
    world.Remove(agent.Object());
    runner.Step();
  }
}

TEST_F(NavAgentTest, WalksAtItsSpeedOnGameTimeAndATimeScaleOfZeroHoldsIt) {
  AddFloor();
  NavAgent& agent = AddAgent("Customer", {-5.0F, kFloorY, 0.0F});
  agent.Speed = 2.0F;
  agent.Acceleration = 100.0F;
  ASSERT_TRUE(agent.SetDestination({5.0F, kFloorY, 0.0F}));
  world.GetClock().SetTimeScale(0.0F);
  runner.RunFor(1.0);
  EXPECT_EQ(agent.Object().Position(), glm::vec3(-5.0F, kFloorY, 0.0F));
  EXPECT_TRUE(agent.HasPath());

  world.GetClock().SetTimeScale(0.5F);
  runner.RunFor(2.0); // one game second at 2 units a second
  EXPECT_NEAR(agent.Object().Position().x, -3.0F, 0.1F);
  EXPECT_NEAR(glm::length(agent.Velocity()), 2.0F, 0.05F);
}

// The crowd never steps over more than the default step: a walker handed half a
// second at once would swing about its marker and never arrive.
TEST_F(NavAgentTest, AWalkArrivesAtTheSameTimeWhateverTheFrameTime) {
  AddShop();
  const glm::vec3 marker{0.5F, kFloorY, kShelfCenter.z + kShelfSize.z * 0.5F + 0.4F}; // behind the shelf
  const auto walk = [&](float frame) {
    NavAgent& agent = AddAgent("Customer", {0.0F, kFloorY, -2.0F});
    EXPECT_TRUE(agent.SetDestination(marker));
    const FixedStepRunner frames(world, frame);
    const double began = world.GetClock().Time();
    const bool ended = frames.RunUntil([&] { return !agent.HasPath(); }, 20.0);
    const double took = world.GetClock().Time() - began;
    const glm::vec3 at = agent.Object().Position();
    world.Remove(agent.Object());
    runner.Step();
    return std::make_tuple(ended, took, at);
  };
  const auto [ends, took, at] = walk(FixedStepRunner::kDefaultStep);
  ASSERT_TRUE(ends);
  ASSERT_GT(took, 3.0) << "round the shelf";
  for (const float frame : {0.1F, 0.25F, 0.5F, 1.0F}) {
    SCOPED_TRACE(::testing::Message() << "frames of " << frame << " s");
    const auto [coarseEnds, coarseTook, coarseAt] = walk(frame);
    ASSERT_TRUE(coarseEnds);
    EXPECT_NEAR(coarseTook, took, frame) << "within the frame that saw it arrive";
    EXPECT_NEAR(coarseAt.x, marker.x, kArrival);
    EXPECT_NEAR(coarseAt.z, marker.z, kArrival);
    EXPECT_NEAR(coarseAt.x, at.x, 0.02F);
    EXPECT_NEAR(coarseAt.z, at.z, 0.02F);
  }
}

TEST_F(NavAgentTest, TurnsTowardItsMotionAboutYAtItsTurningSpeed) {
  AddFloor();
  NavAgent& agent = AddAgent("Assistant", {-4.0F, kFloorY, 0.0F});
  agent.AngularSpeed = 90.0F;
  agent.Acceleration = 100.0F;
  // Faces +z; the walk leads along +x, a quarter turn to its right.
  ASSERT_TRUE(agent.SetDestination({4.0F, kFloorY, 0.0F}));
  runner.RunFor(0.5);
  EXPECT_NEAR(Yaw(agent.Object()), 45.0F, 3.0F);
  EXPECT_NEAR(agent.Object().Forward().y, 0.0F, 1e-5F);
  runner.RunFor(0.75);
  EXPECT_NEAR(Yaw(agent.Object()), 90.0F, 0.5F);
}

TEST_F(NavAgentTest, OverTheLastStretchItSlidesIntoPlaceAndKeepsAFacingGivenOnArrival) {
  AddFloor();
  NavAgent& agent = AddAgent("Assistant", {-4.0F, kFloorY, 0.0F});
  agent.AngularSpeed = 720.0F;
  ASSERT_TRUE(agent.SetDestination({0.0F, kFloorY, 0.0F}));
  // The game handles an arrival 0.12 short of the spot and turns the character
  // toward what it came for; the crowd still has a little way to go.
  for (int frame = 0; frame < 600 && glm::distance(agent.Object().Position(), agent.Destination()) > 0.12F; ++frame)
    runner.Step();
  ASSERT_TRUE(agent.HasPath());
  agent.Object().SetEulerAngles({0.0F, -90.0F, 0.0F}); // back to where it came from
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_NEAR(Yaw(agent.Object()), -90.0F, 0.5F);
}

// Set to turn on the spot, an agent whose way leads behind it turns first and
// then walks, never sideways or backwards; by default it sets off at once.
TEST_F(NavAgentTest, AnAgentFacingAwayFromItsWayTurnsOnTheSpotBeforeItWalks) {
  AddFloor();
  struct Case {
    float turnAbove;
    bool turnsFirst;
  };
  for (const Case& test : {Case{40.0F, true}, Case{180.0F, false}}) {
    SCOPED_TRACE(test.turnAbove);
    NavAgent& agent = AddAgent("Customer", {0.0F, kFloorY, 0.0F});
    agent.AngularSpeed = 180.0F;
    agent.Acceleration = 100.0F;
    agent.TurnOnTheSpotAbove = test.turnAbove;
    // Faces +z; the way leads along -z, half a turn away.
    ASSERT_TRUE(agent.SetDestination({0.0F, kFloorY, -4.0F}));
    float worst = 0.0F;
    for (int frame = 0; frame < 30; ++frame) { // half a second: a quarter turn
      runner.Step();
      const glm::vec3 v = agent.Velocity();
      if (glm::length(v) > 0.1F)
        worst = std::max(worst, glm::degrees(std::acos(glm::dot(glm::normalize(v), agent.Object().Forward()))));
    }
    if (test.turnsFirst) {
      EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(0.0F, kFloorY, 0.0F)), 0.02F) << "it stood";
      EXPECT_NEAR(std::abs(Yaw(agent.Object())), 90.0F, 5.0F) << "and turned";
      EXPECT_LE(worst, 40.0F);
    } else {
      EXPECT_LT(agent.Object().Position().z, -1.0F) << "it set off at once";
    }
    ASSERT_TRUE(WalkEnds(agent));
    EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(0.0F, kFloorY, -4.0F)), kArrival);
    world.Remove(agent.Object());
    runner.Step();
  }
}

// A character standing still can never step aside (its transform is others' to
// write), so those walking pass it; in a lane one character wide, a served
// customer would otherwise wait for ever behind the assistant or a queue.
TEST_F(NavAgentTest, AWalkerPassesCharactersStandingInALaneOneCharacterWide) {
  // The lane is 1.3 wide; with the agents' clearance of 0.3 from each edge, 0.7 is walkable.
  AddFloor({10.0F, 0.21F, 1.3F});
  NavAgent& standing = AddAgent("Assistant", {0.0F, kFloorY, 0.0F});
  AddAgent("Waiting", {1.5F, kFloorY, 0.0F});
  NavAgent& walker = AddAgent("Served", {-4.0F, kFloorY, 0.0F});
  runner.Step();
  ASSERT_TRUE(walker.SetDestination({4.0F, kFloorY, 0.0F}));
  ASSERT_TRUE(WalkEnds(walker, 10.0));
  EXPECT_LT(glm::distance(walker.Object().Position(), glm::vec3(4.0F, kFloorY, 0.0F)), kArrival);
  EXPECT_EQ(standing.Object().Position(), glm::vec3(0.0F, kFloorY, 0.0F)) << "and nobody is pushed";
}

// Where there is room, a walker goes round a character standing in its way
// instead of through it, and still arrives; a walk to the standing character
// itself (a follower at its leader) is let in.
TEST_F(NavAgentTest, AWalkerGoesRoundACharacterStandingOnOpenFloorAndAWalkToItIsLetIn) {
  AddFloor();
  NavAgent& standing = AddAgent("Assistant", {0.0F, kFloorY, 0.0F});
  struct Case {
    float aside;         // the walker's way, off the standing character's centre
    float standingWidth; // the standing character's radius
  };
  for (const Case c : {Case{0.0F, 0.3F}, Case{0.15F, 0.3F}, Case{-0.3F, 0.3F}, Case{0.15F, 0.6F}}) {
    SCOPED_TRACE(::testing::Message() << "aside " << c.aside << ", radius " << c.standingWidth);
    standing.Radius = c.standingWidth;
    NavAgent& walker = AddAgent("Customer", {-4.0F, kFloorY, c.aside});
    runner.Step();
    ASSERT_TRUE(walker.SetDestination({4.0F, kFloorY, c.aside}));
    float nearest = 1e9F;
    for (int frame = 0; frame < 600 && walker.HasPath(); ++frame) {
      runner.Step();
      nearest = std::min(nearest, glm::distance(walker.Object().Position(), standing.Object().Position()));
    }
    EXPECT_FALSE(walker.HasPath());
    EXPECT_LT(glm::distance(walker.Object().Position(), glm::vec3(4.0F, kFloorY, c.aside)), kArrival);
    const float clear = walker.Radius + c.standingWidth;
    EXPECT_GT(nearest, clear - 0.05F) << "the two are " << clear << " apart side by side";
    EXPECT_EQ(standing.Object().Position(), glm::vec3(0.0F, kFloorY, 0.0F)) << "and nobody is pushed";
    world.Remove(walker.Object());
    runner.Step();
  }
  standing.Radius = 0.3F;
  NavAgent& follower = AddAgent("Follower", {-3.0F, kFloorY, 0.0F});
  runner.Step();
  ASSERT_TRUE(follower.SetDestination(standing.Object().Position()));
  ASSERT_TRUE(WalkEnds(follower, 10.0));
  EXPECT_LT(glm::distance(follower.Object().Position(), standing.Object().Position()), kArrival);
}

TEST_F(NavAgentTest, AStoppedAgentKeepsItsPathLeavesItsObjectToOthersAndWalksOnFromWhereItWasPut) {
  AddFloor();
  NavAgent& agent = AddAgent("Customer", {-5.0F, kFloorY, 0.0F});
  ASSERT_TRUE(agent.SetDestination({5.0F, kFloorY, 0.0F}));
  runner.RunFor(0.5);
  agent.SetStopped(true);
  const glm::vec3 held = agent.Object().Position();
  runner.RunFor(0.5);
  EXPECT_EQ(agent.Object().Position(), held);
  EXPECT_TRUE(agent.HasPath());
  EXPECT_EQ(agent.Velocity(), glm::vec3(0.0F));

  // Carried elsewhere by a direct write while stopped: it stays where it was put...
  const glm::vec3 put(0.0F, kFloorY, -4.0F);
  agent.Object().SetPosition(put);
  runner.RunFor(0.5);
  EXPECT_EQ(agent.Object().Position(), put);
  // ...and walks on from there, not from where it stopped.
  agent.SetStopped(false);
  runner.Step();
  EXPECT_LT(glm::distance(agent.Object().Position(), put), agent.Speed / 60.0F + 0.01F);
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(5.0F, kFloorY, 0.0F)), kArrival);
}

TEST_F(NavAgentTest, AnAgentWithoutAPathFollowsATweenAndItsNextWalkStartsThere) {
  AddFloor();
  NavAgent& agent = AddAgent("Customer", {-5.0F, kFloorY, 0.0F});
  runner.RunFor(0.2);
  const glm::vec3 door(4.0F, kFloorY, -5.0F);
  TweenRequest walkOut;
  walkOut.target = agent.Object();
  walkOut.values = door;
  walkOut.duration = 1.0F;
  walkOut.ease = Ease::Linear;
  world.Tweens().Start(walkOut);
  runner.RunFor(0.5);
  EXPECT_NEAR(glm::distance(agent.Object().Position(), glm::mix(glm::vec3(-5.0F, kFloorY, 0.0F), door, 0.5F)), 0.0F,
              0.05F);
  runner.RunFor(0.6);
  EXPECT_EQ(agent.Object().Position(), door);
  ASSERT_TRUE(agent.SetDestination({4.0F, kFloorY, 5.0F}));
  runner.Step();
  EXPECT_LT(glm::distance(agent.Object().Position(), door), agent.Speed / 60.0F + 0.01F);
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(4.0F, kFloorY, 5.0F)), kArrival);
}

TEST_F(NavAgentTest, ADestinationRightAfterADirectWriteStartsFromTheWrittenSpot) {
  AddFloor();
  NavAgent& agent = AddAgent("Assistant", {-5.0F, kFloorY, 0.0F});
  runner.RunFor(0.2);
  const glm::vec3 put(2.0F, kFloorY, -4.0F);
  agent.Object().SetPosition(put);
  ASSERT_TRUE(agent.SetDestination({2.0F, kFloorY, 4.0F}));
  runner.Step();
  EXPECT_LT(glm::distance(agent.Object().Position(), put), agent.Speed / 60.0F + 0.01F);
}

TEST_F(NavAgentTest, AnAgentFarOffTheMeshStartsItsWalkFromTheNearestPointOfTheMesh) {
  AddFloor();
  // A customer waiting out in the street, beyond the shop's floor.
  NavAgent& agent = AddAgent("Customer", {12.0F, kFloorY, -1.0F});
  runner.RunFor(0.2);
  EXPECT_EQ(agent.Object().Position(), glm::vec3(12.0F, kFloorY, -1.0F));
  ASSERT_TRUE(agent.SetDestination({0.0F, kFloorY, -1.0F}));
  runner.Step();
  EXPECT_NEAR(agent.Object().Position().x, 7.0F - 0.4F, 0.12F);
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(0.0F, kFloorY, -1.0F)), kArrival);
}

TEST_F(NavAgentTest, AWalkToFloorItsOwnDoesNotJoinEndsAtTheNearestPointItCanReach) {
  AddFloor();
  SceneObject& island = world.CreateObject("Island");
  island.SetPosition({12.0F, kFloorY, 0.0F});
  island.AddComponent<NavMeshSurface>().Size = {3.0F, 0.0F, 3.0F};
  NavAgent& agent = AddAgent("Customer", {0.0F, kFloorY, 0.0F});
  ASSERT_TRUE(agent.SetDestination({12.0F, kFloorY, 0.0F}));
  EXPECT_NEAR(agent.Destination().x, 7.0F - 0.4F, 0.12F);
  ASSERT_TRUE(WalkEnds(agent));
  // At the edge of its own floor nearest the island.
  EXPECT_NEAR(agent.Object().Position().x, 7.0F - 0.4F, 0.12F);
  EXPECT_NEAR(agent.Object().Position().z, 0.0F, 0.12F);
}

TEST_F(NavAgentTest, TheWalkEndsAsSoonAsItIsWithinTheStoppingDistance) {
  AddFloor();
  NavAgent& agent = AddAgent("Customer", {-5.0F, kFloorY, 0.0F}, 1.0F);
  const glm::vec3 target(3.0F, kFloorY, 0.0F);
  ASSERT_TRUE(agent.SetDestination(target));
  ASSERT_TRUE(WalkEnds(agent));
  const float left = glm::distance(agent.Object().Position(), target);
  EXPECT_LE(left, 1.0F);
  EXPECT_GT(left, 1.0F - agent.Speed / 60.0F - 0.01F);
}

TEST_F(NavAgentTest, ANewDestinationMidWalkReplacesTheWalk) {
  AddFloor();
  NavAgent& agent = AddAgent("Assistant", {0.0F, kFloorY, 0.0F});
  const glm::vec3 first(5.0F, kFloorY, 0.0F);
  const glm::vec3 second(-5.0F, kFloorY, -4.0F);
  ASSERT_TRUE(agent.SetDestination(first));
  runner.RunFor(0.5);
  ASSERT_TRUE(agent.SetDestination(second));
  EXPECT_NEAR(glm::distance(agent.Destination(), second), 0.0F, 0.01F);
  float nearestFirst = glm::distance(agent.Object().Position(), first);
  ASSERT_TRUE(runner.RunUntil(
      [&] {
        nearestFirst = std::min(nearestFirst, glm::distance(agent.Object().Position(), first));
        return !agent.HasPath();
      },
      20.0));
  EXPECT_LT(glm::distance(agent.Object().Position(), second), kArrival);
  EXPECT_GT(nearestFirst, 2.0F);
}

TEST_F(NavAgentTest, ResetPathEndsTheWalkAtOnce) {
  AddFloor();
  NavAgent& agent = AddAgent("Assistant", {0.0F, kFloorY, 0.0F});
  ASSERT_TRUE(agent.SetDestination({5.0F, kFloorY, 0.0F}));
  runner.RunFor(0.5);
  agent.ResetPath();
  const glm::vec3 held = agent.Object().Position();
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.Velocity(), glm::vec3(0.0F));
  runner.RunFor(1.0);
  EXPECT_EQ(agent.Object().Position(), held);
}

TEST_F(NavAgentTest, DeactivationTakesTheAgentOutOfTheCrowdAndActivationPutsItBackWhereItsObjectIs) {
  AddFloor();
  NavAgent& agent = AddAgent("Customer", {-5.0F, kFloorY, 0.0F});
  // A second agent walking through the spot the first leaves.
  NavAgent& other = AddAgent("Other", {-5.0F, kFloorY, -3.0F});
  ASSERT_TRUE(agent.SetDestination({5.0F, kFloorY, 0.0F}));
  runner.RunFor(0.5);
  agent.Object().SetActive(false);
  EXPECT_FALSE(agent.HasPath());
  const glm::vec3 left = agent.Object().Position();
  ASSERT_TRUE(other.SetDestination(left));
  ASSERT_TRUE(WalkEnds(other));
  // Nobody stands there any more: the other reaches the very spot.
  EXPECT_LT(glm::distance(other.Object().Position(), left), kArrival);
  EXPECT_EQ(agent.Object().Position(), left);

  other.Object().SetPosition({-6.0F, kFloorY, -5.0F});
  agent.Object().SetPosition({0.0F, kFloorY, 4.0F});
  agent.Object().SetActive(true);
  runner.RunFor(0.5);
  EXPECT_EQ(agent.Object().Position(), glm::vec3(0.0F, kFloorY, 4.0F));
  ASSERT_TRUE(agent.SetDestination({0.0F, kFloorY, -4.0F}));
  runner.Step();
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(0.0F, kFloorY, 4.0F)), 0.1F);
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(0.0F, kFloorY, -4.0F)), kArrival);
}

TEST_F(NavAgentTest, RemovingAnAgentsObjectMidWalkLeavesTheCrowdWalking) {
  AddFloor();
  NavAgent& gone = AddAgent("Gone", {-5.0F, kFloorY, 1.0F});
  NavAgent& stays = AddAgent("Stays", {-5.0F, kFloorY, -1.0F});
  ASSERT_TRUE(gone.SetDestination({5.0F, kFloorY, 1.0F}));
  ASSERT_TRUE(stays.SetDestination({5.0F, kFloorY, -1.0F}));
  runner.RunFor(0.5);
  world.Remove(gone.Object());
  ASSERT_TRUE(WalkEnds(stays));
  EXPECT_LT(glm::distance(stays.Object().Position(), glm::vec3(5.0F, kFloorY, -1.0F)), kArrival);
}

TEST_F(NavAgentTest, AReloadMidWalkStartsTheNewSceneWithAFreshMeshAndCrowd) {
  world.Scenes().Add("Shop", [this](World&) {
    AddShop();
    AddAgent("Assistant", {0.0F, kFloorY, -2.0F});
  });
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  ASSERT_TRUE(world.Find("Assistant")->GetComponent<NavAgent>()->SetDestination({5.0F, kFloorY, 5.0F}));
  runner.RunFor(0.5);
  ASSERT_TRUE(world.ReloadScene());
  runner.Step();
  runner.Step();
  // Its first step builds the new scene's mesh, before anyone asks for a walk.
  EXPECT_TRUE(navigation.Built());
  NavAgent& fresh = *world.Find("Assistant")->GetComponent<NavAgent>();
  EXPECT_FALSE(fresh.HasPath());
  EXPECT_EQ(fresh.Object().Position(), glm::vec3(0.0F, kFloorY, -2.0F));
  ASSERT_TRUE(fresh.SetDestination({5.0F, kFloorY, -5.0F}));
  ASSERT_TRUE(WalkEnds(fresh));
  EXPECT_LT(glm::distance(fresh.Object().Position(), glm::vec3(5.0F, kFloorY, -5.0F)), kArrival);
}

TEST_F(NavAgentTest, TwentyOneAgentsInOneCrowdEachReachTheirOwnSpot) {
  AddShop();
  std::vector<NavAgent*> agents;
  std::vector<glm::vec3> spots;
  for (int i = 0; i < 21; ++i) {
    const float across = -6.0F + 0.6F * static_cast<float>(i);
    agents.push_back(&AddAgent("Customer", {across, kFloorY, -5.0F}, 0.05F));
    agents.back()->Radius = 0.2F;
    // A row along the far side of the shelf, in the mirrored order, so that their paths cross.
    spots.emplace_back(-across, kFloorY, 4.5F);
  }
  for (std::size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(spots[i]));
  const bool allArrived = runner.RunUntil(
      [&] { return std::none_of(agents.begin(), agents.end(), [](NavAgent* a) { return a->HasPath(); }); }, 60.0);
  for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_FALSE(agents[i]->HasPath()) << "agent " << i << " walks on";
  ASSERT_TRUE(allArrived);
  for (std::size_t i = 0; i < agents.size(); ++i)
    EXPECT_LT(glm::distance(agents[i]->Object().Position(), spots[i]), kArrival)
        << "agent " << i << " at " << agents[i]->Object().Position().x << ", " << agents[i]->Object().Position().z;
}

TEST_F(NavAgentTest, ImpossibleSettingsAreNamedOnceAndTheDefaultsWalk) {
  AddFloor();
  NavAgent& agent = AddAgent("Clerk", {0.0F, kFloorY, 0.0F});
  agent.Speed = 0.0F;
  agent.Radius = std::numeric_limits<float>::quiet_NaN();
  agent.StoppingDistance = -1.0F;
  agent.TurnOnTheSpotAbove = 200.0F;
  ASSERT_TRUE(agent.SetDestination({3.0F, kFloorY, 0.0F}));
  ASSERT_TRUE(WalkEnds(agent));
  EXPECT_LT(glm::distance(agent.Object().Position(), glm::vec3(3.0F, kFloorY, 0.0F)), kArrival);
  for (const char* line :
       {"navigation: agent 'Clerk' has Speed 0 (it must be above 0); using 3.5",
        "navigation: agent 'Clerk' has Radius nan (it must be above 0); using 0.3",
        "navigation: agent 'Clerk' has StoppingDistance -1 (it must be at least 0); using 0",
        "navigation: agent 'Clerk' has TurnOnTheSpotAbove 200 (it must be from 0 to 180); using 180"})
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [&](const CaptureSink::Line& logged) { return logged.text == line; }),
              1)
        << line;
}

// A refusal asked for again every frame (a follower re-aimed at a leader that
// stands nowhere; a crowd past its size) is one line, not one a frame or an agent.
TEST_F(NavAgentTest, EachRefusalIsSaidOnceHoweverOftenItIsAskedAgain) {
  AddFloor();
  NavAgent& lost = AddAgent("Lost", {0.0F, kFloorY, 0.0F});
  std::vector<NavAgent*> crowd;
  for (int i = 0; i < 70; ++i) crowd.push_back(&AddAgent("Walker", {-6.0F + 0.17F * float(i), kFloorY, -5.0F}));
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_FALSE(lost.SetDestination(glm::vec3(std::numeric_limits<float>::quiet_NaN())));
    for (NavAgent* walker : crowd) walker->SetDestination(walker->Object().Position() + glm::vec3(0, 0, 5));
    runner.Step();
  }
  auto count = [&](const char* text) {
    return std::count_if(log.Lines().begin(), log.Lines().end(),
                         [&](const CaptureSink::Line& line) { return line.text.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("navigation: agent 'Lost' cannot go to (nan, nan, nan): no mesh lies near it"), 1);
  EXPECT_EQ(count("navigation: the crowd is full (64 agents)"), 1);
}

// A walk that can never reach its point still walks as near as the floor allows;
// whatever waits for it to arrive there would wait for ever, so the agent says so,
// once, however often it is sent again (a follower is, every frame).
TEST_F(NavAgentTest, AWalkThatCannotReachItsPointIsSaidOncePerAgent) {
  struct Case {
    const char* what;
    glm::vec3 target;
    const char* said; // nullptr: nothing is said
  };
  const Case cases[] = {
      {"a point on the floor", {3.0F, kFloorY, 2.0F}, nullptr},
      {"a point just off the floor's edge, within reach", {7.0F - 0.3F + 0.08F, kFloorY, 0.0F}, nullptr},
      {"a point off the floor",
       {9.0F, kFloorY, 0.0F},
       "navigation: agent 'Customer' was sent to (9, 0.37, 0), 2.30 off the floor; it walks to the floor's nearest "
       "point (6.70, 0.37, 0.00) and comes no nearer"},
      {"a point as far as a float goes",
       {3e38F, kFloorY, 0.0F},
       "navigation: agent 'Customer' cannot go to (3e+38, 0.37, 0): no mesh lies near it"},
      {"a point on floor its own does not join",
       {20.0F, kFloorY, 0.0F},
       "navigation: no floor joins 'Customer' to (20, 0.37, 0); it walks to the nearest point it can reach, (6.70, "
       "0.37, 0.00), 13.30 short of it"},
  };
  for (const Case& walk : cases) {
    SCOPED_TRACE(walk.what);
    world.Scenes().Add("Shop", [this](World&) {
      AddFloor();
      SceneObject& island = world.CreateObject("Island");
      island.SetPosition({20.0F, kFloorY, 0.0F});
      island.AddComponent<NavMeshSurface>().Size = {3.0F, 0.0F, 3.0F};
    });
    ASSERT_TRUE(world.LoadSceneNow("Shop"));
    log.Clear();
    NavAgent& agent = AddAgent("Customer", {0.0F, kFloorY, 0.0F});
    for (int frame = 0; frame < 30; ++frame) {
      agent.SetDestination(walk.target);
      runner.Step();
    }
    const auto said = std::count_if(log.Lines().begin(), log.Lines().end(), [&](const CaptureSink::Line& line) {
      return walk.said != nullptr && line.text.find(walk.said) != std::string::npos;
    });
    EXPECT_EQ(said, walk.said != nullptr ? 1 : 0);
    EXPECT_EQ(log.Lines().size(), walk.said != nullptr ? 1U : 0U) << ::testing::PrintToString(log.Texts());
  }
}

TEST_F(NavAgentTest, AnInactiveAgentRefusesADestination) {
  AddFloor();
  NavAgent& agent = AddAgent("Resting", {0.0F, kFloorY, 0.0F});
  agent.Object().SetActive(false);
  EXPECT_FALSE(agent.SetDestination({3.0F, kFloorY, 0.0F}));
  EXPECT_TRUE(log.Contains("navigation: agent 'Resting' was given a destination while inactive; it keeps none"));
  agent.Object().SetActive(true);
  runner.RunFor(0.5);
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.Object().Position(), glm::vec3(0.0F, kFloorY, 0.0F));
}

TEST(NavAgentAlone, ADestinationInAWorldWithoutNavigationIsRefused) {
  CaptureSink log;
  World world;
  NavAgent& agent = world.CreateObject("Lost").AddComponent<NavAgent>();
  EXPECT_FALSE(agent.SetDestination({1.0F, 0.0F, 0.0F}));
  EXPECT_FALSE(agent.HasPath());
  EXPECT_TRUE(log.Contains("navigation: agent 'Lost' was given a destination, but its world runs no Navigation stage"));
}

// A follower is given its leader's place every frame: small moves of the
// destination, and bigger ones, and one round a corner of the shelf.
TEST_F(NavAgentTest, AFollowerGivenAMovingDestinationEachFrameEndsAtTheLastOne) {
  struct Case {
    const char* what;
    glm::vec3 from, to; // the destination moves from one to the other over a second
    bool jump = false;  // or stays at `from` and jumps to `to` in the last frame
  };
  const Case cases[] = {
      {"small steps in the open", {2.0F, kFloorY, -3.0F}, {4.0F, kFloorY, -3.0F}},
      {"steps past the end of the shelf", {3.0F, kFloorY, 0.5F}, {5.0F, kFloorY, 3.5F}},
      {"one jump a frame too far to slide", {-4.0F, kFloorY, -3.0F}, {50.0F, kFloorY, -3.0F}},
      // Near, but the straight line between cuts the corner that the shelf keeps clear.
      {"a short jump round the shelf's corner", {4.05F, kFloorY, 1.1F}, {4.4F, kFloorY, 1.4F}, true},
  };
  AddShop();
  for (const Case& test : cases) {
    NavAgent& follower = AddAgent("Follower", {-5.0F, kFloorY, -3.0F});
    glm::vec3 last = test.from;
    for (int frame = 0; frame <= 60; ++frame) {
      const float along = test.jump ? (frame == 60 ? 1.0F : 0.0F) : static_cast<float>(frame) / 60.0F;
      last = test.from + (test.to - test.from) * along;
      ASSERT_TRUE(follower.SetDestination(last)) << test.what;
      runner.Step();
    }
    ASSERT_TRUE(WalkEnds(follower)) << test.what;
    EXPECT_LE(glm::distance(follower.Object().Position(), follower.Destination()), 0.05F + 1e-3F) << test.what;
    const float wantedX = std::min(last.x, 6.7F); // the floor ends short of x 50, less an agent's radius
    EXPECT_NEAR(follower.Object().Position().x, wantedX, 0.1F) << test.what;
    EXPECT_NEAR(follower.Object().Position().z, last.z, 0.1F) << test.what;
    world.Remove(follower.Object());
    runner.Step();
  }
}

} // namespace
} // namespace engine::testing
