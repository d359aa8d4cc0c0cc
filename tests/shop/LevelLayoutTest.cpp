// Every level layout of the game scene as its content lays it out: the level
// controller's lists against its customer count, each customer's parts in the
// order the customer behaviour reads them, difficulty rising from layout to
// layout with room left for the last arrival, every standing place and serving
// spot reached by the agent that walks there, and every standing customer, with
// its patience bar and speech bubble, shown clear of the HUD and tapped from the
// start camera pose.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"
#include "tests/shop/FreeView.h"

namespace game::testing {
namespace {

constexpr std::int32_t kLayouts = 10;
constexpr std::size_t kLeastReactions = 4;
constexpr std::int32_t kHighestEquals = 6; // the customer's "Equals" runs 0 .. 6
constexpr float kFirstArrival = 1.0F;      // seconds into the level
constexpr float kArrivalEvery = 19.0F;
// From the last arrival: the walk in from the entrance, the best player's serving
// cycle and the walk to pay (13 to 16 s at the bot's full skill, in the balancing
// report), so that even the last layout can be won.
constexpr float kRoomToServe = 16.0F;

// Used in failure messages. std::to_string prints six decimals, enough to show misses near the
// 0.01 tolerance used below.
std::string Describe(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The helpers look everything up through the current LevelController, because each StartLevel
// reloads the scene. A test starts a layout first, then holds it if it places customers itself,
// and then uses WalkIn or sets the positions directly.
class LevelLayout : public GameTest {
protected:
  LevelController& Level() const { return *LevelController::Instance; }

  // Keeps the controller's order, so entry i belongs with CharacterPositions[i]. Null entries are
  // passed on for the tests to assert on. The raw pointers must not be kept past the next
  // StartLevel.
  std::vector<engine::SceneObject*> Customers() const {
    std::vector<engine::SceneObject*> customers;
    for (const auto& customer : Level().CustomerCharacters) customers.push_back(customer.Get());
    return customers;
  }

  // Keeps the level's own arrivals and customers' state machines out of a test
  // that places the customers itself.
  void HoldTheLevel() {
    // With the on-screen count already at the level's total, no customer is left to bring in.
    Level().NumberOfCustomersOnScreen = Level().TotalCustomersInLevel;
    // This is a static flag that a level start turns on again, so the hold has to be repeated
    // after every StartLevel.
    GameManager::GameRunning = false;
  }

  // Customer n brought in as the level controller brings it: at the entrance with
  // its standing index, then walked by its own agent to its standing place.
  // Whether the walk ended within `frames`.
  bool WalkIn(engine::SceneObject& customer, std::int32_t n, int frames = 900) {
    // n counts from 1, as MyStandingIndex does, so customer 1 walks to CharacterPositions[0]. The
    // caller makes sure that the place exists.
    const engine::SceneObject& entrance = *GameManager::Instance->CustomerCreatePosition;
    customer.GetComponent<CustomerScript>()->MyStandingIndex = n;
    customer.SetActive(true);
    customer.SetPosition(entrance.Position());
    auto* agent = customer.GetComponent<engine::NavAgent>();
    const engine::SceneObject& stand = *Level().CharacterPositions[static_cast<std::size_t>(n - 1)];
    // A missing agent or a refused destination gives false at once, the same answer as a walk that
    // runs out of frames.
    if (agent == nullptr || !agent->SetDestination(stand.Position())) return false;
    // At 60 frames a second the default 900 frames allow 15 s. The loop ends early once the agent
    // has dropped its path.
    for (int frame = 0; frame < frames && agent->HasPath(); ++frame) Frames(1);
    // Half a second to settle before the path is read again, so an agent that has set off once
    // more does not count as arrived.
    Frames(30);
    return !agent->HasPath();
  }
};

TEST_F(LevelLayout, TheGameManagerPlaysEveryLayoutInOrderAndEachControllerListsItsCustomersAndStandingPlaces) {
  Start();
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->AllLevels.size(), static_cast<std::size_t>(kLayouts));
  for (std::int32_t k = 1; k <= kLayouts; ++k) {
    SCOPED_TRACE("layout " + std::to_string(k));
    StartLevel(k);
    ASSERT_TRUE(LevelController::Instance);
    // The number in the name proves the order: a swapped pair in AllLevels would still pass the
    // size check above.
    EXPECT_EQ(Level().Object().Name(), "Level" + std::to_string(k));
    const auto customers = static_cast<std::size_t>(Level().TotalCustomersInLevel);
    ASSERT_GE(customers, 1U);
    EXPECT_EQ(Level().CustomerCharacters.size(), customers);
    // Spare standing places are allowed, but too few are not, since customer n is sent to place n.
    ASSERT_GE(Level().CharacterPositions.size(), customers);
    std::set<const engine::SceneObject*> distinct;
    for (const auto& stand : Level().CharacterPositions) {
      ASSERT_TRUE(stand);
      EXPECT_EQ(stand->Tag(), "CustomerStand") << stand->Name();
      distinct.insert(stand.Get());
    }
    // Distinct means separate objects, not separate spots: two of them may lie at the same point,
    // which the on-screen test below handles by grouping.
    EXPECT_EQ(distinct.size(), Level().CharacterPositions.size()) << "each customer stands in a place of its own";
    std::set<const engine::SceneObject*> seen;
    for (const engine::SceneObject* customer : Customers()) {
      ASSERT_NE(customer, nullptr);
      // insert reports false for a pointer already in the set, which is how a repeated entry is
      // found.
      EXPECT_TRUE(seen.insert(customer).second) << customer->Name() << " is listed twice";
      EXPECT_FALSE(customer->ActiveSelf()) << customer->Name() << " waits, hidden, for its arrival";
      EXPECT_EQ(customer->Tag(), "Customer") << customer->Name();
    }
  }
}

TEST_F(LevelLayout, EveryCustomerCarriesTheOrderPicturesBoxesReactionsAndServingSpotTheCustomerBehaviourReads) {
  Start();
  for (std::int32_t k = 1; k <= kLayouts; ++k) {
    StartLevel(k);
    // Each start reloads the scene.
    const engine::SceneObject& shelf = *GameManager::Instance->ShoesInSet_Parent;
    // The shelf sets the expected count, so a shoe added there must also get an order picture and
    // a box on every customer.
    const std::size_t shoes = shelf.ChildCount();
    const float assistantSpeed = PlayerController::Instance->Object().GetComponent<engine::NavAgent>()->Speed;
    for (const engine::SceneObject* customer : Customers()) {
      ASSERT_NE(customer, nullptr);
      SCOPED_TRACE("layout " + std::to_string(k) + ", " + customer->Name());
      const auto* script = customer->GetComponent<CustomerScript>();
      ASSERT_NE(script, nullptr);
      struct Holder {
        const char* what;
        const engine::SceneObject* object;
      };
      for (const Holder& holder : {Holder{"order pictures", script->SpeechBubbleParent.Get()},
                                   Holder{"boxes to carry", script->MyBoxesPack.Get()}}) {
        SCOPED_TRACE(holder.what);
        ASSERT_NE(holder.object, nullptr);
        // This stops the test on a mismatch because the loop below uses one index for both the
        // shelf and the holder.
        ASSERT_EQ(holder.object->ChildCount(), shoes);
        for (std::size_t i = 0; i < shoes; ++i) {
          const engine::SceneObject& model = holder.object->Child(i);
          // rfind with position 0 tests for a prefix: a shelf child "A" accepts a model "A_box"
          // but not "BoxA". The order matters because a shoe index picks the same child
          // everywhere: order 2 is child 1 of the shelf, of the pictures and of the boxes.
          EXPECT_EQ(model.Name().rfind(shelf.Child(i).Name(), 0), 0U)
              << "child " << i << " is " << model.Name() << ", not the model of " << shelf.Child(i).Name();
          // Models start hidden so that the one for the order can be shown alone.
          EXPECT_FALSE(model.ActiveSelf()) << model.Name();
        }
      }
      ASSERT_TRUE(script->SpeechBubble);
      EXPECT_FALSE(script->SpeechBubble->ActiveSelf()) << "the bubble shows only once greeted";
      EXPECT_EQ(script->SpeechBubbleParent->Parent(), script->SpeechBubble.Get()) << "the pictures show in the bubble";
      ASSERT_TRUE(script->BarDecreasing);
      // The bar is shown and hidden through the fill's parent. If that parent were the customer,
      // hiding the bar would hide the whole customer.
      EXPECT_TRUE(script->BarDecreasing->Parent() != nullptr && script->BarDecreasing->Parent() != customer)
          << "the fill has a bar of its own to show and hide";
      ASSERT_TRUE(script->EmojieParent);
      EXPECT_GE(script->EmojieParent->ChildCount(), kLeastReactions);
      ASSERT_TRUE(script->MyPositio);
      EXPECT_EQ(script->MyPositio->Tag(), "Position_Customer");

      const auto* agent = customer->GetComponent<engine::NavAgent>();
      ASSERT_NE(agent, nullptr);
      EXPECT_GT(agent->Speed, 0.0F);
      EXPECT_LT(agent->Speed, assistantSpeed) << "a follower walks a little slower than the assistant";
      // An agent allowed to stop farther out than kStandArrival could end its walk without ever
      // being counted as standing at its place.
      EXPECT_LT(agent->StoppingDistance, CustomerScript::kStandArrival) << "it stops where its arrival counts";
      const auto* collider = customer->GetComponent<engine::CapsuleCollider>();
      ASSERT_NE(collider, nullptr) << "a tap on the customer needs a collider";
      EXPECT_FALSE(collider->IsTrigger);
      const auto* body = customer->GetComponent<engine::RigidBody>();
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(body->IsKinematic) << "the customer walks by its agent, not by pushes";
      const auto* animator = customer->GetComponent<engine::Animator>();
      ASSERT_NE(animator, nullptr);
      EXPECT_EQ(animator->Parameter, "Equals");
      // States and StateValues are parallel lists, so a length mismatch would leave a state
      // without a value or a value without a state.
      ASSERT_EQ(animator->States.size(), animator->StateValues.size());
      // Exactly one match per value: none would leave that "Equals" without a state, and two would
      // make the choice ambiguous.
      for (std::int32_t value = 0; value <= kHighestEquals; ++value)
        EXPECT_EQ(std::count(animator->StateValues.begin(), animator->StateValues.end(), value), 1) << value;
    }
  }
}

TEST_F(LevelLayout, EachLayoutIsHarderThanTheOneBeforeAndLeavesRoomToServeItsLastArrival) {
  Start();
  struct Figures {
    std::int32_t customers;
    float seconds;
    std::int32_t target;
  };
  std::vector<Figures> figures;
  for (std::int32_t k = 1; k <= kLayouts; ++k) {
    StartLevel(k);
    figures.push_back({Level().TotalCustomersInLevel, Level().TimeLimit(), Level().TargetCash});
  }
  for (std::size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE("layout " + std::to_string(i + 1));
    const Figures& f = figures[i];
    ASSERT_GE(f.customers, 1);
    const float lastArrival = kFirstArrival + kArrivalEvery * static_cast<float>(f.customers - 1);
    EXPECT_GE(f.seconds, lastArrival + kRoomToServe);
    EXPECT_GT(f.target, 0) << "a careless player who serves no one loses";
    EXPECT_LE(f.target, CustomerScript::kPayment * f.customers) << "a player who serves everyone wins";
    if (i == 0) continue;
    const Figures& before = figures[i - 1];
    EXPECT_GE(f.customers, before.customers);
    EXPECT_GE(f.target, before.target);
    if (i == 1) continue; // after the tutorial's ample time
    // The time left after the last arrival, and the share of the customers that
    // must pay, never ease off from one layout to the next.
    const auto roomAfterLast = [](const Figures& of) {
      return of.seconds - (kFirstArrival + kArrivalEvery * static_cast<float>(of.customers - 1));
    };
    const auto share = [](const Figures& of) {
      return static_cast<float>(of.target) / static_cast<float>(CustomerScript::kPayment * of.customers);
    };
    EXPECT_LE(roomAfterLast(f), roomAfterLast(before));
    EXPECT_GE(share(f), share(before));
    EXPECT_TRUE(f.customers > before.customers || roomAfterLast(f) < roomAfterLast(before) || share(f) > share(before))
        << "it asks more of the player in some way";
  }
  EXPECT_EQ(figures.front().customers, 1) << "the tutorial serves one customer";
}

TEST_F(LevelLayout, EveryCustomerWalksInToItsStandingPlaceAndTheAssistantReachesItsServingSpot) {
  Start();
  for (std::int32_t k = 2; k <= kLayouts; ++k) {
    StartLevel(k);
    HoldTheLevel();
    const std::vector<engine::SceneObject*> customers = Customers();
    ASSERT_GE(Level().CharacterPositions.size(), customers.size());
    // In order of arrival, the one before it waiting at its place: with arrivals
    // 19 s apart, patience has sent any earlier one away.
    for (std::size_t i = 0; i < customers.size(); ++i) {
      const auto n = static_cast<std::int32_t>(i + 1);
      // When customer 3 sets out, customer 1 is hidden, so the walker meets at most one standing
      // customer. The last two stay active for the assistant's walks below.
      if (i >= 2) customers[i - 2]->SetActive(false);
      SCOPED_TRACE("layout " + std::to_string(k) + ", customer " + std::to_string(n));
      const glm::vec3 stand = Level().CharacterPositions[i]->Position();
      // On the walkable floor itself, clear of the counter by the agents' radius,
      // not a point the walk is snapped away from.
      for (const glm::vec3& at : {stand, customers[i]->GetComponent<CustomerScript>()->MyPositio->Position()}) {
        // The search is narrow sideways and generous in height, so a point beside the walkable
        // floor finds nothing. The distance check below then covers height too: a point 0.3 above
        // the mesh is found here but fails there.
        const auto onMesh = stages.navigation.NearestPoint(world, at, glm::vec3(0.02F, 0.5F, 0.02F));
        ASSERT_TRUE(onMesh.has_value()) << Describe(at) << " is off the navigation mesh";
        EXPECT_LT(glm::distance(*onMesh, at), 0.01F) << Describe(at) << " is off the mesh";
      }
      ASSERT_TRUE(WalkIn(*customers[i], n)) << "still walking after 15 s";
      EXPECT_LE(glm::distance(customers[i]->Position(), stand), CustomerScript::kStandArrival)
          << customers[i]->Name() << " at " << Describe(customers[i]->Position()) << ", its place at "
          << Describe(stand);
    }
    // The assistant is not set back between spots, so each walk starts where the last one ended.
    auto* assistant = PlayerController::Instance->Object().GetComponent<engine::NavAgent>();
    ASSERT_NE(assistant, nullptr);
    for (const engine::SceneObject* customer : customers) {
      const engine::SceneObject& spot = *customer->GetComponent<CustomerScript>()->MyPositio;
      SCOPED_TRACE("layout " + std::to_string(k) + ", the serving spot of " + customer->Name() + " at " +
                   Describe(spot.Position()));
      ASSERT_TRUE(assistant->SetDestination(spot.Position()));
      for (int frame = 0; frame < 600 && assistant->HasPath(); ++frame) Frames(1);
      EXPECT_FALSE(assistant->HasPath()) << "still walking after 10 s";
      Frames(30);
      // Having no path is not enough, since an agent can also stop short. The distance must be one
      // at which the player controller counts an arrival.
      EXPECT_LE(glm::distance(assistant->Object().Position(), spot.Position()), PlayerController::kArrivalDistance)
          << "the assistant at " << Describe(assistant->Object().Position());
    }
  }
}

TEST_F(LevelLayout, EveryStandingCustomerIsWholeOnScreenClearOfTheHudAndFirstUnderItsOwnPointFromTheStartPose) {
  Start();
  const glm::vec2 screen = engine::screen::Size();
  for (std::int32_t k = 1; k <= kLayouts; ++k) {
    StartLevel(k);
    HoldTheLevel();
    // Customers who can stand at once, one to a place: a place is used again
    // only by a later arrival, once its customer has gone.
    const std::vector<engine::SceneObject*> all = Customers();
    ASSERT_GE(Level().CharacterPositions.size(), all.size());
    std::vector<std::vector<std::size_t>> together;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const glm::vec3 place = Level().CharacterPositions[i]->Position();
      const bool taken =
          !together.empty() && std::any_of(together.back().begin(), together.back().end(), [&](std::size_t j) {
            return glm::distance(Level().CharacterPositions[j]->Position(), place) < 0.6F;
          });
      if (together.empty() || taken) together.emplace_back();
      together.back().push_back(i);
    }
    EXPECT_TRUE(InTheFreeView(world, PlayerController::Instance->Object())) << "layout " << k << ": the assistant";
    for (const std::vector<std::size_t>& group : together) {
      std::vector<engine::SceneObject*> customers;
      for (engine::SceneObject* customer : all) customer->SetActive(false);
      for (const std::size_t i : group) {
        const engine::SceneObject& stand = *Level().CharacterPositions[i];
        all[i]->SetActive(true);
        all[i]->SetPosition(stand.Position());
        all[i]->SetRotation(stand.Rotation());
        // Its patience bar, and the speech bubble it shows once greeted.
        const auto* script = all[i]->GetComponent<CustomerScript>();
        script->BarDecreasing->Parent()->SetActive(true);
        script->SpeechBubble->SetActive(true);
        customers.push_back(all[i]);
      }
      // The moved bodies reach the physics, and the bubbles pop in and face the camera.
      Seconds(0.3);
      const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
      ASSERT_TRUE(camera);
      std::vector<const engine::UIButton*> buttons;
      for (const engine::UIButton* button : All<engine::UIButton>())
        if (button->IsActive() && button->Object().ActiveInScene()) buttons.push_back(button);
      ASSERT_FALSE(buttons.empty()) << "the HUD's buttons are shown";
      for (const engine::SceneObject* customer : customers) {
        SCOPED_TRACE("layout " + std::to_string(k) + ", " + customer->Name());
        const auto* collider = customer->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(collider, nullptr);
        const glm::vec3 centre = customer->WorldPose().TransformPoint(collider->Center);
        const float half = collider->Height / 2.0F;
        glm::vec2 low(screen);
        glm::vec2 high(0.0F);
        // The capsule's outline: its two ends and its sides at both ends.
        for (const float up : {-half, half})
          for (const glm::vec3 side :
               {glm::vec3(0.0F), glm::vec3(collider->Radius, 0.0F, 0.0F), glm::vec3(-collider->Radius, 0.0F, 0.0F),
                glm::vec3(0.0F, 0.0F, collider->Radius), glm::vec3(0.0F, 0.0F, -collider->Radius)}) {
            const engine::ScreenPoint at = camera->WorldToScreen(centre + glm::vec3(0.0F, up, 0.0F) + side);
            EXPECT_TRUE(at.inFront);
            low = glm::min(low, at.position);
            high = glm::max(high, at.position);
          }
        EXPECT_TRUE(low.x >= 0.0F && low.y >= 0.0F && high.x <= screen.x && high.y <= screen.y)
            << "on screen from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y << ")";
        for (const engine::UIButton* button : buttons) {
          const engine::UIRect::Rect r =
              button->Object().GetComponent<engine::UIRect>()->ScreenRect(screen.x, screen.y);
          // Canvas rects count y up from the bottom; screen points count it down from the top.
          const float top = screen.y - (r.y + r.height);
          const float bottom = screen.y - r.y;
          EXPECT_FALSE(low.x < r.x + r.width && high.x > r.x && low.y < bottom && high.y > top)
              << "lies under the button " << button->Object().Name();
        }
        EXPECT_TRUE(InTheFreeView(world, *customer)) << "with its bar and its bubble";
        const glm::vec2 spot = ScreenPointOf(*customer->GetComponent<CustomerScript>()->MyPositio);
        EXPECT_TRUE(spot.x >= 0.0F && spot.y >= 0.0F && spot.x <= screen.x && spot.y <= screen.y)
            << "its serving spot shows at (" << spot.x << ", " << spot.y << ")";
        // Where a player sees the customer: its chest, a unit above its feet.
        const auto hit = stages.physics.Raycast(
            camera->ScreenToRay(ScreenPointOf(customer->Position() + glm::vec3(0.0F, 1.0F, 0.0F))));
        ASSERT_TRUE(hit.has_value()) << "a ray through its screen point meets nothing";
        EXPECT_EQ(hit->collider.Get(), collider) << "a ray through its screen point meets "
                                                 << (hit->collider ? hit->collider->Object().Name() : "?") << " first";
      }
      // Customers standing in front of the counter leave the shop's own targets to their taps.
      std::vector<const engine::SceneObject*> targets;
      for (const ClickOnShoes* shoe : All<ClickOnShoes>()) targets.push_back(&shoe->Object());
      for (const ClickOnBoxToPack* box : All<ClickOnBoxToPack>()) targets.push_back(&box->Object());
      for (const StoragePlace* storage : All<StoragePlace>()) targets.push_back(&storage->Object());
      for (const engine::SceneObject* target : targets) {
        SCOPED_TRACE("layout " + std::to_string(k) + ", " + target->Name());
        const auto hit = stages.physics.Raycast(camera->ScreenToRay(ScreenPointOf(*target)));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->Object(), target) << "taken by " << hit->collider->Object().Name();
      }
    }
  }
}

} // namespace
} // namespace game::testing
