/*
 * Exercises the prefs functions against a real preferences.json in a temporary folder. Values go
 * in through SetInt, and Reload then drops what is in memory and reads the file again, which
 * stands in for a restart of the program. The captured log shows whether a damaged file or a
 * failed write was reported. The prefs state belongs to the process, so the fixture points the
 * data folder at its own fresh folder before a test body runs.
 */
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/JsonError.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "tests/engine/persist/PersistFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

class Preferences : public ::testing::Test {
protected:
  Preferences() { SetDataFolder(folder.Path()); }

  fs::path File() const { return folder / "preferences.json"; }

  TempFolder folder;
  CaptureSink log;
};

TEST_F(Preferences, GiveTheFallbackUntilSetAndSurviveARestart) {
  EXPECT_FALSE(prefs::HasKey("Sound"));
  EXPECT_EQ(prefs::GetInt("Sound", 7), 7);
  EXPECT_FALSE(fs::exists(File())); // reading alone writes nothing

  prefs::SetInt("Sound", 0);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would not be an int literal.
  prefs::SetInt("Level", -2147483647 - 1);
  prefs::SetInt("Sound", 3);
  prefs::Reload();

  EXPECT_TRUE(prefs::HasKey("Sound"));
  EXPECT_EQ(prefs::GetInt("Sound", 7), 3);
  EXPECT_EQ(prefs::GetInt("Level", 7), -2147483647 - 1);
  EXPECT_FALSE(prefs::HasKey("Haptics"));
  const std::vector<std::uint8_t> bytes = BytesOf(File());
  // Parsed values are compared rather than text, so key order and spacing in the file do not
  // matter.
  EXPECT_EQ(nlohmann::json::parse(bytes.begin(), bytes.end()),
            nlohmann::json::parse(R"({"Sound": 3, "Level": -2147483648})"));
  EXPECT_EQ(log.Lines().size(), 0U);
}

TEST_F(Preferences, FollowTheDataFolderWhenItChanges) {
  prefs::SetInt("Sound", 0);
  TempFolder other;
  SetDataFolder(other.Path());
  EXPECT_FALSE(prefs::HasKey("Sound"));
  SetDataFolder(folder.Path());
  EXPECT_EQ(prefs::GetInt("Sound", 1), 0);
}

TEST_F(Preferences, ADamagedFileIsLoggedMovedAsideAndReplacedByAnEmptySet) {
  struct Case {
    const char* label;
    std::string text;
    std::string reason;
  };
  // The columns count from 1. The unfinished object is 11 characters long, so the error falls at
  // column 12. In the nested case 10 characters precede the brackets and the object itself is
  // level 1, so bracket number kMaxJsonDepth, at column 10 + kMaxJsonDepth, is the first one too
  // deep. The last two numbers lie one past either end of int.
  const Case cases[] = {
      {"not JSON", R"({"Sound": 1)", "(line 1, column 12: malformed JSON: "},
      {"a number too large for a double", "{\"Sound\": 1,\n \"Haptics\": 1e400}",
       "(line 2, column 13: the number 1e400 is too large"},
      {"nested too deep", R"({"Sound": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       fmt::format("(line 1, column {}: arrays and objects nest deeper than {} levels", 10 + content::kMaxJsonDepth,
                   content::kMaxJsonDepth)},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"a text value", R"({"Sound": "on"})", "\"Sound\" is not an integer"},
      {"a fraction", R"({"Sound": 0.5})", "\"Sound\" is not an integer"},
      {"too large for int", R"({"Sound": 2147483648})", "\"Sound\" is not an integer"},
      {"too small for int", R"({"Sound": -2147483649})", "\"Sound\" is not an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log.Clear();
    // The copy from the previous case has to go, or the check of the moved file could pass on old
    // bytes.
    fs::remove(folder / "preferences.json.damaged");
    WriteBytes(File(), Bytes(c.text));
    prefs::Reload();

    EXPECT_FALSE(prefs::HasKey("Sound"));

    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("prefs: " + File().string() + " is damaged"));
    EXPECT_THAT(log.Lines()[0].text, HasSubstr(c.reason));
    EXPECT_EQ(BytesOf(folder / "preferences.json.damaged"), Bytes(c.text));
    EXPECT_FALSE(fs::exists(File()));

    prefs::SetInt("Haptics", 0);
    prefs::Reload();
    EXPECT_EQ(prefs::GetInt("Haptics", 1), 0);
    // Still the one line from the damage: the replacement file was written and read back without
    // complaint.
    EXPECT_EQ(log.Lines().size(), 1U);
  }
}

TEST_F(Preferences, AFailedWriteIsLoggedAndTheValueHoldsInMemory) {
  prefs::SetInt("Sound", 1);
  folder.MakeReadOnly();

  // Root ignores the folder's permissions, so the write is tried in a child that gives up root.
  // The child works on a copy of the parent's memory, so its Sound of 0 never reaches the parent
  // and has to come back as text in the report.
  const ChildEnd child = RunInChild(
      [] {
        CaptureSink childLog;
        prefs::SetInt("Sound", 0);
        std::string report = std::to_string(prefs::GetInt("Sound", 5));
        for (const CaptureSink::Line& line : childLog.Lines())
          report += (line.level == LogLevel::Error ? "\nerror: " : "\ninfo: ") + line.text;
        return report;
      },
      true);
  // This comes before the exit check below, which would otherwise turn a missing privilege into a
  // failure.
  if (child.code == kCannotDropRoot) GTEST_SKIP() << "cannot run a child without root";

  ASSERT_TRUE(child.exited && child.code == 0) << child.code;
  EXPECT_THAT(child.report, ::testing::StartsWith("0\nerror: prefs: could not write " + File().string() + ": "));
  EXPECT_THAT(child.report, HasSubstr("Permission denied"));
  // The parent's memory already holds 1, so only a reload proves that the failed write left the
  // old file whole.
  prefs::Reload();
  EXPECT_EQ(prefs::GetInt("Sound", 5), 1);
}

} // namespace
} // namespace engine::testing
