/*
 * Checks that saved progress survives damage, loss and interruption, using real files in a
 * temporary folder. The tests write records with Save, then harm or remove the files directly or
 * stop a save part way, and look at what Load returns, which files remain and what was logged.
 * Load can itself move and restore files, so the disk is also read without going through SaveFile:
 * raw bytes, file names and the decoder alone. Cases that need a process without root, or one that
 * dies, run in a child, and the parent judges the folder afterwards.
 */
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "game/SaveFile.h"
#include "tests/persist/PersistFixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::CaptureSink;
using engine::LogLevel;
using engine::testing::BytesOf;
using engine::testing::ChildEnd;
using engine::testing::RunInChild;
using engine::testing::TempFolder;
using engine::testing::WriteBytes;
using ::testing::HasSubstr;
using Names = std::set<std::string>;

// The two records differ in all five fields, so a result that mixed old and new values would equal
// neither.
const GameData kOld{4, 9, 120, 1, 0};
const GameData kNew{5, 10, 75, 0, 1};

class SaveFileTest : public ::testing::Test {
protected:
  fs::path Main() const { return folder / "GameData.dat"; }
  fs::path Backup() const { return folder / "GameData.dat.bak"; }
  // The decoded content of a file of the folder; nothing when it is not a whole record.
  std::optional<GameData> Content(const std::string& name) const { return DecodeGameData(BytesOf(folder / name)).data; }

  // Keeps the order of logging, so a test can tell the first error, which names the damage, from
  // the last, which says what is used instead.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    for (const CaptureSink::Line& line : log.Lines())
      if (line.level == LogLevel::Error) lines.push_back(line.text);
    return lines;
  }

  // The folder must be declared before the save file, whose initializer calls Main() and so reads
  // the folder's path.
  TempFolder folder;
  CaptureSink log;
  SaveFile save{Main()};
};

TEST_F(SaveFileTest, LoadsNothingBeforeTheFirstSave) {
  const SaveFile::LoadResult result = save.Load();
  EXPECT_EQ(result.status, SaveFile::Status::Missing);
  EXPECT_EQ(result.data, GameData{});
  EXPECT_EQ(folder.Names(), Names{});
  EXPECT_EQ(log.Lines().size(), 0U);
}

TEST_F(SaveFileTest, TheFirstSaveWritesOneWholeRecord) {
  ASSERT_TRUE(save.Save(kOld));

  EXPECT_EQ(fs::file_size(Main()), 201U);
  EXPECT_EQ(folder.Names(), Names{"GameData.dat"});
  const SaveFile::LoadResult result = save.Load();
  EXPECT_EQ(result.status, SaveFile::Status::Loaded);
  EXPECT_EQ(result.data, kOld);
  EXPECT_EQ(log.Lines().size(), 0U);
}

TEST_F(SaveFileTest, ASecondSaveReplacesTheValuesAndKeepsTheFirstAsTheBackup) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));

  EXPECT_EQ(fs::file_size(Main()), 201U);
  // A fresh SaveFile does the reading, so the values must come from the disk and not from anything
  // held by the object that saved them.
  EXPECT_EQ(SaveFile(Main()).Load().data, kNew);
  EXPECT_EQ(Content("GameData.dat.bak"), kOld);
  EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak"}));
}

// Keeps 150 of the record's 201 bytes. The class name, bytes 99 to 106, is still whole, so the
// missing end is the only damage.
std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> bytes = EncodeGameData(kNew);
  bytes.resize(150);
  return bytes;
}

// Overwrites the name in place, so the record keeps its 201 bytes and differs only in its class.
std::vector<std::uint8_t> AnotherClass() {
  std::vector<std::uint8_t> bytes = EncodeGameData(kNew);
  const std::string name = "ShopData"; // the class name's 8 bytes start at byte 99
  std::copy(name.begin(), name.end(), bytes.begin() + 99);
  return bytes;
}

// The bytes come from a function so that the same damage can be built twice: once to write the
// file, once to compare with the file moved aside.
struct Damage {
  const char* label;
  std::vector<std::uint8_t> (*bytes)();
  const char* reason;
};
const Damage kDamages[] = {
    {"cut short", &CutShort, "cut short"},
    {"another class", &AnotherClass, "the class is 'ShopData'"},
};

TEST_F(SaveFileTest, ADamagedFileIsMovedAsideAndTheBackupTakesItsPlace) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.label);
    log.Clear();
    // A GameData.dat.damaged left by the case before would push this one to a numbered name and
    // fail the list of names below.
    for (const std::string& name : folder.Names()) fs::remove(folder / name);
    ASSERT_TRUE(save.Save(kOld));
    // The second save turns the first record into the backup, so once the main file is damaged
    // kOld is the newest good record.
    ASSERT_TRUE(save.Save(kNew));
    WriteBytes(Main(), damage.bytes());

    const SaveFile::LoadResult result = save.Load();

    EXPECT_EQ(result.status, SaveFile::Status::Loaded);
    EXPECT_EQ(result.data, kOld);
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak", "GameData.dat.damaged"}));
    EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), damage.bytes());
    // The backup is copied into place, not moved, so two good files exist again after the
    // recovery.
    EXPECT_EQ(BytesOf(Main()), BytesOf(Backup()));
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_THAT(errors[0], HasSubstr("save: the save file " + Main().string() + " is damaged"));
    EXPECT_THAT(errors[0], HasSubstr(damage.reason));
    EXPECT_EQ(errors[1], "save: using the backup " + Backup().string());
  }
}

