/*
 * Makes the full set of calls on both analytics services while they cannot be used, and checks
 * that nothing comes of it but one info line for each. A table pairs each way of being unusable,
 * never configured or switched off in the settings, with the wording the log must carry. The same
 * burst of calls runs for each row, and the folder, the log and the completion count are inspected
 * afterwards.
 */
#include <functional>

#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using DroppedCalls = AnalyticsWorldTest;

// Every call the game can make, a few times over.
void CallEverything(int& completions) {
  for (int i = 0; i < 3; ++i) {
    Social().Initialise([&completions] { ++completions; });
    Social().RecordActivation();
    Social().LogAppEvent("sold", 1.0F, {{"size", 40}});
    Design().Initialise();
    Design().SendDesignEvent("level:won");
    Design().SendDesignEvent("level:won", 3.0F);
  }
}

TEST_F(DroppedCalls, BeforeConfigureOrWhenOffGoNowhereWithOneInfoLineAService) {
  AnalyticsSettings off = TestSettings();
  off.socialEnabled = false;
  off.designEnabled = false;
  const struct {
    std::string_view name;
    std::function<void(const fs::path&)> setUp;
    std::string_view said;
  } cases[] = {
      {"not configured", [](const fs::path&) {}, "not configured"},
      {"off in the settings",
       [&off](const fs::path& where) {
         Social().Configure(where, off);
         Design().Configure(where, off);
       },
       "off in the settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs unconfigured services and an empty log, or the first row's info lines would
    // be counted again in the second.
    Social().Reset();
    Design().Reset();
    log.Clear();
    c.setUp(folder);
    int completions = 0;
    CallEverything(completions);
    // A start completes on a frame, never inside Initialise, so a zero count means something only
    // after frames have run.
    Frames(5);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Social().IsInitialised());
    EXPECT_FALSE(Design().IsInitialised());
    EXPECT_TRUE(fs::is_empty(folder)) << "no file is made";
    // A total of 2, with one line matched for each service below, leaves room for no other info
    // line, though every call was made three times.
    EXPECT_EQ(CountLines(LogLevel::Info), 2U);
    EXPECT_EQ(CountLines(LogLevel::Info, fmt::format("social service is {}", c.said)), 1U);
    EXPECT_EQ(CountLines(LogLevel::Info, fmt::format("design service is {}", c.said)), 1U);
    EXPECT_EQ(CountLines(LogLevel::Error), 0U);
  }
}

} // namespace
} // namespace engine::analytics::testing
