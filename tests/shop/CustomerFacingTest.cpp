// Which way the customers face, as the customer behaviour turns them to fixed
// world rotations: (0, 90, 0) at the counter and at the payment place, (0, -90, 0)
// for the paid walk out. The shop is laid out round those rotations, so a
// waiting customer looks at the counter, not away from it, and a paid one walks
// out forwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bot/Autoplayer.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

constexpr float kFacingTheCounter = 30.0F; // degrees, at most
constexpr float kFacingTheWalk = 45.0F;    // degrees, at most

// The angle between two directions over the floor, in degrees.
float DegreesBetween(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec2 u = glm::normalize(glm::vec2(a.x, a.z));
  const glm::vec2 v = glm::normalize(glm::vec2(b.x, b.z));
  return glm::degrees(std::acos(std::clamp(glm::dot(u, v), -1.0F, 1.0F)));
}

class CustomerFacing : public GameTest {
protected:
  CustomerScript& Customer(std::size_t k) const {
    return *LevelController::Instance->CustomerCharacters.at(k - 1)->GetComponent<CustomerScript>();
  }

  // The way from `at` to the nearest point of the counter, over the floor.
  glm::vec3 TowardTheCounter(const glm::vec3& at) const {
    const engine::SceneObject& counter = At("ShopFloor/Counter");
    const auto* box = counter.GetComponent<engine::NavMeshObstacle>();
    if (box == nullptr) {
      ADD_FAILURE() << "the counter is no obstacle";
      return glm::vec3(0.0F);
    }
    const glm::vec3 local = counter.WorldPose().InverseTransformPoint(at);
    const glm::vec3 half = box->Size / 2.0F;
    const glm::vec3 nearest{std::clamp(local.x, box->Center.x - half.x, box->Center.x + half.x), local.y,
                            std::clamp(local.z, box->Center.z - half.z, box->Center.z + half.z)};
    return counter.WorldPose().TransformPoint(nearest) - at;
  }

  void ExpectFacingTheCounter(const CustomerScript& customer, const std::string& where) {
    const glm::vec3 forward = customer.Object().Forward();
    const glm::vec3 toward = TowardTheCounter(customer.Object().Position());
    ASSERT_GT(glm::length(glm::vec2(toward.x, toward.z)), 0.1F) << "it stands off the counter";
    EXPECT_LE(DegreesBetween(forward, toward), kFacingTheCounter)
        << customer.Object().Name() << " " << where << " faces (" << forward.x << ", " << forward.z
        << "), the counter lies toward (" << toward.x << ", " << toward.z << ")";
  }

  // One serving cycle through taps on the targets, up to the box handed over.
  void Serve(CustomerScript& customer) {
    ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 1; }, 30.0));
    Tap(customer.Object());
    ASSERT_TRUE(WalkUntilArrived());
    const auto shoe = static_cast<std::size_t>(customer.MyOrderedShoeIndex) - 1;
    Tap(GameManager::Instance->ShoesInSet_Parent->Child(shoe));
    ASSERT_TRUE(WalkUntilArrived());
    ClickOnBoxToPack& open = *GameManager::Instance->PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
    Tap(open.Object());
    ASSERT_TRUE(WalkUntilArrived());
    Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.05);
    Tap(open.BoxesForShoesReady->Child(shoe));
    ASSERT_TRUE(WalkUntilArrived());
    ASSERT_TRUE(runner.RunUntil(
        [&] {
          return glm::distance(customer.Object().Position(), PlayerController::Instance->Object().Position()) <=
                 CustomerScript::kFollowDistance;
        },
        10.0));
    Tap(customer.Object());
    ASSERT_TRUE(WalkUntilArrived());
    ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 3; }, 2.0)) << "the box was handed over";
  }
};

class WaitingCustomers : public CustomerFacing, public ::testing::WithParamInterface<std::int32_t> {};

// Each customer as the level brings it in and its own walk takes it to its
// standing place, at every standing place of the layout.
TEST_P(WaitingCustomers, FaceTheCounterAtEveryStandingPlace) {
  StartLevel(GetParam());
  const auto customers = static_cast<std::size_t>(LevelController::Instance->TotalCustomersInLevel);
  const std::size_t places = std::min<std::size_t>(customers, 3);
  for (std::size_t k = 1; k <= places; ++k) {
    SCOPED_TRACE("customer " + std::to_string(k));
    CustomerScript& customer = Customer(k);
    ASSERT_TRUE(
        runner.RunUntil([&] { return customer.Object().ActiveInScene() && customer.CustomerStatus == 1; }, 40.0))
        << "never reached its standing place";
    Seconds(0.25); // its turn to the counter takes 0.2 s
    ExpectFacingTheCounter(customer, "waiting");
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaitingCustomers, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<std::int32_t>& named) {
                           return "Layout" + std::to_string(named.param);
                         });

