// The shop floor of the game scene as its content lays it out: every per-shoe
// holder in shoe-index order, every destination marker tagged and on the floor,
// every tap target on the portrait screen, clear of the HUD's buttons and first
// under its own screen point from both camera poses, and the assistant brought to
// rest at every marker by its own agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

// A lower bound rather than the exact count: the tests read the real number from the shelf's
// children. It also feeds the marker counts, for example 3 * 6 + 2 + 1 = 21 targets and 6 + 2 + 1
// = 9 distinct markers.
constexpr std::size_t kLeastShoes = 6;
// Counts from 1, like ShoeIndex, so the matching child of a per-shoe holder is number 2 - 1 = 1.
constexpr std::int32_t kTutorialOrder = 2; // a tutorial's customers always order this shoe
// Where the tutorial's camera tween takes the camera object, after the first shoe is taken.
constexpr glm::vec3 kTutorialCameraPosition{38.0F, 54.0F, 43.0F};

std::string Describe(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Gathers the shop floor into two flat lists, holders and markers, that the tests walk. The lists
// are rebuilt from the scene at each call and hold plain pointers into it, so they own nothing and
// must not outlive the level.
class ShopLayout : public GameTest {
protected:
  // The accessors below dereference these singletons unchecked. A fatal failure here keeps the
  // test body from running, so a test may use Shelf() and Assistant() without asking again.
  void SetUp() override {
    Start();
    Frames(1);
    ASSERT_TRUE(GameManager::Instance);
    ASSERT_TRUE(PlayerController::Instance);
    ASSERT_TRUE(GameManager::Instance->ShoesInSet_Parent);
  }

  const engine::SceneObject& Shelf() const { return *GameManager::Instance->ShoesInSet_Parent; }
  engine::SceneObject& Assistant() const { return PlayerController::Instance->Object(); }

  // An empty handle in the manager's list is dropped, but a listed object without the component
  // stays in as a null entry, so the per-shoe holder test can fail on it instead of missing it.
  std::vector<ClickOnBoxToPack*> OpenBoxes() const {
    std::vector<ClickOnBoxToPack*> boxes;
    for (const auto& box : GameManager::Instance->PackingBoxes_Open)
      if (box) boxes.push_back(box->GetComponent<ClickOnBoxToPack>());
    return boxes;
  }

  // One parent object whose children are meant to be one model per shoe. The pointer may be null
  // when the content leaves the reference unset; the test asserts on it under the name in `what`.
  // The flag is about the child models, not about the holder.
  struct Holder {
    std::string what;
    const engine::SceneObject* object;
    bool shownAtStart;
  };
  std::vector<Holder> Holders() const {
    const PlayerController& player = *PlayerController::Instance;
    std::vector<Holder> holders = {{"the shelf", &Shelf(), true},
                                   {"the shoes in the hands", player.ShoeSelectedParent.Get(), false},
                                   {"the boxes in the hands", player.BoxesSelectedParent.Get(), false}};
    int i = 0;
    for (const ClickOnBoxToPack* box : OpenBoxes()) {
      // Counted before the null check so that the number in the message stays the position in the
      // list: if the first entry is null, the second is still called open box 2.
      ++i;
      if (box == nullptr) continue;
      holders.push_back({"the shoes in open box " + std::to_string(i), box->MyShoesParent.Get(), false});
      holders.push_back({"the packed boxes of open box " + std::to_string(i), box->BoxesForShoesReady.Get(), false});
    }
    for (const StoragePlace* storage : All<StoragePlace>())
      holders.push_back({"the boxes of the storage place", storage->SavedBoxParent.Get(), false});
    return holders;
  }

  // Pairs what the player taps with the marker it sends the assistant to and the tag that marker
  // must carry. `object` is null when the target names no marker, so a test has to check it before
  // use.
  struct Marker {
    std::string what;
    const engine::SceneObject* target;
    const engine::SceneObject* object;
    const char* tag;
  };
  // Every destination marker the content's tap targets name, with its target.
  std::vector<Marker> Markers() const {
    // One entry per target, not per marker: targets that share a marker repeat it. Two open boxes
    // with six shoes each add twelve packed-box entries, hidden ones included, which is what the
    // count in the tag test relies on.
    std::vector<Marker> markers;
    for (const ClickOnShoes* shoe : All<ClickOnShoes>())
      markers.push_back(
          {"shelf shoe " + shoe->Object().Name(), &shoe->Object(), shoe->MyPositio.Get(), "Position_Shoe"});
    for (const ClickOnBoxToPack* box : All<ClickOnBoxToPack>())
      markers.push_back({"open box " + box->Object().Name(), &box->Object(), box->MyPositio.Get(), "Position_Box"});
    // The parent's name goes into the description because packed boxes of different open boxes may
    // share a name. The tag is compared character for character with the content's, so its
    // spelling here has to stay in step with the scene.
    for (const ClickOnBoxToDeliver* box : All<ClickOnBoxToDeliver>())
      markers.push_back({"packed box " + box->Object().Parent()->Name() + "/" + box->Object().Name(), &box->Object(),
                         box->MyPositio.Get(), "Pisition_BoxReady"});
    for (const StoragePlace* storage : All<StoragePlace>())
      markers.push_back(
          {"storage place " + storage->Object().Name(), &storage->Object(), storage->MyPositio.Get(), "StoragePlace"});
    return markers;
  }

  // Each marker once, in the order Markers() first names it.
  std::vector<Marker> DistinctMarkers() const {
    // Markers are told apart by object identity, not by position or name. Null objects compare
    // equal too, so at most one null entry survives, and the caller's null check still meets it.
    std::vector<Marker> distinct;
    for (const Marker& marker : Markers())
      if (std::none_of(distinct.begin(), distinct.end(),
                       [&](const Marker& seen) { return seen.object == marker.object; }))
        distinct.push_back(marker);
    return distinct;
  }

  // The target's box collider: on the portrait screen whole, under none of the
  // shown buttons, and the first thing a ray through its screen point meets.
  void ExpectTappable(const engine::SceneObject& target, const std::string& what) {
    // A fatal check in this function leaves only this function, so the caller goes on to its next
    // target. The trace puts the target's name on each failure below, which would otherwise not
    // say which one it was.
    SCOPED_TRACE(what);
    const auto* collider = target.GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr) << "a tap target has a box collider";
    ASSERT_TRUE(target.ActiveInScene() && collider->IsActive());
    const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
    ASSERT_TRUE(camera);
    const glm::vec2 screen = engine::screen::Size();
    // The bounds start inverted, so the first corner sets them. The starting values can't hide a
    // box that is off the screen: on a 720 wide screen, corners all near x = 800 leave low.x at
    // 720 but high.x at 800, which fails the test below.
    glm::vec2 low(screen);
    glm::vec2 high(0.0F);
    // The three low bits of the counter choose the sign on x, y and z, which visits each corner
    // once. Corner 5, binary 101, gives (0.5, -0.5, 0.5), then scaled by the collider's size and
    // moved by its centre before the object's pose is applied.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 unit((corner & 1) != 0 ? 0.5F : -0.5F, (corner & 2) != 0 ? 0.5F : -0.5F,
                           (corner & 4) != 0 ? 0.5F : -0.5F);
      const engine::ScreenPoint at =
          camera->WorldToScreen(target.WorldPose().TransformPoint(collider->Center + unit * collider->Size));
      // A point behind the camera has no meaningful place on the screen, so the bounds can be
      // trusted only when this holds for all eight corners.
      EXPECT_TRUE(at.inFront);
      low = glm::min(low, at.position);
      high = glm::max(high, at.position);
    }
    EXPECT_TRUE(low.x >= 0.0F && low.y >= 0.0F && high.x <= screen.x && high.y <= screen.y)
        << "on screen from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y << ")";
    for (const engine::UIButton* button : All<engine::UIButton>()) {
      const auto* rect = button->Object().GetComponent<engine::UIRect>();
      // A button that is not active can't cover anything, and one without a UIRect has no screen
      // area to compare.
      if (!button->IsActive() || rect == nullptr) continue;
      const engine::UIRect::Rect r = rect->ScreenRect(screen.x, screen.y);
      // Canvas rects count y up from the bottom; screen points count it down from the top.
      const float top = screen.y - (r.y + r.height);
      // With a screen height of 1280, a rect at y = 100 with height 200 runs from top 1280 - 300 =
      // 980 down to bottom 1280 - 100 = 1180.
      const float bottom = screen.y - r.y;
      // The two rectangles overlap only if they overlap on both axes. The comparisons are strict,
      // so a target whose edge just touches a button's edge passes.
      EXPECT_FALSE(low.x < r.x + r.width && high.x > r.x && low.y < bottom && high.y > top)
          << "lies under the button " << button->Object().Name();
    }
    const auto hit = stages.physics.Raycast(camera->ScreenToRay(ScreenPointOf(target)));
    ASSERT_TRUE(hit.has_value()) << "a ray through its screen point meets nothing";
    // Compares the collider itself, not its object, so a second collider on the same target that
    // lies in front would fail as well. Only the one ray is cast: a target partly covered away
    // from its screen point still passes.
    EXPECT_EQ(hit->collider.Get(), collider) << "a ray through its screen point meets "
                                             << (hit->collider ? hit->collider->Object().Name() : "?") << " first";
  }

  // Every tap target as a player can see it: the shelf shoes, the open boxes and
  // the storage place as the level starts, then each round of packed boxes, one
  // of each open box at a time, shown in their open box's place as the packing
  // leaves them. `before` runs ahead of each target's check.
  void ExpectEveryTargetTappable(const std::function<void(const engine::SceneObject&)>& before = {}) {
    auto check = [&](const engine::SceneObject& target, const std::string& what) {
      // The default argument is an empty std::function, which tests false; calling it would throw.
      if (before) before(target);
      ExpectTappable(target, what);
    };
    for (const ClickOnShoes* shoe : All<ClickOnShoes>()) check(shoe->Object(), "shelf shoe " + shoe->Object().Name());
    for (const ClickOnBoxToPack* box : OpenBoxes()) check(box->Object(), "open box " + box->Object().Name());
    for (const StoragePlace* storage : All<StoragePlace>()) check(storage->Object(), "the storage place");
    const std::size_t shoes = Shelf().ChildCount();
    // Round k shows child k of each open box together, so six shoes and two open boxes make six
    // rounds of two checks. Showing all the children of one holder at once would let them cover
    // each other.
    for (std::size_t k = 0; k < shoes; ++k) {
      std::vector<engine::SceneObject*> shown;
      for (ClickOnBoxToPack* box : OpenBoxes()) {
        ASSERT_TRUE(box->BoxesForShoesReady && box->BoxesForShoesReady->ChildCount() == shoes);
        engine::SceneObject& packed = box->BoxesForShoesReady->Child(k);
        // The packed box appears where the open box stands, so the open one has to go first or its
        // collider could take the ray.
        box->Object().SetActive(false);
        packed.SetActive(true);
        // Past its first 1.2 s on the table, when it takes presses.
        packed.GetComponent<ClickOnBoxToDeliver>()->ActivateCollider();
        shown.push_back(&packed);
      }
      // Checked in a second pass, once the whole round is shown, so that each ray can also be
      // stopped by the neighbouring box.
      for (const engine::SceneObject* packed : shown)
        check(*packed, "packed box " + packed->Parent()->Name() + "/" + packed->Name());
      // Puts the start state back for the next round and for the next call: the pose test runs
      // this whole function twice and expects the open boxes to be active again.
      for (engine::SceneObject* packed : shown) packed->SetActive(false);
      for (ClickOnBoxToPack* box : OpenBoxes()) box->Object().SetActive(true);
    }
  }
};

