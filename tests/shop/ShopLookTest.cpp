// What the game scene shows, as its content has it: every tap target under a mesh
// of its own, six shoes a player tells apart and the same model of a shoe wherever
// it shows, customers each in their own colours, figures that move by the game's
// own states, and a gathered frame with the shop's furniture and characters in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/camera/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

constexpr std::int32_t kLayouts = 10;

// One mesh of a model: its shape, colour and size, and its pose in the model's own frame.
struct Part {
  engine::PrimitiveShape shape;
  glm::vec4 color;
  glm::vec3 size;
  engine::Pose pose;
};

// Compared axis by axis, not by length: a difference of 0.0009 on all three axes still counts as
// close.
bool Close(const glm::vec3& a, const glm::vec3& b) {
  return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-3F)));
}
// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. The dot is the cosine of half the angle between the two, which makes the limit of 1e-4
// about 1.6 degrees.
bool Same(const Part& a, const Part& b) {
  return a.shape == b.shape && glm::all(glm::lessThan(glm::abs(a.color - b.color), glm::vec4(1e-3F))) &&
         Close(a.size, b.size) && Close(a.pose.position, b.pose.position) && Close(a.pose.scale, b.pose.scale) &&
         std::abs(std::abs(glm::dot(a.pose.rotation, b.pose.rotation)) - 1.0F) < 1e-4F;
}

// Walks the tree depth first, an object's own renderers before those of its children, and appends
// to `out` without clearing it. With shownOnly set, a hidden object ends the walk for its whole
// subtree.
void CollectRenderers(const engine::SceneObject& object, bool shownOnly,
                      std::vector<const engine::MeshRenderer*>& out) {
  if (shownOnly && !object.ActiveInScene()) return;
  std::vector<engine::MeshRenderer*> own;
  object.GetComponents(own);
  for (const engine::MeshRenderer* renderer : own)
    if (!shownOnly || renderer->IsActive()) out.push_back(renderer);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectRenderers(object.Child(i), shownOnly, out);
}

// Every mesh of a model (shown or not: holders keep theirs hidden), in scene order.
std::vector<Part> Look(const engine::SceneObject& model) {
  std::vector<const engine::MeshRenderer*> renderers;
  CollectRenderers(model, false, renderers);
  std::vector<Part> parts;
  // Poses are taken relative to the model's root, so a shoe on the shelf and its copy in a hand
  // compare equal wherever they stand and however they are turned.
  const engine::Pose root = model.WorldPose();
  for (const engine::MeshRenderer* r : renderers)
    parts.push_back({r->Shape, r->Rgba(), r->Size, root.Relative(r->Object().WorldPose())});
  return parts;
}

bool SameLook(const std::vector<Part>& a, const std::vector<Part>& b) {
  // The sizes are compared first because std::equal reads as many elements of b as a has. Parts
  // are matched by position in the list, so two models must also hold their meshes in the same
  // order.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}

// What tells two models apart at a glance: the shapes and colours they are made of.
std::vector<std::pair<engine::PrimitiveShape, glm::ivec4>> ShapesAndColours(const engine::SceneObject& model) {
  std::vector<std::pair<engine::PrimitiveShape, glm::ivec4>> found;
  // Colours become whole hundredths so that they can be compared exactly: 0.504 becomes 50 and
  // 0.506 becomes 51. Sizes and poses are left out, so two models that differ only in those count
  // as alike.
  for (const Part& part : Look(model)) found.emplace_back(part.shape, glm::ivec4(glm::round(part.color * 100.0F)));
  // Sorting makes the result independent of the order of the meshes in the tree. The colours are
  // compared channel by channel because glm vectors have no less-than operator.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    for (int i = 0; i < 4; ++i)
      if (a.second[i] != b.second[i]) return a.second[i] < b.second[i];
    return false;
  });
  return found;
}

// No level is started here: each test starts its own level or scene first, and Shelf() may be
// called only after a level is up.
class ShopLook : public GameTest {
protected:
  const engine::SceneObject& Shelf() const { return *GameManager::Instance->ShoesInSet_Parent; }

