#include "camera/PinchZoom.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/camera/TouchFixture.h"

namespace game::testing {
namespace {

// An orthographic main camera looking at the x-y plane from in front: at size 5
// the screen's 1280 pixels are 10 world units, 128 a unit, and its top-right
// corner is world (2.8125, 5).
constexpr glm::vec2 kCorner{2.8125F, 5.0F};
constexpr float kPixelsPerUnit = 128.0F;
constexpr glm::vec2 kCentre{360.0F, 640.0F};

class PinchZoomTest : public TouchTest {
protected:
  PinchZoomTest() {
    engine::Camera& camera = MakeCamera("Main Camera", {0, 0, -10}, {0, 0, 0});
    camera.Object().SetTag(std::string(engine::Camera::kMainTag));
    camera.Orthographic = true;
    camera.OrthographicSize = 5.0F;
  }

  // The picture at `position` (world) under `parent`, started.
  PinchZoom& MakePicture(const glm::vec3& position = {0, 0, 0}, engine::SceneObject* parent = nullptr) {
    engine::SceneObject& picture = world.CreateObject("Picture", parent);
    picture.SetPosition(position);
    PinchZoom& zoom = picture.AddComponent<PinchZoom>();
    Frame();
    return zoom;
  }

  static engine::SceneObject& Pivot(const PinchZoom& zoom) { return *zoom.Pivot(); }
  static glm::vec3 Scale(const PinchZoom& zoom) { return Pivot(zoom).LocalScale(); }
  static glm::vec3 At(const PinchZoom& zoom) { return zoom.Object().Position(); }

  // Two fingers down about `centre`, `pixels` apart along x.
  void TwoDown(glm::vec2 centre = kCentre, float pixels = 200.0F) {
    centre_ = centre;
    apart_ = pixels;
    Down(1, centre - glm::vec2(pixels / 2, 0));
    Down(2, centre + glm::vec2(pixels / 2, 0));
    Frame();
  }
  // `frames` frames each moving both fingers, `step` pixels further apart each frame.
  void Spread(int frames, float step) {
    for (int i = 0; i < frames; ++i) {
      apart_ += step;
      Move(1, centre_ - glm::vec2(apart_ / 2, 0));
      Move(2, centre_ + glm::vec2(apart_ / 2, 0));
      Frame();
    }
  }
  void LiftSecond() {
    Up(2, centre_ + glm::vec2(apart_ / 2, 0));
    Frame();
  }