TEST_F(ShopLayout, EveryPerShoeHolderHoldsOneModelPerShoeInTheShelfsOrder) {
  const engine::SceneObject& shelf = Shelf();
  const std::size_t shoes = shelf.ChildCount();
  ASSERT_GE(shoes, kLeastShoes);
  std::set<std::string> names;
  // The set drops duplicates, so its size equals the shoe count only if no name repeats. Without
  // that, the name comparison further down could accept a model of the wrong shoe.
  for (std::size_t k = 0; k < shoes; ++k) names.insert(shelf.Child(k).Name());
  EXPECT_EQ(names.size(), shoes) << "each shoe has a name of its own";

  const std::vector<Holder> holders = Holders();
  ASSERT_GE(holders.size(), 3U + 2U * 2U + 1U) << "the shelf, two hands, two open boxes, the storage place";
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    ASSERT_NE(holder.object, nullptr);
    // Fatal because the loop below indexes the holder's children by the shelf's count.
    ASSERT_EQ(holder.object->ChildCount(), shoes);
    EXPECT_TRUE(holder.object->ActiveInScene()) << "the holder itself is shown; its models say what is";
    for (std::size_t k = 0; k < shoes; ++k) {
      const engine::SceneObject& model = holder.object->Child(k);
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test: for a shelf shoe named A, a model named A_Box gives 0, while Box_A gives npos and
      // fails.
      EXPECT_EQ(model.Name().rfind(shelf.Child(k).Name(), 0), 0U)
          << "child " << k << " is " << model.Name() << ", not the model of " << shelf.Child(k).Name();
      // Reads the model's own flag, which the holder's state can't mask; whether the holder is
      // shown was checked separately above.
      EXPECT_EQ(model.ActiveSelf(), holder.shownAtStart) << model.Name();
    }
  }
  for (std::size_t k = 0; k < shoes; ++k) {
    const auto* shoe = shelf.Child(k).GetComponent<ClickOnShoes>();
    ASSERT_NE(shoe, nullptr) << shelf.Child(k).Name();
    // Children count from 0 and shoe indices from 1, so child 0 must carry index 1. Other code
    // finds a shoe's model as child ShoeIndex - 1, and a shelf in another order would show the
    // wrong shoe.
    EXPECT_EQ(shoe->ShoeIndex, static_cast<std::int32_t>(k + 1)) << shelf.Child(k).Name();
  }
  for (const ClickOnBoxToPack* box : OpenBoxes()) {
    ASSERT_NE(box, nullptr);
    for (std::size_t k = 0; k < box->BoxesForShoesReady->ChildCount(); ++k) {
      const engine::SceneObject& packed = box->BoxesForShoesReady->Child(k);
      const auto* deliver = packed.GetComponent<ClickOnBoxToDeliver>();
      ASSERT_NE(deliver, nullptr) << packed.Name();
      EXPECT_EQ(deliver->ShoeIndex, static_cast<std::int32_t>(k + 1)) << packed.Name();
      EXPECT_NE(packed.GetComponent<engine::BoxCollider>(), nullptr) << packed.Name();
    }
  }
}

