/*
 * Checks what GatherDrawList collects from a world: meshes, agent shadows, particle sprites, the
 * camera's matrix and the frame's light. Each test builds a small scene from objects and
 * components, gathers it into the fixture's one list and compares the entries with values worked
 * out by hand. Many tests then change the scene and gather again into that same list, so they also
 * check that a gather replaces earlier results and keeps no stale state. The camera test
 * additionally relies on the global screen size, which it must set in step with the size it
 * gathers for.
 */
#include "engine/render/DrawList.h"

#include <limits>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/nav/NavAgent.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

constexpr glm::vec2 kScreen{720.0F, 1280.0F};

// With w = 1 the matrix moves a point, translation included; with w = 0 it carries a direction, so
// only rotation and scale show. The resulting w is dropped without a divide, which suits model
// matrices but not a perspective projection.
glm::vec3 Apply(const glm::mat4& model, const glm::vec3& point, float w = 1.0F) {
  return glm::vec3(model * glm::vec4(point, w));
}

class DrawLists : public EngineTest {
protected:
  // The screen size outlives the fixture, so it is put back here rather than at the end of a test:
  // a failed ASSERT returns early from the test body, but the destructor still runs.
  ~DrawLists() override { screen::ResetSize(); }

  MeshRenderer& Mesh(const char* name, const glm::vec3& color, SceneObject* parent = nullptr) {
    auto& mesh = world.CreateObject(name, parent).AddComponent<MeshRenderer>();
    mesh.Color = color;
    return mesh;
  }
  // The returned reference is to the member itself, so the next gather overwrites what it shows.
  // Tests that compare two gathers check the first before asking for the second.
  const DrawList& Gather(glm::vec2 screenSize = kScreen) {
    GatherDrawList(world, screenSize, list);
    return list;
  }

  DrawList list;
};

// ---- Meshes ---------------------------------------------------------------------

TEST_F(DrawLists, AMovedChildsMeshHasItsWorldMatrixItsSizeAndItsColour) {
  SceneObject& shelf = world.CreateObject("Shelf");
  shelf.SetLocalPosition({1.0F, 2.0F, 3.0F});
  shelf.SetLocalEulerAngles({0.0F, 90.0F, 0.0F});
  shelf.SetLocalScale(glm::vec3(2.0F));
  MeshRenderer& shoe = Mesh("Shoe", {0.2F, 0.4F, 0.6F}, &shelf);
  shoe.Shape = PrimitiveShape::Capsule;
  shoe.Size = {0.5F, 1.5F, 0.25F};
  shoe.Alpha = 0.5F;
  shoe.Object().SetLocalPosition({1.0F, 0.0F, 0.0F});
  shoe.Object().SetLocalScale({1.0F, 3.0F, 1.0F});

  Gather();
  ASSERT_EQ(list.meshes.size(), 1U);
  const MeshDraw& drawn = list.meshes[0];
  EXPECT_EQ(drawn.shape, PrimitiveShape::Capsule);
  // Size travels beside the matrix and is not folded into it: the axis lengths checked below come
  // from the two objects' scales alone.
  EXPECT_TRUE(Near(drawn.size, {0.5F, 1.5F, 0.25F}));
  EXPECT_EQ(drawn.color, glm::vec4(0.2F, 0.4F, 0.6F, 0.5F));
  // The shelf turned a quarter about y carries local +x to world -z, twice as long.
  EXPECT_TRUE(Near(Apply(drawn.model, glm::vec3(0.0F)), {1.0F, 2.0F, 1.0F}));
  EXPECT_TRUE(Near(Apply(drawn.model, {1.0F, 0.0F, 0.0F}, 0.0F), {0.0F, 0.0F, -2.0F}));
  // The scales of parent and child multiply: 3 on the shoe's y times 2 on the shelf gives 6, while
  // x and z keep the shelf's 2. The turn about y leaves this axis upright.
  EXPECT_TRUE(Near(Apply(drawn.model, {0.0F, 1.0F, 0.0F}, 0.0F), {0.0F, 6.0F, 0.0F}));
  EXPECT_TRUE(Near(Apply(drawn.model, {0.0F, 0.0F, 1.0F}, 0.0F), {2.0F, 0.0F, 0.0F}));

  shelf.SetLocalPosition({0.0F, 0.0F, 0.0F});
  Gather();
  ASSERT_EQ(list.meshes.size(), 1U);
  EXPECT_TRUE(Near(Apply(list.meshes[0].model, glm::vec3(0.0F)), {0.0F, 0.0F, -2.0F}))
      << "a second gather reads the pose afresh";
}

