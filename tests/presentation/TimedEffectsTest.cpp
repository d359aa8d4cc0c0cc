#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/DestroyInTime.h"
#include "presentation/HideMesh.h"
#include "tests/presentation/PresentationFixture.h"

namespace game::testing {
namespace {

class DestroyInTimeTest : public PresentationTest {
protected:
  // An effect made switched off, as a scene or template holds a one-shot effect
  // until it is needed. Without `seconds` the component keeps its default.
  engine::SceneObject& MakeEffect(std::optional<std::int32_t> seconds) {
    engine::SceneObject& effect = world.CreateObject("CoinBurst");
    effect.SetActive(false);
    auto& timer = effect.AddComponent<DestroyInTime>();
    if (seconds) timer.DestroyTime = *seconds;
    world.CreateObject("Spark", &effect);
    return effect;
  }
};

TEST_F(DestroyInTimeTest, TheEffectGoesItsSecondsOfGameTimeAfterItIsShownAndNotBefore) {
  const struct {
    const char* what;
    std::optional<std::int32_t> seconds; // none: the default
    float timeScale;
    std::uint64_t framesToGo; // frames of 1/60 s from the activation to the removal
  } cases[] = {
      {"the default", std::nullopt, 1.0F, 120},
      {"one second", 1, 1.0F, 60},
      {"the default at half speed", std::nullopt, 0.5F, 240},
      {"the default at double speed", std::nullopt, 2.0F, 60},
      {"zero", 0, 1.0F, 1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    world.GetClock().SetTimeScale(each.timeScale);
    engine::SceneObject& effect = MakeEffect(each.seconds);
    const engine::Handle<engine::SceneObject> shown(&effect);
    const engine::Handle<engine::SceneObject> spark(&effect.Child(0));
    Frames(30); // made long before it is shown: the time counts from the showing
    effect.SetActive(true);
    Frames(each.framesToGo - 1);
    ASSERT_TRUE(shown) << "gone before its time";
    Frames(1);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(spark);
  }
}

TEST_F(DestroyInTimeTest, HiddenAndShownAgainTheEffectIsScheduledAgain) {
  // A long first wait, then a short one: the second showing asks for its own removal.
  engine::SceneObject& effect = MakeEffect(10);
  const engine::Handle<engine::SceneObject> shown(&effect);
  effect.SetActive(true);
  Frames(60);
  effect.SetActive(false);
  effect.GetComponent<DestroyInTime>()->DestroyTime = 1;
  Frames(60);
  effect.SetActive(true);
  Frames(59);
  ASSERT_TRUE(shown);
  Frames(1);
  EXPECT_FALSE(shown);
}

TEST_F(DestroyInTimeTest, AnEarlierRemovalIsNotWithdrawnByHidingTheEffect) {
  engine::SceneObject& effect = MakeEffect(2);
  const engine::Handle<engine::SceneObject> shown(&effect);
  effect.SetActive(true);
  Frames(30);
  effect.SetActive(false);
  Frames(30);
  effect.SetActive(true);
  Frames(59);
  ASSERT_TRUE(shown);
  Frames(1);
  EXPECT_FALSE(shown);
}

TEST_F(DestroyInTimeTest, ANegativeTimeIsSaidAndTakenAsZero) {
  engine::SceneObject& effect = MakeEffect(-3);
  const engine::Handle<engine::SceneObject> shown(&effect);
  effect.SetActive(true);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"DestroyInTime: 'CoinBurst' has a DestroyTime of -3 s; using 0"});
  Frames(1);
  EXPECT_FALSE(shown);
}

class HideMeshTest : public PresentationTest {};

TEST_F(HideMeshTest, OnlyTheObjectsOwnMeshGoesItsObjectColliderChildrenAndOtherComponentsStay) {
  // The renderer before or after HideMesh on the object, and switched on by the file or not.
  for (const bool rendererFirst : {true, false}) {
    SCOPED_TRACE(rendererFirst ? "renderer first" : "HideMesh first");
    engine::SceneObject& hint = world.CreateObject("TapHint");
    hint.SetActive(false);
    engine::MeshRenderer* mesh = rendererFirst ? &hint.AddComponent<engine::MeshRenderer>() : nullptr;
    hint.AddComponent<HideMesh>();
    if (mesh == nullptr) mesh = &hint.AddComponent<engine::MeshRenderer>();
    auto& collider = hint.AddComponent<engine::BoxCollider>();
    auto& timer = hint.AddComponent<DestroyInTime>();
    timer.DestroyTime = 100;
    engine::SceneObject& arrow = world.CreateObject("Arrow", &hint);
    auto& arrowMesh = arrow.AddComponent<engine::MeshRenderer>();
    hint.SetActive(true);

    EXPECT_FALSE(mesh->Enabled());
    EXPECT_FALSE(mesh->IsActive());
    EXPECT_TRUE(hint.ActiveInScene());
    EXPECT_TRUE(collider.IsActive());
    EXPECT_TRUE(timer.IsActive());
    EXPECT_TRUE(arrowMesh.IsActive());
    Frames(1);
    // The collider is still in the physics world: a ray down onto the object hits it.
    const auto hit = stages.physics.Raycast({{0.0F, 5.0F, 0.0F}, {0.0F, -1.0F, 0.0F}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider.Get(), &collider);
    EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
    world.Remove(hint);
    Frames(1);
  }
}

TEST_F(HideMeshTest, AnObjectWithoutAMeshIsSaidOnceAndLeftAlone) {
  engine::SceneObject& marker = world.CreateObject("MoveCustomerPos");
  marker.SetActive(false);
  marker.AddComponent<HideMesh>();
  engine::SceneObject& child = world.CreateObject("Shadow", &marker);
  auto& childMesh = child.AddComponent<engine::MeshRenderer>();
  marker.SetActive(true);
  marker.SetActive(false);
  marker.SetActive(true);
  Frames(2);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"HideMesh: 'MoveCustomerPos' has no mesh renderer to hide"});
  EXPECT_TRUE(marker.ActiveInScene());
  EXPECT_TRUE(childMesh.IsActive());
}

} // namespace
} // namespace game::testing
