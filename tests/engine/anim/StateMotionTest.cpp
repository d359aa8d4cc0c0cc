#include <cmath>
#include <string>
#include <vector>

#include <glm/ext/scalar_constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gmock/gmock.h>

#include "engine/anim/Animator.h"
#include "engine/anim/StateMotion.h"
#include "engine/core/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

constexpr float kStep = 1.0F / 60.0F; // the runner's fixed step, seconds
constexpr float kPi = glm::pi<float>();

// A customer-like figure: a body that bounces when walking and shakes when angry,
// two arms that swing in opposite phase when walking and are held forward when
// carrying. "Wait" is a state no part moves in. The values are not in the order
// of the states, so a part keyed to a state's place rather than its name shows.
class StateMotionTest : public EngineTest {
protected:
  void SetUp() override {
    World::BuildScope scope(world);
    figure = &world.CreateObject("Customer");
    animator = &figure->AddComponent<Animator>();
    animator->States = {"Idle", "Walk", "Carry", "Angry", "Wait"};
    animator->StateValues = {1, 0, 2, 6, 4};

    body = &world.CreateObject("Body", figure);
    body->SetLocalPosition(glm::vec3(0.0F, 0.8F, 0.0F));
    StateMotion& bodyMotion = body->AddComponent<StateMotion>();
    bodyMotion.States = {"Walk", "Angry"};
    bodyMotion.Turn = {glm::vec3(0.0F), glm::vec3(0.0F)};
    bodyMotion.Swing = {glm::vec3(0.0F), glm::vec3(0.0F, 12.0F, 0.0F)};
    bodyMotion.Bob = {glm::vec3(0.0F, 0.05F, 0.0F), glm::vec3(0.0F)};
    bodyMotion.Rate = {1.6F, 5.0F};
    bodyMotion.Blend = 0.0F;

    // The arm under the body: a part's motion is its own, on top of what moves its parent.
    for (const float phase : {0.0F, 0.5F}) {
      SceneObject& arm = world.CreateObject(phase == 0.0F ? "LeftArm" : "RightArm", body);
      arm.SetLocalPosition(glm::vec3(phase == 0.0F ? -0.3F : 0.3F, 0.35F, 0.0F));
      arm.SetLocalEulerAngles(glm::vec3(0.0F, 0.0F, phase == 0.0F ? -10.0F : 10.0F)); // splayed a little
      StateMotion& motion = arm.AddComponent<StateMotion>();
      motion.States = {"Walk", "Carry"};
      motion.Turn = {glm::vec3(0.0F), glm::vec3(-70.0F, 0.0F, 0.0F)};
      motion.Swing = {glm::vec3(30.0F, 0.0F, 0.0F), glm::vec3(0.0F)};
      motion.Bob = {glm::vec3(0.0F), glm::vec3(0.0F)};
      motion.Rate = {1.6F, 0.0F};
      motion.Phase = phase;
      motion.Blend = 0.0F;
      arms.push_back(&arm);
    }
  }

  // Sets "Equals" between frames, then plays `frames` frames: the first of them
  // sees the new state and starts it at 0 s.
  void Enter(std::int32_t equals, int frames) {
    animator->SetInteger("Equals", equals);
    Frames(static_cast<std::uint64_t>(frames));
  }
  // Euler angles as signed degrees, -180 .. 180.
  static glm::vec3 Signed(glm::vec3 degrees) {
    for (int i = 0; i < 3; ++i) degrees[i] = std::remainder(degrees[i], 360.0F);
    return degrees;
  }
  float BodyYaw() const { return Signed(body->LocalEulerAngles()).y; }
  static float Sway(float rate, float seconds, float phase) { return std::sin(2.0F * kPi * (rate * seconds + phase)); }
  // The arm's turn on top of its rest turn, degrees.
  glm::vec3 ArmTurn(std::size_t arm, float restZ) const {
    const glm::quat rest = QuatFromEuler(glm::vec3(0.0F, 0.0F, restZ));
    return Signed(EulerFromQuat(glm::inverse(rest) * arms[arm]->LocalRotation()));
  }
  // Where the arm's hand (0.5 down it) is, in the figure's frame.
  glm::vec3 Hand(std::size_t arm) const {
    const glm::vec3 at = arms[arm]->WorldPose().TransformPoint(glm::vec3(0.0F, -0.5F, 0.0F));
    return glm::inverse(figure->WorldPose().rotation) * (at - figure->Position());
  }

  SceneObject* figure = nullptr;
  Animator* animator = nullptr;
  SceneObject* body = nullptr;
  std::vector<SceneObject*> arms;
};

