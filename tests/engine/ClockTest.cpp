/*
 * Checks the world's clock and the runner that steps it, then the seeded random numbers and the
 * log capture. The clock tests count frames at the default step of a sixtieth of a second, so
 * expected times follow from frame counts. The Random and Log tests need no world.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ClockAndRunner = EngineTest;

// Three runs of 60 frames at scales 1, 0.5 and 0 add 1 + 0.5 + 0 = 1.5 seconds of game time, while
// real time gains a full second from each.
TEST_F(ClockAndRunner, TimeScaleScalesGameTimeButNotRealTime) {
  Clock& clock = world.GetClock();
  Frames(60);
  clock.SetTimeScale(0.5F);
  Frames(60);
  clock.SetTimeScale(0.0F);
  Frames(60);
  EXPECT_NEAR(clock.Time(), 1.5, 1e-5);
  EXPECT_NEAR(clock.RealTime(), 3.0, 1e-5);
  EXPECT_EQ(clock.DeltaTime(), 0.0F);
  EXPECT_EQ(clock.RealDeltaTime(), FixedStepRunner::kDefaultStep);
  EXPECT_EQ(clock.Frame(), 180U);
}

TEST_F(ClockAndRunner, ANegativeTimeScaleIsRefused) {
  world.GetClock().SetTimeScale(-1.0F);
  EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
  EXPECT_TRUE(log.Contains("time scale -1 refused"));
}

TEST_F(ClockAndRunner, RunForCountsSimulatedSecondsEvenWhilePaused) {
  world.GetClock().SetTimeScale(0.0F);
  runner.RunFor(2.0);
  EXPECT_EQ(world.GetClock().Frame(), 120U);
  // Ten steps of 0.1 seconds on the same world take the frame count from 120 to 130.
  const FixedStepRunner coarse(world, 0.1F);
  coarse.RunFor(1.0);
  EXPECT_EQ(world.GetClock().Frame(), 130U);
}

TEST_F(ClockAndRunner, RunUntilStopsWhenTheConditionHoldsOrTheLimitPasses) {
  const Clock& clock = world.GetClock();
  EXPECT_TRUE(runner.RunUntil([&] { return clock.Time() >= 0.5; }, 10.0));
  EXPECT_EQ(clock.Frame(), 30U);
  // A condition that never holds uses up the whole limit: 1 second is 60 more frames, 30 + 60 =
  // 90.
  EXPECT_FALSE(runner.RunUntil([] { return false; }, 1.0));
  EXPECT_EQ(clock.Frame(), 90U);
}

TEST(Random, RangeIsHalfOpenAndRepeatsForASeed) {
  Random::Seed(42);
  std::vector<int> first;
  std::set<int> seen;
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
  for (int expected : first) same += Random::Range(3, 7) == expected ? 1 : 0;
  // With four possible values, unrelated sequences agree by chance in about 250 of 1000 draws, so
  // 400 leaves ample room.
  EXPECT_LT(same, 400) << "another seed gives another sequence";
}

TEST(Random, EmptyAndExtremeRanges) {
  // An empty or reversed range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-3, -2), -3);
  // The width of this range does not fit in an int, so plain int subtraction would overflow.
  const int wide = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  for (int i = 0; i < 100; ++i) {
    const float value = Random::Value();
    ASSERT_GE(value, 0.0F);
    ASSERT_LT(value, 1.0F);
  }
}

TEST(Log, CaptureSinkRecordsLevelsAndRestoresThePreviousSink) {
  // Sinks nest: the inner one takes the lines while it lives, and its destruction at the closing
  // brace hands logging back to the outer one, which therefore holds just "after".
  CaptureSink outer;
  {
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
