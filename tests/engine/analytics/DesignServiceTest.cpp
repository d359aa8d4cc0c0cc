/*
 * Checks the event file DesignService writes once Configure has given it a folder: one JSON object
 * a line, numbered in order of the calls. The service is a single shared instance, so the fixture
 * resets it around each test.
 */
#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using DesignEvents = AnalyticsTest;

TEST_F(DesignEvents, AreWrittenWithOrWithoutValueAndEarlyOnesAreMarked) {
  Design().Configure(folder, TestSettings());
  // Sent before Initialise, yet still written and numbered, with a mark that it came early.
  Design().SendDesignEvent("boot:shown");
  Design().Initialise();
  EXPECT_TRUE(Design().IsInitialised()) << "starts at once";
  Design().SendDesignEvent("level:1:won", 12.5F);
  Design().SendDesignEvent("shop:tap");
  Design().Initialise();
  EXPECT_TRUE(Design().IsInitialised());
  Design().SendDesignEvent("level:2:lost", -0.3F);

  // Whole objects are compared, so an unexpected extra key fails too. The value -0.3 must be
  // written as that short decimal, since the float widened to double would not equal it.
  const Json expected[] = {
      Json::parse(R"({"seq": 1, "call": "SendDesignEvent", "args": {"eventId": "boot:shown"},
                      "beforeInitialise": true})"),
      Json::parse(R"({"seq": 2, "call": "Initialise", "args": {}})"),
      Json::parse(R"({"seq": 3, "call": "SendDesignEvent", "args": {"eventId": "level:1:won", "value": 12.5}})"),
      Json::parse(R"({"seq": 4, "call": "SendDesignEvent", "args": {"eventId": "shop:tap"}})"),
      Json::parse(R"({"seq": 5, "call": "Initialise", "args": {}, "repeat": true})"),
      Json::parse(R"({"seq": 6, "call": "SendDesignEvent", "args": {"eventId": "level:2:lost", "value": -0.3}})"),
  };
  const std::vector<Json> lines = DesignLines();
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  EXPECT_EQ(CountLines(LogLevel::Error), 0U);
}

TEST_F(DesignEvents, ResetForgetsTheStartAndTheConfiguration) {
  Design().Configure(folder, TestSettings());
  Design().Initialise();
  Design().Reset();
  EXPECT_FALSE(Design().IsInitialised());
  Design().SendDesignEvent("after:reset");
  // The one line is the Initialise call from before the reset; the later event is logged as not
  // configured instead of written.
  EXPECT_EQ(DesignLines().size(), 1U);
  EXPECT_EQ(CountLines(LogLevel::Info, "not configured"), 1U);
}

} // namespace
} // namespace engine::analytics::testing
