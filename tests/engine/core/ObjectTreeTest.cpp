/*
 * Checks how scene objects form a tree and how local poses turn into world poses through it. The
 * tests build objects in the fixture's world, change them and read the result back at once; frames
 * are run only to clear removed trees away. Positions, scales and read-back angles go through
 * Near, whole rotations through SameRotation. The last test compares each listed pose write with a
 * pose composed by hand.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Rotations can be written with different angles; compare what they do to axes.
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b) {
  // A rotation is linear, so two that agree on the basis axes agree on every vector. The
  // quaternions q and -q pass as equal too.
  for (const glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
    if (auto result = Near(a * axis, b * axis); !result) return result;
  return ::testing::AssertionSuccess();
}

using ObjectTree = EngineTest;

TEST_F(ObjectTree, ObjectsHaveNameTagAndOrderedChildren) {
  SceneObject& shop = world.CreateObject("Shop");
  SceneObject& shelf = world.CreateObject("Shelf", &shop);
  SceneObject& counter = world.CreateObject("Counter", &shop);
  counter.SetTag("CustomerStand");

  EXPECT_EQ(shop.Name(), "Shop");
  EXPECT_EQ(shop.Tag(), "Untagged");
  EXPECT_TRUE(counter.CompareTag("CustomerStand"));
  ASSERT_EQ(shop.ChildCount(), 2U);
  EXPECT_EQ(&shop.Child(0), &shelf);
  EXPECT_EQ(&shop.Child(1), &counter);
  EXPECT_EQ(counter.Parent(), &shop);
  EXPECT_EQ(shop.FindChild("Counter"), &counter);
  EXPECT_EQ(world.Find("Counter"), &counter);
  EXPECT_EQ(world.FindWithTag("CustomerStand"), &counter);
  EXPECT_EQ(world.Find("Nowhere"), nullptr);

  // Moving a child under another parent puts it last there.
  counter.SetParent(nullptr);
  counter.SetParent(&shop);
  // The order is shelf, counter again here; naming the parent that shelf already has still moves
  // it to the end.
  shelf.SetParent(&shop);
  EXPECT_EQ(&shop.Child(0), &counter);
  EXPECT_EQ(&shop.Child(1), &shelf);
}

TEST_F(ObjectTree, ActiveInSceneNeedsEveryAncestorSwitchedOn) {
  SceneObject& root = world.CreateObject("Root");
  SceneObject& middle = world.CreateObject("Middle", &root);
  SceneObject& leaf = world.CreateObject("Leaf", &middle);

  middle.SetActive(false);
  EXPECT_TRUE(leaf.ActiveSelf());
  EXPECT_FALSE(leaf.ActiveInScene());
  EXPECT_TRUE(root.ActiveInScene());

  // The root goes off before the middle comes back on, so the leaf's own parent is switched on
  // while a farther ancestor is off.
  root.SetActive(false);
  middle.SetActive(true);
  EXPECT_FALSE(leaf.ActiveInScene()) << "the root is still off";
  root.SetActive(true);
  EXPECT_TRUE(leaf.ActiveInScene());
}

TEST_F(ObjectTree, WorldPoseComposesThroughParents) {
  SceneObject& parent = world.CreateObject("Parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  SceneObject& child = world.CreateObject("Child", &parent);
  child.SetLocalPosition({0, 0, 1});

  // +z turned 90 degrees about y points along +x; the scale doubles the offset.
  EXPECT_TRUE(Near(child.Position(), {12, 0, 0}));
  EXPECT_TRUE(Near(child.LossyScale(), {2, 2, 2}));
  EXPECT_TRUE(Near(child.EulerAngles(), {0, 90, 0}));

  // World to local undoes the parent in reverse: (10, 4, 0) less (10, 0, 0) is (0, 4, 0), which
  // the yaw leaves alone, and half of it is (0, 2, 0).
  child.SetPosition({10, 4, 0});
  EXPECT_TRUE(Near(child.LocalPosition(), {0, 2, 0}));
  // Under a parent yawed by 90 a world yaw of 0 needs a local yaw of -90, read back as 270.
  child.SetEulerAngles({0, 0, 0});
  EXPECT_TRUE(Near(child.LocalEulerAngles(), {0, 270, 0}));
}

TEST_F(ObjectTree, EulerAnglesRoundTripThroughQuaternions) {
  const glm::vec3 cases[] = {{0, 0, 0},    {30, 0, 0},    {0, 90, 0},    {0, 0, 45},
                             {10, 20, 30}, {350, 180, 5}, {45, 270, 300}};
  for (const glm::vec3& degrees : cases) {
    const glm::quat rotation = QuatFromEuler(degrees);
    EXPECT_TRUE(SameRotation(QuatFromEuler(EulerFromQuat(rotation)), rotation))
        << degrees.x << " " << degrees.y << " " << degrees.z;
  }
  // Angles read back in [0, 360), the same way for equal rotations.
  EXPECT_TRUE(Near(EulerFromQuat(QuatFromEuler({0, -90, 0})), {0, 270, 0}));
  EXPECT_TRUE(Near(EulerFromQuat(QuatFromEuler({10, 20, 30})), {10, 20, 30}));
  // Order: z first, then x, then y. Roll 90 takes +x to +y, which the yaw leaves
  // alone; pitch 90 takes +z down to -y, which the yaw leaves alone too.
  EXPECT_TRUE(Near(QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0}));
  // Yaw taken first would turn +z to +x, where pitch leaves it, so this result tells the two
  // orders apart.
  EXPECT_TRUE(Near(QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}));
}

TEST_F(ObjectTree, LookAtPointsForwardAtTheTargetWithUpKeptUp) {
  SceneObject& bubble = world.CreateObject("Bubble");
  bubble.SetPosition({1, 1, 1});
  bubble.LookAt({1, 1, 5});
  EXPECT_TRUE(Near(bubble.Forward(), {0, 0, 1}));

  bubble.LookAt({4, 5, 1}); // up and to the right
  EXPECT_TRUE(Near(bubble.Forward(), glm::normalize(glm::vec3(3, 4, 0))));
  EXPECT_NEAR((bubble.Rotation() * glm::vec3(1, 0, 0)).y, 0.0F, 1e-5F) << "no roll: right stays level";

  const glm::quat before = bubble.Rotation();
  bubble.LookAt(bubble.Position());
  EXPECT_TRUE(SameRotation(bubble.Rotation(), before)) << "looking at its own position changes nothing";

  // Forward now runs parallel to up, so up cannot settle which way right points; only forward is
  // checked.
  bubble.LookAt({1, 9, 1}); // straight up: forward still right, no NaN
  EXPECT_TRUE(Near(bubble.Forward(), {0, 1, 0}));

  bubble.LookAt({1, 1, 5}, {1, 0, 0}); // a different up rolls it
  EXPECT_TRUE(Near(bubble.Rotation() * glm::vec3(0, 1, 0), {1, 0, 0}));
}

TEST_F(ObjectTree, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  SceneObject& cart = world.CreateObject("Cart");
  cart.SetLocalPosition({5, 0, 5});
  cart.SetLocalEulerAngles({0, 90, 0});
  cart.SetLocalScale({2, 1, 1});
  SceneObject& box = world.CreateObject("Box");
  box.SetLocalPosition({6, 1, 5});
  box.SetLocalEulerAngles({0, 45, 0});

  // The offset (1, 1, 0) from the cart becomes (0, 1, 1) in its turned axes. Scale is left
  // unchecked here: with a box at 45 degrees under an unevenly scaled cart, a plain scale cannot
  // express the skew.
  box.SetParent(&cart);
  EXPECT_TRUE(Near(box.Position(), {6, 1, 5}));
  EXPECT_TRUE(SameRotation(box.Rotation(), QuatFromEuler({0, 45, 0})));

  box.SetParent(nullptr);
  EXPECT_TRUE(Near(box.Position(), {6, 1, 5}));
  EXPECT_TRUE(Near(box.LossyScale(), {1, 1, 1}));

  // The numbers stay but now count from the cart: (6, 1, 5) scales to (12, 1, 5), turns to (5, 1,
  // -12) and lands at (10, 1, -7) in the world.
  box.SetParent(&cart, false);
  EXPECT_TRUE(Near(box.LocalPosition(), {6, 1, 5})) << "the local pose is kept";
  EXPECT_FALSE(Near(box.Position(), {6, 1, 5}));
}

TEST_F(ObjectTree, RotateTurnsAboutTheObjectsOwnAxes) {
  SceneObject& prop = world.CreateObject("Prop");
  prop.SetLocalEulerAngles({0, 90, 0});
  prop.Rotate({90, 0, 0}); // about its own x, which now points along world -z
  // About the world's x the forward, already at +x, would not have moved at all.
  EXPECT_TRUE(Near(prop.Forward(), {0, -1, 0}));
}

// Objects keep their last world pose; every way of writing a pose must show at
// once in the world poses of the object and of everything below it.
TEST_F(ObjectTree, EveryPoseWriteShowsAtOnceBelowIt) {
  struct Write {
    const char* name;
    std::function<void(SceneObject& target, SceneObject& elsewhere)> apply;
  };
  const std::vector<Write> writes = {
      {"SetLocalPosition",
       [](SceneObject& o, SceneObject&) {
         o.SetLocalPosition({1, 2, 3});
       }},
      {"SetLocalRotation",
       [](SceneObject& o, SceneObject&) {
         o.SetLocalRotation(QuatFromEuler({0, 30, 0}));
       }},
      {"SetLocalEulerAngles",
       [](SceneObject& o, SceneObject&) {
         o.SetLocalEulerAngles({10, 0, 0});
       }},
      {"SetLocalScale",
       [](SceneObject& o, SceneObject&) {
         o.SetLocalScale({3, 1, 1});
       }},
      {"Rotate",
       [](SceneObject& o, SceneObject&) {
         o.Rotate({0, 0, 45});
       }},
      {"SetPosition",
       [](SceneObject& o, SceneObject&) {
         o.SetPosition({-4, 0, 2});
       }},
      {"SetRotation",
       [](SceneObject& o, SceneObject&) {
         o.SetRotation(QuatFromEuler({0, -60, 0}));
       }},
      {"LookAt",
       [](SceneObject& o, SceneObject&) {
         o.LookAt({5, 0, -5});
       }},
      {"SetParent keeping the world pose", [](SceneObject& o, SceneObject& e) { o.SetParent(&e); }},
      {"SetParent keeping the local pose", [](SceneObject& o, SceneObject& e) { o.SetParent(&e, false); }},
  };
  for (const Write& write : writes)
    for (const bool onTheMiddle : {true, false}) {
      SceneObject& top = world.CreateObject("Top");
      top.SetLocalPosition({10, 0, 0});
      top.SetLocalEulerAngles({0, 90, 0});
      SceneObject& middle = world.CreateObject("Middle", &top);
      middle.SetLocalPosition({0, 1, 2});
      middle.SetLocalScale({2, 2, 2});
      SceneObject& leaf = world.CreateObject("Leaf", &middle);
      leaf.SetLocalPosition({1, 0, 0});
      SceneObject& elsewhere = world.CreateObject("Elsewhere");
      elsewhere.SetLocalPosition({0, 0, 7});
      elsewhere.SetLocalEulerAngles({0, 0, 90});
      (void)leaf.WorldPose(); // kept now
      // The read above left the leaf with a kept world pose, so a write that failed to mark it out
      // of date would show as a mismatch below.
      write.apply(onTheMiddle ? middle : leaf, elsewhere);

      // Built from local poses alone, innermost first, so no kept world pose can leak in. Before
      // the write the leaf's (1, 0, 0) goes to (2, 1, 2) in the top's space and (12, 1, -2) in the
      // world.
      Pose expected = leaf.LocalPose();
      for (const SceneObject* above = leaf.Parent(); above != nullptr; above = above->Parent())
        expected = above->LocalPose().Compose(expected);
      const std::string what = std::string(write.name) + (onTheMiddle ? " on the parent" : " on the object");
      EXPECT_TRUE(Near(leaf.Position(), expected.position)) << what;
      EXPECT_TRUE(SameRotation(leaf.Rotation(), expected.rotation)) << what;
      EXPECT_TRUE(Near(leaf.LossyScale(), expected.scale)) << what;
      // Children go with their parent, so these two take the leaf wherever the write has put it;
      // the frame that follows carries the removal out and the next round starts with an empty
      // world.
      world.Remove(top);
      world.Remove(elsewhere);
      world.Frame(1.0F / 60.0F);
    }
}

} // namespace
} // namespace engine::testing