TEST_F(StateMotionTest, WalkingBouncesTheBodyAndSwingsTheArmsInOppositePhaseOnGameTime) {
  world.GetClock().SetTimeScale(2.0F); // game time runs at twice real time
  for (const int frames : {7, 12, 20}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    animator->SetInteger("Equals", 1); // out of the walk and back, so it starts again at 0 s
    Frames(1);
    Enter(0, frames);
    const float seconds = 2.0F * kStep * static_cast<float>(frames - 1);
    EXPECT_NEAR(body->LocalPosition().y, 0.8F + 0.05F * std::abs(Sway(1.6F, seconds, 0.0F)), 1e-4F);
    EXPECT_NEAR(ArmTurn(0, -10.0F).x, 30.0F * Sway(1.6F, seconds, 0.0F), 1e-2F);
    EXPECT_NEAR(ArmTurn(1, 10.0F).x, 30.0F * Sway(1.6F, seconds, 0.5F), 1e-2F);
    EXPECT_NEAR(ArmTurn(0, -10.0F).x, -ArmTurn(1, 10.0F).x, 1e-2F) << "one arm forward as the other goes back";
    EXPECT_NEAR(BodyYaw(), 0.0F, 1e-3F) << "no shake while walking";
  }
}

TEST_F(StateMotionTest, CarryingHoldsBothHandsForwardAndTheAngryShakeTurnsTheBodyToAndFro) {
  const glm::vec3 handAtRest = Hand(0);
  Enter(2, 10);
  for (std::size_t arm = 0; arm < 2; ++arm) {
    EXPECT_GT(Hand(arm).z, handAtRest.z + 0.4F) << "arm " << arm << " reaches forward, along the figure's +z";
    EXPECT_GT(Hand(arm).y, handAtRest.y + 0.2F) << "and up";
  }
  const glm::vec3 held = Hand(1);
  Frames(30);
  EXPECT_TRUE(Near(Hand(1), held)) << "a carry is held, not swayed";
  EXPECT_TRUE(Near(body->LocalPosition(), glm::vec3(0.0F, 0.8F, 0.0F))) << "the body stands";

  Enter(6, 4); // 3 frames in: 0.05 s of the 5-a-second shake
  EXPECT_NEAR(BodyYaw(), 12.0F * Sway(5.0F, 3.0F * kStep, 0.0F), 1e-2F);
  Frames(6); // half a shake later it has turned the other way
  EXPECT_NEAR(BodyYaw(), 12.0F * Sway(5.0F, 9.0F * kStep, 0.0F), 1e-2F);
  EXPECT_LT(BodyYaw(), 0.0F);
}

TEST_F(StateMotionTest, AStateWithNoMotionBringsThePartsToRestAndHoldsThem) {
  const glm::quat armRest = arms[0]->LocalRotation();
  for (const std::int32_t still : {4, 2}) { // no part moves in "Wait"; the body stands in "Carry"
    SCOPED_TRACE("Equals " + std::to_string(still));
    Enter(0, 13); // mid-walk: bounced and swung
    ASSERT_GT(body->LocalPosition().y, 0.81F);
    Enter(still, 1);
    EXPECT_TRUE(Near(body->LocalPosition(), glm::vec3(0.0F, 0.8F, 0.0F)));
    const glm::quat arm = arms[0]->LocalRotation();
    if (still == 4) {
      EXPECT_NEAR(std::abs(glm::dot(arm, armRest)), 1.0F, 1e-5F) << "the arm at its rest turn";
    }
    Frames(45);
    EXPECT_TRUE(Near(body->LocalPosition(), glm::vec3(0.0F, 0.8F, 0.0F)));
    EXPECT_NEAR(std::abs(glm::dot(arms[0]->LocalRotation(), arm)), 1.0F, 1e-6F) << "and it stays";
  }
}

TEST_F(StateMotionTest, ATimeScaleOfZeroHoldsEveryPartWhereItIs) {
  Enter(0, 8);
  const glm::vec3 bodyAt = body->LocalPosition();
  const glm::vec3 armTurn = ArmTurn(1, 10.0F);
  ASSERT_GT(std::abs(armTurn.x), 1.0F);
  world.GetClock().SetTimeScale(0.0F);
  Frames(17);
  EXPECT_TRUE(Near(body->LocalPosition(), bodyAt));
  EXPECT_TRUE(Near(ArmTurn(1, 10.0F), armTurn, 1e-3F));
  world.GetClock().SetTimeScale(1.0F);
  Frames(1);
  EXPECT_GT(std::abs(ArmTurn(1, 10.0F).x - armTurn.x), 0.5F) << "and it goes on when time does";
}

