// The shop floor played at a person's pace, through the input path: pauses
// between the taps of a serving cycle let the following customer come up behind
// the assistant, and every walk must still arrive.

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/nav/NavAgent.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/TapTarget.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

// The longest walk across the shop takes about four seconds.
constexpr double kWalkLimit = 10.0;

// Seconds a person waits before each tap of a cycle after the greeting.
struct Pauses {
  double greetToShoe, shoeToBox, packedToBox, boxToHandOver;
  double Sum() const { return greetToShoe + shoeToBox + packedToBox + boxToHandOver; }
};

// Each value at each step at least twice, in different company.
constexpr std::array<Pauses, 8> kPauses{{
    {0, 0, 0, 0},
    {1, 1, 1, 1},
    {2, 2, 2, 2},
    {4, 4, 4, 4},
    {0, 2, 4, 1},
    {4, 1, 0, 2},
    {1, 4, 2, 0},
    {2, 0, 1, 4},
}};

class PersonsPace : public GameTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
  PlayerController& Player() const { return *PlayerController::Instance; }
  ClickOnBoxToPack& OpenBox() const {
    return *GameManager::Instance->PackingBoxes_Open.at(0)->GetComponent<ClickOnBoxToPack>();
  }
  engine::SceneObject& PackedBox(std::int32_t shoe) const {
    return OpenBox().BoxesForShoesReady->Child(static_cast<std::size_t>(shoe) - 1);
  }
  engine::SceneObject& ShelfShoe(std::int32_t shoe) const {
    return GameManager::Instance->ShoesInSet_Parent->Child(static_cast<std::size_t>(shoe) - 1);
  }
  static bool Decided() { return GameManager::LevelCompletedBool || GameManager::LevelFailedBool; }

  // The waiting customer with the least patience left.
  CustomerScript* LongestWaiting() const {
    CustomerScript* chosen = nullptr;
    for (CustomerScript* customer : All<CustomerScript>())
      if (customer->Object().ActiveInScene() && customer->CustomerStatus == 1 &&
          (chosen == nullptr || customer->Patience() > chosen->Patience()))
        chosen = customer;
    return chosen;
  }

  // Taps `target` and plays until the walk it started has done what it is for, or
  // the level is decided (a slow player's time can run out mid-walk, and the shop
  // floor stops with it).
  ::testing::AssertionResult TapUntil(const engine::SceneObject& target, const std::function<bool()>& done,
                                      const std::string& what) {
    Tap(target);
    const double tapped = world.GetClock().Time();
    if (runner.RunUntil([&] { return (done() && !Player().PlayerUnderMove) || Decided(); }, kWalkLimit))
      return ::testing::AssertionSuccess();
    const glm::vec3 at = Player().Object().Position();
    return ::testing::AssertionFailure() << what << ": not done " << world.GetClock().Time() - tapped
                                         << " s after the tap, the assistant at (" << at.x << ", " << at.z << ")";
  }

  // One serving cycle from the greeting to the customer's walk to pay; false when
  // the customer ran out of patience first (nobody's fault but the player's).
  bool Serve(CustomerScript& customer, const Pauses& pauses) {
    const engine::Handle<CustomerScript> served = &customer;
    auto following = [&] { return served && served->CustomerStatus == 2; };
    EXPECT_TRUE(TapUntil(customer.Object(), following, "greeting " + customer.Object().Name()));
    Seconds(pauses.greetToShoe);
    if (!following()) return false;
    const std::int32_t shoe = customer.MyOrderedShoeIndex;
    EXPECT_TRUE(TapUntil(
        ShelfShoe(shoe), [&] { return Player().PlayerHoldingShoe; }, "fetching shoe"));
    Seconds(pauses.shoeToBox);
    EXPECT_TRUE(TapUntil(
        OpenBox().Object(), [&] { return !Player().PlayerHoldingShoe; }, "packing"));
    Seconds(ClickOnBoxToPack::kPackingSeconds + ClickOnBoxToDeliver::kColliderOffSeconds + 0.1 + pauses.packedToBox);
    EXPECT_TRUE(TapUntil(
        PackedBox(shoe), [&] { return Player().PlayerHoldingBox; }, "picking up"));
    Seconds(pauses.boxToHandOver);
    if (!following()) return false;
    EXPECT_TRUE(TapUntil(
        customer.Object(), [&] { return !served || served->CustomerStatus >= 3; }, "handing over"));
    return !HasFailure();
  }

  // Serves customer after customer, as they wait, until the level is decided or
  // `seconds` of it have passed.
  void PlayLevel(const Pauses& pauses, double seconds) {
    StartLevel(GetParam());
    const double start = world.GetClock().Time();
    while (!Decided() && world.GetClock().Time() - start < seconds && !HasFailure()) {
      if (CustomerScript* customer = LongestWaiting())
        Serve(*customer, pauses);
      else
        Frames(1);
    }
  }
};