  // A shown, enabled mesh of the target's own subtree whose middle lies inside the
  // target's collider, in the collider's own frame, and which is not a speck in it.
  void ExpectMeshWithin(const engine::SceneObject& target, const std::string& what) {
    SCOPED_TRACE(what);
    glm::vec3 center(0.0F);
    glm::vec3 extent(0.0F);
    if (const auto* box = target.GetComponent<engine::BoxCollider>()) {
      center = box->Center;
      extent = box->Size;
    } else if (const auto* capsule = target.GetComponent<engine::CapsuleCollider>()) {
      center = capsule->Center;
      // A capsule is treated as the box around it. With radius 0.5, height 2 and direction 1 (y)
      // that is (1, 2, 1); a height below the diameter is raised to it, as the capsule is then a
      // sphere.
      extent = glm::vec3(2.0F * capsule->Radius);
      extent[capsule->Direction] = std::max(capsule->Height, 2.0F * capsule->Radius);
    } else {
      FAIL() << "no box or capsule collider";
    }
    ASSERT_TRUE(target.ActiveInScene());
    std::vector<const engine::MeshRenderer*> shown;
    CollectRenderers(target, true, shown);
    const engine::Pose frame = target.WorldPose();
    const bool within = std::any_of(shown.begin(), shown.end(), [&](const engine::MeshRenderer* mesh) {
      // The mesh's middle is carried into the target's frame and measured from the collider's
      // centre, so the test against half the extent holds for a turned target too.
      const glm::vec3 at = frame.InverseTransformPoint(mesh->Object().Position()) - center;
      // The mesh's world scale divided by the target's gives its size in the target's units, the
      // ones the collider is measured in.
      const glm::vec3 size = mesh->Size * mesh->Object().LossyScale() / frame.scale;
      // One mesh has to meet all conditions at once: not fully transparent, centred inside, and
      // large enough. For a collider of (1, 2, 1) its longest side must be at least 0.3 * 1 = 0.3.
      return mesh->Alpha > 0.0F && glm::all(glm::lessThanEqual(glm::abs(at), extent * 0.5F)) &&
             std::max({size.x, size.y, size.z}) >= 0.3F * std::min({extent.x, extent.y, extent.z});
    });
    EXPECT_TRUE(within) << shown.size() << " shown meshes, none within the collider's box";
  }
};

TEST_F(ShopLook, EveryShownTapTargetHasAVisibleMeshWithinItsCollider) {
  StartLevel(2);
  for (const ClickOnShoes* shoe : All<ClickOnShoes>())
    ExpectMeshWithin(shoe->Object(), "shelf shoe " + shoe->Object().Name());
  for (const ClickOnBoxToPack* box : All<ClickOnBoxToPack>())
    ExpectMeshWithin(box->Object(), "open box " + box->Object().Name());
  for (const StoragePlace* storage : All<StoragePlace>()) ExpectMeshWithin(storage->Object(), "the storage place");
  for (ClickOnBoxToDeliver* box : All<ClickOnBoxToDeliver>()) {
    // Packed boxes start hidden, and a hidden target fails the check at once, so each is shown for
    // its own check and hidden again.
    box->Object().SetActive(true);
    ExpectMeshWithin(box->Object(), "packed box " + box->Object().Parent()->Name() + "/" + box->Object().Name());
    box->Object().SetActive(false);
  }
  const std::vector<CustomerScript*> customers = All<CustomerScript>();
  ASSERT_EQ(customers.size(), 3U);
  for (CustomerScript* customer : customers) {
    // Customers are switched on by hand here, so the test need not wait for them to enter the
    // shop.
    customer->Object().SetActive(true);
    ExpectMeshWithin(customer->Object(), customer->Object().Name());
  }
  // Props that collide: the pushed shoe on the floor.
  ExpectMeshWithin(At("ShopFloor/Decor/DroppedShoe"), "the dropped shoe");
}

