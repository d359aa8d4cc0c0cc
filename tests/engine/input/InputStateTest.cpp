/*
 * Checks how queued input events become the state a game reads once per frame. Queue collects
 * events and Apply, called once a frame with the current time, turns them into touches, one
 * primary pointer and a wheel sum. An event that would hide a phase before a frame has shown it
 * stays queued, along with those behind it, so many tests run an empty frame to let the rest
 * through. Tap counts depend on the time given to Apply and on distance. Bad events are logged and
 * dropped without stopping the ones after them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/input/InputState.h"
#include "engine/log/Log.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// One frame of the test clock, in seconds.
constexpr double kStep = 1.0 / 60.0;

// Feeds events straight to the state, one Apply per frame, on a 60 Hz real clock.
class InputStateTest : public ::testing::Test {
protected:
  // Queues first and applies after, so all the given events meet in a single Apply. With no events
  // it still advances the clock and lets waiting events and one-frame states move on.
  void Frame(std::vector<InputEvent> events = {}) {
    for (const InputEvent& event : events) input.Queue(event);
    now += kStep;
    input.Apply(now);
  }
  // Frame adds kStep itself, so it is taken off here and the clock moves by exactly the given
  // time: for 0.1 it is about 0.0833 now and 0.0167 in Frame.
  void FrameAfter(double seconds, std::vector<InputEvent> events) {
    now += seconds - kStep;
    Frame(std::move(events));
  }

  // Declared before input, so it is built first and destroyed last, and is there for whatever
  // input logs in its lifetime.
  CaptureSink log;
  InputState input;
  // Carried on from frame to frame; the first Apply gets 1/60, not 0.
  double now = 0.0;
};

TEST_F(InputStateTest, ATouchShowsBeganAndEndedForOneFrameEachAndMovesPerFrame) {
  const glm::vec2 start{100.0F, 200.0F};
  Frame({InputEvent::TouchDown(7, start)});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0F));

  Frame({InputEvent::TouchMove(7, start)});
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary) << "a move to where it is moves nothing";

  // Two moves in one frame: (100, 200) to (110, 200) to (120, 190). The delta is the whole way,
  // (20, -10), not just the last step.
  Frame({InputEvent::TouchMove(7, {110.0F, 200.0F}), InputEvent::TouchMove(7, {120.0F, 190.0F})});
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(20.0F, -10.0F)) << "every move of the frame adds up";

  Frame({InputEvent::TouchMove(7, {125.0F, 190.0F})});
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(5.0F, 0.0F)) << "since the last frame, not since the start";
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(125.0F, 190.0F));

  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0F));

  // The lifted touch stays in the list for this frame so that the game can see Ended; the empty
  // frame after it takes the touch away.
  Frame({InputEvent::TouchUp(7, {125.0F, 195.0F})});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0F, 5.0F)) << "the lift's own movement counts";

  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputStateTest, ADownAndUpInOneFrameStillShowBeganThenEnded) {
  // The lift can't apply yet, as it would overwrite Began before anyone saw it. It stays queued,
  // and the wheel behind it stays too, because letting it pass would change the order of events.
  Frame({InputEvent::TouchDown(1, {50.0F, 50.0F}), InputEvent::TouchUp(1, {50.0F, 50.0F}), InputEvent::Wheel(2.0F)});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_EQ(input.ScrollWheel(), 0.0F) << "events after the waiting one keep their order and wait too";

  // No new events: this frame works off what the last one left in the queue, the lift and then the
  // wheel.
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_EQ(input.ScrollWheel(), 2.0F);

  // A finger back down while its Ended frame shows: Ended first, then a new Began.
  Frame();
  Frame({InputEvent::TouchDown(2, {0.0F, 0.0F})});
  // The lift applies at once, since Began was shown a frame ago, but the new press must wait or it
  // would replace the Ended touch of the same finger. It arrives in the empty frame that follows.
  Frame({InputEvent::TouchUp(2, {0.0F, 0.0F}), InputEvent::TouchDown(2, {0.0F, 0.0F})});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.QueuedCount(), 0U);
}

TEST_F(InputStateTest, ASecondFingerTappedWithinOneFrameShowsBeganThenEnded) {
  Frame({InputEvent::TouchDown(1, {10.0F, 10.0F})});
  // Finger 1 is down the whole time and drives the pointer, so the waiting here comes from finger
  // 2's own phases and not from the pointer's.
  Frame({InputEvent::TouchDown(2, {90.0F, 90.0F}), InputEvent::TouchUp(2, {90.0F, 90.0F})});
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);
}

TEST_F(InputStateTest, AFingerDownAsTheFirstIsLiftedPressesThePointerInTheNextFrame) {
  Frame({InputEvent::TouchDown(1, {10.0F, 10.0F})});
  // The fingers differ, so their touches would not clash; it is the pointer that can't show a
  // release and a press in one frame. The one touch counted below is finger 1, now Ended.
  Frame({InputEvent::TouchUp(1, {10.0F, 10.0F}), InputEvent::TouchDown(2, {90.0F, 90.0F})});
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_EQ(input.TouchCount(), 1) << "the new finger waits for the release to show";
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(90.0F, 90.0F));
}

TEST_F(InputStateTest, TheMouseButtonAndTheFirstTouchDriveThePrimaryPointer) {
  // A move with no button down changes the position but presses nothing.
  Frame({InputEvent::PointerMove({5.0F, 6.0F})});
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(5.0F, 6.0F));

  Frame({InputEvent::PointerDown({10.0F, 10.0F})});
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerHeld());
  Frame({InputEvent::PointerMove({12.0F, 10.0F})});
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerHeld());
  Frame({InputEvent::PointerUp({12.0F, 10.0F})});
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerHeld());
  Frame();
  EXPECT_FALSE(input.PointerWentUp());

  Frame({InputEvent::TouchDown(1, {100.0F, 100.0F})});
  EXPECT_TRUE(input.PointerWentDown());
  // Finger 2 goes down and moves while finger 1 owns the pointer: both touches are followed, yet
  // only finger 1's move to (110, 100) reaches the pointer.
  Frame({InputEvent::TouchDown(2, {300.0F, 300.0F}), InputEvent::TouchMove(1, {110.0F, 100.0F}),
         InputEvent::TouchMove(2, {320.0F, 300.0F})});
  EXPECT_FALSE(input.PointerWentDown()) << "a second finger presses nothing";
  EXPECT_EQ(input.PointerPosition(), glm::vec2(110.0F, 100.0F)) << "the first finger moves the pointer";
  // Releases the pointer while finger 2 stays down. The pointer then keeps its last position and
  // ignores both finger 2's moves and its lift, as only a finger that pressed it can drive or
  // release it.
  Frame({InputEvent::TouchUp(1, {110.0F, 100.0F})});
  EXPECT_TRUE(input.PointerWentUp());
  Frame({InputEvent::TouchMove(2, {330.0F, 300.0F})});
  EXPECT_FALSE(input.PointerHeld()) << "the second finger does not take over";
  EXPECT_EQ(input.PointerPosition(), glm::vec2(110.0F, 100.0F));
  Frame({InputEvent::TouchUp(2, {330.0F, 300.0F})});
  EXPECT_FALSE(input.PointerWentUp());
}

TEST_F(InputStateTest, ACancelledFirstTouchEndsThePointersPressWithoutARelease) {
  Frame({InputEvent::TouchDown(1, {100.0F, 100.0F})});
  // A cancel is shown apart from a release, so a game can drop a press without treating it as a
  // click. The pointer still takes the cancel's position, (104, 100), and finger 2 is held back a
  // frame, as it is after a lift.
  Frame({InputEvent::TouchCancel(1, {104.0F, 100.0F}), InputEvent::TouchDown(2, {300.0F, 300.0F})});
  EXPECT_TRUE(input.PointerCancelled());
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerHeld());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(104.0F, 100.0F));
  EXPECT_EQ(input.TouchCount(), 1) << "a new finger waits for the cancel to show";
  Frame();
  EXPECT_FALSE(input.PointerCancelled()) << "for one frame only";
  EXPECT_TRUE(input.PointerWentDown()) << "and the next finger presses it";
  // A later finger's cancel is nothing to the pointer.
  Frame({InputEvent::TouchDown(3, {500.0F, 500.0F})});
  // Finger 2 has owned the pointer since the frame after the first cancel, so it stays held while
  // finger 3 goes.
  Frame({InputEvent::TouchCancel(3, {500.0F, 500.0F})});
  EXPECT_FALSE(input.PointerCancelled());
  EXPECT_TRUE(input.PointerHeld());
}

TEST_F(InputStateTest, TheWheelSumsTheNotchesOfOneFrame) {
  // 1.0 + 0.5 = 1.5. The sum starts from zero in each frame, as the two frames after this one
  // show.
  Frame({InputEvent::Wheel(1.0F), InputEvent::Wheel(0.5F)});
  EXPECT_EQ(input.ScrollWheel(), 1.5F);
  Frame({InputEvent::Wheel(-1.0F)});
  EXPECT_EQ(input.ScrollWheel(), -1.0F);
  Frame();
  EXPECT_EQ(input.ScrollWheel(), 0.0F);
}

// One row of the tap test: a first touch that may wander before it ends, a pause, then a second
// touch whose tap count is checked.
struct TapCase {
  const char* name;
  double pause;            // real seconds from the first lift to the second press
  glm::vec2 secondAt;      // the first tap goes down at (200, 200)
  glm::vec2 firstLiftedAt; // where the first touch was lifted (moved there first)
  InputEventKind firstEnd; // TouchUp or TouchCancel
  // 2 when the second press continues the first tap, 1 when it starts a new count.
  int expected;
};

class TapCount : public InputStateTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapCount, CountsQuickTapsAtOnePlace) {
  const TapCase& c = GetParam();
  const glm::vec2 first{200.0F, 200.0F};
  Frame({InputEvent::TouchDown(1, first)});
  EXPECT_EQ(input.GetTouch(0).tapCount, 1);
  // Moves in a frame of its own, so a drag is seen before the lift; rows that lift where they
  // pressed skip it.
  if (c.firstLiftedAt != first) Frame({InputEvent::TouchMove(1, c.firstLiftedAt)});
  // Built from its fields (kind, finger, position, wheel) because the row chooses between a lift
  // and a cancel.
  Frame({{c.firstEnd, 1, c.firstLiftedAt, 0.0F}});
  // The clock moves by exactly the pause between the frame of the lift and this press. The second
  // press is by finger 2, so the count has to carry over from one finger id to another.
  FrameAfter(c.pause, {InputEvent::TouchDown(2, c.secondAt)});
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).tapCount, c.expected);
}

// Has to equal the starting point in the test above, since the rows' distances are reckoned from
// it.
const glm::vec2 kSame{200.0F, 200.0F};
// The rows stand close on either side of each limit. In time, 0.29 s still counts and 0.31 s does
// not. In distance, (230, 225) is sqrt(30² + 25²), about 39 pixels away, and counts, while (241,
// 200) is 41 away and does not. A first touch that wandered 10 pixels is still a tap; one that
// went 60, or was cancelled, is not.
INSTANTIATE_TEST_SUITE_P(
    InputState, TapCount,
    ::testing::Values(TapCase{"QuickAtTheSamePlace", 0.1, kSame, kSame, InputEventKind::TouchUp, 2},
                      TapCase{"JustInsideTheInterval", 0.29, kSame, kSame, InputEventKind::TouchUp, 2},
                      TapCase{"JustPastTheInterval", 0.31, kSame, kSame, InputEventKind::TouchUp, 1},
                      TapCase{"JustInsideTheDistance", 0.1, {230.0F, 225.0F}, kSame, InputEventKind::TouchUp, 2},
                      TapCase{"JustPastTheDistance", 0.1, {241.0F, 200.0F}, kSame, InputEventKind::TouchUp, 1},
                      TapCase{"AfterADragIsNoTap", 0.1, kSame, {200.0F, 260.0F}, InputEventKind::TouchUp, 1},
                      TapCase{"AfterASmallWobbleStillATap", 0.1, kSame, {210.0F, 200.0F}, InputEventKind::TouchUp, 2},
                      TapCase{"AfterACancelIsNoTap", 0.1, kSame, kSame, InputEventKind::TouchCancel, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(InputStateTest, TheThirdQuickTapCountsThreeAndASlowOneStartsAgain) {
  const glm::vec2 at{300.0F, 400.0F};
  std::vector<int> counts;
  // Each pause runs from the last lift to the next press. Three quick presses give 1, 2, 3, and
  // 0.5 s is longer than the interval allows, so the fourth gives 1 again.
  for (double pause : {0.1, 0.1, 0.1, 0.5}) {
    FrameAfter(pause, {InputEvent::TouchDown(1, at)});
    // Read while the touch is down, before the lift below ends it.
    counts.push_back(input.GetTouch(0).tapCount);
    Frame({InputEvent::TouchUp(1, at)});
  }
  EXPECT_THAT(counts, ElementsAre(1, 2, 3, 1)) << "the first pause follows no tap";
}

// Events that must be refused, part of the line they log, and the number of touches still followed
// after the frame.
struct BadCase {
  const char* name;
  std::vector<InputEvent> events;
  const char* logged;
  int touchesLeft;
};

class BadEvents : public InputStateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadEvents, AreLoggedAndDroppedAndTheRestStillApplies) {
  const BadCase& c = GetParam();
  std::vector<InputEvent> events = c.events;
  // Put behind the bad events as a probe: if one of them blocked the queue or ended the Apply
  // early, the wheel would stay at 0.
  events.push_back(InputEvent::Wheel(1.0F));
  Frame(events);
  EXPECT_EQ(input.ScrollWheel(), 1.0F) << "events after a bad one still apply";
  EXPECT_EQ(input.TouchCount(), c.touchesLeft);
  // Contains, not ElementsAre: one matching line is enough, and other lines do not fail the test.
  EXPECT_THAT(log.Texts(), ::testing::Contains(HasSubstr(c.logged)));
  EXPECT_EQ(input.QueuedCount(), 0U);
}

// Ids run from 0 to 10. The first ten fill the touches followed, so finger 10 is the one refused.
std::vector<InputEvent> ElevenFingers() {
  std::vector<InputEvent> events;
  for (int id = 0; id < 11; ++id) events.push_back(InputEvent::TouchDown(id, {10.0F * float(id), 0.0F}));
  return events;
}

// A quiet NaN raises no floating-point trap when copied or compared, and it has to be caught by an
// explicit check, since comparisons such as < and > with it are false.
const float kNan = std::numeric_limits<float>::quiet_NaN();
// Rows that never get a finger down leave 0 touches. A second down of finger 3 in the same frame
// is refused and not made to wait, so the first touch stays, leaving 1. Infinity is logged in the
// same words as NaN. Far-off positions are tested by size on both axes, with x at 1e22 and y at
// -2e6, both finite numbers.
INSTANTIATE_TEST_SUITE_P(InputState, BadEvents,
                         ::testing::Values(BadCase{"MoveOfAFingerNotDown",
                                                   {InputEvent::TouchMove(4, {1.0F, 2.0F})},
                                                   "input: finger 4 moved to (1, 2) but is not down",
                                                   0},
                                           BadCase{"LiftOfAFingerNotDown",
                                                   {InputEvent::TouchUp(4, {1.0F, 2.0F})},
                                                   "input: finger 4 lifted at (1, 2) but is not down",
                                                   0},
                                           BadCase{"SecondDownOfOneFinger",
                                                   {InputEvent::TouchDown(3, {1.0F, 1.0F}),
                                                    InputEvent::TouchDown(3, {9.0F, 9.0F})},
                                                   "input: finger 3 went down at (9, 9) while already down",
                                                   1},
                                           BadCase{"PositionNotANumber",
                                                   {InputEvent::TouchDown(5, {kNan, 1.0F})},
                                                   "input: touch down (finger 5) has a value that is not a number",
                                                   0},
                                           BadCase{"WheelNotANumber",
                                                   {InputEvent::Wheel(std::numeric_limits<float>::infinity())},
                                                   "input: wheel (finger 0) has a value that is not a number",
                                                   0},
                                           BadCase{"PositionFarOffTheScreen",
                                                   {InputEvent::TouchDown(5, {1e22F, 1.0F})},
                                                   "input: touch down (finger 5) at (1e+22, 1) lies far off any screen",
                                                   0},
                                           BadCase{"PointerFarAboveTheScreen",
                                                   {InputEvent::PointerDown({1.0F, -2e6F})},
                                                   "input: pointer down (finger 0) at (1, -2000000) lies far off",
                                                   0},
                                           BadCase{"AnEleventhFinger", ElevenFingers(),
                                                   "input: finger 10 is more than the 10 touches followed", 10}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(InputStateTest, PositionsThatAreNoNumberOrFarOffAreEachSaidOnce) {
  // Six bad events in all, three of each sort, but two log lines: each sort is reported the first
  // time only, so a faulty device can't flood the log.
  for (int i = 0; i < 3; ++i) {
    input.Queue(InputEvent::TouchDown(1, {kNan, 0.0F}));
    input.Queue(InputEvent::PointerMove({0.0F, 3e9F}));
  }
  // Exactly on the limit, positive on one axis and negative on the other. It must be accepted
  // without a third log line.
  input.Queue(InputEvent::PointerMove({InputState::kFarOffPixels, -InputState::kFarOffPixels}));
  Frame();
  EXPECT_EQ(log.Texts().size(), 2U);
  EXPECT_EQ(input.PointerPosition(), glm::vec2(InputState::kFarOffPixels, -InputState::kFarOffPixels))
      << "the edge itself still counts";
}

TEST_F(InputStateTest, AQueuePastItsBoundDropsTheRestWithOneLine) {
  // The 100 events past the bound are refused by Queue itself, before any Apply, and together they
  // log a single line.
  for (std::size_t i = 0; i < InputState::kMaxQueued + 100; ++i) input.Queue(InputEvent::Wheel(1.0F));
  EXPECT_EQ(input.QueuedCount(), InputState::kMaxQueued);
  EXPECT_THAT(log.Texts(), ElementsAre("input: more than 4096 events wait for a frame; wheel and later ones dropped"));
  Frame();
  // Each event that fitted adds 1, so the sum counts them: 4096, which a float holds exactly. One
  // Apply empties the full queue.
  EXPECT_EQ(input.ScrollWheel(), float(InputState::kMaxQueued));
  EXPECT_EQ(input.QueuedCount(), 0U);
}

} // namespace
} // namespace engine::testing
