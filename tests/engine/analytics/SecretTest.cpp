/*
 * Pushes a known secret through the places where it could leak: the description of the settings,
 * the errors for refused settings files, and the calls of both services on a writable and an
 * unwritable folder. What the services write lands under the test folder and what is logged is
 * captured. The closing loops search both for the secret's text.
 */
#include <fstream>
#include <sstream>

#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using TheSecret = AnalyticsWorldTest;

TEST_F(TheSecret, NeverAppearsInAnyFileOrLogLine) {
  const AnalyticsSettings settings = TestSettings(1);
  const std::string& secret = settings.designSecret;

  log::Info(DescribeSettings(settings));
  EXPECT_TRUE(log.Contains("secret ***"));

  // Refused settings files, including one where the secret itself is of the wrong kind.
  const std::string refused[] = {
      fmt::format(R"({{"designSecret": "{}", "socialInitFrames": -1}})", secret),
      fmt::format(R"({{"designSecret": "{}", "unknownKey": 1}})", secret),
      fmt::format(R"({{"designSecret": ["{}"]}})", secret),
      fmt::format(R"({{"designSecret": "{}" "broken"}})", secret),
  };
  // Opening the stream again truncates the file, so each refused text replaces the one before it.
  for (const std::string& text : refused) {
    std::ofstream(folder / "analytics.json") << text;
    const SettingsResult read = LoadAnalyticsSettings(folder / "analytics.json");
    EXPECT_FALSE(read.settings.has_value());
    // Logging the error puts it among the lines searched at the end; otherwise a secret quoted by
    // the loader would go unnoticed.
    log::Error(read.error);
  }
  // This file holds the secret by design, so it must be gone before the folder is searched.
  fs::remove(folder / "analytics.json");

  // Every call, to a good folder and to one that cannot be written.
  const fs::path blocker = folder / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  for (const fs::path& where : {folder / "data", blocker / "data"}) {
    Social().Reset();
    Design().Reset();
    Social().Configure(where, settings);
    Design().Configure(where, settings);
    Social().Initialise([] { Social().RecordActivation(); });
    Frames(1);
    Social().LogAppEvent("sold", 1.0F, {{"size", 40}});
    Design().Initialise();
    Design().SendDesignEvent("level:won", 2.0F);
    Design().Initialise();
  }
  // These counts keep the search from passing on empty files. Initialise, RecordActivation and
  // LogAppEvent make three social lines; two Initialise calls and one event make three design
  // lines.
  ASSERT_EQ(Lines(folder / "data" / SocialService::kFileName).size(), 3U);
  ASSERT_EQ(Lines(folder / "data" / DesignService::kFileName).size(), 3U);
  // In the same way, the unwritable folder must have produced errors for the log search to cover
  // them.
  ASSERT_GT(CountLines(LogLevel::Error, "cannot"), 0U);

  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ostringstream text;
    text << std::ifstream(entry.path()).rdbuf();
    EXPECT_EQ(text.str().find(secret), std::string::npos) << entry.path();
  }
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

} // namespace
} // namespace engine::analytics::testing
