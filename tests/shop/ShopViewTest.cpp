// What a person sees on the 720x1280 portrait screen: the tutorial played by
// tapping where its hand points, at a prompt pace and at a person's who looks
// around first, and a following customer in a level of its own. At every step
// the assistant, the customer being served, its speech bubble, the step's target
// and the hand stand whole in the part of the screen the HUD leaves free, and
// the hand's finger picks its step's target and nothing else.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "tests/game/GameFixture.h"
#include "tests/shop/FreeView.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

// The camera's poses, local to its rig: where it starts (and comes back to for the
// greeting), and where the tutorial's hand-over takes it.
constexpr glm::vec3 kStartPose{40.7F, 55.7F, 41.4F};
constexpr glm::vec3 kHandOverPose{40.8F, 54.7F, 38.8F};

class ShopView : public GameTest {
protected:
  CustomerScript& Customer(std::size_t k) const {
    return *LevelController::Instance->CustomerCharacters.at(k - 1)->GetComponent<CustomerScript>();
  }
  PlayerController& Player() const { return *PlayerController::Instance; }
  engine::SceneObject& Hand() const { return *TutorialScript::Instance->HelpHandObject; }
  engine::SceneObject& CameraObject() const { return engine::Camera::Main(world)->Object(); }

  void ExpectInTheFreeView(const engine::SceneObject& object, const std::string& what) {
    EXPECT_TRUE(InTheFreeView(world, object)) << what;
  }

  // The screen point of the hand's fingertip: the lowest point of its finger.
  glm::vec2 FingerTip() const {
    const engine::SceneObject* finger = Hand().FindChild("Finger");
    if (finger == nullptr) {
      ADD_FAILURE() << "the hand has no finger";
      return glm::vec2(0.0F);
    }
    const auto* mesh = finger->GetComponent<engine::MeshRenderer>();
    return ScreenPointOf(finger->WorldPose().TransformPoint({0.0F, -mesh->Size.y / 2.0F, 0.0F}));
  }
  // What a tap at the fingertip would pick: the first collider under it.
  const engine::SceneObject* UnderTheFinger() {
    const auto hit = stages.physics.Raycast(engine::Camera::Main(world)->ScreenToRay(FingerTip()));
    return hit ? &hit->collider->Object() : nullptr;
  }
  void TapTheFinger() {
    engine::ScriptedInput script;
    script.Tap(FingerTip());
    Play(std::move(script));
  }

  // Runs until the tutorial's camera tween has brought the camera to `pose`.
  void UntilTheCameraIsAt(const glm::vec3& pose) {
    ASSERT_TRUE(runner.RunUntil([&] { return glm::distance(CameraObject().LocalPosition(), pose) < 1e-4F; }, 10.0))
        << "the camera never reached its pose";
  }

  // The hand shows the step, points at `target` and nothing else, and the people
  // of the step and the target stand in the free view.
  void ExpectTheStep(int step, const engine::SceneObject& target, bool servedCustomer) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_TRUE(Hand().ActiveInScene()) << "the hand shows";
    const engine::SceneObject& speech =
        *TutorialScript::Instance->SpeechTextArray.at(static_cast<std::size_t>(step) - 1);
    EXPECT_TRUE(speech.ActiveInScene()) << "with the step's speech text";
    const engine::SceneObject* picked = UnderTheFinger();
    EXPECT_EQ(picked, &target) << "a tap at the fingertip picks " << (picked != nullptr ? picked->Name() : "nothing");
    ExpectInTheFreeView(Hand(), "the hand");
    ExpectInTheFreeView(Player().Object(), "the assistant");
    ExpectInTheFreeView(target, "the step's target " + target.Name());
    if (servedCustomer) {
      ExpectInTheFreeView(Customer(1).Object(), "the customer being served");
      ASSERT_TRUE(Customer(1).SpeechBubble->ActiveInScene()) << "its speech bubble shows";
      ExpectInTheFreeView(*Customer(1).SpeechBubble, "its speech bubble");
    }
  }
};

class TutorialByTheHand : public ShopView, public ::testing::WithParamInterface<double> {};

