/*
 * Pins down when a start of the social service completes and what reaches its file. Initialise
 * only asks for a start: a later frame completes it, writes its line, runs the callback and lets
 * calls through, while calls made earlier are dropped. The tests therefore go in the order
 * Configure, Initialise, Frames and then further calls, and read the file back to see which calls
 * counted.
 */
#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using SocialStart = AnalyticsWorldTest;
using SocialCalls = AnalyticsWorldTest;

TEST_F(SocialStart, CompletesExactlyTheConfiguredFramesLaterAndDropsEarlierCalls) {
  const struct {
    int setting;
    std::uint64_t frames; // a start never completes inside Initialise
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {30, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Social().Reset();
    log.Clear();
    // A folder for each row keeps one row's lines out of the next row's count.
    const fs::path caseFolder = folder / std::to_string(c.setting);
    Social().Configure(caseFolder, TestSettings(c.setting));
    int completions = 0;
    bool completedInFrame = false;
    Social().Initialise([&] {
      ++completions;
      // Noted inside the callback, the one moment that shows whether it ran within a frame.
      completedInFrame = world.InFrame();
    });
    Social().RecordActivation();
    Social().LogAppEvent("early", 1.0F, {});

    // For the settings 0 and 1 this runs no frames, so the checks apply straight after Initialise;
    // for 30 it runs 29.
    Frames(c.frames - 1);
    EXPECT_FALSE(Social().IsInitialised());
    EXPECT_EQ(completions, 0);
    Social().LogAppEvent("still_early", std::nullopt, {});
    EXPECT_EQ(ReadEventLines(caseFolder / SocialService::kFileName).size(), 0U);

    Frames(1);
    EXPECT_TRUE(Social().IsInitialised());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedInFrame);
    Social().LogAppEvent("after", std::nullopt, {});
    const std::vector<Json> lines = Lines(caseFolder / SocialService::kFileName);
    // One line is the completed start and one the call after it, so none of the three early calls
    // was kept for later.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0]["call"], "Initialise");
    EXPECT_EQ(lines[1]["args"]["name"], "after");
    EXPECT_EQ(CountLines(LogLevel::Info, "has not started"), 1U) << "early calls are dropped with one line";

    // 40 frames outlast the longest setting, 30, so a second completion would show in any row.
    Frames(40);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(SocialStart, AskingAgainWhilePendingKeepsTheTimingButRunsOnlyTheNewestCallback) {
  Social().Configure(folder, TestSettings(5));
  int first = 0;
  int newest = 0;
  Social().Initialise([&] { ++first; });
  Frames(2);
  Social().Initialise([&] { ++newest; });
  Frames(2);
  EXPECT_FALSE(Social().IsInitialised());
  // This is the fifth frame since the first request. Had the second request restarted the count,
  // the start would come two frames later, on the seventh.
  Frames(1);
  EXPECT_TRUE(Social().IsInitialised());
  Frames(10);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(newest, 1);
  EXPECT_EQ(SocialLines().size(), 1U) << "one pending start, one completion";
}

TEST_F(SocialStart, AskingOnceStartedCompletesOnTheNextFrameAndIsMarkedRepeat) {
  Social().Configure(folder, TestSettings(4));
  // An empty callback is accepted, and the start completes all the same.
  Social().Initialise({});
  Frames(4);
  ASSERT_TRUE(Social().IsInitialised());
  int again = 0;
  Social().Initialise([&] { ++again; });
  EXPECT_EQ(again, 0);
  // One frame is enough although the setting is 4: the configured wait applies to the first start
  // only.
  Frames(1);
  EXPECT_EQ(again, 1);
  const std::vector<Json> lines = SocialLines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_FALSE(lines[0].contains("repeat"));
  EXPECT_EQ(lines[1]["call"], "Initialise");
  EXPECT_EQ(lines[1]["repeat"], true);
}

TEST_F(SocialCalls, ActivationAndEventsAreWrittenInOrderWithTheirArguments) {
  Social().Configure(folder, TestSettings(2));
  // The service must count as started, with its Initialise line written, before it runs the
  // callback; otherwise this activation would be dropped or come out ahead of the start.
  Social().Initialise([] { Social().RecordActivation(); });
  Frames(2);
  Social().LogAppEvent("level_won", 2.5F, {{"level", 3}, {"coins", -40}});
  Social().LogAppEvent("shoe_sold", 0.1F, {{"size", 42}});
  Social().LogAppEvent("tap", std::nullopt, {});

  const std::vector<Json> lines = SocialLines();
  ASSERT_EQ(lines.size(), 5U);
  const char* calls[] = {"Initialise", "RecordActivation", "LogAppEvent", "LogAppEvent", "LogAppEvent"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["seq"], i + 1);
    EXPECT_EQ(lines[i]["call"], calls[i]);
    EXPECT_TRUE(lines[i]["args"].is_object());
  }
  EXPECT_EQ(lines[2]["args"], Json::parse(R"({"name": "level_won", "valueToSum": 2.5,
                                              "parameters": {"level": 3, "coins": -40}})"));
  // Widened to double, 0.1F is about 0.10000000149, which does not equal 0.1.
  EXPECT_EQ(lines[3]["args"]["valueToSum"], 0.1) << "written as typed, not as the float's binary expansion";
  // Without a value the key is left out altogether, while empty parameters still give an empty
  // object.
  EXPECT_EQ(lines[4]["args"], Json::parse(R"({"name": "tap", "parameters": {}})"));
}

TEST_F(SocialStart, ResetForgetsThePendingStartAndTheConfiguration) {
  Social().Configure(folder, TestSettings(3));
  int completions = 0;
  Social().Initialise([&] { ++completions; });
  Social().Reset();
  Frames(10);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(Social().IsInitialised());
  Social().LogAppEvent("after_reset", std::nullopt, {});
  EXPECT_TRUE(SocialLines().empty());
  // The wording tells the cases apart: a service still configured but pending would say "has not
  // started".
  EXPECT_EQ(CountLines(LogLevel::Info, "not configured"), 1U);
}

} // namespace
} // namespace engine::analytics::testing
