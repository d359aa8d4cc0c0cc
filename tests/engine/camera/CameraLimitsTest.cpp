/*
 * Gives cameras, views and the screen values they cannot use, and checks that the answers stay
 * finite and that the log names the bad value. Two policies are pinned down: a bad value written
 * straight into a field is replaced by the default when projecting, while a setter refuses it and
 * keeps the value it had. Results are often compared with those of a healthy camera or view rather
 * than with fixed numbers. The screen size is process-wide, and the base fixture resets it around
 * each test.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "tests/engine/camera/CameraFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// At namespace scope, these can be used by the lambdas below without a capture; a capturing lambda
// would not convert to the plain function pointer in BadSetting.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

class CameraLimits : public CameraTest {
protected:
  // A conversion of each kind, to compare a camera with another.
  struct Conversions {
    glm::vec3 rayDirection;
    glm::vec3 worldPoint;
    glm::vec2 screenPoint;
  };
  // The pixel (100, 200) lies off the centre of the 720x1280 screen on purpose: in perspective the
  // centre's ray is the same for any field of view, so it would hide a wrong lens. An orthographic
  // camera has parallel rays, so there the two points show a wrong size.
  static Conversions Convert(const Camera& camera) {
    return {camera.ScreenToRay({100, 200}).direction, camera.ScreenToWorld({100, 200}, 7),
            camera.WorldToScreen({1, 2, 9}).position};
  }
  static void ExpectSame(const Conversions& actual, const Conversions& expected) {
    EXPECT_TRUE(Near(actual.rayDirection, expected.rayDirection));
    EXPECT_TRUE(Near(actual.worldPoint, expected.worldPoint));
    // These are pixels, so a hundredth of one is close enough.
    EXPECT_NEAR(actual.screenPoint.x, expected.screenPoint.x, 1e-2F);
    EXPECT_NEAR(actual.screenPoint.y, expected.screenPoint.y, 1e-2F);
  }
};

// A setting out of range, written straight into the field (as a scene file or a
// game component might): the camera projects as with the default and says so once.
struct BadSetting {
  const char* name;
  // Picks the projection in which the setting matters: sizes are tried in orthographic, fields of
  // view in perspective.
  bool orthographic;
  void (*write)(Camera&);
  const char* logged;
};

TEST_F(CameraLimits, ASettingOutOfRangeIsLoggedOnceAndProjectsAsTheDefault) {
  // A clip plane case writes one plane and leaves the other at its default, near 0.3 or far 1000.
  // Writing 0.2 as the far plane therefore puts it before the near one.
  const std::vector<BadSetting> cases = {
      {"size 0", true, [](Camera& c) { c.OrthographicSize = 0; }, "'Bad' has orthographic size 0"},
      {"size -2", true, [](Camera& c) { c.OrthographicSize = -2; }, "'Bad' has orthographic size -2"},
      {"size NaN", true, [](Camera& c) { c.OrthographicSize = kNaN; }, "'Bad' has orthographic size nan"},
      {"size infinite", true, [](Camera& c) { c.OrthographicSize = kInfinity; }, "'Bad' has orthographic size inf"},
      {"field of view 0", false, [](Camera& c) { c.FieldOfView = 0; }, "'Bad' has field of view 0 degrees"},
      {"field of view 180", false, [](Camera& c) { c.FieldOfView = 180; }, "'Bad' has field of view 180 degrees"},
      {"field of view -30", false, [](Camera& c) { c.FieldOfView = -30; }, "'Bad' has field of view -30 degrees"},
      {"field of view NaN", false, [](Camera& c) { c.FieldOfView = kNaN; }, "'Bad' has field of view nan degrees"},
      {"near plane 0", false, [](Camera& c) { c.NearClipPlane = 0; }, "'Bad' has clip planes 0 to 1000"},
      {"far before near", true, [](Camera& c) { c.FarClipPlane = 0.2F; }, "'Bad' has clip planes 0.3 to 0.2"},
      {"far plane NaN", false, [](Camera& c) { c.FarClipPlane = kNaN; }, "'Bad' has clip planes 0.3 to nan"},
  };
  for (const BadSetting& bad : cases) {
    SCOPED_TRACE(bad.name);
    // Same pose and projection as the bad camera but with untouched settings, so it shows what the
    // defaults give.
    Camera& reference = MakeCamera("Reference", {1, 2, -3}, {10, 20, 0});
    reference.Orthographic = bad.orthographic;
    Camera& camera = MakeCamera("Bad", {1, 2, -3}, {10, 20, 0});
    camera.Orthographic = bad.orthographic;
    bad.write(camera);
    // Cleared after the write, so only lines caused by converting are counted.
    log.Clear();

    const Conversions converted = Convert(camera);
    EXPECT_TRUE(Finite(converted.rayDirection) && Finite(converted.worldPoint) && Finite(converted.screenPoint));
    ExpectSame(converted, Convert(reference));
    // Three conversions ran on the bad camera and three on the reference, yet one line is allowed:
    // the fault is not repeated per call, and the reference logs nothing.
    ASSERT_EQ(log.Lines().size(), 1U) << ::testing::PrintToString(log.Texts());
    EXPECT_THAT(log.Lines()[0].text, HasSubstr(bad.logged));
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);

    world.Remove(reference.Object());
    world.Remove(camera.Object());
    // Runs a frame after the removals, before the next case makes cameras with the same names.
    Frames(1);
  }
}

TEST_F(CameraLimits, AFixedSettingIsUsedAndABadOneLaterIsLoggedAgain) {
  Camera& camera = MakeCamera("Camera", {});
  camera.Orthographic = true;
  camera.OrthographicSize = -1;
  log.Clear();
  // Asking for the view is enough to have the settings checked; this gives the first of the two
  // lines counted at the end.
  camera.View();
  camera.OrthographicSize = 2;
  // The size is half the visible height. With size 2 and the camera at the origin, a point 2 units
  // up lands on the top edge, where y is 0.
  EXPECT_NEAR(camera.WorldToScreen({0, 2, 1}).position.y, 0.0F, 1e-3F);
  camera.OrthographicSize = 0;
  camera.View();
  EXPECT_EQ(log.Lines().size(), 2U) << ::testing::PrintToString(log.Texts());
}

TEST_F(CameraLimits, SettersRefuseWhatIsOutOfRangeAndKeepTheValueTheyHad) {
  Camera& camera = MakeCamera("Shop", {});
  EXPECT_TRUE(camera.SetOrthographicSize(3));
  // Just under the limit of 180, to show that the range is open right up to it.
  EXPECT_TRUE(camera.SetFieldOfView(179.5F));
  EXPECT_TRUE(camera.SetClipPlanes(0.1F, 50));
  log.Clear();
  for (const float size : {0.0F, -1.0F, kNaN, kInfinity}) EXPECT_FALSE(camera.SetOrthographicSize(size)) << size;
  for (const float degrees : {0.0F, 180.0F, 250.0F, -5.0F, kNaN})
    EXPECT_FALSE(camera.SetFieldOfView(degrees)) << degrees;
  EXPECT_FALSE(camera.SetClipPlanes(0, 50));
  // Equal planes leave no depth between them, so the far plane must lie strictly beyond the near
  // one.
  EXPECT_FALSE(camera.SetClipPlanes(5, 5));
  EXPECT_FALSE(camera.SetClipPlanes(0.1F, kNaN));
  EXPECT_FLOAT_EQ(camera.OrthographicSize, 3.0F);
  EXPECT_FLOAT_EQ(camera.FieldOfView, 179.5F);
  EXPECT_FLOAT_EQ(camera.NearClipPlane, 0.1F);
  EXPECT_FLOAT_EQ(camera.FarClipPlane, 50.0F);
  ASSERT_EQ(log.Lines().size(), 12U);
  EXPECT_EQ(log.Lines()[0].text, "camera: 'Shop' refused orthographic size 0 (it must be above 0); keeping 3");
  EXPECT_EQ(log.Lines()[4].text,
            "camera: 'Shop' refused field of view 0 degrees (it must be above 0 and below 180); keeping 179.5");
}

TEST_F(CameraLimits, ASceneFileSettingOutOfRangeIsNamedWhenTheSceneLoads) {
  constexpr const char* kScene = R"({ "objects": [ { "name": "Main Camera", "tag": "MainCamera",
      "components": [ { "type": "Camera", "fields": { "Orthographic": true, "OrthographicSize": -3 } } ] } ] })";
  const content::ReadResult read =
      content::ReadSceneText(kScene, "Shop.json", content::FileKind::Scene, [](std::string_view, std::string& error) {
        error = "no templates here";
        return TemplateRef();
      });
  ASSERT_NE(read.document, nullptr) << read.error;
  content::Build(world, *read.document);
  // The line is there straight after the build, before any code asks the camera for a view.
  EXPECT_THAT(log.Texts(), ElementsAre("camera: 'Main Camera' has orthographic size -3 (it must be above 0); using 5"));
  Camera::Main(world)->View();
  // Using the camera afterwards must not report the same setting a second time.
  EXPECT_EQ(log.Lines().size(), 1U);
}

TEST_F(CameraLimits, AViewOfAnEmptyScreenIsRefusedAndUsesTheHeadlessOne) {
  // The quaternion takes w first, so this is no rotation. Both views differ only in their screen
  // size.
  const CameraView empty(Lens{}, {}, glm::quat(1, 0, 0, 0), {0, 0});
  const CameraView headless(Lens{}, {}, glm::quat(1, 0, 0, 0), {720, 1280});
  EXPECT_THAT(log.Texts(), ElementsAre("camera: a view of a 0x0 screen cannot be made; using 720x1280"));
  EXPECT_TRUE(Near(empty.ScreenToRay({0, 0}).direction, headless.ScreenToRay({0, 0}).direction));
}

TEST_F(CameraLimits, AZeroScreenSizeIsRefusedAndTheOldOneKept) {
  Camera& camera = MakeCamera("Camera", {});
  const Conversions before = Convert(camera);
  // A size other than the headless one is set first; otherwise keeping the old size and falling
  // back to 720x1280 would look the same.
  ASSERT_TRUE(screen::SetSize(1080, 1920));
  const Conversions atFullHd = Convert(camera);
  for (const glm::ivec2 size : {glm::ivec2{0, 1920}, glm::ivec2{1080, 0}, glm::ivec2{0, 0}, glm::ivec2{-720, 1280}}) {
    EXPECT_FALSE(screen::SetSize(size.x, size.y));
    EXPECT_EQ(screen::Width(), 1080);
    EXPECT_EQ(screen::Height(), 1920);
    // The projection is compared as well as the stored size, so a refused size must not reach the
    // camera by another way.
    ExpectSame(Convert(camera), atFullHd);
  }
  EXPECT_THAT(log.Texts()[0], HasSubstr("camera: screen size 0x1920 refused"));
  EXPECT_EQ(log.Lines().size(), 4U);
  screen::ResetSize();
  // After the reset the camera follows the screen back without being touched itself.
  ExpectSame(Convert(camera), before);
  EXPECT_EQ(screen::Width(), 720);
  EXPECT_EQ(screen::Height(), 1280);
}

TEST_F(CameraLimits, PointsThatAreNotFiniteAreNamedAndGiveFiniteAnswers) {
  for (const bool orthographic : {true, false}) {
    Camera& camera = MakeCamera("Camera", {0, 0, -10});
    camera.Orthographic = orthographic;
    log.Clear();
    const Ray ray = camera.ScreenToRay({kNaN, 3});
    EXPECT_TRUE(Finite(ray.origin) && Finite(ray.direction));
    // The camera is not rotated and looks along +z, so the centre's ray is (0, 0, 1) in both
    // projections.
    EXPECT_TRUE(Near(ray.direction, {0, 0, 1})) << "the screen centre's ray";
    EXPECT_TRUE(Finite(camera.ScreenToWorld({10, kInfinity}, 5)));
    // The pixel is the centre of the 720x1280 screen, and the near plane lies 0.3 in front of the
    // camera: -10 + 0.3 = -9.7.
    EXPECT_TRUE(Near(camera.ScreenToWorld({360, 640}, kNaN), {0, 0, -9.7F})) << "the near plane";
    const ScreenPoint landed = camera.WorldToScreen({kNaN, 0, 0});
    EXPECT_TRUE(Finite(landed.position));
    // The position is a usable fallback, so this flag is what tells a caller not to trust it as a
    // visible point.
    EXPECT_FALSE(landed.inFront);
    // 3e38 still fits in a float, so it counts as finite and adds no line to the four below, but
    // scaling it can overflow. The point also lies at the camera's own depth, where a perspective
    // divide would be by zero.
    const ScreenPoint huge = camera.WorldToScreen({3e38F, 0, -10});
    EXPECT_TRUE(Finite(huge.position));
    EXPECT_THAT(log.Texts(), ElementsAre("camera: screen point (nan, 3) is not finite; using the screen centre",
                                         "camera: screen point (10, inf) is not finite; using the screen centre",
                                         "camera: depth nan is not finite; using the near plane",
                                         "camera: world point (nan, 0, 0) is not finite; using the screen centre"));
    world.Remove(camera.Object());
    Frames(1);
  }
}

} // namespace
} // namespace engine::testing
