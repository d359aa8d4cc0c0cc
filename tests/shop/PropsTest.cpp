/*
 * Checks five small scene behaviours: a door with two wings, a sweeping scanner, a thrown shoe, a
 * spinning prop and an agent sent to a goal. Most tests build one of them by hand in a bare world
 * that runs the engine's stages, step it a counted number of frames, and compare transforms,
 * pending calls and captured log lines with worked-out values. Sixty frames make one second, so
 * the counts show the exact frame in which a delayed call fires. The fixtures share that world
 * through a common base, which resets the component statics around each test. The last two tests
 * look at the same behaviours on a real level, where they wait for conditions instead of counting
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineStages.h"
#include "engine/time/FixedStepRunner.h"
#include "game/LevelController.h"
#include "shop/CustomerScript.h"
#include "shop/MoveScannerNow.h"
#include "shop/NavMeshAgentScript.h"
#include "shop/OpenDoorScript.h"
#include "shop/ThrowShoe.h"
#include "shop/rotateRandom.h"
#include "tests/engine/EngineFixture.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using engine::SceneObject;
using engine::testing::Near;

// Every stage a game world runs, so triggers, pushes and walks go through the
// physics and navigation a scene would use.
class PropsTest : public ::testing::Test {
protected:
  // The members are already built when this body runs. The seed is fixed so that the drawn spin
  // axes are the same in each run, and the stages join the world before a test creates its first
  // object.
  PropsTest() {
    engine::ComponentType::ResetAllStatics();
    engine::Random::Seed(1);
    stages.AddTo(world);
  }
  // A destructor's body runs before the members go, so the statics are cleared while the world and
  // its objects still exist.
  ~PropsTest() override { engine::ComponentType::ResetAllStatics(); }

  void Frames(std::uint64_t count) { runner.RunFrames(count); }

  // Log lines that mention `word`.
  std::size_t LinesNaming(const std::string& word) const {
    const std::vector<std::string> texts = log.Texts();
    // Counts lines, not occurrences: a line that holds the word twice counts once. The search is
    // for a plain substring, so a short word also matches inside a longer one.
    return static_cast<std::size_t>(std::count_if(
        texts.begin(), texts.end(), [&](const std::string& t) { return t.find(word) != std::string::npos; }));
  }

  // Declared first and so destroyed last: the sink outlives the world and the runner.
  engine::CaptureSink log;
  engine::EngineStages stages; // before the world: its colliders and agents leave the stages as it goes
  engine::World world;
  // Takes the world by reference, so it has to be declared after it.
  engine::FixedStepRunner runner{world};
};

TEST_F(PropsTest, EachPropIsKnownToSceneFilesByItsNameWithItsFieldsAndCalls) {
  struct Case {
    const char* type;
    std::vector<const char*> fields;
    std::vector<const char*> methods;
  };
  // The field lists are exhaustive and the method lists are not: an extra field fails the size
  // check below, while an extra method goes unnoticed. An empty field list therefore demands a
  // type without fields.
  const Case cases[] = {
      {"OpenDoorScript", {"Door1", "Door2"}, {"CloseDoor"}},
      {"MoveScannerNow", {"MainScanner", "ScannerMovePosition", "ScannerStartPosition"}, {"HideMe"}},
      {"ThrowShoe", {}, {}},
      {"rotateRandom", {}, {}},
      {"NavMeshAgentScript", {"goal"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const engine::ComponentType* type = engine::ComponentType::Find(c.type);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->CanCreate());
    EXPECT_EQ(type->Fields().size(), c.fields.size());
    for (const char* field : c.fields) {
      const engine::FieldEntry* entry = type->FindField(field);
      // Has to be an assertion that ends the test, because the entry is dereferenced on the next
      // line.
      ASSERT_NE(entry, nullptr) << field;
      EXPECT_EQ(entry->kind, engine::FieldKind::ObjectReference) << field;
    }
    for (const char* method : c.methods)
      EXPECT_NE(type->FindMethod(engine::InternMethodName(method)), nullptr) << method;
  }
}

// ---- The door --------------------------------------------------------------

class DoorTest : public PropsTest {
protected:
  // The build scope stays open until the constructor returns, so the zone, the wings and both door
  // references are set within it. The wings start at their closed positions, which lets a test
  // tell a door that stayed shut from one that moved. The zone reaches 1 unit either way in z, and
  // the street at z = -6 lies well outside it.
  DoorTest() {
    engine::World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("Door");
    object.SetPosition({0.0F, 1.0F, 0.0F});
    auto& zone = object.AddComponent<engine::BoxCollider>();
    zone.Size = {3.0F, 2.0F, 2.0F};
    zone.IsTrigger = true;
    wing1 = &world.CreateObject("Wing1", &object);
    wing2 = &world.CreateObject("Wing2", &object);
    wing1->SetLocalPosition(OpenDoorScript::kDoor1Closed);
    wing2->SetLocalPosition(OpenDoorScript::kDoor2Closed);
    door = &object.AddComponent<OpenDoorScript>();
    door->Door1 = wing1;
    door->Door2 = wing2;
  }

  // A character with a kinematic capsule, as customers and the assistant have, out in the street.
  SceneObject& Walker(const std::string& name, const std::string& tag) {
    SceneObject& walker = world.CreateObject(name);
    walker.SetTag(tag);
    walker.SetPosition(kStreet);
    auto& capsule = walker.AddComponent<engine::CapsuleCollider>();
    capsule.Radius = 0.3F;
    capsule.Height = 1.8F;
    // A kinematic body is moved by setting its position and is not pulled down by gravity, so a
    // walker stays exactly where a test puts it.
    walker.AddComponent<engine::RigidBody>().IsKinematic = true;
    return walker;
  }
  // Into the zone; its entry is seen in the next frame's physics step.
  static void StepIn(SceneObject& walker) { walker.SetPosition({0.0F, 1.0F, 0.0F}); }
  static void StepOut(SceneObject& walker) { walker.SetPosition(kStreet); }

  static constexpr glm::vec3 kStreet{0.0F, 1.0F, -6.0F};
  static constexpr std::uint64_t kCloseFrames = 120; // 2 s at 1/60 s

  OpenDoorScript* door = nullptr;
  SceneObject* wing1 = nullptr;
  SceneObject* wing2 = nullptr;
};

TEST_F(DoorTest, ACustomerOpensTheDoorAndItClosesTwoSecondsLaterThoughTheCustomerStaysInside) {
  SceneObject& customer = Walker("Customer_1", "Customer");
  Frames(5);
  ASSERT_FALSE(door->IsOpen());

  StepIn(customer);
  Frames(1);
  EXPECT_TRUE(door->IsOpen());
  // The frame that saw the entry counts as the first of the 120, so the door is still open after
  // frame 120 and the close comes in frame 121.
  Frames(kCloseFrames - 1);
  EXPECT_TRUE(door->IsOpen()) << "one frame short of 2 s";
  // The wings close a share of the remaining gap each frame and so approach their target without
  // quite landing on it, hence the tolerance. At 1/60 s the share is 1/12, and after 120 frames
  // about 0.003 percent of the gap is left.
  EXPECT_TRUE(Near(wing1->LocalPosition(), OpenDoorScript::kDoor1Open, 0.05F));
  EXPECT_TRUE(Near(wing2->LocalPosition(), OpenDoorScript::kDoor2Open, 0.05F));

  Frames(1);
  EXPECT_FALSE(door->IsOpen()) << "standing in the zone is no new entry";
  Frames(kCloseFrames);
  EXPECT_FALSE(door->IsOpen());
  EXPECT_TRUE(Near(wing1->LocalPosition(), OpenDoorScript::kDoor1Closed, 0.05F));
  EXPECT_TRUE(Near(wing2->LocalPosition(), OpenDoorScript::kDoor2Closed, 0.05F));
}

// Each entry cancels the pending close and schedules its own, so the door closes
// 2 s after the last entry, never 2 s after an earlier one.
TEST_F(DoorTest, EntriesLessThanTwoSecondsApartKeepTheDoorOpenUntilTwoSecondsAfterTheLast) {
  SceneObject& first = Walker("Customer_1", "Customer");
  SceneObject& second = Walker("Customer_2", "Customer");
  Frames(2);

  // This entry is seen in frame 1, so its close would come in frame 121. The second entry is seen
  // in frame 91 and the check after it falls in frame 150, so an uncancelled first close would
  // already have shut the door.
  StepIn(first);
  Frames(90); // 1.5 s
  StepOut(first);
  StepIn(second);
  Frames(60); // 1 s after the second entry, 2.5 s after the first
  EXPECT_TRUE(door->IsOpen());
  EXPECT_EQ(world.Sequences().PendingCallCount(), 1U) << "one close pending";

  // The third entry is seen in frame 151. The second one's close would have come in frame 211, but
  // the door has to hold through frame 270 and shut in frame 271.
  StepOut(second);
  StepIn(first); // the first one again, 1 s after the second
  Frames(kCloseFrames);
  EXPECT_TRUE(door->IsOpen());
  Frames(1);
  EXPECT_FALSE(door->IsOpen());
  EXPECT_EQ(world.Sequences().PendingCallCount(), 0U);
}

TEST_F(DoorTest, NoTagButCustomerOpensTheDoorOrHoldsItOpen) {
  // The last two tags differ from the right one by case and by a suffix, so a comparison that
  // ignored case or looked at the beginning alone would fail here.
  for (const char* tag : {"Player", "Untagged", "customer", "CustomerStand"}) {
    SCOPED_TRACE(tag);
    SceneObject& other = Walker(std::string("Walker_") + tag, tag);
    Frames(1);
    StepIn(other);
    Frames(30);
    EXPECT_FALSE(door->IsOpen());
    EXPECT_EQ(world.Sequences().PendingCallCount(), 0U);
    EXPECT_TRUE(Near(wing1->LocalPosition(), OpenDoorScript::kDoor1Closed));
    // Takes the walker out of the zone for good, so that the next tag is tried on an empty
    // doorway.
    world.Remove(other);
    Frames(1);
  }

  // The assistant walking in behind a customer does not put the close off.
  SceneObject& customer = Walker("Customer_1", "Customer");
  SceneObject& assistant = Walker("Assistant", "Player");
  Frames(1);
  StepIn(customer);
  Frames(90); // the entry's frame and 89 more
  StepIn(assistant);
  // Brings the count to 120 frames since the customer's entry. Had the assistant's entry in frame
  // 91 restarted the wait, the door would stay open until frame 211 and the last check would fail.
  Frames(kCloseFrames - 90);
  EXPECT_TRUE(door->IsOpen());
  Frames(1);
  EXPECT_FALSE(door->IsOpen()) << "2 s after the customer";
}

// One frame closes the share 5 x frame time of each wing's gap, all of it from 0.2 s.
TEST_F(DoorTest, EachFrameClosesFiveTimesItsGameSecondsOfTheGapAtMostAllOfIt) {
  struct Case {
    float step;
    float timeScale;
    float share;
  };
  // The share is 5 x step x time scale, capped at 1. A step of 0.1 s at half speed gives 0.25, and
  // 0.5 s would give 2.5, which without the cap would carry the wing past its closed position.
  const Case cases[] = {
      {1.0F / 60.0F, 1.0F, 5.0F / 60.0F},
      {0.1F, 1.0F, 0.5F},
      {0.19F, 1.0F, 0.95F},
      {0.2F, 1.0F, 1.0F},
      {0.5F, 1.0F, 1.0F},
      {0.1F, 0.0F, 0.0F},
      {0.1F, 0.5F, 0.25F},
      {0.1F, 2.0F, 1.0F},
  };
  Frames(1); // past the start steps
  const glm::vec3 from1{10.0F, 0.4F, -0.2F};
  const glm::vec3 from2{-40.0F, 0.0F, 0.6F};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << ", time scale " << c.timeScale);
    // Both wings go back to the same open spot for each case, so a share is measured on the full
    // gap and not on what the previous case left. No customer has entered, so the door is pulling
    // them shut.
    wing1->SetLocalPosition(from1);
    wing2->SetLocalPosition(from2);
    world.GetClock().SetTimeScale(c.timeScale);
    // A temporary runner steps the fixture's world once with the case's own frame time.
    engine::FixedStepRunner(world, c.step).Step();
    EXPECT_TRUE(Near(wing1->LocalPosition(), glm::mix(from1, OpenDoorScript::kDoor1Closed, c.share)));
    EXPECT_TRUE(Near(wing2->LocalPosition(), glm::mix(from2, OpenDoorScript::kDoor2Closed, c.share)));
  }
}

TEST_F(DoorTest, AWingThatIsNotSetIsToldOnceAndTheOtherStillMoves) {
  // The wing object stays in the scene as a child of the door; just the reference is gone. That is
  // why its position can still be checked below.
  door->Door1 = nullptr;
  SceneObject& customer = Walker("Customer_1", "Customer");
  Frames(1);
  StepIn(customer);
  // The door has a wing to move in each of these 120 frames, so a count of one line shows that the
  // missing reference is not reported frame after frame.
  Frames(kCloseFrames);
  EXPECT_EQ(LinesNaming("Door1"), 1U);
  EXPECT_EQ(LinesNaming("Door2"), 0U);
  EXPECT_TRUE(Near(wing1->LocalPosition(), OpenDoorScript::kDoor1Closed)) << "no longer the door's wing";
  EXPECT_TRUE(Near(wing2->LocalPosition(), OpenDoorScript::kDoor2Open, 0.05F));
}

// ---- The scanner ---------------------------------------------------------------

class ScannerTest : public PropsTest {
protected:
  ScannerTest() {
    // The scanner's object stands off the origin, so a move in its local space
    // would end somewhere else than the world position asked for.
    object = &world.CreateObject("Scanner");
    object->SetPosition({10.0F, 0.0F, 3.0F});
    // Switched off before the component is added, so the first sweep begins when a test switches
    // the object on.
    object->SetActive(false);
    model = &world.CreateObject("ScannerModel", object);
    model->SetLocalScale(glm::vec3(0.0F));
    // Set in world space after parenting: under a parent at (10, 0, 3) the model's local position
    // becomes (-11, 1, -3).
    model->SetPosition(kStart);
    SceneObject& to = world.CreateObject("ScannerMovePosition");
    to.SetPosition(kTo);
    SceneObject& start = world.CreateObject("ScannerStartPosition");
    start.SetPosition(kStart);
    scanner = &object->AddComponent<MoveScannerNow>();
    scanner->MainScanner = model;
    scanner->ScannerMovePosition = &to;
    scanner->ScannerStartPosition = &start;
  }

  static constexpr glm::vec3 kStart{-1.0F, 1.0F, 0.0F};
  static constexpr glm::vec3 kTo{4.0F, 2.0F, 0.0F};
  // The model's local scale at the end of the sweep; it starts from zero.
  static constexpr glm::vec3 kScanned{1.0F, 20.0F, 20.0F};

  SceneObject* object = nullptr;
  SceneObject* model = nullptr;
  MoveScannerNow* scanner = nullptr;
};

TEST_F(ScannerTest, EachSwitchOnSweepsForHalfASecondAndResetsAndSwitchesOffAtTwo) {
  Frames(3);
  // The second round shows that the reset restores what a new sweep starts from, and that
  // switching on again starts one.
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(::testing::Message() << "switch-on " << cycle);
    object->SetActive(true);
    // Half of the sweep's 30 frames. Both tweens are linear, so the model is at scale (0.5, 10,
    // 10) and at (1.5, 1.5, 0), the midpoint of its way.
    Frames(15); // 0.25 s
    EXPECT_TRUE(Near(model->LocalScale(), kScanned * 0.5F, 1e-3F));
    EXPECT_TRUE(Near(model->Position(), (kStart + kTo) * 0.5F, 1e-3F));
    Frames(15);
    EXPECT_TRUE(Near(model->LocalScale(), kScanned, 1e-3F));
    EXPECT_TRUE(Near(model->Position(), kTo, 1e-3F));

    // 15 + 15 + 89 makes 119 frames. The object is switched on between frames, so its 2 s are up
    // in frame 120, not in frame 121 as with the door, whose wait starts inside a frame.
    Frames(89); // a frame short of 2 s
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_TRUE(Near(model->Position(), kTo, 1e-3F));
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_TRUE(Near(model->LocalScale(), glm::vec3(0.0F)));
    EXPECT_TRUE(Near(model->Position(), kStart));
    Frames(60);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScannerTest, TheSweepCountsGameTime) {
  Frames(1);
  world.GetClock().SetTimeScale(0.0F);
  object->SetActive(true);
  // Three seconds' worth of frames, more than the 2 s after which the scanner switches itself off.
  // With game time at a standstill neither the sweep nor the switch-off may advance.
  Frames(180);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_TRUE(Near(model->LocalScale(), glm::vec3(0.0F)));
  EXPECT_TRUE(Near(model->Position(), kStart));
}

TEST_F(ScannerTest, AMissingReferenceIsToldOnceAndItsPartSkipped) {
  struct Case {
    const char* missing;
    glm::vec3 sweptScale; // the model's after the sweep
    glm::vec3 sweptTo;
    glm::vec3 resetTo; // where the reset leaves the model
  };
  // Without the model reference nothing touches the model. Without the move position it grows
  // where it stands. Without the start position it travels to the end and the reset leaves it
  // there, so the second round begins and ends at that point.
  const Case cases[] = {
      {"MainScanner", glm::vec3(0.0F), kStart, kStart},
      {"ScannerMovePosition", kScanned, kStart, kStart},
      {"ScannerStartPosition", kScanned, kTo, kTo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    SceneObject& host = world.CreateObject(std::string("Scanner_") + c.missing);
    host.SetActive(false);
    // Made without a parent, so its local and world positions agree. Each case builds its own host
    // and model, which keeps a report made for one host from hiding that of the next.
    SceneObject& lone = world.CreateObject("Model");
    lone.SetLocalScale(glm::vec3(0.0F));
    lone.SetPosition(kStart);
    SceneObject& to = world.CreateObject("To");
    to.SetPosition(kTo);
    SceneObject& start = world.CreateObject("Start");
    start.SetPosition(kStart);
    auto& sweep = host.AddComponent<MoveScannerNow>();
    sweep.MainScanner = &lone;
    sweep.ScannerMovePosition = &to;
    sweep.ScannerStartPosition = &start;
    const std::string missing = c.missing;
    if (missing == "MainScanner") sweep.MainScanner = nullptr;
    if (missing == "ScannerMovePosition") sweep.ScannerMovePosition = nullptr;
    if (missing == "ScannerStartPosition") sweep.ScannerStartPosition = nullptr;
    // Drops the lines of earlier cases, so the counts below belong to this host alone.
    log.Clear();

    // Two switch-ons, yet a single line is expected over both: the report is made once per scanner
    // and not once per sweep.
    for (int cycle = 0; cycle < 2; ++cycle) {
      host.SetActive(true);
      Frames(60);
      EXPECT_TRUE(Near(lone.LocalScale(), c.sweptScale, 1e-3F));
      EXPECT_TRUE(Near(lone.Position(), c.sweptTo, 1e-3F));
      Frames(60);
      EXPECT_FALSE(host.ActiveSelf()) << "it switches itself off all the same";
      EXPECT_TRUE(Near(lone.Position(), c.resetTo, 1e-3F));
    }
    EXPECT_EQ(LinesNaming(c.missing), 1U);
    EXPECT_EQ(log.Lines().size(), 1U);
    EXPECT_NE(log.Lines().front().text.find(host.Name()), std::string::npos) << "names the object";
  }
}

// ---- The thrown shoe -----------------------------------------------------------

TEST_F(PropsTest, AThrownShoeIsPushedOnceAlongItsOwnForwardAxis) {
  // Three facings, one of them with pitch as well as yaw, so a push along a world axis or one kept
  // level with the ground would show.
  const glm::vec3 turns[] = {{0.0F, 0.0F, 0.0F}, {0.0F, 90.0F, 0.0F}, {-30.0F, 45.0F, 0.0F}};
  float x = 0.0F;
  for (const glm::vec3& turn : turns) {
    SCOPED_TRACE(::testing::Message() << "turned " << turn.x << ", " << turn.y);
    SceneObject& shoe = world.CreateObject("Shoe");
    shoe.SetPosition({x, 5.0F, 0.0F});
    // Spaces the shoes 20 units apart so that they cannot touch and disturb each other's velocity.
    x += 20.0F;
    shoe.SetEulerAngles(turn);
    shoe.AddComponent<engine::BoxCollider>().Size = {0.3F, 0.2F, 0.6F};
    auto& body = shoe.AddComponent<engine::RigidBody>();
    body.Mass = 2.0F;
    // Without gravity the push is the one thing that changes the velocity, so the value after the
    // first frame must still hold after sixty.
    body.UseGravity = false;
    shoe.AddComponent<ThrowShoe>();
    const glm::vec3 forward = shoe.Forward();
    // A force applied for one fixed step changes the velocity by force x step / mass. The mass of
    // 2 halves the result, so a push that ignored the mass would come out twice as fast.
    const glm::vec3 velocity = forward * (ThrowShoe::kPush * engine::Physics::kFixedStep / body.Mass);

    Frames(1);
    EXPECT_TRUE(Near(body.Velocity(), velocity, 1e-3F));
    Frames(59);
    EXPECT_TRUE(Near(body.Velocity(), velocity, 1e-3F)) << "one push, not a steady force";
  }
}

TEST_F(PropsTest, AThrownShoeWithoutABodySaysSoAndStays) {
  SceneObject& shoe = world.CreateObject("LooseShoe");
  shoe.AddComponent<ThrowShoe>();
  // Half a second of frames, so a report repeated in each frame would give far more than the one
  // line expected.
  Frames(30);
  EXPECT_EQ(LinesNaming("LooseShoe"), 1U);
}

// ---- The spinning prop ---------------------------------------------------------

// The turn `frames` frames of spin give an object that started at `start`.
glm::quat Spun(const glm::quat& start, int axis, int frames) {
  glm::vec3 about{0.0F};
  about[axis] = 1.0F;
  // Multiplying on the right turns about the object's own axis, not the world's. Turns about one
  // fixed own axis add up, so 45 frames of 2 degrees can be written as a single turn of 90
  // degrees.
  return start * glm::angleAxis(glm::radians(rotateRandom::kDegreesPerFrame * static_cast<float>(frames)), about);
}

::testing::AssertionResult SameTurn(const glm::quat& actual, const glm::quat& expected) {
  // A quaternion and its negative describe the same turn, hence the absolute value. The limit lets
  // through a difference of about half a degree, well under the 2 degrees of one frame, so a spin
  // that is one frame off fails.
  if (std::abs(glm::dot(actual, expected)) > 1.0F - 1e-5F) return ::testing::AssertionSuccess();
  const glm::vec3 a = glm::degrees(glm::eulerAngles(actual));
  const glm::vec3 e = glm::degrees(glm::eulerAngles(expected));
  return ::testing::AssertionFailure() << "turned (" << a.x << ", " << a.y << ", " << a.z << "), not (" << e.x << ", "
                                       << e.y << ", " << e.z << ")";
}

// Tilted at the start, so no own axis is a world axis: a spin about the wrong
// ones shows.
TEST_F(PropsTest, ASpinningPropTurnsTwoDegreesAFrameAboutItsOwnDrawnAxis) {
  const glm::vec3 tilt{30.0F, 40.0F, 10.0F};
  std::vector<rotateRandom*> props;
  // Enough props for all three axes to turn up: with even draws the chance that 24 of them miss
  // one is about 0.02 percent, and the fixed seed makes the outcome the same in each run.
  for (int i = 0; i < 24; ++i) {
    SceneObject& prop = world.CreateObject("Prop");
    prop.SetEulerAngles(tilt);
    props.push_back(&prop.AddComponent<rotateRandom>());
  }
  // Read back from the first prop and used for them all, since they share the same tilt.
  const glm::quat start = props.front()->Object().LocalRotation();
  Frames(45);

  std::set<int> drawn;
  for (const rotateRandom* prop : props) {
    drawn.insert(prop->SpinAxis());
    EXPECT_TRUE(SameTurn(prop->Object().LocalRotation(), Spun(start, prop->SpinAxis(), 45)))
        << "axis " << prop->SpinAxis();
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "every axis drawn, and none past z";
}

TEST_F(PropsTest, ASpinIsPerFrameWhateverTheFrameTimeOrTimeScale) {
  struct Case {
    float step;
    float timeScale;
  };
  // The second case triples the frame time and the third stops game time, yet the expected turn
  // stays at 30 x 2 = 60 degrees in all three.
  for (const Case c : {Case{1.0F / 60.0F, 1.0F}, Case{1.0F / 20.0F, 1.0F}, Case{1.0F / 60.0F, 0.0F}}) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << ", time scale " << c.timeScale);
    // Seeded anew for each case so that the same axis is drawn and just the timing differs.
    engine::Random::Seed(7);
    SceneObject& prop = world.CreateObject("Prop");
    const rotateRandom& spin = prop.AddComponent<rotateRandom>();
    world.GetClock().SetTimeScale(c.timeScale);
    engine::FixedStepRunner(world, c.step).RunFrames(30);
    EXPECT_TRUE(SameTurn(prop.LocalRotation(), Spun(glm::quat(1.0F, 0.0F, 0.0F, 0.0F), spin.SpinAxis(), 30)));
    world.Remove(prop);
  }
}

// ---- The sent agent ------------------------------------------------------------

class SentAgentTest : public PropsTest {
protected:
  // The floor spans x from -8 to 8 and z from -6 to 6, so the agent's start and both places where
  // the goal stands lie on it.
  SentAgentTest() {
    SceneObject& floor = world.CreateObject("Floor");
    floor.AddComponent<engine::NavMeshSurface>().Size = {16.0F, 0.0F, 12.0F};
  }

  // An agent at (-5, 0, -3) sent to `goal`.
  engine::NavAgent& Sent(SceneObject* goal) {
    // A null goal is allowed and leaves the script's field unset. The stopping distance is kept
    // below the 0.15 that the arrival check allows.
    SceneObject& walker = world.CreateObject("Walker");
    walker.SetPosition({-5.0F, 0.0F, -3.0F});
    engine::NavAgent& agent = walker.AddComponent<engine::NavAgent>();
    agent.StoppingDistance = 0.05F;
    walker.AddComponent<NavMeshAgentScript>().goal = goal;
    return agent;
  }
};

TEST_F(SentAgentTest, TheAgentWalksOnceToWhereTheGoalStoodAtItsStart) {
  // The goal's parent is off the origin: the walk is to its world position.
  SceneObject& holder = world.CreateObject("GoalHolder");
  holder.SetPosition({3.0F, 0.0F, 1.0F});
  SceneObject& goal = world.CreateObject("Goal", &holder);
  // Adds up to (5, 0, 3) in the world. An agent that took the local position for its destination
  // would end at (2, 0, 2).
  goal.SetLocalPosition({2.0F, 0.0F, 2.0F});
  const glm::vec3 target = goal.Position();
  engine::NavAgent& agent = Sent(&goal);

  Frames(1);
  ASSERT_TRUE(agent.HasPath());
  EXPECT_LT(glm::distance(agent.Destination(), target), 0.05F);
  // Moved after the first frame has set the destination. The new place is about 10 units from the
  // old one, so an agent that followed the goal would clearly miss the target.
  goal.SetPosition({-5.0F, 0.0F, 4.0F});
  // The path is gone once the agent arrives; the limit is in seconds and keeps a stuck agent from
  // running the test on without end.
  ASSERT_TRUE(runner.RunUntil([&] { return !agent.HasPath(); }, 20.0));
  EXPECT_LT(glm::distance(agent.Object().Position(), target), 0.15F) << "the goal's later move is not followed";
}

TEST_F(SentAgentTest, AnAgentWithoutAGoalOrAGoalWithoutAnAgentSaysSoAndNothingWalks) {
  // The two halves of the failure: this walker has an agent but no goal, and the bare object has a
  // goal but no agent. The quotes in the searches below match the object's whole name, and a count
  // of one also means that the line about 'Bare' does not quote the name of its goal, 'Walker'.
  engine::NavAgent& agent = Sent(nullptr);
  SceneObject& bare = world.CreateObject("Bare");
  bare.AddComponent<NavMeshAgentScript>().goal = &agent.Object();
  Frames(30);
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(LinesNaming("'Walker'"), 1U);
  EXPECT_EQ(LinesNaming("'Bare'"), 1U);
}

} // namespace
} // namespace game::testing

namespace game::testing {
namespace {

// The props as the game scene has them, on a real level.
class ShopProps : public GameTest {};

TEST_F(ShopProps, TheEntranceOpensForTheFirstCustomerAndTheShoesMoveAsTheLevelStarts) {
  StartLevel(2);
  const OpenDoorScript& door = *At("ShopFloor/Entrance/Door").GetComponent<OpenDoorScript>();
  const engine::SceneObject& wing = At("ShopFloor/Entrance/Door/Wings/Wing1");
  const engine::SceneObject& turning = At("ShopFloor/Decor/TurningShoe");
  const engine::SceneObject& dropped = At("ShopFloor/Decor/DroppedShoe");
  // Both starting values are taken before time runs, as the shoes are already moving while the
  // test waits for the door.
  const glm::quat turnedFrom = turning.Rotation();
  const glm::vec3 droppedFrom = dropped.Position();
  EXPECT_FALSE(door.IsOpen());

  ASSERT_TRUE(runner.RunUntil([&] { return door.IsOpen(); }, 5.0)) << "the first customer, in at 1 s, opened nothing";
  // The door counts as open at once, but the wing needs further frames to slide, so its position
  // is waited for separately. The same holds for the closing.
  ASSERT_TRUE(runner.RunUntil([&] { return wing.LocalPosition().x > 9.0F; }, 2.0)) << "the wing stayed shut";
  ASSERT_TRUE(runner.RunUntil([&] { return !door.IsOpen(); }, 10.0)) << "the door never closed behind the customer";
  ASSERT_TRUE(runner.RunUntil([&] { return wing.LocalPosition().x < 0.0F; }, 3.0));

  EXPECT_GT(glm::angle(turning.Rotation() * glm::inverse(turnedFrom)), 0.1F) << "the shoe on the bench turns";
  EXPECT_GT(glm::distance(dropped.Position(), droppedFrom), 0.3F) << "the dropped shoe was pushed";
  EXPECT_LT(dropped.LocalPosition().x, -1.5F) << "and stays clear of the strip of tap targets";
}

TEST_F(ShopProps, AGreetedCustomersBubblePopsInFacingTheCamera) {
  StartLevel(2);
  const CustomerScript& customer = *LevelController::Instance->CustomerCharacters.at(0)->GetComponent<CustomerScript>();
  // The customer has to reach its waiting state before the tap, which sends the assistant over to
  // greet it; the bubble shows on the assistant's arrival.
  ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 1; }, 30.0));
  Tap(customer.Object());
  const engine::SceneObject& bubble = *customer.SpeechBubble;
  ASSERT_TRUE(runner.RunUntil([&] { return bubble.ActiveInScene(); }, 10.0));
  // The wait ends on the first frame that shows the bubble, while it is still small. Half a second
  // later it has to be at full size.
  EXPECT_LT(bubble.LocalScale().x, 0.5F) << "it pops in";
  Seconds(0.5);
  EXPECT_NEAR(bubble.LocalScale().x, 1.0F, 1e-3F);
  const glm::vec3 toCamera = glm::normalize(At("CameraRig/Main Camera").Position() - bubble.Position());
  // A dot product above 0.999 allows about 2.6 degrees between the bubble's forward axis and the
  // direction to the camera.
  EXPECT_GT(glm::dot(bubble.Forward(), toCamera), 0.999F) << "it faces the camera";
}

} // namespace
} // namespace game::testing
