#include "camera/CameraScript.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/camera/CameraView.h"
#include "game/GameManager.h"
#include "tests/camera/TouchFixture.h"

namespace game::testing {
namespace {

// The shop camera's turn: 44 degrees down, looking across the floor's diagonal.
constexpr glm::vec3 kShopTurn{44.0F, 225.0F, 0.0F};
constexpr glm::vec3 kShopPose{40.7F, 55.7F, 41.4F};
// Looking straight down, the screen's right is world +x and its top world +z; at
// size 4 the 1280 pixels of the screen's height are 8 world units, 160 a unit.
constexpr glm::vec3 kDown{90.0F, 0.0F, 0.0F};
constexpr float kPixelsPerUnit = 160.0F;
constexpr glm::vec2 kCentre{360.0F, 640.0F};

class CameraScriptTest : public TouchTest {
protected:
  CameraScriptTest() { GameManager::GameRunning = true; }

  // The main camera, orthographic at `size`, with its script pinching itself; its
  // position and turn are local to `rig` when it has one.
  CameraScript& MakeShopCamera(const glm::vec3& position, const glm::vec3& euler, float size = 4.0F,
                               engine::SceneObject* rig = nullptr) {
    engine::Camera& camera = MakeCamera("Main Camera", position, euler);
    if (rig != nullptr) {
      camera.Object().SetParent(rig, false);
      camera.Object().SetLocalPosition(position);
      camera.Object().SetLocalEulerAngles(euler);
    }
    camera.Object().SetTag(std::string(engine::Camera::kMainTag));
    camera.Orthographic = true;
    camera.OrthographicSize = size;
    CameraScript& script = camera.Object().AddComponent<CameraScript>();
    script.ZoomCamera = camera;
    script.MinX = script.MinZ = -100.0F;
    script.MaxX = script.MaxZ = 100.0F;
    return script;
  }

  // A parent turned about y and moved off the origin, as the game's camera rig is.
  engine::SceneObject& MakeRig(float yaw = 225.0F) {
    engine::SceneObject& rig = world.CreateObject("Rig");
    rig.SetLocalPosition({0.35F, 1.5F, 2.05F});
    rig.SetLocalEulerAngles({0.0F, yaw, 0.0F});
    return rig;
  }