TEST_F(ShopLayout, TheGameManagerNamesTheShopFloorsOwnTargetsAndAssistant) {
  const GameManager& manager = *GameManager::Instance;
  EXPECT_EQ(manager.PlayerReff.Get(), &Assistant());
  const std::vector<StoragePlace*> storages = All<StoragePlace>();
  ASSERT_EQ(storages.size(), 1U) << "one storage place";
  EXPECT_EQ(manager.StoragePlaceReff.Get(), storages.front());
  const std::vector<ClickOnBoxToPack*> listed = OpenBoxes();
  EXPECT_GE(listed.size(), 2U);
  // Vector equality compares the pointers one by one, so a missing box, an extra one, a null entry
  // or a swapped order each fail.
  EXPECT_EQ(listed, All<ClickOnBoxToPack>()) << "the game manager lists every open box, in scene order";
  EXPECT_EQ(All<ClickOnShoes>().size(), Shelf().ChildCount()) << "every tap-able shoe stands on the shelf";
}

TEST_F(ShopLayout, EveryMarkerCarriesItsTargetsTagAndStandsOnTheFloorAtTheAssistantsHeight) {
  // The assistant's own height serves as the floor because arrival is measured in 3D: a marker set
  // higher or lower would use up part of the arrival distance before the assistant has taken a
  // step.
  const float floor = Assistant().Position().y;
  const std::vector<Marker> markers = Markers();
  ASSERT_GE(markers.size(), 3 * kLeastShoes + 2 + 1);
  for (const Marker& marker : markers) {
    SCOPED_TRACE(marker.what);
    ASSERT_NE(marker.object, nullptr);
    EXPECT_EQ(marker.object->Tag(), marker.tag);
    const glm::vec3 at = marker.object->Position();
    EXPECT_NEAR(at.y, floor, 1e-3F);
    // On the walkable floor, clear of every obstacle by the agents' radius.
    const auto onMesh = stages.navigation.NearestPoint(world, at, glm::vec3(0.02F, 0.5F, 0.02F));
    ASSERT_TRUE(onMesh.has_value()) << Describe(at) << " is off the navigation mesh";
    // The search box reaches 0.5 up and down, but this distance is 3D, so a mesh point found well
    // above or below the marker still fails.
    EXPECT_LT(glm::distance(*onMesh, at), 0.01F)
        << Describe(at) << " is off the mesh; its nearest point is " << Describe(*onMesh);
  }
}

