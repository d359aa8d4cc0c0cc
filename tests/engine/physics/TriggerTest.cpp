/*
 * Checks when a trigger collider reports an object entering it: after a physics step, once per
 * entry, and not for visitors that are triggers themselves or lack an active body. Tests place a
 * zone with a listener, put a visitor somewhere by writing its position, run frames, and compare
 * what the listener recorded with what was expected. Reports come from steps, so a visitor must
 * spend a frame outside, or switched off, before its return can count as a new entry. The last
 * test lets listeners remove or switch off objects while reports are still pending.
 */
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Hears trigger entries on its object: "name/tag" of each entering object, and
// runs an optional reaction, as a door or a shop component would.
class EntryLog : public Component {
public:
  void OnTriggerEntered(SceneObject& other) override {
    heard.push_back(other.Name() + "/" + other.Tag());
    // Both records are written before the reaction runs, because a reaction may remove this
    // listener's own object.
    if (journal != nullptr) journal->push_back(Object().Name() + " <- " + other.Name());
    if (react) react(other);
  }
  std::vector<std::string> heard;
  std::vector<std::string>* journal = nullptr; // outlives the listener, for handlers that remove it
  std::function<void(SceneObject&)> react;
};

class TriggerTest : public PhysicsTest {
protected:
  // A 2x2x2 trigger zone at the origin with a listener.
  EntryLog& Zone(const std::string& name = "Door", const glm::vec3& position = glm::vec3(0.0F)) {
    // A size of 2 puts the faces 1 unit from the centre on each axis; the positions in the tests
    // are chosen against that.
    SceneObject& zone = Box(name, position, glm::vec3(2.0F));
    zone.GetComponent<Collider>()->IsTrigger = true;
    return zone.AddComponent<EntryLog>();
  }

  // A small kinematic body, walked by direct writes as an agent walks a customer.
  SceneObject& Walker(const std::string& name, const glm::vec3& position) {
    SceneObject& walker = world.CreateObject(name);
    walker.SetTag("Customer");
    walker.SetPosition(position);
    walker.AddComponent<SphereCollider>().Radius = 0.25F;
    walker.AddComponent<RigidBody>().IsKinematic = true;
    return walker;
  }
};

TEST_F(TriggerTest, AWalkingBodyIsReportedAfterTheStepOncePerEntryWithItsTag) {
  EntryLog& door = Zone();
  SceneObject& walker = Walker("Customer_3", {5.0F, 0.0F, 0.0F});
  Frames(2);
  ASSERT_THAT(door.heard, IsEmpty());

  // The walker's sphere now spans x 0.25 to 0.75, well inside the face at x = 1; from 5 it was
  // 3.75 clear of it.
  walker.SetPosition({0.5F, 0.0F, 0.0F});
  EXPECT_THAT(door.heard, IsEmpty()) << "nothing before the physics step runs";
  Frames(1);
  EXPECT_THAT(door.heard, ElementsAre("Customer_3/Customer"));

  for (float x : {0.2F, -0.3F, 0.0F}) {
    walker.SetPosition({x, 0.0F, 0.0F});
    Frames(1);
  }
  EXPECT_EQ(door.heard.size(), 1U) << "staying inside is one entry";

  walker.SetPosition({4.0F, 0.0F, 0.0F});
  // This frame lets a step see the walker outside. Without it the two writes would collapse into
  // one position inside, and no new entry would be due.
  Frames(1);
  walker.SetPosition({0.0F, 0.0F, 0.0F});
  Frames(1);
  EXPECT_THAT(door.heard, ElementsAre("Customer_3/Customer", "Customer_3/Customer")) << "came back: a new entry";
}

TEST_F(TriggerTest, OnlyCollidersWithAnActiveBodyEnterATrigger) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*make)(SceneObject& visitor);
    bool reported;
  };
  const Case cases[] = {
      {"static collider", [](SceneObject& /*visitor*/) {}, false},
      {"kinematic body", [](SceneObject& v) { v.AddComponent<RigidBody>().IsKinematic = true; }, true},
      {"dynamic body", [](SceneObject& v) { v.AddComponent<RigidBody>().UseGravity = false; }, true},
      {"body switched off", [](SceneObject& v) { v.AddComponent<RigidBody>().SetEnabled(false); }, false},
      {"another trigger",
       [](SceneObject& v) {
         v.GetComponent<Collider>()->IsTrigger = true;
         v.AddComponent<RigidBody>().IsKinematic = true;
       },
       false},
  };
  // Doors and visitors of earlier cases stay in the world. Shifting each case by 10 leaves 8 units
  // between neighbouring zones, so no visitor meets another case's door.
  float z = 0.0F;
  for (const Case& c : cases) {
    EntryLog& door = Zone("Door", {0.0F, 0.0F, z});
    SceneObject& visitor = Box(c.name, {6.0F, 0.0F, z}, glm::vec3(0.5F));
    c.make(visitor);
    Frames(1);
    visitor.SetPosition({0.0F, 0.0F, z});
    Frames(2);
    EXPECT_EQ(door.heard.size(), c.reported ? 1U : 0U) << c.name;
    z += 10.0F;
  }
}

