// Every layout played to its result by the bot, slow, middling and quick: a level
// is lost by being slow (late greetings, angry customers, time), never by a walk
// that does not arrive or a level that waits for ever.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "bot/Autoplayer.h"
#include "bot/LevelRecorder.h"
#include "engine/core/Random.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

// A level is decided at most this long past its time limit.
constexpr double kDecidedWithin = 15.0;

class Campaign : public GameTest, public ::testing::WithParamInterface<std::tuple<double, std::uint64_t>> {};

TEST_P(Campaign, EveryLayoutIsDecidedInTimeWithNoWalkHeldUpAndTheTutorialWon) {
  const auto [skill, seed] = GetParam();
  engine::Random::Seed(seed);
  bot::Autoplayer player({.skill = skill, .seed = seed, .step = engine::FixedStepRunner::kDefaultStep});
  for (std::int32_t layout = 1; layout <= 10; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    StartLevel(layout);
    ASSERT_TRUE(LevelController::Instance);
    const double limit = LevelController::Instance->LevelTimer;
    bot::LevelRecorder recorder;
    (void)recorder.AfterFrame(world, player);
    std::optional<bot::LevelResult> result;
    // The result page shows up to 6 s after the decision.
    const auto frames =
        static_cast<std::uint64_t>((limit + kDecidedWithin + 7.0) / engine::FixedStepRunner::kDefaultStep);
    for (std::uint64_t frame = 0; frame < frames && !result; ++frame) {
      player.BeforeFrame(world, stages.input.State());
      Frames(1);
      result = recorder.AfterFrame(world, player);
    }
    ASSERT_TRUE(result) << "no result " << kDecidedWithin << " s past the time limit of " << limit << " s";
    EXPECT_EQ(result->layout, layout);
    EXPECT_LE(result->seconds, limit + kDecidedWithin) << result->Json();
    EXPECT_EQ(result->heldUp, 0U) << result->Json();
    if (layout == 1) {
      EXPECT_TRUE(result->won) << result->Json();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Skills, Campaign,
                         ::testing::Combine(::testing::Values(0.0, 0.5, 1.0), ::testing::Values(3U, 11U)),
                         [](const ::testing::TestParamInfo<std::tuple<double, std::uint64_t>>& named) {
                           return "Skill" + std::to_string(static_cast<int>(std::get<0>(named.param) * 100)) + "Seed" +
                                  std::to_string(std::get<1>(named.param));
                         });

// Every step the game accepts plays the same game: the simulation never steps over
// more than the default step, so walks arrive and the tutorial is won however
// coarse the frames.
class CoarseFrames : public GameTest, public ::testing::WithParamInterface<float> {};

TEST_P(CoarseFrames, TheTutorialIsWon) {
  const float step = GetParam();
  engine::Random::Seed(3);
  StartLevel(1);
  ASSERT_TRUE(LevelController::Instance);
  const double limit = LevelController::Instance->LevelTimer;
  bot::Autoplayer player({.skill = 1.0, .seed = 3, .step = step});
  bot::LevelRecorder recorder;
  (void)recorder.AfterFrame(world, player);
  const engine::FixedStepRunner frames(world, step);
  std::optional<bot::LevelResult> result;
  for (std::uint64_t frame = 0, most = frames.FramesIn(limit + 7.0); frame < most && !result; ++frame) {
    player.BeforeFrame(world, stages.input.State());
    frames.Step();
    result = recorder.AfterFrame(world, player);
  }
  ASSERT_TRUE(result) << "no result within the time limit of " << limit << " s";
  EXPECT_EQ(result->layout, 1);
  EXPECT_TRUE(result->won) << result->Json();
  EXPECT_EQ(result->served, 1) << result->Json();
  EXPECT_EQ(result->heldUp, 0U) << result->Json();
}

INSTANTIATE_TEST_SUITE_P(Steps, CoarseFrames,
                         ::testing::Values(engine::FixedStepRunner::kDefaultStep, 0.1F, 0.25F, 0.5F),
                         [](const ::testing::TestParamInfo<float>& named) {
                           return "Milliseconds" + std::to_string(static_cast<int>(std::lround(named.param * 1000.0F)));
                         });

} // namespace
} // namespace game::testing