TEST_F(DrawLists, OnlyEnabledRenderersOnObjectsActiveInTheSceneAreDrawn) {
  Mesh("Shown", {1.0F, 0.0F, 0.0F});
  // Three ways to be left out follow: the object itself inactive, the component disabled on an
  // active object, and, for the box, an inactive parent above an active child.
  Mesh("Hidden", {0.0F, 1.0F, 0.0F}).Object().SetActive(false);
  Mesh("Switched off", {0.0F, 0.0F, 1.0F}).SetEnabled(false);
  SceneObject& closed = world.CreateObject("Closed box");
  Mesh("Inside", {1.0F, 1.0F, 0.0F}, &closed);
  closed.SetActive(false);
  // Two renderers on one object make one composed mesh: both are drawn.
  SceneObject& table = world.CreateObject("Table");
  table.AddComponent<MeshRenderer>().Color = {0.0F, 1.0F, 1.0F};
  table.AddComponent<MeshRenderer>().Color = {1.0F, 0.0F, 1.0F};

  Gather();
  // Shown gives one mesh and Table two. The indexed checks below also fix their order: objects as
  // they were created, then components as they were added.
  ASSERT_EQ(list.meshes.size(), 3U);
  EXPECT_EQ(list.meshes[0].color, glm::vec4(1.0F, 0.0F, 0.0F, 1.0F));
  EXPECT_EQ(list.meshes[1].color, glm::vec4(0.0F, 1.0F, 1.0F, 1.0F));
  EXPECT_EQ(list.meshes[2].color, glm::vec4(1.0F, 0.0F, 1.0F, 1.0F));

  closed.SetActive(true);
  Gather();
  EXPECT_EQ(list.meshes.size(), 4U) << "the box opened shows what it holds";
}

// ---- Shadows and particles -------------------------------------------------------

TEST_F(DrawLists, EveryActiveAgentHasAShadowAtItsFeetThatFollowsIt) {
  SceneObject& customer = world.CreateObject("Customer");
  customer.SetPosition({2.0F, 0.0F, -1.0F});
  customer.AddComponent<NavAgent>().Radius = 0.4F;
  SceneObject& resting = world.CreateObject("Resting");
  // The object stays active and only its agent is disabled, which is enough to lose the shadow.
  resting.AddComponent<NavAgent>().SetEnabled(false);

  Gather();
  ASSERT_EQ(list.shadows.size(), 1U);
  EXPECT_TRUE(Near(list.shadows[0].center, {2.0F, 0.0F, -1.0F}));
  // The shadow is half as wide again as the agent: 0.4 * 1.5 = 0.6.
  EXPECT_FLOAT_EQ(list.shadows[0].radius, 0.6F);

  customer.SetPosition({-3.0F, 0.0F, 4.0F});
  Gather();
  ASSERT_EQ(list.shadows.size(), 1U);
  EXPECT_TRUE(Near(list.shadows[0].center, {-3.0F, 0.0F, 4.0F}));

  customer.SetActive(false);
  Gather();
  EXPECT_TRUE(list.shadows.empty());
}

TEST_F(DrawLists, ParticlesAreSpritesInWorldSpaceWhateverTheSystemsSpace) {
  // An endless lifetime keeps age from removing a particle, so the sprite counts depend only on
  // what was emitted and which systems are active.
  constexpr float kForever = std::numeric_limits<float>::infinity();
  SceneObject& local = world.CreateObject("Local");
  local.SetPosition({5.0F, 0.0F, 0.0F});
  local.SetEulerAngles({0.0F, 90.0F, 0.0F});
  local.SetLocalScale(glm::vec3(3.0F)); // not applied to local particles
  auto& localSystem = local.AddComponent<ParticleSystem>();
  localSystem.SetStartLifetime(kForever);
  // The position is in the object's space. The quarter turn takes (1, 2, 0) to (0, 2, -1), and
  // adding the object's (5, 0, 0) gives the expected (5, 2, -1). Had the scale of 3 counted, it
  // would be (5, 6, -3).
  localSystem.Emit(1, {.position = glm::vec3(1.0F, 2.0F, 0.0F)});
  SceneObject& worldly = world.CreateObject("World");
  worldly.SetPosition({0.0F, 0.0F, 7.0F});
  auto& worldSystem = worldly.AddComponent<ParticleSystem>();
  worldSystem.SetStartLifetime(kForever);
  worldSystem.SetSimulationSpace(SimulationSpace::World);
  // Here the position is already in world space: z stays 7, where adding the object's own position
  // would make it 14.
  worldSystem.Emit(2, {.position = glm::vec3(0.0F, 1.0F, 7.0F)});
  SceneObject& stopped = world.CreateObject("Off");
  auto& offSystem = stopped.AddComponent<ParticleSystem>();
  offSystem.SetStartLifetime(kForever);
  offSystem.Emit(4);
  stopped.SetActive(false);

  Gather();
  // One local and two world particles; the four of the inactive object are left out.
  ASSERT_EQ(list.sprites.size(), 3U);
  EXPECT_TRUE(Near(list.sprites[0].center, {5.0F, 2.0F, -1.0F}));
  EXPECT_TRUE(Near(list.sprites[1].center, {0.0F, 1.0F, 7.0F}));
  EXPECT_GT(list.sprites[0].size, 0.0F);

  local.SetPosition({0.0F, 0.0F, 0.0F});
  worldly.SetPosition({0.0F, 0.0F, 0.0F});
  Gather();
  ASSERT_EQ(list.sprites.size(), 3U);
  EXPECT_TRUE(Near(list.sprites[0].center, {0.0F, 2.0F, -1.0F})) << "local particles travel with their object";
  EXPECT_TRUE(Near(list.sprites[1].center, {0.0F, 1.0F, 7.0F})) << "world particles stay where they were emitted";
}