TEST_F(ShopLook, TheSixShoesLookApartAndEveryHoldersModelOfAShoeLooksLikeTheShelfs) {
  StartLevel(2);
  const engine::SceneObject& shelf = Shelf();
  const std::size_t shoes = shelf.ChildCount();
  ASSERT_EQ(shoes, 6U);
  for (std::size_t a = 0; a < shoes; ++a) {
    EXPECT_GE(Look(shelf.Child(a)).size(), 2U) << shelf.Child(a).Name() << " is a model of a few shapes";
    // With b below a, each pair is compared once and no shoe with itself: 15 pairs for six shoes.
    for (std::size_t b = 0; b < a; ++b)
      EXPECT_NE(ShapesAndColours(shelf.Child(a)), ShapesAndColours(shelf.Child(b)))
          << shelf.Child(a).Name() << " and " << shelf.Child(b).Name() << " are told apart by shape or colour";
  }

  const PlayerController& player = *PlayerController::Instance;
  // `boxes` tells where the shoe model is found: in the child named "Shoe" of a packed box, or in
  // the holder's child itself.
  struct Holder {
    std::string what;
    const engine::SceneObject* object;
    bool boxes; // packed boxes, each with the model of its shoe on it as "Shoe"
  };
  std::vector<Holder> holders = {{"the hands' shoes", player.ShoeSelectedParent.Get(), false},
                                 {"the hands' boxes", player.BoxesSelectedParent.Get(), true}};
  for (const ClickOnBoxToPack* box : All<ClickOnBoxToPack>()) {
    holders.push_back({box->Object().Name() + "'s shoes", box->MyShoesParent.Get(), false});
    holders.push_back({box->Object().Name() + "'s packed boxes", box->BoxesForShoesReady.Get(), true});
  }
  for (const StoragePlace* storage : All<StoragePlace>())
    holders.push_back({"the storage place", storage->SavedBoxParent.Get(), true});
  for (const CustomerScript* customer : All<CustomerScript>()) {
    holders.push_back({customer->Object().Name() + "'s order pictures", customer->SpeechBubbleParent.Get(), false});
    holders.push_back({customer->Object().Name() + "'s boxes", customer->MyBoxesPack.Get(), true});
  }
  // Two for the hands, two for each of two open boxes, one for the storage place and two for each
  // of three customers: 13 in all.
  ASSERT_EQ(holders.size(), 2U + 4U + 1U + 3U * 2U);

  // The order of the list matters here: entries 0 and 1 are the hands, 2 the first open box's
  // shoes and 3 its packed boxes. Putting a holder in front of these would change the model that
  // the rest are compared with.
  const engine::SceneObject& packedAtFirstBox = *holders[3].object;
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    ASSERT_NE(holder.object, nullptr);
    ASSERT_EQ(holder.object->ChildCount(), shoes);
    for (std::size_t k = 0; k < shoes; ++k) {
      const engine::SceneObject& model = holder.object->Child(k);
      const engine::SceneObject* shoe = holder.boxes ? model.FindChild("Shoe") : &model;
      ASSERT_NE(shoe, nullptr) << model.Name() << " shows its shoe";
      // Both looks are taken relative to the shoe's own root, so where the shoe sits on its box
      // plays no part in this comparison.
      EXPECT_TRUE(SameLook(Look(*shoe), Look(shelf.Child(k))))
          << model.Name() << " looks like " << shelf.Child(k).Name();
      // The whole packed box is compared as well, from the box's root, and this does cover the
      // shoe's place on it.
      if (holder.boxes) {
        EXPECT_TRUE(SameLook(Look(model), Look(packedAtFirstBox.Child(k))))
            << "every packed " << model.Name() << " alike";
      }
    }
  }
}

TEST_F(ShopLook, EveryCustomerOfALayoutLooksUnlikeTheOthers) {
  for (std::int32_t level = 1; level <= kLayouts; ++level) {
    SCOPED_TRACE("layout " + std::to_string(level));
    StartLevel(level);
    // Fetched anew for each layout, as the pointers belong to the level just started.
    const std::vector<CustomerScript*> customers = All<CustomerScript>();
    ASSERT_GE(customers.size(), 1U);
    std::vector<std::vector<std::pair<engine::PrimitiveShape, glm::ivec4>>> looks;
    for (const CustomerScript* customer : customers) {
      // Only the figure is compared, and by shapes and colours alone, so customers who differ
      // merely in where they stand or in size would fail.
      const engine::SceneObject* figure = customer->Object().FindChild("Figure");
      ASSERT_NE(figure, nullptr) << customer->Object().Name();
      looks.push_back(ShapesAndColours(*figure));
    }
    for (std::size_t a = 0; a < looks.size(); ++a)
      for (std::size_t b = 0; b < a; ++b)
        EXPECT_NE(looks[a], looks[b]) << customers[a]->Object().Name() << " looks like "
                                      << customers[b]->Object().Name();
  }
}