TEST_F(ShopLayout, EachTargetSendsTheAssistantToTheMarkerOfItsKindNearestIt) {
  // Leaves out the height, since a target such as a shoe on the shelf can sit well above the
  // marker on the floor.
  auto across = [](const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
  };
  const std::vector<Marker> markers = Markers();
  for (const Marker& marker : markers) {
    SCOPED_TRACE(marker.what);
    ASSERT_NE(marker.object, nullptr);
    const glm::vec3 at = marker.target->Position();
    // The candidates include the marker under test, so this is set by the end of the loop. Entries
    // that repeat a marker do no harm, and on a tie between two markers the strict comparison
    // keeps the one listed first.
    const engine::SceneObject* nearest = nullptr;
    for (const Marker& other : markers)
      if (std::string_view(other.tag) == marker.tag && other.object != nullptr &&
          (nearest == nullptr || across(at, other.object->Position()) < across(at, nearest->Position())))
        nearest = other.object;
    EXPECT_EQ(nearest, marker.object) << "it sends the assistant to " << marker.object->Name() << ", but "
                                      << nearest->Name() << " stands nearer";
    EXPECT_LT(across(at, marker.object->Position()), 1.2F) << "the assistant stands within reach of what it takes";
  }
}

TEST_F(ShopLayout, PuttingABoxDownTurnsTheAssistantToFaceTheStoragePlace) {
  const std::vector<StoragePlace*> storages = All<StoragePlace>();
  ASSERT_EQ(storages.size(), 1U);
  ASSERT_TRUE(storages.front()->MyPositio);
  // The put-down turns the assistant to the world rotation (0, 0, 0): it looks along world +z.
  const glm::vec3 way = storages.front()->Object().Position() - storages.front()->MyPositio->Position();
  // The second component holds world z. After normalizing, it is the cosine of the angle between
  // the way to the storage place and world +z.
  const glm::vec2 across = glm::normalize(glm::vec2(way.x, way.z));
  // Allows up to 15 degrees to either side, a cosine of about 0.966. An offset of 0.2 across for 1
  // ahead gives 0.981 and passes; 0.3 across gives 0.958 and fails.
  EXPECT_GT(across.y, std::cos(glm::radians(15.0F)))
      << "from its marker the storage place lies toward (" << across.x << ", " << across.y << ")";
}