  glm::vec2 centre_{kCentre};
  float apart_ = 200.0F;
};

TEST_F(PinchZoomTest, StartPutsAPivotBetweenTheObjectAndItsParentWithoutMovingIt) {
  engine::SceneObject& frame = world.CreateObject("Frame");
  frame.SetLocalPosition({1, 2, 3});
  frame.SetLocalScale({2, 2, 2});
  PinchZoom& zoom = MakePicture({1.5F, 2.5F, 3.0F}, &frame);

  engine::SceneObject& pivot = Pivot(zoom);
  EXPECT_EQ(pivot.Name(), "ParentObject");
  EXPECT_EQ(pivot.Parent(), &frame);
  EXPECT_EQ(zoom.Object().Parent(), &pivot);
  EXPECT_TRUE(Near(pivot.Position(), {-1.5F, -2.5F, 3.0F}));
  EXPECT_TRUE(Near(At(zoom), {1.5F, 2.5F, 3.0F}));
  // The pivot came into the world unscaled and kept that under its new parent.
  EXPECT_TRUE(Near(pivot.LossyScale(), {1, 1, 1}));
  EXPECT_TRUE(Near(zoom.Object().LossyScale(), {2, 2, 2}));
}

// ---- Pinch steps -------------------------------------------------------------------

struct StepCase {
  const char* name;
  float step; // pixels further apart each frame
  int frames; // to reach the limit
  float before;
  float limit;
};

class PinchZoomSteps : public PinchZoomTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PinchZoomSteps, AreOneFixedStepAFrameUpToTheLimitWhereTheyStop) {
  const StepCase& c = GetParam();
  PinchZoom& zoom = MakePicture();
  TwoDown();
  EXPECT_TRUE(Near(Scale(zoom), {1, 1, 1})) << "the fingers' first frame";
  Spread(c.frames - 1, c.step);
  EXPECT_TRUE(Near(Scale(zoom), {c.before, c.before, 1}, 1e-4F));
  Spread(1, c.step);
  EXPECT_TRUE(Near(Scale(zoom), {c.limit, c.limit, 1}, 1e-6F));
  // At the limit more of the same does nothing, not even to the position.
  const glm::vec3 pivotAt = Pivot(zoom).Position();
  const glm::vec3 at = At(zoom);
  Spread(3, c.step);
  EXPECT_TRUE(Near(Scale(zoom), {c.limit, c.limit, 1}, 1e-6F));
  EXPECT_TRUE(Near(Pivot(zoom).Position(), pivotAt));
  EXPECT_TRUE(Near(At(zoom), at));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinchZoomSteps,
                         ::testing::Values(
                             // 1 + 71 x 0.07, then the 72nd step is cut to 6.
                             StepCase{"Spreading", 1.0F, 72, 5.97F, 6.0F},
                             // 1 - 5 x 0.07 = 0.65, then the 6th is cut to 0.6.
                             StepCase{"Closing", -1.0F, 6, 0.65F, 0.6F},
                             // However far the fingers go, a frame is one step.
                             StepCase{"ClosingFast", -20.0F, 6, 0.65F, 0.6F}),
                         [](const ::testing::TestParamInfo<StepCase>& named) { return named.param.name; });

struct LimitCase {
  const char* name;
  glm::vec3 scale;
  float step;
};

class PinchZoomAtALimit : public PinchZoomTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PinchZoomAtALimit, OnEitherAxisLeavesTheScaleAsItIs) {
  const LimitCase& c = GetParam();
  PinchZoom& zoom = MakePicture();
  Pivot(zoom).SetLocalScale(c.scale);
  TwoDown();
  Spread(2, c.step);
  EXPECT_TRUE(Near(Scale(zoom), c.scale));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinchZoomAtALimit,
                         ::testing::Values(LimitCase{"SpreadingAtSixOnX", {6, 3, 1}, 5.0F},
                                           LimitCase{"SpreadingAtSixOnY", {3, 6, 1}, 5.0F},
                                           LimitCase{"ClosingAtMinimumOnX", {0.6F, 2, 1}, -5.0F},
                                           LimitCase{"ClosingAtMinimumOnY", {2, 0.6F, 1}, -5.0F}),
                         [](const ::testing::TestParamInfo<LimitCase>& named) { return named.param.name; });

TEST_F(PinchZoomTest, ScalesAboutTheWorldPointBetweenTheFingersKeepingTheObjectInPlace) {
  PinchZoom& zoom = MakePicture({0.5F, -0.5F, 0.0F});
  // About a screen point up and to the right of the centre.
  TwoDown({360.0F + 180.0F, 640.0F - 320.0F});
  Spread(1, 4.0F);
  const glm::vec3 about{180.0F / kPixelsPerUnit, 320.0F / kPixelsPerUnit, 0.0F};
  EXPECT_TRUE(Near(Pivot(zoom).Position(), about));
  EXPECT_TRUE(Near(Scale(zoom), {1.07F, 1.07F, 1}));
  // The object kept its place as the pivot moved, then grew about the pivot.
  EXPECT_TRUE(Near(At(zoom), about + (glm::vec3(0.5F, -0.5F, 0.0F) - about) * glm::vec3(1.07F, 1.07F, 1.0F)));
  EXPECT_TRUE(Near(PinchZoom::prevPos, about));
}