// The figures move by the states the game itself sets.
TEST_F(ShopLook, TheAssistantSwingsItsArmsAsItWalksAndCarriesTheShoeWithThemForward) {
  StartLevel(2);
  engine::SceneObject& assistant = PlayerController::Instance->Object();
  engine::SceneObject& figure = *assistant.FindChild("Figure");
  engine::SceneObject& arm = *figure.FindChild("LeftArm");
  // The rest pose is read before the tap, while the assistant still stands; both the bob and the
  // swing are measured against it.
  const glm::vec3 figureRest = figure.LocalPosition();
  const glm::quat armRest = arm.LocalRotation();
  // The inverse of the rest rotation times the current one is the turn made since rest; its angle
  // is converted from radians to degrees.
  auto armTurn = [&] { return glm::degrees(glm::angle(glm::inverse(armRest) * arm.LocalRotation())); };

  Tap(Shelf().Child(3));
  ASSERT_EQ(AssistantEquals(), 1) << "walking with empty hands";
  float highest = 0.0F;
  float widest = 0.0F;
  // A swing passes back through the rest pose, so a single frame could catch it near zero. The
  // largest values over 40 frames are kept instead.
  for (int frame = 0; frame < 40; ++frame) {
    Frames(1);
    highest = std::max(highest, figure.LocalPosition().y - figureRest.y);
    widest = std::max(widest, armTurn());
  }
  EXPECT_GT(highest, 0.02F) << "a walking bob";
  EXPECT_GT(widest, 15.0F) << "an arm swing";

  ASSERT_TRUE(WalkUntilArrived());
  ASSERT_EQ(AssistantEquals(), 3) << "standing with the shoe in hand";
  // Gives the arms time to settle into the carrying pose before the hand is measured.
  Seconds(0.5);
  // The hand is taken as a point 0.44 down the arm in the arm's own frame, so it follows the arm's
  // turn. It is then expressed in the assistant's frame, where +z is ahead whichever way the
  // assistant faces.
  const glm::vec3 hand = arm.WorldPose().TransformPoint(glm::vec3(0.0F, -0.44F, 0.0F));
  const glm::vec3 ahead = assistant.WorldPose().InverseTransformPoint(hand);
  EXPECT_GT(ahead.z, 0.3F) << "the hand held out in front, where the shoe is";
  EXPECT_NEAR(figure.LocalPosition().y, figureRest.y, 1e-4F) << "standing, no bob";
}

TEST_F(ShopLook, AGatheredFrameHasTheShelfBoxesCounterAndCharactersInIt) {
  StartLevel(1);
  Seconds(2.0); // the tutorial's customer comes in at 1 s
  ASSERT_TRUE(ShownAt("Level1/Customers/Customer1"));
  engine::DrawList list;
  engine::GatherDrawList(world, engine::screen::Size(), list);
  ASSERT_TRUE(list.hasCamera);

  std::vector<const engine::MeshRenderer*> everyShown;
  for (std::size_t i = 0; i < world.RootCount(); ++i) CollectRenderers(world.Root(i), true, everyShown);
  // Equal counts rule out surplus draws and missing ones across the whole world; the loop below
  // then looks for the meshes of the named objects one by one.
  EXPECT_EQ(list.meshes.size(), everyShown.size()) << "every shown mesh and nothing hidden";

  for (const char* path :
       {"ShopFloor/DisplayShelf", "ShopFloor/PackingTable/OpenBox1", "ShopFloor/PackingTable/OpenBox2",
        "ShopFloor/Storage", "ShopFloor/Counter", "ShopFloor/Assistant", "Level1/Customers/Customer1"}) {
    SCOPED_TRACE(path);
    std::vector<const engine::MeshRenderer*> shown;
    CollectRenderers(At(path), true, shown);
    EXPECT_GE(shown.size(), 3U) << "made of a few shapes";
    for (const engine::MeshRenderer* mesh : shown) {
      const glm::vec3 at = mesh->Object().Position();
      const bool drawn = std::any_of(list.meshes.begin(), list.meshes.end(), [&](const engine::MeshDraw& draw) {
        // Column 3 of a glm matrix holds the translation, so a draw is matched by shape, position
        // and colour. Its rotation and size are not compared.
        return draw.shape == mesh->Shape && Close(glm::vec3(draw.model[3]), at) && draw.color == mesh->Rgba();
      });
      EXPECT_TRUE(drawn) << mesh->Object().Name() << " is not in the frame";
    }
  }
}