TEST_F(ShopLayout, EveryTapTargetCanBeTappedFromTheStartPoseAndFromTheTutorialsPose) {
  engine::SceneObject& camera = At("CameraRig/Main Camera");
  const glm::vec3 startPose = camera.LocalPosition();
  struct Pose {
    const char* name;
    glm::vec3 position;
  };
  // Only the position changes between the poses; the camera keeps its rotation. The start position
  // is read before the loop because the first assignment would otherwise be the only record of it.
  for (const Pose& pose : {Pose{"start", startPose}, Pose{"tutorial", kTutorialCameraPosition}}) {
    SCOPED_TRACE(std::string("camera at its ") + pose.name + " pose");
    camera.SetLocalPosition(pose.position);
    ExpectEveryTargetTappable();
  }
}

TEST_F(ShopLayout, OnlyTheShoeTheTutorialOrdersTakesPressesThereAndTheHandPointsAtEachShopStepsTarget) {
  ASSERT_TRUE(TutorialScript::Instance) << "the first level is the tutorial";
  TutorialScript& tutorial = *TutorialScript::Instance;
  std::vector<const engine::SceneObject*> clickable;
  for (const ClickOnShoes* shoe : All<ClickOnShoes>())
    if (shoe->HelpShoesClickable) clickable.push_back(&shoe->Object());
  ASSERT_EQ(clickable.size(), 1U);
  EXPECT_EQ(clickable.front()->GetComponent<ClickOnShoes>()->ShoeIndex, kTutorialOrder);

  // From both camera poses the finger's tip, the lowest point of the hand's
  // finger, shows over the step's target, and a tap there picks it first: at step
  // 2 the ordered shoe, at 3 an open box, at 4 that box's packed box of the
  // ordered shoe, shown where the packing leaves it.
  engine::SceneObject& camera = At("CameraRig/Main Camera");
  const glm::vec3 startPose = camera.LocalPosition();
  const engine::SceneObject& hand = *tutorial.HelpHandObject;
  // Reads the hand and the camera at the moment of the call, so it has to run after both the pose
  // and the step are set. Null covers a hand without a finger mesh as well as a ray that meets
  // nothing.
  auto underTheFinger = [&]() -> const engine::SceneObject* {
    const engine::SceneObject* finger = hand.FindChild("Finger");
    const auto* mesh = finger != nullptr ? finger->GetComponent<engine::MeshRenderer>() : nullptr;
    if (mesh == nullptr) return nullptr;
    // The mesh is centred on the finger's origin, so half its height down the local y axis is the
    // tip: a height of 0.4 gives (0, -0.2, 0). The world pose then applies the hand's tilt and
    // scale.
    const glm::vec3 tip = finger->WorldPose().TransformPoint({0.0F, -mesh->Size.y / 2.0F, 0.0F});
    const auto hit = stages.physics.Raycast(engine::Camera::Main(world)->ScreenToRay(ScreenPointOf(tip)));
    return hit ? &hit->collider->Object() : nullptr;
  };
  auto name = [](const engine::SceneObject* object) { return object != nullptr ? object->Name() : "nothing"; };
  for (const glm::vec3& pose : {startPose, kTutorialCameraPosition}) {
    SCOPED_TRACE("camera at (" + std::to_string(pose.x) + ", " + std::to_string(pose.z) + ")");
    camera.SetLocalPosition(pose);
    // No frame runs between this call and the ray, here or at the later steps, so the hand has to
    // be in place as soon as the call returns.
    tutorial.ShowHelpObject(2);
    const engine::SceneObject* shoe = underTheFinger();
    EXPECT_EQ(shoe, clickable.front()) << "step 2 picks " << name(shoe);
    tutorial.ShowHelpObject(3);
    const engine::SceneObject* first = underTheFinger();
    // Stays null when the finger picks something other than a listed open box. The check after the
    // loop is fatal because step 4 needs the box found here.
    ClickOnBoxToPack* box = nullptr;
    for (ClickOnBoxToPack* open : OpenBoxes())
      if (&open->Object() == first) box = open;
    ASSERT_NE(box, nullptr) << "step 3 picks " << name(first);
    engine::SceneObject& packed = box->BoxesForShoesReady->Child(static_cast<std::size_t>(kTutorialOrder) - 1);
    box->Object().SetActive(false);
    packed.SetActive(true);
    // Called by hand because no game time passes in this test to switch the collider on.
    packed.GetComponent<ClickOnBoxToDeliver>()->ActivateCollider();
    tutorial.ShowHelpObject(4);
    const engine::SceneObject* second = underTheFinger();
    EXPECT_EQ(second, &packed) << "step 4 picks " << name(second);
    // Restores the open box so that the second camera pose starts step 3 from the same scene as
    // the first.
    packed.SetActive(false);
    box->Object().SetActive(true);
  }
}