TEST_P(PersonsPace, EveryWalkArrivesWhateverThePausesAndAQuickPlayerWins) {
  const std::int32_t layout = GetParam();
  for (const Pauses& pauses : kPauses) {
    SCOPED_TRACE("pauses " + std::to_string(pauses.greetToShoe) + " " + std::to_string(pauses.shoeToBox) + " " +
                 std::to_string(pauses.packedToBox) + " " + std::to_string(pauses.boxToHandOver));
    // The largest layout is played for its first five customers: by then the shop is full.
    PlayLevel(pauses, layout == 10 ? 80.0 : 1000.0);
    if (HasFailure()) return;
    if (layout == 10) continue;
    ASSERT_TRUE(Decided());
    // The tutorial has time for any pauses; the second layout for a player who keeps moving.
    if (layout == 1 || pauses.Sum() <= 4.0) {
      EXPECT_TRUE(GameManager::LevelCompletedBool);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PersonsPace, ::testing::Values(1, 2, 10),
                         [](const ::testing::TestParamInfo<std::int32_t>& named) {
                           return "Layout" + std::to_string(named.param);
                         });

// Every marker of the layout, reached within the arrival distance from wherever the
// last walk left the assistant, with a greeted customer following it and every
// other customer of the layout brought in at once.
class MarkersInACrowd : public GameTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(MarkersInACrowd, EveryMarkerIsReachedWithAFollowerBehindAndEveryCustomerIn) {
  StartLevel(GetParam());
  LevelController& level = *LevelController::Instance;
  while (level.NumberOfCustomersOnScreen < level.TotalCustomersInLevel) level.BringNextCustomer();
  PlayerController& player = *PlayerController::Instance;
  CustomerScript& follower = *level.CustomerCharacters.at(0)->GetComponent<CustomerScript>();
  ASSERT_TRUE(runner.RunUntil([&] { return follower.CustomerStatus == 1; }, 30.0));
  player.CustomerScriptReff = &follower;
  follower.CustomerStatus = 2;
  std::vector<const engine::SceneObject*> markers;
  for (const TapTarget* target : All<TapTarget>())
    if (const engine::SceneObject* marker = target->MyPositio.Get();
        marker != nullptr && std::find(markers.begin(), markers.end(), marker) == markers.end())
      markers.push_back(marker);
  ASSERT_GE(markers.size(), 10U);
  engine::NavAgent& agent = *player.Object().GetComponent<engine::NavAgent>();
  const engine::NavAgent& follows = *follower.Object().GetComponent<engine::NavAgent>();
  // How near the assistant the follower's walks were aimed: never at its own spot.
  float nearestAim = 100.0F;
  for (const engine::SceneObject* marker : markers) {
    SCOPED_TRACE(marker->Name());
    ASSERT_TRUE(agent.SetDestination(marker->Position()));
    EXPECT_TRUE(runner.RunUntil(
        [&] {
          if (follows.HasPath())
            nearestAim = std::min(nearestAim, glm::distance(follows.Destination(), player.Object().Position()));
          return !agent.HasPath();
        },
        kWalkLimit));
    EXPECT_LE(glm::distance(player.Object().Position(), marker->Position()), PlayerController::kArrivalDistance);
  }
  EXPECT_GE(nearestAim, 2.0F * engine::NavAgent::kDefaultRadius);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MarkersInACrowd, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<std::int32_t>& named) {
                           return "Layout" + std::to_string(named.param);
                         });

} // namespace
} // namespace game::testing