// ---- The camera ----------------------------------------------------------------

TEST_F(DrawLists, WithoutAMainCameraOnlyTheCanvasIsDrawnAndClearEmptiesEveryList) {
  Mesh("Shown", glm::vec3(1.0F));
  // A camera without the main tag does not count, so hasCamera stays false even though the world
  // holds one.
  world.CreateObject("Unmarked").AddComponent<Camera>();
  Gather();
  EXPECT_FALSE(list.hasCamera);
  EXPECT_EQ(list.screenSize, kScreen);
  // The mesh is gathered even with no camera; hasCamera is what tells the two cases apart. It also
  // gives Clear something to empty.
  ASSERT_EQ(list.meshes.size(), 1U);

  list.Clear();
  EXPECT_TRUE(list.meshes.empty() && list.shadows.empty() && list.sprites.empty() && list.ui.empty());
}

// What the drawing puts at a pixel is what a tap there picks: the gathered matrix
// sends world points where the camera, on a screen of that size, says they show.
TEST_F(DrawLists, TheCamerasViewProjectionPutsPointsWhereTheInputPathSeesThem) {
  SceneObject& eye = world.CreateObject("Eye");
  eye.SetTag(std::string(Camera::kMainTag));
  eye.SetPosition({0.0F, 8.0F, -6.0F});
  eye.LookAt({0.0F, 0.0F, 1.0F});
  Camera& camera = eye.AddComponent<Camera>();
  const glm::vec3 points[] = {{0.0F, 0.0F, 0.0F}, {2.0F, 0.5F, 3.0F}, {-3.0F, 1.0F, -1.0F}};
  for (const bool orthographic : {false, true}) {
    camera.Orthographic = orthographic;
    for (const glm::vec2 size : {glm::vec2(720.0F, 1280.0F), glm::vec2(1280.0F, 720.0F), glm::vec2(800.0F, 1280.0F)}) {
      SCOPED_TRACE(::testing::Message() << (orthographic ? "orthographic " : "perspective ") << size.x << "x"
                                        << size.y);
      // The order matters. Resetting first means a gather that read the screen instead of its
      // argument would build the wrong aspect ratio; setting the size afterwards lets
      // WorldToScreen answer for the same size.
      screen::ResetSize();
      Gather(size); // gathered for a size the screen does not have yet
      screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      ASSERT_TRUE(list.hasCamera);
      EXPECT_TRUE(Near(list.cameraPosition, eye.Position()));
      EXPECT_TRUE(Near(list.cameraForward, eye.Forward()));
      for (const glm::vec3& point : points) {
        const glm::vec4 clip = list.viewProjection * glm::vec4(point, 1.0F);
        // Dividing by w gives -1 to 1 on both axes, which is then spread over the screen, with y
        // flipped because pixels count down from the top. On 720 x 1280 the centre (0, 0) lands on
        // (360, 640), and y = 1 on row 0.
        const glm::vec2 pixel{(clip.x / clip.w + 1.0F) * 0.5F * size.x, (1.0F - clip.y / clip.w) * 0.5F * size.y};
        const ScreenPoint seen = camera.WorldToScreen(point);
        EXPECT_NEAR(pixel.x, seen.position.x, 0.01F);
        EXPECT_NEAR(pixel.y, seen.position.y, 0.01F);
      }
    }
  }
}

