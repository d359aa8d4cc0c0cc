/*
 * Checks that gestures written as a script reach a component as the right touches, pointer state
 * and wheel turns, frame by frame. The fixture puts an input stage and one reading component in a
 * world, and a headless back end feeds the script into the stage's state as the world steps. The
 * reader copies what it sees on each frame into a shared static list, and the tests compare that
 * list with the expected sequence. The list outlives a single test, so the fixture empties it
 * before each one. Frame counts matter throughout: a run lasts as long as the script plus a chosen
 * number of extra frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gmock/gmock.h>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputStage.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/platform/HeadlessBackend.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// What one frame step saw through Input().
struct Seen {
  // Copies, not references, because the input state moves on with the next frame while the tests
  // look at these after the run.
  std::vector<Touch> touches;
  bool wentDown = false;
  bool wentUp = false;
  bool held = false;
  glm::vec2 pointer{0.0F};
  float wheel = 0.0F;
};

// The world creates the reader itself, so the tests and the component meet through this static
// list instead of a pointer. Entry N is the Nth frame step since the last clear.
std::vector<Seen>& Frames() {
  static std::vector<Seen> frames;
  return frames;
}

// Reads the input in its frame step, as the camera and zoom components will.
class InputReader : public Component {
public:
  static void Describe(TypeBuilder<InputReader>& type) { type.Name("InputReader"); }
  void OnFrame() override {
    const InputState& input = Input();
    Seen seen;
    for (int i = 0; i < input.TouchCount(); ++i) seen.touches.push_back(input.GetTouch(i));
    seen.wentDown = input.PointerWentDown();
    seen.wentUp = input.PointerWentUp();
    seen.held = input.PointerHeld();
    seen.pointer = input.PointerPosition();
    seen.wheel = input.ScrollWheel();
    Frames().push_back(seen);
  }
};

// A world with the input stage, played by the headless back end at 60 Hz.
class ScriptedInputTest : public ::testing::Test {
protected:
  ScriptedInputTest() {
    Frames().clear();
    world.AddStage(StageSlot::Input, stage);
    world.CreateObject("Reader").AddComponent<InputReader>();
  }
  // The stage is declared after the world and so is destroyed before it. Taking it out here, while
  // both still exist, keeps the world from holding a stage that is gone.
  ~ScriptedInputTest() override { world.RemoveStage(stage); }

  // Plays until the script is done, plus `extra` frames.
  void Play(int extra = 1) {
    // The length is fixed here, before any script frame is used up. With the default extra frame a
    // tap of 2 frames runs for 3, and the last one shows the state after the lift.
    HeadlessBackend backend(1.0F / 60.0F, script.FramesLeft() + static_cast<std::uint64_t>(extra));
    backend.Play(script, stage.State());
    backend.Init(world);
    while (backend.NewFrame(world)) {
      world.Frame(backend.FrameSeconds());
      backend.Present(world);
    }
    backend.Shutdown(world);
  }

  // Lists the phases seen at one index of the touch list, which is a position and not a finger id.
  // Frames with too few touches are skipped, so pauses leave no gap and successive taps run
  // together in one list.
  static std::vector<TouchPhase> Phases(std::size_t touch) {
    std::vector<TouchPhase> phases;
    for (const Seen& seen : Frames())
      if (touch < seen.touches.size()) phases.push_back(seen.touches[touch].phase);
    return phases;
  }

  CaptureSink log;
  World world;
  InputStage stage;
  ScriptedInput script;
};

using P = TouchPhase;

TEST_F(ScriptedInputTest, ATapIsATouchDownOneFrameAndUpTheNextAndPressesThePointer) {
  script.Tap({360.0F, 640.0F});
  Play();
  ASSERT_THAT(Frames(), SizeIs(3));
  ASSERT_THAT(Phases(0), ElementsAre(P::Began, P::Ended));
  EXPECT_EQ(Frames()[0].touches[0].position, glm::vec2(360.0F, 640.0F));
  EXPECT_TRUE(Frames()[0].wentDown);
  EXPECT_TRUE(Frames()[1].wentUp);
  EXPECT_THAT(Frames()[2].touches, SizeIs(0));
  EXPECT_FALSE(Frames()[2].held);
}

TEST_F(ScriptedInputTest, AMouseTapPressesOnlyThePointer) {
  script.Tap({10.0F, 20.0F}, ScriptedInput::Device::Mouse);
  Play();
  ASSERT_THAT(Frames(), SizeIs(3));
  EXPECT_THAT(Phases(0), ElementsAre());
  EXPECT_TRUE(Frames()[0].wentDown && Frames()[0].held);
  EXPECT_TRUE(Frames()[1].wentUp && !Frames()[1].held);
  EXPECT_EQ(Frames()[1].pointer, glm::vec2(10.0F, 20.0F));
}

// Three held frames are the press itself and two stationary ones; the release falls on the fourth
// frame, and the fifth is the extra one.
TEST_F(ScriptedInputTest, PressHoldReleaseHoldsForItsFramesThenReleases) {
  script.PressHoldRelease({50.0F, 60.0F}, 3);
  Play();
  EXPECT_THAT(Phases(0), ElementsAre(P::Began, P::Stationary, P::Stationary, P::Ended));
  std::vector<bool> held;
  for (const Seen& seen : Frames()) held.push_back(seen.held);
  EXPECT_THAT(held, ElementsAre(true, true, true, false, false));
  EXPECT_TRUE(Frames()[3].wentUp);
}

TEST_F(ScriptedInputTest, ADragMovesAnEqualStepEachFrameAndEndsAtItsTarget) {
  const glm::vec2 from{100.0F, 900.0F};
  const glm::vec2 to{160.0F, 300.0F};
  script.Drag(from, to, 3);
  Play();
  EXPECT_THAT(Phases(0), ElementsAre(P::Began, P::Moved, P::Moved, P::Moved, P::Ended));
  std::vector<glm::vec2> deltas;
  std::vector<glm::vec2> pointer;
  for (const Seen& seen : Frames())
    if (!seen.touches.empty()) {
      deltas.push_back(seen.touches[0].deltaPosition);
      pointer.push_back(seen.pointer);
    }
  // (160 - 100) / 3 = 20 across and (300 - 900) / 3 = -200 down the three moves. The press and the
  // lift add no movement, which is why the first and last deltas are zero and the target appears
  // twice among the pointer positions.
  const glm::vec2 step{20.0F, -200.0F};
  EXPECT_THAT(deltas, ElementsAre(glm::vec2(0.0F), step, step, step, glm::vec2(0.0F)));
  EXPECT_THAT(pointer, ElementsAre(from, from + step, from + 2.0F * step, to, to));
}

// The pixel values are distances between the two fingers, and the angle is that of the line from
// the first finger to the second.
struct PinchCase {
  const char* name;
  float fromPixels;
  float toPixels;
  int frames;
  float degrees;
};

class Pinch : public ScriptedInputTest, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(Pinch, MovesTwoFingersAboutTheCentreToTheGivenDistance) {
  const PinchCase& c = GetParam();
  const glm::vec2 centre{360.0F, 640.0F};
  script.Pinch(centre, c.fromPixels, c.toPixels, c.frames, c.degrees);
  Play();
  // One frame to press, the given number of moves, one to lift, and the extra frame.
  ASSERT_THAT(Frames(), SizeIs(c.frames + 3));
  const float radians = glm::radians(c.degrees);
  const glm::vec2 direction{std::cos(radians), std::sin(radians)};
  // Negative when the fingers close. From 100 to 300 in 2 frames it is 100, so the fingers stand
  // 100, 200 and 300 apart on frames 0, 1 and 2.
  const float step = (c.toPixels - c.fromPixels) / float(c.frames);
  for (int frame = 0; frame <= c.frames; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<Touch>& touches = Frames()[std::size_t(frame)].touches;
    ASSERT_THAT(touches, SizeIs(2));
    const float apart = c.fromPixels + step * float(frame);
    EXPECT_EQ(touches[0].fingerId, 1);
    EXPECT_EQ(touches[1].fingerId, 2);
    // Compared with a tolerance, since the sine and cosine are rounded. Each finger stays half the
    // distance from the centre, on opposite sides.
    EXPECT_NEAR(glm::distance(touches[0].position, centre - direction * (apart / 2.0F)), 0.0F, 1e-3F);
    EXPECT_NEAR(glm::distance(touches[1].position, centre + direction * (apart / 2.0F)), 0.0F, 1e-3F);
    // What a zoom reads: the distance a frame ago from the positions less their movements.
    const float before =
        glm::distance(touches[0].position - touches[0].deltaPosition, touches[1].position - touches[1].deltaPosition);
    // On the first frame the fingers have not moved yet, so the earlier distance equals the
    // starting one.
    EXPECT_NEAR(before, frame == 0 ? c.fromPixels : apart - step, 1e-3F);
    EXPECT_EQ(touches[0].phase, frame == 0 ? P::Began : P::Moved);
  }
  const std::vector<Touch>& lifted = Frames()[std::size_t(c.frames) + 1].touches;
  ASSERT_THAT(lifted, SizeIs(2));
  EXPECT_EQ(lifted[0].phase, P::Ended);
  EXPECT_EQ(lifted[1].phase, P::Ended);
  EXPECT_THAT(Frames().back().touches, SizeIs(0));
}

// The cases cover both signs of the step, both axes and a diagonal; the last closes to 0, where
// both fingers meet at the centre in a single move.
INSTANTIATE_TEST_SUITE_P(ScriptedInput, Pinch,
                         ::testing::Values(PinchCase{"SpreadAlongX", 100.0F, 300.0F, 2, 0.0F},
                                           PinchCase{"CloseAlongX", 400.0F, 100.0F, 3, 0.0F},
                                           PinchCase{"SpreadDownTheScreen", 50.0F, 250.0F, 4, 90.0F},
                                           PinchCase{"CloseOnADiagonal", 300.0F, 0.0F, 1, 45.0F}),
                         [](const auto& test) { return std::string(test.param.name); });

// The wheel reads 0 on the waiting frame and after the script, so a turn does not carry over into
// later frames.
TEST_F(ScriptedInputTest, WheelStepsTurnOnTheirFramesOnly) {
  script.Wheel(1.0F, 2).Wait(1).Wheel(-0.5F);
  Play();
  std::vector<float> wheel;
  for (const Seen& seen : Frames()) wheel.push_back(seen.wheel);
  EXPECT_THAT(wheel, ElementsAre(1.0F, 1.0F, 0.0F, -0.5F, 0.0F));
}

struct DoubleTapCase {
  const char* name;
  int waitFrames; // between the first lift and the second press, one more frame passes
  float timeScale;
  int secondCount;
};

class DoubleTap : public ScriptedInputTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTap, CountsOnRealTimeWhateverTheTimeScale) {
  const DoubleTapCase& c = GetParam();
  // Set before the script plays, so both taps fall under the same scale. At 0 game time stands
  // still and at 4 it runs fourfold, yet the tap count must follow the real pause.
  world.GetClock().SetTimeScale(c.timeScale);
  script.Tap({200.0F, 300.0F});
  if (c.waitFrames > 0) script.Wait(c.waitFrames);
  script.Tap({200.0F, 300.0F});
  Play();
  std::vector<int> began;
  // Packs finger and tap count into one number: finger 1 with count 1 gives 11, and finger 2 gives
  // 22 for a double tap or 21 when the count starts again.
  for (const Seen& seen : Frames())
    for (const Touch& touch : seen.touches)
      if (touch.phase == P::Began) began.push_back(touch.fingerId * 10 + touch.tapCount);
  EXPECT_THAT(began, ElementsAre(11, 20 + c.secondCount)) << "each tap is a fresh finger";
}

// At 60 Hz the pause is (waitFrames + 1) / 60 s: 15 frames make 0.267 s, 20 make 0.35 s.
INSTANTIATE_TEST_SUITE_P(ScriptedInput, DoubleTap,
                         ::testing::Values(DoubleTapCase{"BackToBack", 0, 1.0F, 2},
                                           DoubleTapCase{"InsideTheInterval", 15, 1.0F, 2},
                                           DoubleTapCase{"PastTheInterval", 20, 1.0F, 1},
                                           DoubleTapCase{"PausedGameStillCountsPastTheInterval", 20, 0.0F, 1},
                                           DoubleTapCase{"FastGameStillCountsInside", 15, 4.0F, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScriptedInputTest, GesturesFollowOneAnotherAndTheScriptLetsGoWhenDone) {
  script.Tap({1.0F, 1.0F}).Pinch({5.0F, 5.0F}, 10.0F, 20.0F, 1).Drag({0.0F, 0.0F}, {0.0F, 30.0F}, 2);
  // The tap takes 2 frames, the pinch 1 move plus press and lift, the drag 2 moves plus press and
  // lift: 9 in all.
  EXPECT_EQ(script.FramesLeft(), 2U + 3U + 4U);
  // No extra frame, so the run ends exactly on the drag's lift and the script must be done by
  // then.
  Play(0);
  EXPECT_TRUE(script.Done());
  std::vector<int> ids;
  for (const Seen& seen : Frames())
    for (const Touch& touch : seen.touches)
      if (touch.phase == P::Began) ids.push_back(touch.fingerId);
  // Finger ids keep counting through the script: 1 for the tap, 2 and 3 for the pinch, 4 for the
  // drag.
  EXPECT_THAT(ids, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty()) << "a script sends only well-formed events";
}

TEST_F(ScriptedInputTest, ARunShorterThanTheScriptLeavesTheRestForTheNextRun) {
  script.Tap({1.0F, 1.0F}).Tap({1.0F, 1.0F});
  // Two taps need 4 frames, so 3 stop the run with the second finger still down. Its lift comes
  // from the second run, which works because the script and the stage's state belong to the
  // fixture and outlast the back end.
  HeadlessBackend first(1.0F / 60.0F, 3);
  first.Play(script, stage.State());
  while (first.NewFrame(world)) world.Frame(first.FrameSeconds());
  EXPECT_EQ(script.FramesLeft(), 1U);
  Play(0);
  EXPECT_THAT(Phases(0), ElementsAre(P::Began, P::Ended, P::Began, P::Ended));
}

} // namespace
} // namespace engine::testing