TEST_F(PinchZoomTest, MovingThePivotUnderAScaledObjectLeavesTheObjectWhereItWas) {
  PinchZoom& zoom = MakePicture({1.0F, 1.0F, 0.0F});
  Pivot(zoom).SetLocalScale({2, 4, 1});
  const glm::vec3 at = At(zoom);
  zoom.scaleFromPosition({2, 4, 1}, {-2.0F, 0.5F, 0.0F});
  EXPECT_TRUE(Near(Pivot(zoom).Position(), {-2.0F, 0.5F, 0.0F}));
  EXPECT_TRUE(Near(At(zoom), at));
  // The same point again: the pivot has nowhere to go, only the scale changes.
  zoom.scaleFromPosition({3, 3, 1}, {-2.0F, 0.5F, 0.0F});
  EXPECT_TRUE(Near(Pivot(zoom).Position(), {-2.0F, 0.5F, 0.0F}));
  EXPECT_TRUE(Near(Scale(zoom), {3, 3, 1}));
}

TEST_F(PinchZoomTest, FingersThatKeepTheirDistanceOrWhereOnlyOneMovesDoNotScale) {
  PinchZoom& zoom = MakePicture();
  TwoDown();
  // Both carried 30 pixels right: moved, but no closer and no further apart.
  Move(1, kCentre + glm::vec2(-100 + 30, 0));
  Move(2, kCentre + glm::vec2(100 + 30, 0));
  Frame();
  EXPECT_TRUE(Near(Scale(zoom), {1, 1, 1}));
  EXPECT_TRUE(Near(Pivot(zoom).Position(), {0, 0, 0}));
  // Only the second moves, well apart: the first stands still.
  Move(2, kCentre + glm::vec2(300, 0));
  Frame();
  Move(2, kCentre + glm::vec2(350, 0));
  Frame();
  EXPECT_TRUE(Near(Scale(zoom), {1, 1, 1}));
}

// ---- Let go, double tap, drag -------------------------------------------------------

TEST_F(PinchZoomTest, LettingGoBelowFullSizePutsTheObjectBack) {
  PinchZoom& zoom = MakePicture({0.5F, -0.3F, 0.0F});
  TwoDown({500.0F, 400.0F});
  Spread(3, -2.0F); // 0.79
  ASSERT_LT(Scale(zoom).x, 1.0F);
  ASSERT_FALSE(Near(At(zoom), {0.5F, -0.3F, 0.0F}));
  LiftSecond();
  EXPECT_TRUE(Near(Scale(zoom), {1, 1, 1}));
  EXPECT_TRUE(Near(At(zoom), {0.5F, -0.3F, 0.0F}));
  EXPECT_TRUE(Near(Pivot(zoom).Position(), {-0.5F, 0.3F, 0.0F}));
}

TEST_F(PinchZoomTest, LettingGoZoomedInKeepsTheZoomAndPullsTheObjectBackWithinReach) {
  PinchZoom& zoom = MakePicture();
  TwoDown();
  Spread(22, 2.0F); // 2.54
  const glm::vec3 scale = Scale(zoom);
  ASSERT_NEAR(scale.x, 2.54F, 1e-4F);
  zoom.Object().SetPosition({10.0F, -10.0F, 0.0F});
  LiftSecond();
  EXPECT_TRUE(Near(Scale(zoom), scale));
  EXPECT_TRUE(Near(At(zoom), {kCorner.x * 1.54F, -kCorner.y * 1.54F, 0.0F}, 1e-3F));
}