// The hint the game shows at a level's start points the player at the storage
// place, in every layout.
TEST_F(GameTest, EveryLayoutsSaveHereHintStandsOverTheStoragePlace) {
  // Uses the plain GameTest fixture because each pass starts its own level. The singleton and the
  // objects are looked up again after each start, as pointers from the previous level can't be
  // carried over.
  for (const std::int32_t level : {1, 2, 3}) {
    SCOPED_TRACE("layout " + std::to_string(level));
    StartLevel(level);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->StoragePlaceReff);
    const glm::vec3 storage = GameManager::Instance->StoragePlaceReff->Object().Position();
    const glm::vec3 hint = At("Level" + std::to_string(level) + "/SaveHereHint").Position();
    // Height is left out here and checked on its own below, so the hint may float at any height
    // above the storage place.
    EXPECT_LT(glm::distance(glm::vec2(hint.x, hint.z), glm::vec2(storage.x, storage.z)), 0.3F)
        << "the hint at " << Describe(hint) << ", the storage place at " << Describe(storage);
    EXPECT_GT(hint.y, storage.y) << "above it";
  }
}

TEST_F(ShopLayout, TheAssistantComesToRestWithinArrivalReachOfEveryMarker) {
  auto* agent = Assistant().GetComponent<engine::NavAgent>();
  ASSERT_NE(agent, nullptr);
  // Each marker is walked to once, however many targets share it, which keeps the simulated time
  // down.
  const std::vector<Marker> markers = DistinctMarkers();
  EXPECT_GE(markers.size(), kLeastShoes + 2 + 1);
  for (const Marker& marker : markers) {
    ASSERT_NE(marker.object, nullptr) << marker.what;
    SCOPED_TRACE(marker.what + " at " + Describe(marker.object->Position()));
    // From wherever the last walk left it, as a player's next tap would.
    ASSERT_TRUE(agent->SetDestination(marker.object->Position()));
    // The limit of 600 frames stands for 10 seconds at 60 frames a second; a walk that ends sooner
    // leaves the loop at once.
    for (int frame = 0; frame < 600 && agent->HasPath(); ++frame) Frames(1);
    EXPECT_FALSE(agent->HasPath()) << "still walking after 10 s";
    // Half a second more after the path has ended, so the position measured is where the assistant
    // rests and not one it is still moving through.
    Frames(30);
    const glm::vec3 off = Assistant().Position() - marker.object->Position();
    EXPECT_LE(std::abs(off.x), PlayerController::kArrivalDistance) << Describe(off);
    EXPECT_LE(std::abs(off.y), PlayerController::kArrivalDistance) << Describe(off);
    EXPECT_LE(std::abs(off.z), PlayerController::kArrivalDistance) << Describe(off);
    // The strictest of the four checks: an offset of 0.9 of the reach on each axis passes the
    // three above but has a length of about 1.56 times the reach. The single axes show which
    // direction is off.
    EXPECT_LE(glm::length(off), PlayerController::kArrivalDistance) << "the arrival step measures it in 3D";
  }
}

TEST_F(ShopLayout, ATapOnTheAssistantPassingInFrontOfATargetReachesTheTarget) {
  const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
  ASSERT_TRUE(camera);
  const glm::vec3 ahead = camera->Object().Rotation() * glm::vec3(0.0F, 0.0F, 1.0F);
  // The camera's view direction reversed and flattened to the floor. Normalizing needs a
  // horizontal part, so this holds for a camera that does not look straight down.
  const glm::vec3 towardCamera = glm::normalize(glm::vec3(-ahead.x, 0.0F, -ahead.z));
  const float floor = Assistant().Position().y;
  // The callback moves the assistant before each check, so the same tap test that passes with it
  // standing elsewhere has to pass with it in the way.
  ExpectEveryTargetTappable([&](const engine::SceneObject& target) {
    // On the floor just this side of the target, its body over the target on the screen.
    const glm::vec3 at = target.Position();
    // Uses the floor's height rather than the target's, so the assistant stands on the ground even
    // in front of a target that sits higher.
    Assistant().SetPosition(glm::vec3(at.x, floor, at.z) + towardCamera * 0.7F);
  });
}

} // namespace
} // namespace game::testing
