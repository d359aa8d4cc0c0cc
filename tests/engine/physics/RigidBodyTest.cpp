#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using RigidBodyTest = PhysicsTest;

// A weightless 1x1x1 box body, free to be pushed.
RigidBody& Floating(World& world, const std::string& name, float mass) {
  SceneObject& object = world.CreateObject(name);
  object.AddComponent<BoxCollider>();
  RigidBody& body = object.AddComponent<RigidBody>();
  body.Mass = mass;
  body.UseGravity = false;
  return body;
}

TEST_F(RigidBodyTest, ARelativeForcePushesAlongTheObjectsOwnAxis) {
  RigidBody& shoe = Floating(world, "Shoe", 2.0F);
  shoe.Object().SetEulerAngles({0.0F, 90.0F, 0.0F}); // its forward is world +x
  shoe.Object().GetComponent<Collider>()->Center = {0.0F, 0.5F, 0.0F};
  shoe.AddRelativeForce({0.0F, 0.0F, 380.0F});
  Frames(1);
  const float speed = 380.0F * Physics::kFixedStep / 2.0F; // one step of force on mass 2
  EXPECT_TRUE(Near(shoe.Velocity(), {speed, 0.0F, 0.0F}));

  Frames(59);
  EXPECT_TRUE(Near(shoe.Velocity(), {speed, 0.0F, 0.0F})) << "a push, not a steady force";
  EXPECT_TRUE(Near(shoe.Object().Position(), {speed, 0.0F, 0.0F}, 1e-2F)) << "a second at that speed";
  EXPECT_TRUE(Near(shoe.Object().EulerAngles(), {0.0F, 90.0F, 0.0F}, 1e-2F)) << "pushed through its centre";
}

// Whatever the frame time, a force given once acts in exactly one fixed step:
// frames shorter than a step keep it for the step to come, longer ones do not
// repeat it.
TEST_F(RigidBodyTest, AForceActsOncePerCallWhateverTheFrameTime) {
  for (const float frame : {1.0F / 120.0F, 1.0F / 60.0F, 1.0F / 30.0F}) {
    Physics stage;
    World own;
    own.AddStage(StageSlot::Simulation, stage);
    RigidBody& body = Floating(own, "Shoe", 1.0F);
    FixedStepRunner frames(own, frame);
    frames.Step();
    body.AddForce({60.0F, 0.0F, 0.0F});
    body.AddForce({60.0F, 0.0F, 0.0F}); // two calls, two pushes
    frames.RunFor(0.5);
    EXPECT_TRUE(Near(body.Velocity(), {2.0F, 0.0F, 0.0F})) << "frames of " << frame << " s";
    EXPECT_TRUE(Near(body.Object().Position(), {2.0F * 0.5F, 0.0F, 0.0F}, 0.05F)) << "frames of " << frame << " s";
    own.RemoveStage(stage);
  }
}

// However long the frames, the simulation runs the same fixed steps: a stalled or
// coarse frame neither slows a fall nor lets it skip.
TEST_F(RigidBodyTest, ABodyFallsAlikeWhateverTheFrameTime) {
  const auto fallFor = [](float frame, double seconds) {
    Physics stage;
    World own;
    own.AddStage(StageSlot::Simulation, stage);
    SceneObject& crate = own.CreateObject("Crate");
    crate.SetPosition({0.0F, 3.0F, 0.0F});
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<RigidBody>();
    FixedStepRunner(own, frame).RunFor(seconds);
    const glm::vec3 at = crate.Position();
    own.RemoveStage(stage);
    return at;
  };
  const glm::vec3 expected = fallFor(FixedStepRunner::kDefaultStep, 1.0);
  ASSERT_LT(expected.y, 0.0F) << "a second of free fall from 3";
  for (const float frame : {0.1F, 0.25F, 0.5F, 1.0F})
    EXPECT_TRUE(Near(fallFor(frame, 1.0), expected, 1e-3F)) << "frames of " << frame << " s";
}

TEST_F(RigidBodyTest, AGameTimeScaleOfZeroHoldsTheSimulation) {
  Box("Floor", {0.0F, -0.5F, 0.0F}, {40.0F, 1.0F, 40.0F});
  SceneObject& crate = Box("Crate", {0.0F, 3.0F, 0.0F});
  RigidBody& body = crate.AddComponent<RigidBody>();
  world.GetClock().SetTimeScale(0.0F);
  body.AddForce({120.0F, 0.0F, 0.0F});
  Frames(30);
  EXPECT_TRUE(Near(crate.Position(), {0.0F, 3.0F, 0.0F}, 1e-5F));
  EXPECT_TRUE(Near(body.Velocity(), glm::vec3(0.0F), 1e-5F));

  world.GetClock().SetTimeScale(1.0F);
  Frames(1);
  EXPECT_NEAR(body.Velocity().x, 2.0F, 1e-3F) << "the held force acts when time runs again";
  Frames(180);
  EXPECT_NEAR(crate.Position().y, 0.5F, 0.05F) << "fell and rests on the floor";
  EXPECT_EQ(PickedAt(crate.Position().x, 0.0F), "Crate") << "the ray finds it where the simulation left it";
}