TEST_P(TutorialByTheHand, EveryStepsHandPicksItsTargetAndEveryoneOfTheStepShowsClearOfTheHud) {
  const double pause = GetParam(); // seconds a player looks before each tap
  StartLevel(1);
  ASSERT_TRUE(TutorialScript::Instance);
  CustomerScript& customer = Customer(1);
  GameManager& manager = *GameManager::Instance;

  // 1: the customer waiting at the counter, turned to it.
  ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 1 && Hand().ActiveInScene(); }, 30.0));
  Seconds(0.25 + pause);
  ExpectTheStep(1, customer.Object(), false);
  ExpectInTheFreeView(*customer.BarDecreasing->Parent(), "its patience bar");
  TapTheFinger();
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_EQ(customer.CustomerStatus, 2) << "the tap greeted it";

  // 2: the ordered shoe on the shelf. The greeting's camera move, half a second
  // on, keeps the start pose.
  Seconds(1.5 + pause);
  EXPECT_EQ(CameraObject().LocalPosition(), kStartPose);
  const engine::SceneObject* ordered = nullptr;
  for (const ClickOnShoes* shoe : All<ClickOnShoes>())
    if (shoe->ShoeIndex == customer.MyOrderedShoeIndex) ordered = &shoe->Object();
  ASSERT_NE(ordered, nullptr);
  ExpectTheStep(2, *ordered, true);
  TapTheFinger();
  ASSERT_TRUE(Player().PlayerUnderMove) << "the tap sent the assistant to the shelf";
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_TRUE(Player().PlayerHoldingShoe);

  // 3: an open box, seen from the camera's pose for the packing table.
  UntilTheCameraIsAt(PlayerController::kTutorialCameraPosition);
  Seconds(pause);
  const engine::SceneObject* pointed = UnderTheFinger();
  ClickOnBoxToPack* box = pointed != nullptr ? pointed->GetComponent<ClickOnBoxToPack>() : nullptr;
  ASSERT_NE(box, nullptr) << "the hand points at an open box";
  ExpectTheStep(3, box->Object(), true);
  TapTheFinger();
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_FALSE(Player().PlayerHoldingShoe) << "the shoe went into the box";

  // 4: the packed box, once it takes taps.
  Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.05 + pause);
  const engine::SceneObject& packed =
      box->BoxesForShoesReady->Child(static_cast<std::size_t>(customer.MyOrderedShoeIndex) - 1);
  ASSERT_TRUE(packed.ActiveInScene());
  ExpectTheStep(4, packed, true);
  TapTheFinger();
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_TRUE(Player().PlayerHoldingBox);

  // 5: the following customer, wherever it caught up.
  Seconds(pause);
  ExpectTheStep(5, customer.Object(), true);
  TapTheFinger();
  ASSERT_TRUE(Player().PlayerUnderMove) << "the tap sent the assistant to hand the box over";
  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus >= 3; }, 5.0)) << "the box was handed over";

  // The hand-over's camera pose, over the counter: the assistant where it served,
  // and the customer on its way to pay, paying, and walking out.
  UntilTheCameraIsAt(kHandOverPose);
  ExpectInTheFreeView(Player().Object(), "the assistant, served");
  ExpectInTheFreeView(customer.Object(), "the customer on its way to pay");
  ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 4; }, 15.0));
  ExpectInTheFreeView(customer.Object(), "the customer paying");
  EXPECT_LT(glm::distance(customer.Object().Position(), manager.CustomerPaymentPosition->Position()), 0.3F);
  ASSERT_TRUE(runner.RunUntil([] { return GameManager::LevelCompletedBool; }, 15.0)) << "the tutorial is won";
}

INSTANTIATE_TEST_SUITE_P(Paces, TutorialByTheHand, ::testing::Values(0.0, 2.0, 4.0),
                         [](const ::testing::TestParamInfo<double>& named) {
                           return "Pause" + std::to_string(static_cast<int>(named.param)) + "s";
                         });

// The customer following the assistant round the shop, from the start pose the
// camera keeps outside the tutorial: its bubble, with the shoe it wants, never
// leaves the free view, at any of the three standing places.
TEST_F(ShopView, AFollowingCustomersBubbleStaysInTheFreeViewThroughAServingCycle) {
  StartLevel(2);
  for (std::size_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE("customer " + std::to_string(k));
    CustomerScript& customer = Customer(k);
    ASSERT_TRUE(
        runner.RunUntil([&] { return customer.Object().ActiveInScene() && customer.CustomerStatus == 1; }, 30.0));
    const glm::vec3 start = CameraObject().LocalPosition();
    int looks = 0;
    // Every tenth of a second of a walk, while the bubble shows.
    auto walk = [&](const engine::SceneObject& target) {
      Tap(target);
      for (int frame = 0; frame < 900 && Player().PlayerUnderMove; ++frame) {
        Frames(1);
        if (frame % 6 != 0 || !customer.SpeechBubble->ActiveInScene() || customer.CustomerStatus != 2) continue;
        ++looks;
        ExpectInTheFreeView(*customer.SpeechBubble, "the follower's bubble at " + std::to_string(frame) + " frames");
        ExpectInTheFreeView(customer.Object(), "the follower at " + std::to_string(frame) + " frames");
        if (HasFailure()) return;
      }
      ASSERT_FALSE(Player().PlayerUnderMove) << "the walk to " << target.Name() << " arrived";
    };
    walk(customer.Object());
    ASSERT_EQ(customer.CustomerStatus, 2);
    walk(GameManager::Instance->ShoesInSet_Parent->Child(static_cast<std::size_t>(customer.MyOrderedShoeIndex) - 1));
    ClickOnBoxToPack& open = *GameManager::Instance->PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
    walk(open.Object());
    Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.05);
    walk(open.BoxesForShoesReady->Child(static_cast<std::size_t>(customer.MyOrderedShoeIndex) - 1));
    Seconds(1.0);
    walk(customer.Object());
    if (HasFailure()) return;
    EXPECT_GT(looks, 20) << "the bubble was looked at through the walks";
    ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus >= 3; }, 2.0)) << "served";
    EXPECT_EQ(CameraObject().LocalPosition(), start) << "outside the tutorial the camera stays where it starts";
  }
}

// The shop and its camera were turned together; the light turns with them, so the
// screen shows each face lit as before: seen from the camera, the light comes the
// way the default light came to the camera when both stood unturned at (44, 225, 0).
TEST_F(ShopView, TheShopIsLitFromWhereTheCameraSawItLitBeforeTheTurn) {
  StartLevel(2);
  engine::DrawList list;
  engine::GatherDrawList(world, engine::screen::Size(), list);
  ASSERT_TRUE(list.hasCamera);
  const glm::quat camera = CameraObject().Rotation();
  const glm::vec3 seen = glm::inverse(camera) * glm::normalize(list.lightDirection);
  const glm::vec3 before = glm::inverse(engine::QuatFromEuler({44.0F, 225.0F, 0.0F})) *
                           glm::normalize(engine::DirectionalLight::kDefaultDirection);
  EXPECT_LT(glm::distance(seen, before), 1e-3F)
      << "seen from the camera the light travels (" << seen.x << ", " << seen.y << ", " << seen.z << ")";
}

} // namespace
} // namespace game::testing
