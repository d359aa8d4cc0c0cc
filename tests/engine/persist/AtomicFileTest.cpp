/*
 * Writes and reads files in temporary folders and checks two promises: a write either replaces the
 * file whole or leaves the old one as it was, and a read takes only a regular file within its
 * limit. Each test looks at the outcome returned and mostly also at the names left in the folder,
 * which would betray a stray temporary or backup file. Steps that could block, be killed or change
 * the limits of the process run in a child, which sends its result back as text for the parent to
 * compare.
 */
#include <csignal>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/persist/AtomicFile.h"
#include "tests/engine/persist/PersistFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AtomicFile, WritesTheBytesAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const fs::path path = folder / "data.bin";
  // Zeros at both ends and a 255 would show up a write or read that treats the bytes as text
  // ending at a zero.
  const std::vector<std::uint8_t> bytes{0, 1, 2, 255, 0};

  const WriteOutcome outcome = WriteFileAtomically(path, bytes, true);

  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"data.bin"})); // nothing before it to back up
}

TEST(AtomicFile, KeepsThePreviousContentAsTheBackupOnlyWhenAsked) {
  for (const bool keepBackup : {true, false}) {
    SCOPED_TRACE(keepBackup ? "with backup" : "without backup");
    TempFolder folder;
    const fs::path path = folder / "data.bin";
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("first"), keepBackup).ok);
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("second"), keepBackup).ok);
    // The third write tells one backup from a chain of them: the backup must hold the second
    // content, and the first must be gone.
    ASSERT_TRUE(WriteFileAtomically(path, Bytes("third"), keepBackup).ok);

    EXPECT_EQ(ReadWholeFile(path), Bytes("third"));
    if (keepBackup) {
      EXPECT_EQ(ReadWholeFile(BackupPathOf(path)), Bytes("second"));
      EXPECT_EQ(folder.Names(), (std::set<std::string>{"data.bin", "data.bin.bak"}));
    } else {
      EXPECT_EQ(folder.Names(), (std::set<std::string>{"data.bin"}));
    }
  }
}

TEST(AtomicFile, ReplacesATemporaryFileLeftByACrash) {
  TempFolder folder;
  const fs::path path = folder / "data.bin";
  // Longer than the new content on purpose: 9 bytes against 5, so any left over from the old
  // temporary file would show at the end of the result.
  WriteBytes(folder / "data.bin.tmp", Bytes("half a fi"));

  ASSERT_TRUE(WriteFileAtomically(path, Bytes("whole"), false).ok);

  EXPECT_EQ(ReadWholeFile(path), Bytes("whole"));
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"data.bin"}));
}