  glm::vec3 At(const CameraScript& script) const { return script.Object().Position(); }
  glm::vec3 Local(const CameraScript& script) const { return script.Object().LocalPosition(); }
  float Size(const CameraScript& script) const { return script.ZoomCamera->OrthographicSize; }
  // The point of the camera's plane under a screen point, as the camera stands now.
  glm::vec3 Under(const CameraScript& script, glm::vec2 screen) const {
    return script.ZoomCamera->ScreenToWorld(screen, 0.0F);
  }
};

// ---- Drag ----------------------------------------------------------------------

TEST_F(CameraScriptTest, TheFirstFrameOfADragMovesNothingAndTheNextKeepsTheFloorUnderTheFinger) {
  for (const bool onRig : {false, true}) {
    SCOPED_TRACE(onRig ? "on a turned rig" : "a root camera");
    engine::SceneObject* rig = onRig ? &MakeRig() : nullptr;
    CameraScript& script = MakeShopCamera(kShopPose, kShopTurn, 4.0F, rig);
    const glm::vec3 start = At(script);
    const glm::vec2 from{300.0F, 700.0F};
    const glm::vec2 to{420.0F, 520.0F};
    const glm::vec3 grabbed = Under(script, from);

    Down(1, from);
    Frame();
    EXPECT_TRUE(Near(At(script), start));
    Move(1, to);
    Frame();
    // The tilted camera's plane point under the finger has its x and z back where
    // they were, while the camera's height stays.
    const glm::vec3 now = Under(script, to);
    EXPECT_NEAR(now.x, grabbed.x, 1e-3F);
    EXPECT_NEAR(now.z, grabbed.z, 1e-3F);
    EXPECT_FLOAT_EQ(At(script).y, start.y);
    EXPECT_FALSE(Near(At(script), start));
    Up(1, to);
    Frame();
    world.Remove(onRig ? *rig : script.Object());
    Frame();
  }
}

struct DragCase {
  const char* name;
  glm::vec3 start;
  glm::vec2 move; // pixels from the screen's centre
  glm::vec3 end;
};

class CameraDragBounds : public CameraScriptTest, public ::testing::WithParamInterface<DragCase> {
protected:
  // Plays the case's drag on a camera under `rig` (none: at the root) and expects
  // its position in the rig's axes held inside the rectangle.
  void ExpectHeldInside(engine::SceneObject* rig) {
    const DragCase& c = GetParam();
    CameraScript& script = MakeShopCamera(c.start, kDown, 4.0F, rig);
    script.MinX = -1.0F;
    script.MaxX = 1.0F;
    script.MinZ = -2.0F;
    script.MaxZ = 2.0F;

    Down(1, kCentre);
    Frame();
    EXPECT_TRUE(Near(Local(script), c.start));
    if (c.move != glm::vec2(0.0F)) Move(1, kCentre + c.move);
    Frame();
    EXPECT_TRUE(Near(Local(script), c.end, 1e-3F));
  }
};

TEST_P(CameraDragBounds, HoldTheDragTargetInsideTheRectangle) { ExpectHeldInside(nullptr); }

// The rectangle is in the axes of the camera's parent: a camera looking straight
// down from a turned and moved rig is held as the same camera at the root would be.
TEST_P(CameraDragBounds, HoldTheDragTargetInsideTheRectangleOfTheRigsOwnAxes) { ExpectHeldInside(&MakeRig(135.0F)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraDragBounds,
    ::testing::Values(
        // Dragging the floor right moves the camera left, dragging it down the screen moves the camera up it.
        DragCase{"Inside", {0, 10, 0}, {0.5F * kPixelsPerUnit, 0.25F * kPixelsPerUnit}, {-0.5F, 10, 0.25F}},
        DragCase{"PastMinX", {0, 10, 0}, {2.0F * kPixelsPerUnit, 0}, {-1, 10, 0}},
        DragCase{"PastMaxX", {0, 10, 0}, {-2.0F * kPixelsPerUnit, 0}, {1, 10, 0}},
        DragCase{"PastMaxZ", {0, 10, 0}, {0, 3.0F * kPixelsPerUnit}, {0, 10, 2}},
        DragCase{"PastMinZ", {0, 10, 0}, {0, -3.0F * kPixelsPerUnit}, {0, 10, -2}},
        // A finger held still pulls a camera that starts outside onto the nearest bounds.
        DragCase{"StillFromOutside", {3, 10, -5}, {0, 0}, {1, 10, -2}},
        DragCase{"StillFromInside", {0.5F, 10, 1.5F}, {0, 0}, {0.5F, 10, 1.5F}}),
    [](const ::testing::TestParamInfo<DragCase>& named) { return named.param.name; });

struct SmoothingCase {
  const char* name;
  float frameSeconds;
  float timeScale;
  float share; // of the way to the target covered by the frame
};

class CameraDragSmoothing : public CameraScriptTest, public ::testing::WithParamInterface<SmoothingCase> {};

TEST_P(CameraDragSmoothing, CoversAHundredTimesTheGameFrameTimeOfTheWayAtMost) {
  const SmoothingCase& c = GetParam();
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown);
  world.GetClock().SetTimeScale(c.timeScale);
  Down(1, kCentre);
  Frame(c.frameSeconds);
  Move(1, kCentre + glm::vec2(kPixelsPerUnit, 0.0F)); // a target of x -1
  Frame(c.frameSeconds);
  EXPECT_TRUE(Near(At(script), {-c.share, 10, 0}, 1e-3F));
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraDragSmoothing,
                         ::testing::Values(SmoothingCase{"SixtiethLandsAtOnce", 1.0F / 60.0F, 1.0F, 1.0F},
                                           SmoothingCase{"HundredthLandsAtOnce", 1.0F / 100.0F, 1.0F, 1.0F},
                                           SmoothingCase{"TwoHundredthGoesHalfWay", 1.0F / 200.0F, 1.0F, 0.5F},
                                           SmoothingCase{"HalfTimeScaleGoesHalfWay", 1.0F / 100.0F, 0.5F, 0.5F}),
                         [](const ::testing::TestParamInfo<SmoothingCase>& named) { return named.param.name; });

// ---- Pinch ---------------------------------------------------------------------

struct PinchCase {
  const char* name;
  float startSize;
  float fromPixels; // between the fingers as they land
  float toPixels;
  float size;
};

class CameraPinchSizes : public CameraScriptTest, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(CameraPinchSizes, DivideTheStartingSizeByTheSpreadWithinOneToFive) {
  const PinchCase& c = GetParam();
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, c.startSize);
  const glm::vec2 half{0.5F, 0.0F};
  Down(1, kCentre - half * c.fromPixels);
  Down(2, kCentre + half * c.fromPixels);
  Frame();
  EXPECT_FLOAT_EQ(Size(script), c.startSize) << "the pinch's first frame";
  Move(1, kCentre - half * c.toPixels);
  Move(2, kCentre + half * c.toPixels);
  Frame();
  EXPECT_NEAR(Size(script), c.size, 1e-4F);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraPinchSizes,
                         ::testing::Values(PinchCase{"SpreadToTwice", 4, 100, 200, 2},
                                           PinchCase{"DrawnToHalfClampsEightToFive", 4, 200, 100, 5},
                                           PinchCase{"SpreadTenTimesClampsToOne", 4, 40, 400, 1},
                                           PinchCase{"SpreadByAQuarter", 4, 200, 250, 3.2F},
                                           PinchCase{"LandingOnOnePointKeepsTheSize", 4, 0, 300, 4},
                                           PinchCase{"MeetingOnOnePointKeepsTheSize", 4, 300, 0, 4},
                                           PinchCase{"StillBelowOneIsRaisedToOne", 0.5F, 200, 200, 1},
                                           PinchCase{"StillAboveFiveIsCutToFive", 7, 200, 200, 5}),
                         [](const ::testing::TestParamInfo<PinchCase>& named) { return named.param.name; });

TEST_F(CameraScriptTest, APinchKeepsTheFloorPointBetweenTheFingersUnderThem) {
  for (const bool onRig : {false, true}) {
    SCOPED_TRACE(onRig ? "on a turned rig" : "a root camera");
    engine::SceneObject* rig = onRig ? &MakeRig() : nullptr;
    CameraScript& script = MakeShopCamera(kShopPose, kShopTurn, 4.0F, rig);
    const glm::vec3 start = At(script);
    const glm::vec2 p0{200.0F, 500.0F};
    const glm::vec2 p1{400.0F, 600.0F};
    const glm::vec3 between = Under(script, (p0 + p1) / 2.0F);
    Down(1, p0);
    Down(2, p1);
    Frame();
    EXPECT_TRUE(Near(At(script), start));

    // Spread and carried down the screen, over two frames: the second starts
    // again from the pose and size the pinch began with.
    Move(1, {150.0F, 650.0F});
    Move(2, {600.0F, 700.0F});
    Frame();
    const glm::vec2 q0{100.0F, 700.0F};
    const glm::vec2 q1{500.0F, 900.0F};
    Move(1, q0);
    Move(2, q1);
    Frame();
    ASSERT_NEAR(Size(script), 2.0F, 1e-4F);
    const glm::vec3 now = Under(script, (q0 + q1) / 2.0F);
    EXPECT_NEAR(now.x, between.x, 1e-3F);
    EXPECT_NEAR(now.z, between.z, 1e-3F);
    EXPECT_FLOAT_EQ(At(script).y, start.y);
    Up(1, q0);
    Up(2, q1);
    Frame();
    world.Remove(onRig ? *rig : script.Object());
    Frame();
  }
}

TEST_F(CameraScriptTest, APinchIsNotHeldByTheDragBounds) {
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
  script.MinX = script.MaxX = script.MinZ = script.MaxZ = 0.0F;
  // Fingers about a point right of the centre, kept still while spreading to
  // twice: the floor point there stays, so the camera moves right.
  const glm::vec2 mid = kCentre + glm::vec2(kPixelsPerUnit, 0.0F);
  Down(1, mid - glm::vec2(50, 0));
  Down(2, mid + glm::vec2(50, 0));
  Frame();
  Move(1, mid - glm::vec2(100, 0));
  Move(2, mid + glm::vec2(100, 0));
  Frame();
  // One unit right of the centre at size 4 is half a unit at size 2.
  EXPECT_TRUE(Near(At(script), {0.5F, 10, 0}, 1e-3F));
}

// ---- Changes of finger count ------------------------------------------------------

TEST_F(CameraScriptTest, EveryChangeOfFingerCountStartsTheGestureAfreshWithoutAJump) {
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
  const glm::vec2 a{300.0F, 640.0F};
  const glm::vec2 b{500.0F, 640.0F};
  Down(1, a);
  Frame();
  Move(1, a + glm::vec2(80, 0));
  Frame();
  const glm::vec3 dragged = At(script);
  ASSERT_TRUE(Near(dragged, {-0.5F, 10, 0}, 1e-3F));

  // A second finger: the drag ends and a pinch begins, nothing moves.
  Down(2, b);
  Frame();
  EXPECT_TRUE(Near(At(script), dragged));
  EXPECT_FLOAT_EQ(Size(script), 4.0F);
  // A third: neither gesture acts, and both end.
  Down(3, {360, 300});
  Move(1, a);
  Frame();
  EXPECT_TRUE(Near(At(script), dragged));
  EXPECT_FLOAT_EQ(Size(script), 4.0F);
  Up(3, {360, 300});
  Frame(); // the third finger's Ended frame still counts three
  // Back to two, spread apart while the third was down: a fresh pinch start.
  Move(2, b + glm::vec2(200, 0));
  Frame();
  EXPECT_TRUE(Near(At(script), dragged));
  EXPECT_FLOAT_EQ(Size(script), 4.0F);
  Up(2, b + glm::vec2(200, 0));
  Frame();
  // Back to one, moved while the others were down: a fresh drag start.
  Move(1, a + glm::vec2(-160, 0));
  Frame();
  EXPECT_TRUE(Near(At(script), dragged));
  Move(1, a + glm::vec2(0, 0));
  Frame();
  EXPECT_TRUE(Near(At(script), dragged - glm::vec3(1, 0, 0), 1e-3F));
}

TEST_F(CameraScriptTest, ALiftedFingerEndsTheDrag) {
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
  engine::ScriptedInput twoDrags;
  twoDrags.Drag(kCentre, kCentre + glm::vec2(160, 0), 2).Drag(kCentre, kCentre + glm::vec2(160, 0), 2);
  Play(twoDrags);
  // Each drag starts where the last one left the camera.
  EXPECT_TRUE(Near(At(script), {-2, 10, 0}, 1e-3F));
}

// A finger reported far off the screen (a broken driver) would pan or pinch the
// camera out of every number; the camera stays where it was and a later drag still
// moves it.
TEST_F(CameraScriptTest, AFingerFarOffTheScreenLeavesTheCameraWhereItWasAndALaterDragMovesIt) {
  struct Case {
    const char* what;
    std::vector<glm::vec2> fingers; // where each goes down; each then moves 50 pixels
  };
  const Case cases[] = {
      {"a drag from far off", {{1e22F, 500.0F}}},
      {"a pinch with one finger far off", {{300.0F, 600.0F}, {1e30F, 600.0F}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
    for (std::size_t i = 0; i < test.fingers.size(); ++i) Down(static_cast<int>(i), test.fingers[i]);
    Frame();
    for (int step = 1; step <= 5; ++step) {
      for (std::size_t i = 0; i < test.fingers.size(); ++i)
        Move(static_cast<int>(i), test.fingers[i] + glm::vec2(10.0F * static_cast<float>(step), 0.0F));
      Frame();
    }
    for (std::size_t i = 0; i < test.fingers.size(); ++i) Up(static_cast<int>(i), test.fingers[i]);
    Frames(2);
    // The finger on the screen may have dragged it; the one far off did nothing.
    const glm::vec3 after = At(script);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
    EXPECT_LE(std::abs(after.x), 50.0F / kPixelsPerUnit + 1e-3F);
    EXPECT_EQ(script.ZoomCamera->OrthographicSize, 4.0F);
    engine::ScriptedInput drag;
    drag.Drag(kCentre, kCentre + glm::vec2(kPixelsPerUnit, 0), 2);
    Play(drag);
    EXPECT_TRUE(Near(At(script), after - glm::vec3(1, 0, 0), 1e-3F));
    world.Remove(script.Object());
    Frame();
  }
}

// ---- Game flag and missing cameras ------------------------------------------------

TEST_F(CameraScriptTest, NothingMovesWhileTheGameIsNotRunningAndTheDragIsKeptForItsReturn) {
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
  Down(1, kCentre);
  Frame();
  GameManager::GameRunning = false;
  Move(1, kCentre + glm::vec2(kPixelsPerUnit, 0));
  Frame();
  EXPECT_TRUE(Near(At(script), {0, 10, 0}));
  Down(2, kCentre + glm::vec2(0, 300));
  Frame();
  EXPECT_FLOAT_EQ(Size(script), 4.0F);
  Up(2, kCentre + glm::vec2(0, 300));
  Frame();
  Frame();
  EXPECT_TRUE(Near(At(script), {0, 10, 0}));

  // Running again with the finger still where it went: the drag that began
  // before the pause goes on from its own start.
  GameManager::GameRunning = true;
  Frame();
  EXPECT_TRUE(Near(At(script), {-1, 10, 0}, 1e-3F));
}

TEST_F(CameraScriptTest, WithoutACameraOnItsObjectItSaysSoOnceAndMovesNothing) {
  engine::SceneObject& object = world.CreateObject("Rig");
  object.SetPosition({1, 2, 3});
  object.AddComponent<CameraScript>();
  engine::ScriptedInput gesture;
  gesture.Drag(kCentre, kCentre + glm::vec2(200, 0), 3).Pinch(kCentre, 100, 300, 3);
  Play(gesture);
  EXPECT_TRUE(Near(object.Position(), {1, 2, 3}));
  int lines = 0;
  for (const auto& line : log.Lines())
    if (line.text.find("CameraScript on 'Rig': no Camera on its object") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(CameraScriptTest, WithoutAZoomCameraThePinchIsToldOnceAndTheDragStillWorks) {
  CameraScript& script = MakeShopCamera({0, 10, 0}, kDown, 4.0F);
  engine::Camera& camera = *script.Object().GetComponent<engine::Camera>();
  script.ZoomCamera = nullptr;
  engine::ScriptedInput gesture;
  gesture.Pinch(kCentre, 100, 300, 3).Pinch(kCentre, 100, 300, 3).Drag(kCentre, kCentre + glm::vec2(160, 0), 2);
  Play(gesture);
  EXPECT_FLOAT_EQ(camera.OrthographicSize, 4.0F);
  EXPECT_TRUE(Near(script.Object().Position(), {-1, 10, 0}, 1e-3F));
  int lines = 0;
  for (const auto& line : log.Lines())
    if (line.text == "CameraScript on 'Main Camera': no ZoomCamera; the view is not pinched") ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(CameraScriptTest, BoundsThatCannotHoldAreToldAndMadeSafe) {
  // Inactive until set, so the creation step reads the bounds as a scene file gives them.
  engine::SceneObject& rig = world.CreateObject("Shop Camera");
  rig.SetActive(false);
  rig.SetPosition({3, 10, 4});
  auto& script = rig.AddComponent<CameraScript>();
  script.MinX = 2.0F;
  script.MaxX = -2.0F;
  script.MinZ = std::numeric_limits<float>::quiet_NaN();
  script.MaxZ = 5.0F;
  rig.SetActive(true);

  EXPECT_TRUE(log.Contains("CameraScript on 'Shop Camera': MinX 2 is above MaxX -2; the two are swapped"));
  EXPECT_TRUE(log.Contains("CameraScript on 'Shop Camera': MinZ is nan, not a number; it is put at the camera's 4"));
  EXPECT_EQ(script.MinX, -2.0F);
  EXPECT_EQ(script.MaxX, 2.0F);
  EXPECT_EQ(script.MinZ, 4.0F);
  EXPECT_EQ(script.MaxZ, 5.0F);
}

} // namespace
} // namespace game::testing
