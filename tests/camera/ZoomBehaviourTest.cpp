/*
 * Checks how ZoomBehaviour changes the field of view of the camera on its own object: from the
 * distance between two fingers when the input state reports touch, from the wheel when it does
 * not. MakeZoomed sets the touch flag, builds the camera and runs one frame so that the component
 * has started before a test queues events. The tests then queue input, run frames and read
 * FieldOfView back. The table tests share one world and one input stage across their cases, so
 * each case clears up after itself.
 */
#include "camera/ZoomBehaviour.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/camera/TouchFixture.h"

namespace game::testing {
namespace {

constexpr glm::vec2 kCentre{360.0F, 640.0F};

class ZoomBehaviourTest : public TouchTest {
protected:
  // A perspective camera at `degrees` with the zoom on its object, started.
  engine::Camera& MakeZoomed(float degrees, bool touch) {
    State().SetSupportsTouch(touch);
    engine::Camera& camera = MakeCamera("Camera", {0, 1, -10}, {0, 0, 0});
    camera.FieldOfView = degrees;
    camera.Object().AddComponent<ZoomBehaviour>();
    Frame();
    return camera;
  }

  // Two fingers `from` pixels apart along x, then `to` apart on the next frame.
  void PinchOnce(float from, float to) {
    Down(1, kCentre - glm::vec2(from / 2, 0));
    Down(2, kCentre + glm::vec2(from / 2, 0));
    Frame();
    Move(1, kCentre - glm::vec2(to / 2, 0));
    Move(2, kCentre + glm::vec2(to / 2, 0));
    Frame();
  }
};

struct PinchCase {
  const char* what;
  float start; // degrees
  float from;  // pixels
  float to;
  float end; // degrees
};

TEST_F(ZoomBehaviourTest, OnATouchDeviceTheFingerDistanceWidensOrNarrowsTheViewATenthOfADegreeAPixel) {
  // Drawing the fingers from 300 to 250 pixels apart gives 60 + 50 x 0.1 = 65. The last two cases
  // would reach 170 + 15 = 185 and 3 - 15 = -12, so they end at the limits 179.9 and 0.1.
  const PinchCase cases[] = {
      {"drawn 50 closer", 60, 300, 250, 65},
      {"spread 50 apart", 60, 250, 300, 55},
      {"past the widest", 170, 300, 150, 179.9F},
      {"past the narrowest", 3, 150, 300, 0.1F},
  };
  for (const PinchCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Camera& camera = MakeZoomed(c.start, true);
    PinchOnce(c.from, c.to);
    EXPECT_NEAR(camera.FieldOfView, c.end, 1e-4F);
    // The next case puts down fingers 1 and 2 again, so both must be up first.
    Up(1, kCentre);
    Up(2, kCentre);
    Frame();
    world.Remove(camera.Object());
    Frame();
  }
}

TEST_F(ZoomBehaviourTest, OnATouchDeviceAnythingButTwoFingersLeavesTheFieldOfViewUntouched) {
  // Out of range, so even a clamp would show.
  engine::Camera& camera = MakeZoomed(200.0F, true);
  Wheel(3.0F);
  Frame();
  EXPECT_EQ(camera.FieldOfView, 200.0F) << "no fingers, the wheel turned";
  Down(1, {100, 100});
  Frame();
  Move(1, {150, 300});
  Frame();
  EXPECT_EQ(camera.FieldOfView, 200.0F) << "one finger";
  // Both land in the same frame, so no frame has exactly two fingers down, which would count as a
  // pinch.
  Down(2, {300, 300});
  Down(3, {500, 300});
  Frame();
  Move(2, {250, 300});
  Move(3, {600, 300});
  Frame();
  EXPECT_EQ(camera.FieldOfView, 200.0F) << "three fingers";
}

struct WheelCase {
  const char* what;
  float start;   // degrees
  float notches; // this frame
  float frameSeconds;
  float end; // degrees
};

TEST_F(ZoomBehaviourTest, WithoutTouchTheWheelWidensTheViewFifteenDegreesANotchEveryFrameAndHoldsItInRange) {
  // A notch gives 60 + 15 = 75 whether the frame lasts 1/60 or 0.25 seconds, so frame time plays
  // no part. With no notch the range is still enforced, and a value that is not a number becomes
  // the default, without the notch added on top.
  const WheelCase cases[] = {
      {"one notch", 60, 1, 1.0F / 60.0F, 75},
      {"one notch on a long frame", 60, 1, 0.25F, 75},
      {"one notch back", 60, -1, 1.0F / 60.0F, 45},
      {"170 and a notch", 170, 1, 1.0F / 60.0F, 179.9F},
      {"10 and a notch back", 10, -1, 1.0F / 60.0F, 0.1F},
      {"set too wide elsewhere", 200, 0, 1.0F / 60.0F, 179.9F},
      {"set too narrow elsewhere", -5, 0, 1.0F / 60.0F, 0.1F},
      {"set to no number elsewhere", std::numeric_limits<float>::quiet_NaN(), 0, 1.0F / 60.0F,
       engine::Camera::kDefaultFieldOfView},
      {"no number and a notch", std::numeric_limits<float>::quiet_NaN(), 1, 1.0F / 60.0F,
       engine::Camera::kDefaultFieldOfView},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Camera& camera = MakeZoomed(60.0F, false);
    // Set after MakeZoomed's frame, so that the one frame measured below is the first to meet the
    // odd value.
    camera.FieldOfView = c.start;
    if (c.notches != 0.0F) Wheel(c.notches);
    Frame(c.frameSeconds);
    EXPECT_NEAR(camera.FieldOfView, c.end, 1e-4F);
    world.Remove(camera.Object());
    Frame();
  }
}

TEST_F(ZoomBehaviourTest, WithoutTouchTwoFingersDoNotZoom) {
  engine::Camera& camera = MakeZoomed(60.0F, false);
  PinchOnce(300, 200);
  EXPECT_EQ(camera.FieldOfView, 60.0F);
}

TEST_F(ZoomBehaviourTest, WithoutACameraOnItsObjectItSaysSoAtStartAndDoesNothing) {
  engine::SceneObject& object = world.CreateObject("Rig");
  object.AddComponent<ZoomBehaviour>();
  // Wheel and pinch are both tried, so either way of zooming would meet the absent camera.
  Wheel(1.0F);
  Frame();
  PinchOnce(300, 200);
  EXPECT_TRUE(log.Contains("ZoomBehaviour on 'Rig': no Camera on its object; the view is not zoomed"));
}

} // namespace
} // namespace game::testing