// The promo's three characters are the same kind of figure, moved the same way.
TEST_F(ShopLook, ThePromosCharactersRaiseTheirArmsWhenTheirStateChangesAndNotBefore) {
  ASSERT_TRUE(world.LoadSceneNow("promo")) << ::testing::PrintToString(log.Texts());
  // The two vectors are filled in step, so index i means the same character in both.
  std::vector<engine::SceneObject*> arms;
  std::vector<glm::quat> rest;
  for (const char* name : {"ShopCorner/Receptionist", "ShopCorner/Assistant", "ShopCorner/Customer"}) {
    engine::SceneObject* figure = At(name).FindChild("Figure");
    ASSERT_NE(figure, nullptr) << name;
    arms.push_back(figure->FindChild("RightArm"));
    ASSERT_NE(arms.back(), nullptr) << name;
    rest.push_back(arms.back()->LocalRotation());
  }
  auto turned = [&](std::size_t i) {
    return glm::degrees(glm::angle(glm::inverse(rest[i]) * arms[i]->LocalRotation()));
  };
  Seconds(6.9); // the customer walks from 5 s to 7 s; the states change from 7 s on
  // At 6.9 s the states have not changed yet, so the arms must still be within half a degree of
  // rest. The second reading is at 8.9 s, 1.9 s after the changes begin, and asks for more than 10
  // degrees from all three.
  for (std::size_t i = 0; i < arms.size(); ++i) EXPECT_LT(turned(i), 0.5F) << arms[i]->Parent()->Parent()->Name();
  Seconds(2.0);
  for (std::size_t i = 0; i < arms.size(); ++i) EXPECT_GT(turned(i), 10.0F) << arms[i]->Parent()->Parent()->Name();
}

// The game sets the fill's scale to (patience used, 0.062, 1), the first from 0 to
// 100 (CustomerScript); the fill is drawn growing from one end of the bar's back.
TEST_F(ShopLook, ThePatienceBarsFillGrowsFromOneEndOfTheBarToFillIt) {
  StartLevel(2);
  engine::SceneObject& customer = At("Level2/Customers/Customer1");
  customer.SetActive(true);
  engine::SceneObject& bar = *customer.FindChild("PatienceBar");
  // The customer and the bar are both shown by hand, so the fill can be measured without waiting
  // for an order.
  bar.SetActive(true);
  engine::SceneObject& fill = *customer.GetComponent<CustomerScript>()->BarDecreasing;
  // The spans are measured in the bar's frame, and with the fill directly under the bar, its local
  // scale is a scale in that same frame.
  ASSERT_EQ(fill.Parent(), &bar);
  // A mesh's ends along the bar's x, and its height, in the bar's frame.
  struct Span {
    float low, high, height;
  };
  // Carries the ends of the mesh through its object's pose into the world and back into the bar's
  // frame, which makes the fill and the back comparable whichever way the bar is turned. The
  // smaller x becomes `low`, so a mirrored or turned mesh measures the same.
  auto span = [&](const engine::SceneObject& object) {
    const auto* mesh = object.GetComponent<engine::MeshRenderer>();
    const engine::Pose pose = object.WorldPose();
    const glm::vec3 a = bar.WorldPose().InverseTransformPoint(pose.TransformPoint(glm::vec3(-0.5F, 0, 0) * mesh->Size));
    const glm::vec3 b = bar.WorldPose().InverseTransformPoint(pose.TransformPoint(glm::vec3(0.5F, 0, 0) * mesh->Size));
    const glm::vec3 c = bar.WorldPose().InverseTransformPoint(pose.TransformPoint(glm::vec3(0, 0.5F, 0) * mesh->Size));
    const glm::vec3 d = bar.WorldPose().InverseTransformPoint(pose.TransformPoint(glm::vec3(0, -0.5F, 0) * mesh->Size));
    return Span{std::min(a.x, b.x), std::max(a.x, b.x), glm::distance(c, d)};
  };
  const engine::SceneObject* back = bar.FindChild("Back");
  ASSERT_NE(back, nullptr);
  const Span whole = span(*back);
  ASSERT_EQ(fill.ChildCount(), 1U);
  for (const float used : {1.0F, 50.0F, 100.0F}) {
    SCOPED_TRACE("patience used " + std::to_string(used));
    fill.SetLocalScale(glm::vec3(used, 0.062F, 1.0F));
    // The mesh is on the fill's child, and scaling the fill stretches that child about the fill's
    // origin. The high end stays put only if the child is offset so that this end lies on the
    // origin. At 50 the span must be half of the back's, at 1 a hundredth.
    const Span shown = span(fill.Child(0));
    EXPECT_NEAR(shown.high, whole.high, 1e-3F) << "held at the bar's end";
    EXPECT_NEAR(shown.high - shown.low, (whole.high - whole.low) * used / 100.0F, 1e-3F);
    EXPECT_NEAR(shown.height, whole.height, 1e-3F);
  }
}

} // namespace
} // namespace game::testing
