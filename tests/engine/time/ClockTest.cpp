/*
 * Checks the sources of time, chance and log lines that the other tests rest on. The clock tests
 * run frames and compare game time, which follows the time scale, with real time, which does not,
 * and feed in frame times and scales that would spoil either sum. The runner tests count frames to
 * show that its limits are in simulated seconds. The random and log tests need no world and use
 * the global generator and sinks directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ClockAndRunner = EngineTest;

TEST_F(ClockAndRunner, TimeScaleScalesGameTimeButNotRealTime) {
  Clock& clock = world.GetClock();
  Frames(60);
  clock.SetTimeScale(0.5F);
  Frames(60);
  clock.SetTimeScale(0.0F);
  Frames(60);
  // Game time is 1 + 0.5 + 0 seconds over the three stretches, real time 3 times 1 second.
  EXPECT_NEAR(clock.Time(), 1.5, 1e-5);
  EXPECT_NEAR(clock.RealTime(), 3.0, 1e-5);
  // The deltas describe the last frame alone, which ran at scale 0.
  EXPECT_EQ(clock.DeltaTime(), 0.0F);
  EXPECT_EQ(clock.RealDeltaTime(), FixedStepRunner::kDefaultStep);
  EXPECT_EQ(clock.Frame(), 180U);
}

TEST_F(ClockAndRunner, NoFrameTimeOrTimeScaleMovesAClockBackOrOffTheNumbers) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kStep = FixedStepRunner::kDefaultStep;
  struct Case {
    const char* name;
    float frame;
    float scale; // asked for before the frame; a refused one leaves 1
    const char* refusal;
  };
  // The paused case matters by itself, because infinity times 0 is not a number and would spoil
  // game time even at scale 0.
  const Case cases[] = {
      {"negative frame time", -0.5F, 1.0F, nullptr},
      {"frame time not a number", kNan, 1.0F, nullptr},
      {"endless frame time", kInf, 1.0F, nullptr},
      {"endless frame time while paused", kInf, 0.0F, nullptr},
      {"frame time of minus infinity", -kInf, 1.0F, nullptr},
      {"negative time scale", kStep, -1.0F, "time scale -1 refused, it stays 1"},
      {"time scale not a number", kStep, kNan, "time scale nan refused, it stays 1"},
      {"endless time scale", kStep, kInf, "time scale inf refused, it stays 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // A sink for each case, so a refusal logged in one can't satisfy the next.
    CaptureSink lines;
    Clock& clock = w.GetClock();
    const FixedStepRunner run(w);
    run.RunFrames(30);
    const double time = clock.Time();
    const double realTime = clock.RealTime();

    clock.SetTimeScale(c.scale);
    w.Frame(c.frame);
    // A comparison with a value that is not a number is false, so these checks catch that as well
    // as a step back.
    EXPECT_GE(clock.Time(), time);
    EXPECT_GE(clock.RealTime(), realTime);
    EXPECT_GE(clock.DeltaTime(), 0.0F);
    EXPECT_GE(clock.RealDeltaTime(), 0.0F);
    EXPECT_EQ(clock.Frame(), 31U) << "the frame still counts";
    if (c.refusal != nullptr) {
      EXPECT_TRUE(lines.Contains(c.refusal));
      EXPECT_EQ(clock.TimeScale(), 1.0F);
    }

    // Undoes the 0 of the paused case, which is a legal scale and was kept.
    clock.SetTimeScale(1.0F);
    const double before = clock.Time();
    run.RunFrames(30);
    // Also catches a clock that went to infinity, which the checks above would let through:
    // infinity minus infinity is not near 0.5.
    EXPECT_NEAR(clock.Time() - before, 0.5, 1e-5) << "and the clock runs on as before";
  }
}

TEST_F(ClockAndRunner, RunForCountsSimulatedSecondsEvenWhilePaused) {
  world.GetClock().SetTimeScale(0.0F);
  runner.RunFor(2.0);
  EXPECT_EQ(world.GetClock().Frame(), 120U);
  // A second runner on the same world goes on from frame 120, and its ten steps of 0.1 lead to
  // 130.
  const FixedStepRunner coarse(world, 0.1F);
  coarse.RunFor(1.0);
  EXPECT_EQ(world.GetClock().Frame(), 130U);
}

TEST_F(ClockAndRunner, RunUntilStopsWhenTheConditionHoldsOrTheLimitPasses) {
  const Clock& clock = world.GetClock();
  EXPECT_TRUE(runner.RunUntil([&] { return clock.Time() >= 0.5; }, 10.0));
  EXPECT_EQ(clock.Frame(), 30U);
  // The limit is counted from this call: 60 more frames after frame 30.
  EXPECT_FALSE(runner.RunUntil([] { return false; }, 1.0));
  EXPECT_EQ(clock.Frame(), 90U);
}

TEST(Random, RangeIsHalfOpenAndRepeatsForASeed) {
  Random::Seed(42);
  std::vector<int> first;
  std::set<int> seen;
  // A thousand draws from four values make it practically certain that each one comes up.
  for (int i = 0; i < 1000; ++i) {
    const int value = Random::Range(3, 7);
    ASSERT_GE(value, 3);
    ASSERT_LT(value, 7);
    first.push_back(value);
    seen.insert(value);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6})) << "every value of the range comes up";

  Random::Seed(42);
  for (int expected : first) ASSERT_EQ(Random::Range(3, 7), expected);
  Random::Seed(43);
  int same = 0;
  // With four values, unrelated sequences agree about one time in four, near 250 of 1000. The
  // limit of 400 leaves ample room.
  for (int expected : first) same += Random::Range(3, 7) == expected ? 1 : 0;
  EXPECT_LT(same, 400) << "another seed gives another sequence";
}

// An empty or reversed range gives its lower bound. The widest range spans 2^32 - 1 values, more
// than an int can hold, so the width can't be computed as an int.
TEST(Random, EmptyAndExtremeRanges) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-3, -2), -3);
  const int wide = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  for (int i = 0; i < 100; ++i) {
    const float value = Random::Value();
    ASSERT_GE(value, 0.0F);
    ASSERT_LT(value, 1.0F);
  }
}

TEST(Log, CaptureSinkRecordsLevelsAndRestoresThePreviousSink) {
  CaptureSink outer;
  {
    // While it lives it takes the lines in place of `outer`, and its end gives them back. `outer`
    // therefore sees just the line written after the block.
    CaptureSink inner;
    log::Info("CurrentLevel : 3");
    log::Error("File not Found /Common.gamedata_1");
    ASSERT_EQ(inner.Lines().size(), 2U);
    EXPECT_EQ(inner.Lines()[0], (CaptureSink::Line{LogLevel::Info, "CurrentLevel : 3"}));
    EXPECT_EQ(inner.Lines()[1].level, LogLevel::Error);
  }
  log::Info("after");
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"after"});
}

} // namespace
} // namespace engine::testing