TEST_F(StateMotionTest, AChangeOfStateEasesOverBlendFromWhereThePartWas) {
  for (SceneObject* arm : arms) arm->GetComponent<StateMotion>()->Blend = 0.2F;
  Enter(2, 1); // the first frame of the carry shows the arm where it was
  EXPECT_NEAR(ArmTurn(0, -10.0F).x, 0.0F, 1e-2F);
  Frames(6); // 0.1 s: half way
  EXPECT_NEAR(ArmTurn(0, -10.0F).x, -35.0F, 1e-1F);
  Frames(6); // 0.2 s: there
  EXPECT_NEAR(ArmTurn(0, -10.0F).x, -70.0F, 1e-1F);
  Enter(4, 7); // and back down to rest over the same time
  EXPECT_NEAR(ArmTurn(0, -10.0F).x, -35.0F, 1e-1F);
  Frames(12);
  EXPECT_NEAR(ArmTurn(0, -10.0F).x, 0.0F, 1e-2F);
}

// The Animator may sit on the part's own object, as on a figure of one piece;
// one above it (the customer's) is not the nearest then.
TEST_F(StateMotionTest, APartWithAnAnimatorOfItsOwnMovesByThatOne) {
  Animator* own = nullptr;
  SceneObject* hat = nullptr;
  {
    World::BuildScope scope(world);
    hat = &world.CreateObject("Hat", body);
    own = &hat->AddComponent<Animator>();
    own->States = {"On", "Doffed"};
    own->StateValues = {0, 1};
    StateMotion& motion = hat->AddComponent<StateMotion>();
    motion.States = {"Doffed"};
    motion.Turn = {glm::vec3(0.0F, 0.0F, 40.0F)};
    motion.Swing = {glm::vec3(0.0F)};
    motion.Bob = {glm::vec3(0.0F)};
    motion.Rate = {0.0F};
    motion.Blend = 0.0F;
  }
  Enter(2, 3); // the customer carries; the hat's own animator is still "On"
  EXPECT_NEAR(Signed(hat->LocalEulerAngles()).z, 0.0F, 1e-3F);
  own->SetInteger("Equals", 1);
  Frames(2);
  EXPECT_NEAR(Signed(hat->LocalEulerAngles()).z, 40.0F, 1e-2F);
}

TEST_F(StateMotionTest, ImpossibleSettingsAreSaidWithTheObjectAndMadeStill) {
  SceneObject* lone = nullptr;
  {
    World::BuildScope scope(world);
    lone = &world.CreateObject("Loose");
    StateMotion& motion = lone->AddComponent<StateMotion>();
    motion.States = {"Walk"};
    motion.Swing = {glm::vec3(30.0F, 0.0F, 0.0F)};
    motion.Rate = {1.0F};
  }
  ASSERT_EQ(log.Lines().size(), 3U) << "no Animator, and no Turn or Bob for its one state";
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("'Loose' finds no Animator"));
  Frames(20);
  EXPECT_NEAR(std::abs(glm::dot(lone->LocalRotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F))), 1.0F, 1e-6F);

  log.Clear();
  {
    World::BuildScope scope(world);
    SceneObject& part = world.CreateObject("Sleeve", figure);
    StateMotion& motion = part.AddComponent<StateMotion>();
    motion.States = {"Walk", "Angry"};
    motion.Turn = {glm::vec3(0.0F), glm::vec3(0.0F)};
    motion.Swing = {glm::vec3(std::nanf(""), 20.0F, 0.0F), glm::vec3(0.0F, 20.0F, 0.0F)};
    motion.Bob = {glm::vec3(0.0F), glm::vec3(0.0F)};
    motion.Rate = {1.0F}; // none for the angry state
    motion.Blend = -1.0F;
  }
  ASSERT_EQ(log.Lines().size(), 3U);
  for (const auto& line : log.Lines()) EXPECT_THAT(line.text, HasSubstr("'Sleeve'"));
  EXPECT_THAT(log.Lines()[0].text, HasSubstr("Swing"));
  EXPECT_THAT(log.Lines()[1].text, HasSubstr("Rate"));
  EXPECT_THAT(log.Lines()[2].text, HasSubstr("Blend"));
  SceneObject& sleeve = *figure->FindChild("Sleeve");
  Enter(0, 2); // a Blend of 0: the sway is all there 1/60 s in
  EXPECT_NEAR(Signed(sleeve.LocalEulerAngles()).x, 0.0F, 1e-3F) << "the broken reach is 0";
  EXPECT_NEAR(Signed(sleeve.LocalEulerAngles()).y, 20.0F * Sway(1.0F, kStep, 0.0F), 1e-2F)
      << "the rest of the state moves";
  Enter(6, 16);
  EXPECT_NEAR(std::abs(glm::dot(sleeve.LocalRotation(), glm::quat(1.0F, 0.0F, 0.0F, 0.0F))), 1.0F, 1e-6F)
      << "a state with no rate holds its turn and sways nowhere";
}

} // namespace
} // namespace engine::testing
