/*
 * Drives the event files to their limits: rotation by size, a line longer than the limit, and a
 * folder that cannot be made. The seq number in each line is the main evidence, since a gap or a
 * high first number shows which lines were lost or replaced. One test uses EventFile directly,
 * while the others go through the services' own calls.
 */
#include <fstream>

#include "tests/engine/analytics/AnalyticsFixture.h"

namespace engine::analytics::testing {
namespace {

using EventFiles = AnalyticsWorldTest;

// The suffix goes after the whole name, so "events.jsonl" becomes "events.jsonl.1"; replacing the
// extension would give another file.
fs::path Rotated(const fs::path& file) { return fs::path(file.string() + ".1"); }

TEST_F(EventFiles, AFileThatWouldPassItsLimitIsRotatedAndTheOlderCopyReplaced) {
  AnalyticsSettings settings = TestSettings();
  settings.maxFileBytes = 256;
  Design().Configure(folder, settings);
  Design().Initialise();
  const int sent = 40;
  // The Initialise line takes seq 1, so the 39 events from i = 1 to 39 take 2 to 40, and the last
  // seq equals sent.
  for (int i = 1; i < sent; ++i) Design().SendDesignEvent(fmt::format("level:{}:won", i), static_cast<float>(i));

  const fs::path file = folder / DesignService::kFileName;
  EXPECT_LE(fs::file_size(file), settings.maxFileBytes);
  EXPECT_LE(fs::file_size(Rotated(file)), settings.maxFileBytes);
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".2")));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  // The rotated copy and the current file hold the newest lines, in order, none lost.
  std::vector<Json> kept = Lines(Rotated(file));
  ASSERT_FALSE(kept.empty());
  EXPECT_GT(kept.front()["seq"], 1) << "the first copy was replaced by a later one";
  // The rotated copy holds the older lines, so it must come first for the seq numbers to rise by
  // one across the join.
  for (Json& line : Lines(file)) kept.push_back(std::move(line));
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i]["seq"], kept[i - 1]["seq"].get<int>() + 1);
  EXPECT_EQ(kept.back()["seq"], sent);
}

TEST_F(EventFiles, ALineLongerThanTheLimitGetsAFreshFileToItself) {
  EventFile file(folder, "events.jsonl", 16, "test service");
  const std::string shortLine = R"({"a":1})";
  const std::string longLine = R"({"a":"a line well past sixteen bytes"})";
  // The first 7-byte line fits in 16 bytes. The long line would pass the limit, so that file is
  // rotated away and the long line is written alone. The last short line rotates again, which
  // replaces the older copy, so the first short line is gone.
  for (const std::string& line : {shortLine, longLine, shortLine}) EXPECT_TRUE(file.Append(line));
  EXPECT_EQ(ReadEventLines(Rotated(file.Path())), std::vector<std::string>{longLine});
  EXPECT_EQ(ReadEventLines(file.Path()), std::vector<std::string>{shortLine});
}

TEST_F(EventFiles, AFolderThatCannotBeWrittenLogsOneErrorAServiceAndTheGameGoesOn) {
  // A regular file in place of a parent folder makes creating the folder fail whatever rights the
  // test runs with.
  const fs::path blocker = folder / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  const fs::path data = blocker / "data";
  Social().Configure(data, TestSettings(1));
  Design().Configure(data, TestSettings());

  int completions = 0;
  Social().Initialise([&] { ++completions; });
  Design().Initialise();
  for (int i = 0; i < 5; ++i) {
    // With a setting of 1 the social start completes in the first of these frames, so all five
    // events are really attempted.
    Frames(1);
    Social().LogAppEvent("sold", 2.0F, {{"size", 41}});
    Design().SendDesignEvent("level:won", 1.0F);
  }
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(Social().IsInitialised());
  EXPECT_TRUE(Design().IsInitialised());
  EXPECT_EQ(CountLines(LogLevel::Error), 2U);
  EXPECT_EQ(CountLines(LogLevel::Error, "social service"), 1U);
  EXPECT_EQ(CountLines(LogLevel::Error, "design service"), 1U);
  EXPECT_TRUE(ReadEventLines(data / SocialService::kFileName).empty()) << "reading a missing file gives no lines";

  // Once the folder can be made, lines arrive again; their numbers show what was lost.
  fs::remove(blocker);
  Design().SendDesignEvent("level:won", 1.0F);
  const std::vector<Json> lines = Lines(data / DesignService::kFileName);
  ASSERT_EQ(lines.size(), 1U);
  // Initialise used number 1 and the five failed events 2 to 6: a number is spent even when its
  // line cannot be written.
  EXPECT_EQ(lines[0]["seq"], 7);
}

} // namespace
} // namespace engine::analytics::testing