TEST_F(RigidBodyTest, AWriteToADynamicBodysTransformMovesItThere) {
  Box("Floor", {0.0F, -0.5F, 0.0F}, {40.0F, 1.0F, 40.0F});
  SceneObject& crate = Box("Crate", {0.0F, 0.5F, 0.0F});
  crate.AddComponent<RigidBody>();
  Frames(30);
  crate.SetPosition({10.0F, 4.0F, 0.0F});
  EXPECT_EQ(PickedAt(10.0F, 0.0F), "Crate") << "before any step";
  Frames(120);
  EXPECT_TRUE(Near(crate.Position(), {10.0F, 0.5F, 0.0F}, 0.05F)) << "fell from where it was put";
}

TEST_F(RigidBodyTest, ABodyAtRestLongEnoughToSleepIsWokenByAForce) {
  Box("Floor", {0.0F, -0.5F, 0.0F}, {40.0F, 1.0F, 40.0F});
  SceneObject& crate = Box("Crate", {0.0F, 0.5F, 0.0F});
  RigidBody& body = crate.AddComponent<RigidBody>();
  Frames(300); // five seconds at rest
  body.AddRelativeForce({0.0F, 0.0F, 3000.0F});
  Frames(1);
  EXPECT_GT(body.Velocity().z, 10.0F);
  Frames(10);
  EXPECT_GT(crate.Position().z, 1.0F);
}

TEST_F(RigidBodyTest, ABodyAsleepOnAColliderThatIsSwitchedOffFalls) {
  Box("Floor", {0.0F, -0.5F, 0.0F}, {40.0F, 1.0F, 40.0F});
  SceneObject& table = Box("Table", {0.0F, 0.5F, 0.0F}, {2.0F, 1.0F, 2.0F});
  SceneObject& crate = Box("Crate", {0.0F, 1.5F, 0.0F});
  crate.AddComponent<RigidBody>();
  Frames(300); // asleep on the table
  ASSERT_NEAR(crate.Position().y, 1.5F, 0.05F);
  table.GetComponent<Collider>()->SetEnabled(false);
  Frames(120);
  EXPECT_NEAR(crate.Position().y, 0.5F, 0.05F) << "on the floor";
}

// Drag takes e^-Drag of the speed away each second, as losing Drag x step of it
// each fixed step adds up to.
TEST_F(RigidBodyTest, DragSlowsABodyByItsRatePerSecond) {
  float z = 0.0F;
  for (const float drag : {0.0F, 0.5F, 2.0F}) {
    RigidBody& body = Floating(world, "Shoe", 1.0F);
    body.Object().SetPosition({0.0F, 0.0F, z});
    body.Drag = drag;
    body.AddForce({600.0F, 0.0F, 0.0F}); // 10 units per second after the first step
    Frames(1);
    const float start = body.Velocity().x;
    Frames(60);
    EXPECT_NEAR(body.Velocity().x, start * std::exp(-drag), 0.02F * start) << "drag " << drag;
    z += 5.0F;
  }
}

// Asleep or awake when the walker reaches it, the crate is pushed alike: a world in
// which nothing else moves skips the solver's work, yet keeps the walker's speed.
TEST_F(RigidBodyTest, AKinematicBodyWalkedIntoADynamicOnePushesItAwakeOrAsleep) {
  float pushedTo[2] = {0.0F, 0.0F};
  for (const int asleep : {0, 1}) {
    SceneObject& floor = Box("Floor", {0.0F, -0.5F, 0.0F}, {40.0F, 1.0F, 40.0F});
    SceneObject& crate = Box("Crate", {0.0F, 0.5F, 0.0F});
    crate.AddComponent<RigidBody>();
    // Far off while the crate settles; its walk starts at the same distance from it either way.
    SceneObject& walker = Box("Walker", {-30.0F, 0.6F, 0.0F}, {1.0F, 1.2F, 1.0F});
    walker.AddComponent<RigidBody>().IsKinematic = true;
    Frames(asleep != 0 ? 300 : 30);
    walker.SetPosition({-3.0F, 0.6F, 0.0F});
    Frames(1);
    // A stride longer than the gap at which the broadphase pairs them: the walker
    // meets the crate in the very step that wakes it.
    for (int frame = 0; frame < 25; ++frame) {
      walker.SetPosition(walker.Position() + glm::vec3(0.2F, 0.0F, 0.0F));
      Frames(1);
    }
    EXPECT_NEAR(walker.Position().x, 2.0F, 1e-3F) << "the walker goes where it is put";
    EXPECT_GT(crate.Position().x, 2.4F) << "the crate was pushed ahead of it";
    pushedTo[asleep] = crate.Position().x;
    for (SceneObject* object : {&floor, &crate, &walker}) world.Remove(*object);
    Frames(1);
  }
  EXPECT_NEAR(pushedTo[1], pushedTo[0], 0.1F) << "pushed as far asleep as awake";
}

TEST_F(RigidBodyTest, AnImpossibleMassIsLoggedOnceAndTakenAsOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const float mass : {0.0F, -2.0F, nan}) {
    log.Clear();
    RigidBody& body = Floating(world, "Shoe", mass);
    body.AddForce({60.0F, 0.0F, 0.0F});
    Frames(3);
    EXPECT_TRUE(Near(body.Velocity(), {1.0F, 0.0F, 0.0F})) << mass;
    int times = 0;
    for (const std::string& line : log.Texts())
      times += line.starts_with("physics: RigidBody on 'Shoe' has a Mass of ") && line.ends_with("; using 1");
    EXPECT_EQ(times, 1) << mass;
    world.Remove(body.Object());
    Frames(1);
  }
}

} // namespace
} // namespace engine::testing
