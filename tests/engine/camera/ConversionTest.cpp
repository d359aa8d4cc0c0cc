#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "tests/engine/camera/CameraFixture.h"

namespace engine::testing {
namespace {

const float kTan30 = std::tan(glm::radians(30.0F));

// A camera and the screen it draws on. With `parented`, the camera's pose is
// local to a parent at `parentPosition`, turned by `parentEuler` and scaled by 2.
struct CameraRig {
  const char* name;
  bool orthographic;
  float lens; // orthographic size or field of view, degrees
  glm::vec3 position;
  glm::vec3 euler;
  glm::ivec2 screen;
  bool parented = false;
  glm::vec3 parentPosition{0.0F};
  glm::vec3 parentEuler{0.0F};
};

class Conversions : public CameraTest {
protected:
  Camera& Make(const CameraRig& setup) {
    screen::SetSize(setup.screen.x, setup.screen.y);
    SceneObject* parent = nullptr;
    if (setup.parented) {
      parent = &world.CreateObject("Parent");
      parent->SetLocalPosition(setup.parentPosition);
      parent->SetLocalEulerAngles(setup.parentEuler);
      parent->SetLocalScale(glm::vec3(2.0F));
    }
    Camera& camera = MakeCamera(setup.name, setup.position, setup.euler, parent);
    camera.Orthographic = setup.orthographic;
    if (setup.orthographic) {
      camera.OrthographicSize = setup.lens;
    } else {
      camera.FieldOfView = setup.lens;
    }
    return camera;
  }
};

// Known answers: where a world point lands, in pixels from the top-left corner.
struct KnownPoint {
  CameraRig setup;
  glm::vec3 world;
  glm::vec2 pixels;
};

TEST_F(Conversions, WorldPointsLandOnTheirKnownPixels) {
  const glm::ivec2 portrait{720, 1280};
  const float halfWidth = 5.0F * 720.0F / 1280.0F; // orthographic size 5 on a portrait screen
  const std::vector<KnownPoint> cases = {
      {{"ortho centre", true, 5, {}, {}, portrait}, {0, 0, 10}, {360, 640}},
      {{"ortho top edge is the size above", true, 5, {}, {}, portrait}, {0, 5, 10}, {360, 0}},
      {{"ortho bottom-right corner", true, 5, {}, {}, portrait}, {halfWidth, -5, 3}, {720, 1280}},
      {{"ortho landscape right edge", true, 5, {}, {}, {1280, 720}}, {5.0F * 1280.0F / 720.0F, 0, 10}, {1280, 360}},
      {{"ortho size 2 halves the view", true, 2, {}, {}, portrait}, {0, -1, 10}, {360, 960}},
      {{"ortho moved", true, 5, {10, 20, -5}, {}, portrait}, {10, 22.5F, 0}, {360, 320}},
      {{"perspective top edge", false, 60, {}, {}, portrait}, {0, 10 * kTan30, 10}, {360, 0}},
      {{"perspective right edge", false, 60, {}, {}, portrait}, {10 * kTan30 * 0.5625F, 0, 10}, {720, 640}},
      {{"perspective wide landscape corner", false, 90, {}, {}, {1000, 500}}, {-2, -1, 1}, {0, 500}},
      {{"perspective quarter height", false, 90, {0, 0, -4}, {}, {500, 1000}}, {0, 1, -2}, {250, 250}},
      // Turned half right about y, the camera looks along +x and its right is -z.
      {{"ortho turned to +x", true, 5, {}, {0, 90, 0}, portrait}, {10, 0, -halfWidth}, {720, 640}},
      // Pitched down by 90, it looks along -y with its top towards +z.
      {{"ortho looking down", true, 5, {0, 10, 0}, {90, 0, 0}, portrait}, {0, 0, 5}, {360, 0}},
      {{"perspective rolled", false, 60, {}, {0, 0, 90}, portrait}, {-10 * kTan30, 0, 10}, {360, 0}},
      // World pose (90, 0, 0) looking along +x: the parent's turn and scale both apply.
      {{"ortho parented", true, 5, {0, 0, -5}, {}, portrait, true, {100, 0, 0}, {0, 90, 0}}, {95, 5, 0}, {360, 0}},
  };
  for (const KnownPoint& known : cases) {
    SCOPED_TRACE(known.setup.name);
    const Camera& camera = Make(known.setup);
    const ScreenPoint landed = camera.WorldToScreen(known.world);
    EXPECT_NEAR(landed.position.x, known.pixels.x, 1e-2F);
    EXPECT_NEAR(landed.position.y, known.pixels.y, 1e-2F);
    EXPECT_TRUE(landed.inFront);
    world.Remove(camera.Object());
    Frames(1);
  }
}

TEST_F(Conversions, RaysStartOnTheNearPlaneAndRunAlongTheProjection) {
  Camera& perspective = MakeCamera("Perspective", {1, 2, 3});
  const Ray centre = perspective.ScreenToRay({360, 640});
  EXPECT_TRUE(Near(centre.origin, {1, 2, 3.3F}));
  EXPECT_TRUE(Near(centre.direction, {0, 0, 1}));
  const Ray corner = perspective.ScreenToRay({0, 0});
  EXPECT_TRUE(Near(corner.direction, glm::normalize(glm::vec3(-kTan30 * 0.5625F, kTan30, 1))));
  EXPECT_NEAR(corner.origin.z, 3.3F, 1e-4F);

  Camera& orthographic = MakeCamera("Orthographic", {0, 0, 0});
  orthographic.Orthographic = true;
  const Ray edge = orthographic.ScreenToRay({0, 0});
  EXPECT_TRUE(Near(edge.origin, {-2.8125F, 5, 0.3F}));
  EXPECT_TRUE(Near(edge.direction, {0, 0, 1}));
  // Depth 0 is the camera's own plane: where a pan or pinch reads its touches.
  EXPECT_TRUE(Near(orthographic.ScreenToWorld({720, 1280}, 0), {2.8125F, -5, 0}));
  EXPECT_TRUE(Near(orthographic.ScreenToWorld({360, 640}, 12), {0, 0, 12}));
}

TEST_F(Conversions, PointsBehindTheCameraAreNotInFront) {
  for (const bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Camera& camera = MakeCamera("Camera", {0, 0, 5}, {0, 180, 0});
    camera.Orthographic = orthographic;
    // Turned round, it looks along -z: the origin is ahead, z = 8 behind.
    const ScreenPoint ahead = camera.WorldToScreen({0, 0, 0});
    EXPECT_TRUE(ahead.inFront);
    EXPECT_NEAR(ahead.depth, 5.0F, 1e-4F);
    const ScreenPoint behind = camera.WorldToScreen({0, 0, 8});
    EXPECT_FALSE(behind.inFront);
    EXPECT_NEAR(behind.depth, -3.0F, 1e-4F);
    // A point on the camera's own plane is not ahead of it, and still lands somewhere.
    Camera& level = MakeCamera("Level", {});
    level.Orthographic = orthographic;
    const ScreenPoint onItsPlane = level.WorldToScreen({1, 1, 0});
    EXPECT_FALSE(onItsPlane.inFront);
    EXPECT_TRUE(std::isfinite(onItsPlane.position.x) && std::isfinite(onItsPlane.position.y));
    world.Remove(camera.Object());
    world.Remove(level.Object());
    Frames(1);
  }
}

// World to screen and back again, for both projections at several poses and
// screen sizes: the ray through the pixel passes through the world point, and
// the screen point at the point's depth is the point.
TEST_F(Conversions, WorldToScreenAndBackFindsTheSamePoint) {
  const std::vector<CameraRig> setups = {
      {"ortho at rest", true, 5, {}, {}, {720, 1280}},
      {"ortho shop pose", true, 3.5F, {40.7F, 55.7F, 41.4F}, {44, 225, 0}, {720, 1280}},
      {"ortho landscape tilted", true, 1, {-3, 8, 2}, {30, -70, 12}, {1920, 1080}},
      {"perspective at rest", false, 60, {}, {}, {720, 1280}},
      {"perspective shop pose", false, 40, {40.7F, 55.7F, 41.4F}, {44, 225, 0}, {720, 1280}},
      {"perspective narrow square", false, 5, {1, 1, 1}, {-10, 15, 0}, {300, 300}},
      {"perspective wide landscape", false, 150, {0, 2, -9}, {5, 0, -40}, {2560, 1080}},
      {"ortho parented", true, 4, {1, 2, -4}, {15, -20, 0}, {720, 1280}, true, {5, -3, 20}, {0, 30, 10}},
      {"perspective parented", false, 70, {1, 2, -4}, {15, -20, 0}, {1080, 1920}, true, {5, -3, 20}, {0, 30, 10}},
  };
  // Offsets in the camera's own frame, so that every point lies ahead of it. The
  // farthest is as far as the shop camera is from the floor: much farther, and a
  // float pixel (about 1e-4 of one at 1000) spans more than 1e-4 world units.
  const std::vector<glm::vec3> offsets = {{0, 0, 2}, {1, -2, 10}, {-3, 4, 25}, {0.5F, 0.25F, 90}};
  for (const CameraRig& setup : setups) {
    SCOPED_TRACE(setup.name);
    const Camera& camera = Make(setup);
    const Pose pose = camera.Object().WorldPose();
    for (const glm::vec3& offset : offsets) {
      const glm::vec3 point = pose.position + pose.rotation * offset;
      SCOPED_TRACE(offset.x + offset.y + offset.z);
      const ScreenPoint landed = camera.WorldToScreen(point);
      ASSERT_TRUE(landed.inFront);
      EXPECT_NEAR(landed.depth, offset.z, 1e-3F);
      const Ray ray = camera.ScreenToRay(landed.position);
      EXPECT_NEAR(glm::length(ray.direction), 1.0F, 1e-5F);
      EXPECT_LT(DistanceFromRay(ray, point), 1e-4F);
      EXPECT_GT(glm::dot(point - ray.origin, ray.direction), 0.0F) << "the point lies behind the ray's start";
      EXPECT_TRUE(Near(camera.ScreenToWorld(landed.position, landed.depth), point));
    }
    world.Remove(camera.Object());
    Frames(1);
  }
}

TEST_F(Conversions, ConversionsFollowTheScreenSizeAndTheObjectAsTheyAreAtTheCall) {
  Camera& camera = MakeCamera("Camera", {});
  camera.Orthographic = true;
  EXPECT_NEAR(camera.WorldToScreen({0, 5, 1}).position.y, 0.0F, 1e-3F);
  camera.Object().SetPosition({0, 5, 0});
  EXPECT_NEAR(camera.WorldToScreen({0, 5, 1}).position.y, 640.0F, 1e-3F);
  ASSERT_TRUE(screen::SetSize(1080, 1920));
  EXPECT_NEAR(camera.WorldToScreen({0, 5, 1}).position.y, 960.0F, 1e-3F);
  camera.OrthographicSize = 2.5F;
  EXPECT_NEAR(camera.WorldToScreen({0, 7.5F, 1}).position.y, 0.0F, 1e-3F);
}

} // namespace
} // namespace engine::testing
