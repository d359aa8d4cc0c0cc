/*
 * Checks what Physics::Raycast reports for colliders placed in a World: which object is hit,
 * where, and how far away. Most checks go through the fixture's Down and PickedAt, which drop a
 * ray from y = 50, so a hit's height is the top of a shape. Several tests cast straight after a
 * change and again after some frames, because a query has to see the current scene without waiting
 * for a step. Others feed in unusable numbers and count log lines, since a complaint may appear
 * only once however many frames run.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

using RaycastTest = PhysicsTest;

// The boxes are 1 high, so High's top is at 3.5, which is 50 - 3.5 = 46.5 below the ray's start.
// From y = -10 the first surface is Low's underside at -0.5, 9.5 away.
TEST_F(RaycastTest, TheNearestOfTwoCollidersAlongTheRayIsHitWithPointAndDistance) {
  Box("Low", {0.0F, 0.0F, 0.0F});
  Box("High", {0.0F, 3.0F, 0.0F});

  const auto fromAbove = Down(0.0F, 0.0F);
  ASSERT_TRUE(fromAbove);
  EXPECT_EQ(fromAbove->collider->Object().Name(), "High");
  EXPECT_TRUE(Near(fromAbove->point, {0.0F, 3.5F, 0.0F}));
  EXPECT_NEAR(fromAbove->distance, 46.5F, 1e-3F);

  const auto fromBelow = physics.Raycast(Ray{{0.0F, -10.0F, 0.0F}, {0.0F, 1.0F, 0.0F}});
  ASSERT_TRUE(fromBelow);
  EXPECT_EQ(fromBelow->collider->Object().Name(), "Low") << "nearest to the ray's origin, not first made";
  EXPECT_NEAR(fromBelow->distance, 9.5F, 1e-3F);
}

// Each shape stops a downward ray at the top of its scaled shape, its Center
// offset (in the object's scaled local space) included.
TEST_F(RaycastTest, EachShapeIsHitAtTheTopOfItsScaledShape) {
  struct Case {
    const char* name;
    glm::vec3 scale;
    float across; // where the ray comes down, from the object's x
    float expectedTop;
  };
  // Each expected top is the scaled centre height plus the scaled half height. The sphere takes
  // its radius from the largest scale, 0.5 x 3 = 1.5, while its centre rises only by the y scale,
  // giving 0.5 + 1.5 = 2. The last ray lands 0.5 beyond a cap's centre, where a cap of radius 1 is
  // sqrt(1 - 0.25), about 0.87, high, so the top is about 1.87.
  const Case cases[] = {
      {"box 1x4x1, centre 0.5 up", {1.0F, 1.0F, 1.0F}, 0.0F, 0.5F + 2.0F},
      {"box scaled 2 in y", {1.0F, 2.0F, 1.0F}, 0.0F, 2.0F * (0.5F + 2.0F)},
      {"sphere radius 0.5, largest scale 3", {3.0F, 1.0F, 1.0F}, 0.0F, 1.0F * 0.5F + 1.5F},
      {"capsule up y, height 3", {1.0F, 1.0F, 1.0F}, 0.0F, 0.5F + 1.5F},
      // Radius 0.5 x 2 across, so its caps' centres stand 0.5 either side.
      {"capsule along x, on its side", {1.0F, 2.0F, 1.0F}, 0.2F, 2.0F * 0.5F + 1.0F},
      {"capsule along x, on its cap", {1.0F, 2.0F, 1.0F}, 1.0F, 2.0F * 0.5F + std::sqrt(1.0F - 0.25F)},
  };
  float x = 0.0F;
  for (const Case& c : cases) {
    SceneObject& object = world.CreateObject(c.name);
    object.SetPosition({x, 0.0F, 0.0F});
    object.SetLocalScale(c.scale);
    const std::string name = c.name;
    // The words in a case's name choose the collider and the capsule's axis, so renaming a case
    // can change what it tests.
    if (name.starts_with("box")) {
      auto& box = object.AddComponent<BoxCollider>();
      box.Size = {1.0F, 4.0F, 1.0F};
      box.Center = {0.0F, 0.5F, 0.0F};
    } else if (name.starts_with("sphere")) {
      auto& sphere = object.AddComponent<SphereCollider>();
      sphere.Center = {0.0F, 0.5F, 0.0F};
    } else {
      auto& capsule = object.AddComponent<CapsuleCollider>();
      capsule.Height = 3.0F;
      capsule.Center = {0.0F, 0.5F, 0.0F};
      if (name.find("along x") != std::string::npos) capsule.Direction = 0;
    }
    const auto hit = Down(x + c.across, 0.0F);
    ASSERT_TRUE(hit) << c.name;
    EXPECT_NEAR(hit->point.y, c.expectedTop, 2e-3F) << c.name;
    EXPECT_EQ(hit->collider->Object().Name(), c.name);
    // Earlier shapes stay in the world, so the spacing keeps them clear of the next ray.
    x += 20.0F;
  }
}

TEST_F(RaycastTest, ASwitchedOffColliderOrHiddenObjectIsMissedAndHitAgainWhenBack) {
  struct Case {
    const char* name;
    void (*hide)(SceneObject& box, bool hidden);
  };
  const Case cases[] = {
      {"collider switched off",
       [](SceneObject& box, bool hidden) { box.GetComponent<Collider>()->SetEnabled(!hidden); }},
      {"object hidden", [](SceneObject& box, bool hidden) { box.SetActive(!hidden); }},
      {"parent hidden", [](SceneObject& box, bool hidden) { box.Parent()->SetActive(!hidden); }},
  };
  // The floor lies under the box, so a missed box shows as a hit on "Floor" and not as an empty
  // result that a broken ray would give too.
  Box("Floor", {0.0F, -1.0F, 0.0F}, {10.0F, 1.0F, 10.0F});
  SceneObject& parent = world.CreateObject("Table");
  for (const Case& c : cases) {
    SceneObject& box = Box("PackedBox", {0.0F, 1.0F, 0.0F});
    box.SetParent(&parent);
    ASSERT_EQ(PickedAt(0.0F, 0.0F), "PackedBox") << c.name;

    c.hide(box, true);
    EXPECT_EQ(PickedAt(0.0F, 0.0F), "Floor") << c.name << ": missed at once, before any frame";
    Frames(2);
    EXPECT_EQ(PickedAt(0.0F, 0.0F), "Floor") << c.name << ": and stays missed";

    c.hide(box, false);
    EXPECT_EQ(PickedAt(0.0F, 0.0F), "PackedBox") << c.name << ": hit again at once";
    // The box is removed before the next case adds another with the same name at the same place,
    // which would otherwise hide a collider left behind.
    world.Remove(box);
    Frames(1);
    EXPECT_EQ(PickedAt(0.0F, 0.0F), "Floor") << c.name << ": a removed collider is gone";
  }
}

TEST_F(RaycastTest, AColliderMovedTurnedOrScaledByADirectWriteIsHitWhereItIsNowBeforeAnyStep) {
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  SceneObject& holder = world.CreateObject("Holder");
  SceneObject& child = Box("Child", {0.0F, 0.0F, 10.0F});
  child.SetParent(&holder);
  // One frame runs first, so the moves below change colliders that have already been through a
  // step.
  Frames(1);

  box.SetPosition({5.0F, 0.0F, 0.0F});
  EXPECT_EQ(PickedAt(0.0F, 0.0F), "");
  EXPECT_EQ(PickedAt(5.0F, 0.0F), "Box");

  // The child stood at z = 10 when only its parent moved by -20, so it must now be found at z =
  // -10.
  holder.SetPosition({0.0F, 0.0F, -20.0F});
  EXPECT_EQ(PickedAt(0.0F, 10.0F), "") << "moved with its parent";
  EXPECT_EQ(PickedAt(0.0F, -10.0F), "Child");

  // A long box turned a quarter about y lies along z.
  box.SetPosition({0.0F, 0.0F, 0.0F});
  // At 6 long the box covers x from -3 to 3, so a ray at 2.5 hits it. After the quarter turn it
  // reaches only 0.5 either way in x, and the same 2.5 hits along z instead.
  box.GetComponent<BoxCollider>()->Size = {6.0F, 1.0F, 1.0F};
  EXPECT_EQ(PickedAt(2.5F, 0.0F), "Box");
  box.SetEulerAngles({0.0F, 90.0F, 0.0F});
  EXPECT_EQ(PickedAt(2.5F, 0.0F), "");
  EXPECT_EQ(PickedAt(0.0F, 2.5F), "Box");

  // Scaled, as a pop-in tween scales a shown box.
  box.SetLocalScale({1.0F, 4.0F, 1.0F});
  const auto scaled = Down(0.0F, 0.0F);
  ASSERT_TRUE(scaled);
  // A height of 1 scaled by 4 reaches 2 above the centre.
  EXPECT_NEAR(scaled->point.y, 2.0F, 1e-3F);
}

TEST_F(RaycastTest, RaysSkipTriggersAndStopAtTheirReach) {
  Box("Floor", {0.0F, 0.0F, 0.0F}, {10.0F, 1.0F, 10.0F});
  // The zone's top is at y = 3, above the floor, so it would be picked first if triggers counted.
  Box("Zone", {0.0F, 2.0F, 0.0F}, {4.0F, 2.0F, 4.0F}).GetComponent<Collider>()->IsTrigger = true;
  EXPECT_EQ(PickedAt(0.0F, 0.0F), "Floor");

  const Ray down{{0.0F, 10.0F, 0.0F}, {0.0F, -1.0F, 0.0F}};
  EXPECT_TRUE(physics.Raycast(down, 9.6F)) << "the floor's top is 9.5 away";
  EXPECT_FALSE(physics.Raycast(down, 9.4F));
  // Were the reach measured in direction lengths, 9.6 would stretch to 38.4 units and the distance
  // would come back as about 2.4 instead of 9.5.
  const auto unscaled = physics.Raycast(Ray{down.origin, {0.0F, -4.0F, 0.0F}}, 9.6F);
  ASSERT_TRUE(unscaled) << "reach and distance are world units, whatever the direction's length";
  EXPECT_NEAR(unscaled->distance, 9.5F, 1e-3F);
}

TEST_F(RaycastTest, ARayFromInsideAShapePicksWhatLiesBeyondIt) {
  Box("Floor", {0.0F, -5.0F, 0.0F}, {40.0F, 1.0F, 40.0F});
  Box("Crate", {0.0F, 0.0F, 0.0F}, glm::vec3(2.0F));
  world.CreateObject("Ball").AddComponent<SphereCollider>().Center = {5.0F, 0.0F, 0.0F};
  SceneObject& pillar = world.CreateObject("Pillar");
  pillar.SetPosition({10.0F, 0.0F, 0.0F});
  pillar.AddComponent<CapsuleCollider>().Height = 4.0F;
  // The three x values are the middles of the crate, the ball and the pillar. Both heights lie
  // inside all three shapes, the ball being the tightest with a radius of 0.5: one start is the
  // exact centre, the other is off it.
  for (const float x : {0.0F, 5.0F, 10.0F}) {
    for (const float y : {0.0F, 0.4F}) {
      const auto hit = physics.Raycast(Ray{{x, y, 0.0F}, {0.0F, -1.0F, 0.0F}});
      ASSERT_TRUE(hit) << x;
      EXPECT_EQ(hit->collider->Object().Name(), "Floor") << "from (" << x << ", " << y << ")";
    }
  }
}

TEST_F(RaycastTest, ARayThatIsNoRayHitsNothing) {
  // The box's top is at y = 50, so a sound ray from y = 80 would hit it after 30 units. A miss
  // below can therefore come only from the one spoilt value: a zero or NaN direction, a NaN
  // origin, or a NaN or negative reach.
  Box("Box", {0.0F, 0.0F, 0.0F}, {100.0F, 100.0F, 100.0F});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Ray rays[] = {
      {{0.0F, 80.0F, 0.0F}, {0.0F, 0.0F, 0.0F}},
      {{0.0F, 80.0F, 0.0F}, {0.0F, nan, 0.0F}},
      {{nan, 80.0F, 0.0F}, {0.0F, -1.0F, 0.0F}},
  };
  for (const Ray& ray : rays) EXPECT_FALSE(physics.Raycast(ray));
  EXPECT_FALSE(physics.Raycast(Ray{{0.0F, 80.0F, 0.0F}, {0.0F, -1.0F, 0.0F}}, nan));
  EXPECT_FALSE(physics.Raycast(Ray{{0.0F, 80.0F, 0.0F}, {0.0F, -1.0F, 0.0F}}, -1.0F));
}

// Each impossible setting is named once, with the object, and the shape takes
// the default in its place.
TEST_F(RaycastTest, AnImpossibleShapeSettingIsLoggedOnceWithTheObjectAndTheDefaultIsUsed) {
  struct Case {
    const char* object;
    void (*spoil)(SceneObject& object);
    const char* logged;
    float top; // of the default shape, at y = 0
  };
  const Case cases[] = {
      {"NegativeBox",
       [](SceneObject& o) {
         o.AddComponent<BoxCollider>().Size = {1.0F, -3.0F, 1.0F};
       },
       "physics: BoxCollider on 'NegativeBox' has a Size that is not >= 0; using (1, 1, 1)", 0.5F},
      {"NanSphere",
       [](SceneObject& o) { o.AddComponent<SphereCollider>().Radius = std::numeric_limits<float>::quiet_NaN(); },
       "physics: SphereCollider on 'NanSphere' has a Radius that is not >= 0; using 0.5", 0.5F},
      {"SidewaysCapsule", [](SceneObject& o) { o.AddComponent<CapsuleCollider>().Direction = 5; },
       "physics: CapsuleCollider on 'SidewaysCapsule' has a Direction that is not 0, 1 or 2; using 1 (y)", 1.0F},
      {"FarCentre",
       [](SceneObject& o) {
         o.AddComponent<BoxCollider>().Center = {0.0F, std::numeric_limits<float>::infinity(), 0.0F};
       },
       "physics: BoxCollider on 'FarCentre' has a Center that is not a finite point; using (0, 0, 0)", 0.5F},
  };
  float x = 0.0F;
  for (const Case& c : cases) {
    SceneObject& object = world.CreateObject(c.object);
    object.SetPosition({x, 0.0F, 0.0F});
    c.spoil(object);
    // Several frames give a repeated complaint the chance to show up in the count below.
    Frames(3);
    const auto hit = Down(x, 0.0F);
    ASSERT_TRUE(hit) << c.object;
    EXPECT_NEAR(hit->point.y, c.top, 2e-3F) << c.object;
    int times = 0;
    // The whole line must match, so a changed wording counts as zero and fails just as a repeat
    // does.
    for (const std::string& line : log.Texts()) times += line == c.logged ? 1 : 0;
    EXPECT_EQ(times, 1) << c.logged;
    x += 10.0F;
  }
}

// Each of these would give the simulation a bounding box or a body of NaN, after
// which no ray or step could be trusted.
TEST_F(RaycastTest, NumbersNoFloatHoldsNeverReachTheSimulation) {
  const float huge = std::numeric_limits<float>::max();
  SceneObject& lost = Box("Lost", {0.0F, 0.0F, 0.0F});
  Frames(1);
  // The first frame has given the collider a good place at the origin, which is where it has to
  // remain once the object's position turns infinite.
  lost.SetPosition({std::numeric_limits<float>::infinity(), 0.0F, 0.0F});
  Frames(2);
  EXPECT_EQ(PickedAt(0.0F, 0.0F), "Lost") << "it stays where it was";
  int said = 0;
  for (const std::string& line : log.Texts())
    said += line == "physics: 'Lost' stands at a point that is not finite; its collider stays where it was";
  EXPECT_EQ(said, 1);

  // Size times scale is 1e60, far beyond the largest float of about 3.4e38, though either factor
  // alone fits.
  SceneObject& giant = Box("Giant", {300.0F, 0.0F, 0.0F}, glm::vec3(1e30F));
  giant.SetLocalScale(glm::vec3(1e30F));
  SceneObject& rocket = Box("Rocket", {-300.0F, 0.0F, 0.0F});
  RigidBody& body = rocket.AddComponent<RigidBody>();
  body.UseGravity = false;
  // One such force still fits a float, but the sum of the two overflows to infinity, so checking
  // the forces singly would not be enough.
  body.AddForce({huge, 0.0F, 0.0F});
  body.AddForce({huge, 0.0F, 0.0F});
  Box("Plain", {-30.0F, 0.0F, 20.0F});
  Frames(3);
  // A ray passes through a shape it starts in, so Plain can be picked even within the giant. The
  // hit also shows that the queries still work after the bad numbers went in.
  EXPECT_EQ(PickedAt(-30.0F, 20.0F), "Plain") << "from inside the giant, which is cut to a size a float holds";
  EXPECT_TRUE(std::isfinite(rocket.Position().x));
  EXPECT_TRUE(std::isfinite(body.Velocity().x));
}

TEST_F(RaycastTest, AColliderInAWorldWithoutPhysicsSaysSoOnceAndStaysInert) {
  // This world never gets a physics stage, unlike the fixture's. Switching the object off and on
  // and then running frames gives the collider further occasions to complain, yet one line is
  // allowed.
  World bare;
  SceneObject& box = bare.CreateObject("Lonely");
  box.AddComponent<BoxCollider>();
  box.SetActive(false);
  box.SetActive(true);
  FixedStepRunner(bare).RunFrames(2);
  int times = 0;
  for (const std::string& line : log.Texts())
    times += line.find("'Lonely'") != std::string::npos && line.find("without a physics stage") != std::string::npos;
  EXPECT_EQ(times, 1);
  EXPECT_EQ(PickedAt(0.0F, 0.0F), "") << "it never reached another world's physics";
}

TEST_F(RaycastTest, ASceneLoadDropsTheOldScenesCollidersAndKeepsTheKeptOnes) {
  world.Scenes().Add("Shop", [](World& w) {
    w.CreateObject("Shelf").AddComponent<BoxCollider>();
    SceneObject& kept = w.CreateObject("Keeper");
    kept.SetPosition({5.0F, 0.0F, 0.0F});
    // KeptBox has no position of its own and sits at its parent's x = 5. Only the parent is marked
    // as kept, so the test also covers a child's collider surviving with it.
    w.CreateObject("KeptBox", &kept).AddComponent<BoxCollider>();
    w.KeepAcrossLoads(kept);
  });
  world.Scenes().Add("Empty", [](World& /*w*/) {});
  ASSERT_TRUE(world.LoadSceneNow("Shop"));
  ASSERT_EQ(PickedAt(0.0F, 0.0F), "Shelf");

  ASSERT_TRUE(world.LoadSceneNow("Empty"));
  // No frame has run since the load, so the shelf's collider must already have left the physics by
  // the time LoadSceneNow returns.
  EXPECT_EQ(PickedAt(0.0F, 0.0F), "");
  EXPECT_EQ(PickedAt(5.0F, 0.0F), "KeptBox");
  // The kept collider is checked again after two frames, in case a later step drops it.
  Frames(2);
  EXPECT_EQ(PickedAt(5.0F, 0.0F), "KeptBox");
}

} // namespace
} // namespace engine::testing