TEST_F(TriggerTest, ABodyInTheBoundingBoxButOutsideATurnedZoneIsNotReported) {
  EntryLog& door = Zone();
  door.Object().SetEulerAngles({0.0F, 45.0F, 0.0F}); // a diamond in plan, its bounding box 2.83 wide
  // The turned zone's faces lie 1 unit from the centre along the diagonals. At (1.2, 1.2) the
  // walker is 1.70 out, so its 0.25 sphere misses the face by about 0.45, though 1.2 is within the
  // bounding box's half width of 1.41. At (0.4, 0.4) it is 0.57 out, hence inside.
  SceneObject& walker = Walker("Customer_1", {1.2F, 0.0F, 1.2F});
  Frames(3);
  EXPECT_THAT(door.heard, IsEmpty());
  walker.SetPosition({0.4F, 0.0F, 0.4F});
  Frames(1);
  EXPECT_THAT(door.heard, ElementsAre("Customer_1/Customer"));
}

TEST_F(TriggerTest, SwitchingOffAndOnInsideIsANewEntryAndOnlyActiveListenersHear) {
  EntryLog& door = Zone();
  EntryLog& silent = door.Object().AddComponent<EntryLog>();
  silent.SetEnabled(false);
  SceneObject& walker = Walker("Customer_2", {0.0F, 0.0F, 0.0F});
  // The walker is created inside the zone, and its first step already counts as an entry.
  Frames(1);
  ASSERT_EQ(door.heard.size(), 1U);

  walker.GetComponent<Collider>()->SetEnabled(false);
  Frames(1);
  walker.GetComponent<Collider>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(door.heard.size(), 2U) << "the body's collider came back inside";

  door.Object().GetComponent<Collider>()->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(door.heard.size(), 2U) << "a switched-off trigger sees nothing";
  door.Object().GetComponent<Collider>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(door.heard.size(), 3U) << "the trigger came back around the body";
  EXPECT_THAT(silent.heard, IsEmpty());
}

// Handlers run after the simulation: they may remove or switch off anything, the
// entering object or the trigger, and later entries of the same step whose
// trigger is switched off are dropped.
TEST_F(TriggerTest, AHandlerMayRemoveOrSwitchOffTheVisitorAndOtherTriggers) {
  std::vector<std::string> journal;
  EntryLog& first = Zone("First", {0.0F, 0.0F, 0.0F});
  // The zones share z 0.5 to 1. A walker at z 0.8 spans 0.55 to 1.05, so a single step makes it
  // enter both.
  EntryLog& second = Zone("Second", {0.0F, 0.0F, 1.5F}); // overlaps the first
  first.journal = second.journal = &journal;
  SceneObject& walker = Walker("Customer_4", {8.0F, 0.0F, 0.8F});
  Frames(1);

  first.react = [&](SceneObject& other) {
    // The visitor is still used after its removal, so this also requires a removed object to stay
    // usable while the handler runs.
    world.Remove(other);
    other.GetComponent<Collider>()->SetEnabled(false);
    second.Object().GetComponent<Collider>()->SetEnabled(false);
  };
  walker.SetPosition({0.0F, 0.0F, 0.8F});
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("First <- Customer_4")) << "the second zone was switched off before its turn";

  first.react = [&](SceneObject& /*other*/) { world.Remove(first.Object()); };
  // The removed visitor was last placed within this zone's bounds, so if it still took part in the
  // simulation, switching the collider on would add an entry.
  second.Object().GetComponent<Collider>()->SetEnabled(true);
  Frames(3);
  EXPECT_THAT(journal, ElementsAre("First <- Customer_4")) << "the removed visitor enters nothing";

  SceneObject& next = Walker("Customer_5", {0.0F, 0.0F, 0.8F});
  Frames(1);
  // ElementsAre also checks order: First hears before Second, and First removing itself in its
  // handler does not drop Second's entry from the same step.
  EXPECT_THAT(journal, ElementsAre("First <- Customer_4", "First <- Customer_5", "Second <- Customer_5"));
  Frames(2);
  world.Remove(next);
  Frames(1);
  EXPECT_EQ(journal.size(), 3U);
}

} // namespace
} // namespace engine::testing