// ---- The light -------------------------------------------------------------------

// A light's direction is its object's: one under a turned parent turns with it,
// so turning a whole scene with its light keeps how each face is lit.
TEST_F(DrawLists, TheFirstShownLightInSceneOrderLightsTheFrameInItsObjectsAxesAndWithoutOneTheDefaultDoes) {
  const glm::vec3 way = glm::normalize(glm::vec3(-0.3F, -1.0F, 0.4F));
  Gather();
  // Both sides are normalised, so only the direction is compared and the default constant may have
  // any length.
  EXPECT_TRUE(Near(glm::normalize(list.lightDirection), glm::normalize(DirectionalLight::kDefaultDirection)));
  EXPECT_TRUE(Near(list.lightColor, DirectionalLight::kDefaultColor));

  SceneObject& hidden = world.CreateObject("Hidden rig");
  DirectionalLight& unseen = world.CreateObject("Unseen", &hidden).AddComponent<DirectionalLight>();
  unseen.Direction = {0.0F, -1.0F, 0.0F};
  // This light comes first in the scene but sits under an inactive parent, so the search has to
  // pass over it.
  hidden.SetActive(false);
  SceneObject& rig = world.CreateObject("Rig");
  rig.SetLocalEulerAngles({0.0F, 90.0F, 0.0F});
  SceneObject& lamp = world.CreateObject("Lamp", &rig);
  DirectionalLight& sun = lamp.AddComponent<DirectionalLight>();
  sun.Direction = way * 3.0F; // any length
  sun.Color = {0.9F, 0.8F, 0.7F};
  world.CreateObject("Later").AddComponent<DirectionalLight>().Direction = {1.0F, 0.0F, 0.0F};

  Gather();
  // A quarter turn about y carries x to -z and z to x.
  EXPECT_TRUE(Near(list.lightDirection, {way.z, way.y, -way.x}));
  EXPECT_TRUE(Near(list.lightColor, {0.9F, 0.8F, 0.7F}));

  sun.SetEnabled(false);
  Gather();
  EXPECT_TRUE(Near(list.lightDirection, {1.0F, 0.0F, 0.0F})) << "a switched-off light gives way to the next";
  world.Remove(*world.Find("Later"));
  world.Remove(lamp);
  // A frame runs between the removals and the gather, so the test does not settle what a gather
  // straight after Remove would see. The unseen light is still in the world, inactive.
  Frames(1);
  Gather();
  EXPECT_TRUE(Near(glm::normalize(list.lightDirection), glm::normalize(DirectionalLight::kDefaultDirection)))
      << "with its lights gone the frame is lit by the default again";
}

TEST_F(DrawLists, ALightThatPointsNowhereIsLoggedAndLightsTheFrameAsTheDefaultWould) {
  SceneObject& flat = world.CreateObject("Flat");
  flat.SetActive(false); // its settings are read when it first shows
  DirectionalLight& light = flat.AddComponent<DirectionalLight>();
  light.Direction = glm::vec3(0.0F);
  light.Color = {-1.0F, std::numeric_limits<float>::quiet_NaN(), 0.5F};
  flat.SetActive(true);
  // Both messages are checked before any gather, so they come from the light being shown and not
  // from the list being built.
  EXPECT_TRUE(log.Contains("render: the light of 'Flat' has the direction (0, 0, 0), which points nowhere"));
  EXPECT_TRUE(log.Contains("render: the light of 'Flat' has a colour part below 0 or not finite; using (0, 1, 0.5)"));
  Gather();
  EXPECT_TRUE(Near(glm::normalize(list.lightDirection), glm::normalize(DirectionalLight::kDefaultDirection)));
  // Colour is repaired part by part: -1 becomes 0, the NaN becomes 1 and 0.5 is kept. The bad
  // direction falls back separately and does not discard the colour.
  EXPECT_TRUE(Near(list.lightColor, {0.0F, 1.0F, 0.5F}));

  light.Direction = {1.0F, 0.0F, 0.0F};
  Gather();
  EXPECT_TRUE(Near(list.lightDirection, {1.0F, 0.0F, 0.0F}));
  // A direction is read anew at each gather, so a bad value written later must be caught there
  // too; a NaN let through would spread into the frame's lighting.
  light.Direction = {std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F}; // written after its creation
  Gather();
  EXPECT_TRUE(Near(glm::normalize(list.lightDirection), glm::normalize(DirectionalLight::kDefaultDirection)));
}

} // namespace
} // namespace engine::testing