TEST_F(SaveFileTest, ADamagedFileWithoutAGoodBackupLoadsNothingAndKeepsBothFiles) {
  for (const bool backupDamaged : {false, true}) {
    SCOPED_TRACE(backupDamaged ? "damaged backup" : "no backup");
    log.Clear();
    for (const std::string& name : folder.Names()) fs::remove(folder / name);
    WriteBytes(Main(), CutShort());
    if (backupDamaged) WriteBytes(Backup(), AnotherClass());

    const SaveFile::LoadResult result = save.Load();

    EXPECT_EQ(result.status, SaveFile::Status::Missing);
    EXPECT_EQ(result.data, GameData{});
    EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
    // A damaged backup is moved aside too, under its own name, so neither usual name is left
    // holding bad bytes.
    if (backupDamaged) {
      EXPECT_EQ(folder.Names(), (Names{"GameData.dat.damaged", "GameData.dat.bak.damaged"}));
      EXPECT_EQ(BytesOf(folder / "GameData.dat.bak.damaged"), AnotherClass());
      EXPECT_THAT(log.Texts(), ::testing::Contains(HasSubstr("the backup " + Backup().string() + " is damaged")));
    } else {
      EXPECT_EQ(folder.Names(), Names{"GameData.dat.damaged"});
    }
    EXPECT_EQ(ErrorLines().back(), "save: starting without saved progress");
  }
}

TEST_F(SaveFileTest, AFileDamagedAgainIsMovedAsideBesideTheEarlierOne) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  WriteBytes(Main(), CutShort());
  // This load moves the first damaged file away and restores the main file. Without it the next
  // write would simply overwrite the first damage.
  save.Load();
  WriteBytes(Main(), AnotherClass());

  EXPECT_EQ(save.Load().data, kOld);

  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged.1"), AnotherClass());
}

TEST_F(SaveFileTest, AMissingFileWithAGoodBackupLoadsTheBackup) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  fs::remove(Main());

  const SaveFile::LoadResult result = save.Load();

  EXPECT_EQ(result.status, SaveFile::Status::Loaded);
  EXPECT_EQ(result.data, kOld);
  EXPECT_EQ(Content("GameData.dat"), kOld);
  EXPECT_THAT(ErrorLines(), ::testing::Contains("save: using the backup " + Backup().string()));
}

TEST_F(SaveFileTest, SavingOverADamagedFileKeepsTheGoodBackup) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  WriteBytes(Main(), CutShort());

  // No Load comes between the damage and this save, so Save itself has to notice the bad file.
  // Making it the backup as usual would overwrite kOld, the last good record.
  ASSERT_TRUE(save.Save({6, 11, 0, 1, 1}));

  EXPECT_EQ(Content("GameData.dat"), (GameData{6, 11, 0, 1, 1}));
  EXPECT_EQ(Content("GameData.dat.bak"), kOld);
  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
}

TEST_F(SaveFileTest, ASaveIntoAReadOnlyFolderFailsLogsAndLeavesTheOldFile) {
  ASSERT_TRUE(save.Save(kOld));
  folder.MakeReadOnly();

  // Root may write anywhere: the save runs in a child without root.
  const ChildEnd child = RunInChild(
      [this] {
        // What the child logs stays in the child's memory, so it captures the lines itself and
        // returns them as text for the parent to check.
        CaptureSink childLog;
        const bool saved = save.Save(kNew);
        std::string report = saved ? "saved" : "not saved";
        for (const CaptureSink::Line& line : childLog.Lines())
          report += (line.level == LogLevel::Error ? "\nerror: " : "\ninfo: ") + line.text;
        return report;
      },
      true);
  if (child.code == engine::testing::kCannotDropRoot) GTEST_SKIP() << "cannot run a child without root";

  ASSERT_TRUE(child.exited && child.code == 0) << child.code;
  EXPECT_THAT(child.report, ::testing::StartsWith("not saved\nerror: save: could not write " + Main().string() + ": "));
  EXPECT_THAT(child.report, HasSubstr("Permission denied"));
  EXPECT_EQ(Content("GameData.dat"), kOld);
  EXPECT_EQ(folder.Names(), Names{"GameData.dat"});
}

TEST_F(SaveFileTest, ACrashHalfWayThroughASaveLeavesTheOldValuesWhole) {
  // Bytes of the temporary file written when the crash comes: none, half, all but the end.
  for (const std::size_t written : {std::size_t{0}, std::size_t{100}, std::size_t{200}}) {
    SCOPED_TRACE(written);
    for (const std::string& name : folder.Names()) fs::remove(folder / name);
    ASSERT_TRUE(save.Save(kOld));

    const ChildEnd child = RunInChild([this, written] {
      // The hook is set in the child alone, so the parent's own save further down runs to its end.
      engine::testing_hooks::SetAtomicWriteAbortAfter(written);
      save.Save(kNew);
      return std::string("the save did not stop");
    });

    ASSERT_TRUE(child.exited) << "the child died of a signal";
    ASSERT_EQ(child.code, engine::testing_hooks::kAtomicWriteAbortExitCode) << child.report;
    const SaveFile::LoadResult result = SaveFile(Main()).Load();
    EXPECT_EQ(result.status, SaveFile::Status::Loaded);
    EXPECT_EQ(result.data, kOld);
    EXPECT_EQ(fs::file_size(Main()), 201U);
    // A leftover temporary file is no error to Load, which logs nothing. No backup exists at this
    // point either: the temporary file is written before the old record is made the backup.
    EXPECT_EQ(log.Lines().size(), 0U);
    // The half file is only ever under the temporary name, and the next save replaces it.
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.tmp"}));
    EXPECT_EQ(fs::file_size(folder / "GameData.dat.tmp"), written);

    ASSERT_TRUE(save.Save(kNew));
    EXPECT_EQ(Content("GameData.dat"), kNew);
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak"}));
  }
}

} // namespace
} // namespace game