TEST_F(PinchZoomTest, ADoubleTapPutsItBackAtAnyScaleAndASingleTapDoesNot) {
  PinchZoom& zoom = MakePicture({0.5F, -0.3F, 0.0F});
  TwoDown({500.0F, 400.0F});
  Spread(22, 2.0F);
  LiftSecond();
  Up(1, centre_ - glm::vec2(apart_ / 2, 0));
  Frames(30);
  const glm::vec3 zoomed = Scale(zoom);
  ASSERT_GT(zoomed.x, 2.5F);

  engine::ScriptedInput single;
  single.Tap({100, 100}).Wait(30);
  Play(single);
  EXPECT_TRUE(Near(Scale(zoom), zoomed));
  engine::ScriptedInput twice;
  twice.Tap({100, 100}).Tap({100, 100});
  Play(twice);
  EXPECT_TRUE(Near(Scale(zoom), {1, 1, 1}));
  EXPECT_TRUE(Near(At(zoom), {0.5F, -0.3F, 0.0F}));
  EXPECT_TRUE(Near(Pivot(zoom).Position(), {-0.5F, 0.3F, 0.0F}));
}

struct DragCase {
  const char* name;
  glm::vec3 scale;
  glm::vec2 move; // pixels, in one frame
  glm::vec3 end;
};

class PinchZoomDrag : public PinchZoomTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PinchZoomDrag, FollowsTheFingerATenthOfAUnitAPixelWithinTheZoomsReach) {
  const DragCase& c = GetParam();
  PinchZoom& zoom = MakePicture();
  Pivot(zoom).SetLocalScale(c.scale);
  Down(1, kCentre);
  Frame();
  Move(1, kCentre + c.move);
  Frame();
  EXPECT_TRUE(Near(At(zoom), c.end, 1e-3F));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinchZoomDrag,
                         ::testing::Values(
                             // Screen y runs down, world y up.
                             DragCase{"Zoomed", {3, 3, 1}, {12, 8}, {1.2F, -0.8F, 0}},
                             // Reach 2.8125 x 0.5 on x, 5 x 0.5 on y.
                             DragCase{"PastTheReach", {1.5F, 1.5F, 1}, {-40, -60}, {-2.8125F * 0.5F, 2.5F, 0}},
                             DragCase{"AtFullSizeTheReachIsNone", {1, 1, 1}, {20, 20}, {0, 0, 0}},
                             // Below full size the reach turns negative: the last hold wins.
                             DragCase{"BelowFullSize", {0.8F, 0.8F, 1}, {50, -50}, {2.8125F * 0.2F, 5.0F * 0.2F, 0}},
                             DragCase{"AtTheMinimumNoDrag", {0.6F, 0.6F, 1}, {50, 50}, {0, 0, 0}},
                             // Above the minimum on one axis is enough; the other holds at its negative reach.
                             DragCase{"AtTheMinimumOnXOnly", {0.6F, 3, 1}, {10, 10}, {2.8125F * 0.4F, -1.0F, 0}}),
                         [](const ::testing::TestParamInfo<DragCase>& named) { return named.param.name; });

TEST_F(PinchZoomTest, AFingerThatIsNotThePrimaryPointerDoesNotDrag) {
  PinchZoom& zoom = MakePicture();
  Pivot(zoom).SetLocalScale({3, 3, 1});
  Down(1, kCentre);
  Frame();
  Down(2, {600, 900});
  Frame();
  // The first finger goes, and the pointer with it; the second stays alone.
  Up(1, kCentre);
  Frame();
  Frame();
  Move(2, {620, 900});
  Frame();
  EXPECT_TRUE(Near(At(zoom), {0, 0, 0}));
}

TEST_F(PinchZoomTest, WithoutAMainCameraAtStartItSaysSoAndDoesNothing) {
  world.Find("Main Camera")->SetTag("Untagged");
  PinchZoom& zoom = MakePicture({1, 1, 0});
  EXPECT_TRUE(zoom.Pivot().IsNone());
  TwoDown();
  Spread(5, 3.0F);
  EXPECT_TRUE(Near(At(zoom), {1, 1, 0}));
  EXPECT_TRUE(Near(zoom.Object().LocalScale(), {1, 1, 1}));
  EXPECT_TRUE(
      log.Contains("PinchZoom on 'Picture': no main camera at start; the object is neither zoomed nor dragged"));
}

} // namespace
} // namespace game::testing
