/*
 * Checks how the analytics settings file is read: which values a good file yields, and which error
 * a bad, missing or unreadable one gives. The table tests put something at analytics.json in the
 * test folder, load it, and look at the two halves of the result, the optional settings and the
 * error text. The last test loads the file in the source tree instead, so an edit to that file can
 * make it fail.
 */
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

#include <sys/stat.h>

#include "engine/content/JsonError.h"
#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using Settings = AnalyticsTest;

// Ties the fields into one comparable tuple. A field added to the settings must be added here too,
// or a difference in it goes unnoticed. The tuple holds references, so the settings passed in must
// outlive it.
auto Fields(const AnalyticsSettings& s) {
  return std::tie(s.socialInitFrames, s.maxFileBytes, s.socialEnabled, s.designEnabled, s.socialAppId, s.designGameKey,
                  s.designSecret);
}

fs::path WriteFile(const fs::path& file, std::string_view text) {
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before the caller loads it.
  std::ofstream(file) << text;
  return file;
}

TEST_F(Settings, AGoodFileSetsWhatItNamesAndKeepsTheDefaultsForTheRest) {
  AnalyticsSettings full;
  full.socialInitFrames = 12;
  full.maxFileBytes = 4096;
  full.socialEnabled = false;
  full.designEnabled = false;
  full.socialAppId = "app";
  full.designGameKey = "key";
  full.designSecret = "hush";
  AnalyticsSettings partial;
  // Zero is the lowest accepted frame count; -1 is among the refused values in the next test.
  partial.socialInitFrames = 0;
  partial.designGameKey = "key";

  const struct {
    std::string_view text;
    AnalyticsSettings expected;
  } cases[] = {
      {R"({"socialInitFrames": 12, "maxFileBytes": 4096, "socialEnabled": false, "designEnabled": false,
           "socialAppId": "app", "designGameKey": "key", "designSecret": "hush"})",
       full},
      {R"({})", AnalyticsSettings{}},
      {R"({"socialInitFrames": 0, "designGameKey": "key"})", partial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsResult read = LoadAnalyticsSettings(WriteFile(folder / "analytics.json", c.text));
    ASSERT_TRUE(read.settings.has_value()) << read.error;
    EXPECT_EQ(Fields(*read.settings), Fields(c.expected));
    EXPECT_EQ(read.error, "");
  }
}

TEST_F(Settings, ABadOrMissingFileIsRefusedNamingTheFileAndTheKey) {
  // The rows cover unknown keys, wrong types, values out of range and broken JSON. 3000000000 is
  // above 2147483647, the largest 32-bit int, and must be refused, not wrapped. Both 2:23
  // positions are counted from 1: "tru" fills columns 20 to 22 and fails just after them, while
  // 1e400 begins at column 23. The row of 100000 brackets must stop at the first one past the
  // depth limit.
  const struct {
    std::optional<std::string> text; // none: no file at all
    std::string named;               // besides the file's path
  } cases[] = {
      {R"({"socialInitFrame": 30})", "\"socialInitFrame\""},
      {R"({"socialEnabled": "yes"})", "\"socialEnabled\""},
      {R"({"socialInitFrames": 2.5})", "\"socialInitFrames\""},
      {R"({"socialAppId": 7})", "\"socialAppId\""},
      {R"({"socialInitFrames": -1})", "\"socialInitFrames\""},
      {R"({"socialInitFrames": 3000000000})", "\"socialInitFrames\""},
      {R"({"maxFileBytes": 0})", "\"maxFileBytes\""},
      {R"({"maxFileBytes": -5})", "\"maxFileBytes\""},
      {"{\n  \"socialEnabled\": tru\n}", "analytics.json:2:23: malformed JSON"},
      {R"([30])", "object"},
      {"{\n  \"socialInitFrames\": 1e400\n}", "analytics.json:2:23: the number 1e400 is too large"},
      {std::string(100000, '[') + std::string(100000, ']'),
       fmt::format("analytics.json:1:{}: arrays and objects nest deeper than {} levels", content::kMaxJsonDepth + 1,
                   content::kMaxJsonDepth)},
      {std::nullopt, "does not exist"},
  };
  for (const auto& c : cases) {
    // Cutting the trace to 60 characters keeps the row of 200000 brackets out of the failure
    // output.
    SCOPED_TRACE(c.text.value_or("(missing file)").substr(0, 60));
    const fs::path file = folder / "analytics.json";
    // Without this the row for a missing file would find the file left by the row before it.
    fs::remove(file);
    if (c.text) WriteFile(file, *c.text);
    const SettingsResult read = LoadAnalyticsSettings(file);
    EXPECT_FALSE(read.settings.has_value());
    EXPECT_NE(read.error.find(file.string()), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(c.named), std::string::npos) << read.error;
  }
}

TEST_F(Settings, APathThatIsNotAReadableFileIsNamedForWhatItIs) {
  const fs::path file = folder / "analytics.json";
  // The link names itself, since its relative target is looked up in its own folder, so following
  // it never ends. The FIFO has no writer, so a plain blocking open for reading would hang; its
  // kind has to be found out before that.
  const struct {
    std::function<void()> make;
    std::string_view said;
  } cases[] = {
      {[&] { fs::create_directory(file); }, "is a folder, not a file"},
      {[&] { fs::create_symlink("analytics.json", file); }, "cannot be read: Too many levels of symbolic links"},
      {[&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "cannot be read: it is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // Removes an empty folder, the link itself or the FIFO alike, so one call clears the way for
    // each row; on the first row there is nothing to remove.
    fs::remove(file);
    c.make();
    const SettingsResult read = LoadAnalyticsSettings(file);
    EXPECT_FALSE(read.settings.has_value());
    EXPECT_EQ(read.error, fmt::format("{}: {}", file.string(), c.said));
  }
}

TEST_F(Settings, TheShippedFileIsGoodAndCarriesNoCredentials) {
  const SettingsResult read = LoadAnalyticsSettings(fs::path(SHOE_SOURCE_DIR) / "content/settings/analytics.json");
  ASSERT_TRUE(read.settings.has_value()) << read.error;
  EXPECT_TRUE(read.settings->socialEnabled);
  EXPECT_TRUE(read.settings->designEnabled);
  EXPECT_EQ(read.settings->socialAppId, "");
  EXPECT_EQ(read.settings->designGameKey, "");
  EXPECT_EQ(read.settings->designSecret, "");
}

} // namespace
} // namespace engine::analytics::testing