class PaidCustomers : public CustomerFacing, public ::testing::WithParamInterface<std::int32_t> {};

// Paying at the payment place it faces the counter; then it walks out forwards,
// every frame of the walk, all the way to the entrance it came in by.
TEST_P(PaidCustomers, PayFacingTheCounterAndWalkOutFacingTheWayTheyGo) {
  StartLevel(GetParam());
  CustomerScript& customer = Customer(1);
  Serve(customer);
  ASSERT_TRUE(runner.RunUntil([&] { return customer.CustomerStatus == 4; }, 20.0)) << "it reached the payment place";
  ExpectFacingTheCounter(customer, "paying");

  const engine::Handle<engine::SceneObject> walker = &customer.Object();
  const glm::vec3 entrance = GameManager::Instance->CustomerCreatePosition->Position();
  glm::vec3 last = walker->Position();
  int steps = 0;
  float worst = 0.0F;
  for (int frame = 0; frame < 60 * 12 && walker; ++frame) {
    Frames(1);
    if (!walker) break;
    const glm::vec3 now = walker->Position();
    const glm::vec3 step = now - last;
    last = now;
    if (glm::length(glm::vec2(step.x, step.z)) < 1e-4F) continue;
    ++steps;
    worst = std::max(worst, DegreesBetween(walker->Forward(), step));
  }
  EXPECT_FALSE(walker) << "the walk out ends with the customer gone";
  EXPECT_GT(steps, 60) << "it walked out for more than a second";
  EXPECT_LE(worst, kFacingTheWalk) << "the worst frame of the walk out";
  EXPECT_LE(glm::distance(last, entrance), 0.05F) << "it walked to the entrance";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PaidCustomers, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<std::int32_t>& named) {
                           return "Layout" + std::to_string(named.param);
                         });

// Customers walking on the navigation mesh (in to the counter, after the
// assistant, to pay, out angry) face the way they go, in a level played by the
// bot. A walk that sets off the other way turns first and then goes.
class WalkingCustomers : public CustomerFacing, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(WalkingCustomers, FaceTheWayTheyWalk) {
  StartLevel(GetParam());
  bot::Autoplayer player({.skill = 0.5, .seed = 7, .step = engine::FixedStepRunner::kDefaultStep});
  std::vector<engine::Handle<CustomerScript>> customers;
  for (const auto& character : LevelController::Instance->CustomerCharacters)
    customers.emplace_back(character->GetComponent<CustomerScript>());
  int steps = 0;
  float worst = 0.0F;
  std::string where;
  for (int frame = 0; frame < 60 * 90 && !GameManager::LevelCompletedBool && !GameManager::LevelFailedBool; ++frame) {
    player.BeforeFrame(world, stages.input.State());
    Frames(1);
    for (std::size_t i = 0; i < customers.size(); ++i) {
      const CustomerScript* customer = customers[i].Get();
      if (customer == nullptr || !customer->Object().ActiveInScene()) continue;
      const engine::NavAgent* agent = customer->Object().GetComponent<engine::NavAgent>();
      // Its own walk on the mesh, not the tweened walk out (checked above), a turn on
      // the spot, or a bump from someone else.
      if (agent == nullptr || !agent->HasPath()) continue;
      const glm::vec3 step = agent->Velocity();
      if (glm::length(glm::vec2(step.x, step.z)) < 0.2F) continue;
      ++steps;
      const float off = DegreesBetween(customer->Object().Forward(), step);
      if (off > worst) {
        worst = off;
        where = customer->Object().Name() + " status " + std::to_string(customer->CustomerStatus) + " at frame " +
                std::to_string(frame);
      }
    }
  }
  EXPECT_GT(steps, 300);
  EXPECT_LE(worst, kFacingTheWalk) << where;
}

INSTANTIATE_TEST_SUITE_P(Layouts, WalkingCustomers, ::testing::Values(1, 2, 10),
                         [](const ::testing::TestParamInfo<std::int32_t>& named) {
                           return "Layout" + std::to_string(named.param);
                         });

} // namespace
} // namespace game::testing