// Each case makes the write fail in its own way; the old file must come through whole.
TEST(AtomicFile, AFailedWriteNamesThePathAndReasonAndLeavesTheOldFileWhole) {
  struct Case {
    const char* label;
    // Root passes over permission bits, so a read-only folder stops the write only in a child that
    // has given root up.
    bool withoutRoot;
    std::function<void(const TempFolder&)> prepare; // in the parent
    std::function<void()> limit;                    // in the child, just before the write
    const char* reason;
  };
  const Case cases[] = {
      {"read-only folder", true, [](const TempFolder& folder) { folder.MakeReadOnly(); }, [] {}, "Permission denied"},
      {"disk full (the size limit stops the write)", false, [](const TempFolder&) {},
       [] {
         // By default this signal ends the process; ignored, it lets the write fail with an error
         // that can be reported.
         std::signal(SIGXFSZ, SIG_IGN);
         // Read first so that the hard limit is kept and only the soft one is lowered.
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         // Below the 1000 bytes to be written, so the write fails part way.
         limit.rlim_cur = 100;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const fs::path path = folder / "data.bin";
    const std::vector<std::uint8_t> old = Bytes("the old content");
    // Must come before `prepare`, after which the folder may no longer accept a file.
    ASSERT_TRUE(WriteFileAtomically(path, old, false).ok);
    c.prepare(folder);

    const ChildEnd child = RunInChild(
        [&] {
          c.limit();
          const WriteOutcome outcome = WriteFileAtomically(path, std::vector<std::uint8_t>(1000, 7), true);
          // The status and the error travel in one string, split by a line break, because the
          // child can hand its parent only a report.
          return std::string(outcome.ok ? "ok" : "failed") + "\n" + outcome.error;
        },
        c.withoutRoot);
    if (child.code == kCannotDropRoot) GTEST_SKIP() << "cannot run a child without root";

    ASSERT_TRUE(child.exited && child.code == 0) << child.code;
    EXPECT_THAT(child.report, StartsWith("failed\ncould not write " + path.string() + ": "));
    EXPECT_THAT(child.report, HasSubstr(c.reason));
    EXPECT_EQ(ReadWholeFile(path), old);
    // A backup was asked for, yet neither it nor a temporary file may remain after the failure.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"data.bin"}));
  }
}

TEST(AtomicFile, ReadsNothingFromAMissingFileOrAFolder) {
  TempFolder folder;
  std::error_code error;
  EXPECT_EQ(ReadWholeFile(folder / "missing", error), std::nullopt);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(ReadWholeFile(folder.Path(), error), std::nullopt);
  // Any error will do here; its wording for a folder is checked further down.
  EXPECT_TRUE(error);
  WriteBytes(folder / "empty", {});
  // An empty file yields an empty vector, which is not the same as the nothing returned for a
  // failure.
  EXPECT_EQ(ReadWholeFile(folder / "empty"), std::vector<std::uint8_t>{});
}

// Reads in a child, so that a read that blocks or fills memory ends only the child.
std::string ReadInChild(const fs::path& path, std::optional<std::size_t> limit) {
  const ChildEnd child = RunInChild([&] {
    ::alarm(3); // seconds: a read that blocks, or never ends, is stopped
    std::error_code error;
    const std::optional<std::vector<std::uint8_t>> bytes =
        limit ? ReadWholeFile(path, error, *limit) : ReadWholeFile(path, error);
    return bytes ? fmt::format("{} bytes", bytes->size()) : "refused: " + error.message();
  });
  // The alarm's signal ends the child without a normal exit; that becomes a text no case expects,
  // so a blocked read fails its case instead of hanging the run.
  return child.exited && child.code == 0 ? child.report : "blocked or killed";
}

TEST(AtomicFile, ReadsOnlyARegularFileOfAtMostTheLimitAndNeverBlocks) {
  TempFolder folder;
  const auto sized = [&folder](std::uintmax_t size) {
    const fs::path path = folder / fmt::format("size-{}", size);
    WriteBytes(path, {});
    fs::resize_file(path, size); // sparse: no disk is used
    return path;
  };
  // Opening a FIFO to read normally waits for a writer, and none ever comes here.
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Reached through links, so the check must look at what a link leads to; the link to a regular
  // file below must still be read.
  fs::create_symlink("/dev/zero", folder / "endless");
  fs::create_symlink("/dev/null", folder / "null");
  // The table below calls sized(16) again, which makes the same file anew under the same name, so
  // this link stays good.
  fs::create_symlink(sized(16), folder / "link to a file");
  struct Case {
    const char* label;
    fs::path path;
    std::optional<std::size_t> limit; // nothing: the default
    std::string outcome;
  };
  // Each limit is tried exactly and one byte over: 16 reads and 17 is refused, and likewise at the
  // default limit, where no limit is passed at all.
  const Case cases[] = {
      {"at the limit", sized(16), 16, "16 bytes"},
      {"one byte over the limit", sized(17), 16, "refused: it is larger than the read limit"},
      {"far over the limit", sized(std::uintmax_t{1} << 30), 16, "refused: it is larger than the read limit"},
      {"empty", sized(0), 16, "0 bytes"},
      {"a link to a regular file", folder / "link to a file", 16, "16 bytes"},
      {"at the default limit", sized(kDefaultReadLimit), std::nullopt, fmt::format("{} bytes", kDefaultReadLimit)},
      {"over the default limit", sized(kDefaultReadLimit + 1), std::nullopt,
       "refused: it is larger than the read limit"},
      {"a FIFO with no writer", fifo, std::nullopt, "refused: it is a FIFO, not a regular file"},
      {"a link to an endless device", folder / "endless", std::nullopt, "refused: it is a device, not a regular file"},
      {"a link to an empty device", folder / "null", std::nullopt, "refused: it is a device, not a regular file"},
      {"a folder", folder.Path(), std::nullopt, "refused: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadInChild(c.path, c.limit), c.outcome);
  }
}

TEST(AtomicFile, ATextFileReadSaysWhatStandsAtThePathInsteadOfAFile) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "small.json", Bytes("{}"), false).ok);
  // These are 8 bytes, so limits of 4 and 7 refuse the file and 8 reads it.
  ASSERT_TRUE(WriteFileAtomically(folder / "big.json", Bytes("{\"a\": 1}"), false).ok);
  fs::create_directory(folder / "folder.json");
  ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"small.json", ""},
      {"big.json", "is larger than 4 bytes"},
      {"nowhere.json", "does not exist"},
      {"folder.json", "is a folder, not a file"},
      {"pipe.json", "cannot be read: it is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRead read = ReadTextFile(folder / c.name, 4);
    EXPECT_EQ(read.why, c.why);
    // Text and reason exclude each other: there is text exactly when `why` is empty.
    EXPECT_EQ(read.text.has_value(), c.why.empty());
  }
  EXPECT_EQ(ReadTextFile(folder / "small.json", 4).text, "{}");
  EXPECT_EQ(ReadTextFile(folder / "big.json", 7).why, "is larger than 7 bytes") << "the limit given, not a default";
  EXPECT_EQ(ReadTextFile(folder / "big.json", 8).text, "{\"a\": 1}") << "a file of exactly the limit is read";
}

} // namespace
} // namespace engine::testing
