/*
 * Runs SaveFile against real files in a temporary folder and checks what Load or Save returns,
 * which files and bytes are left on disk, and what was logged. Many tests begin with two saves,
 * which leave kNew in the main file and kOld in its backup; the main file is then damaged, removed
 * or replaced, and the next call shows which record survives. A SaveFile also holds progress in
 * memory, so a test that means a new start of the game builds a fresh object on the same path.
 * Cases that need a folder to refuse writes, a crash or a possible hang run in a child process,
 * which hands its results back as one report string.
 */
#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/MoveAside.h"
#include "game/SaveFile.h"
#include "tests/engine/persist/PersistFixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::CaptureSink;
using engine::LogLevel;
using engine::testing::Bytes;
using engine::testing::BytesOf;
using engine::testing::ChildEnd;
using engine::testing::RunInChild;
using engine::testing::TempFolder;
using engine::testing::WriteBytes;
using ::testing::HasSubstr;
using Names = std::set<std::string>;

// The two records differ in all five fields, so a mix of old and new cannot compare equal to
// either. Where a report prints only TotalLevelsPlayed, the second field, 9 means kOld and 10
// means kNew.
const GameData kOld{4, 9, 120, 1, 0};
const GameData kNew{5, 10, 75, 0, 1};

class SaveFileTest : public ::testing::Test {
protected:
  fs::path Main() const { return folder / "GameData.dat"; }
  fs::path Backup() const { return folder / "GameData.dat.bak"; }
  // The decoded content of a file of the folder; nothing when it is not a whole record.
  std::optional<GameData> Content(const std::string& name) const { return DecodeGameData(BytesOf(folder / name)).data; }

  // Keeps the order of logging, which the tests rely on when they index the lines or look at the
  // last one.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    for (const CaptureSink::Line& line : log.Lines())
      if (line.level == LogLevel::Error) lines.push_back(line.text);
    return lines;
  }

  // Must stay declared before save: members are built in this order, and the initializer of save
  // calls Main(), which reads folder. Destruction runs the other way, so the folder also outlives
  // the SaveFile that points into it.
  TempFolder folder;
  CaptureSink log;
  // One object for the whole test, so it remembers progress from one call to the next. Tests that
  // must see only what is on disk use another SaveFile.
  SaveFile save{Main()};
};

// A first run is not a fault: the caller gets Missing with default values, and the load neither
// creates a file nor logs a line.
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
  // Neither a temporary file nor a backup may remain; there was no earlier record to back up.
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
  // A fresh SaveFile has nothing in memory, so kNew can only have come from the disk.
  EXPECT_EQ(SaveFile(Main()).Load().data, kNew);
  EXPECT_EQ(Content("GameData.dat.bak"), kOld);
  EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak"}));
}

// Keeps 150 of the record's 201 bytes. The class name, bytes 99 to 106, is still intact, so the
// missing end is the only thing wrong.
std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> bytes = EncodeGameData(kNew);
  bytes.resize(150);
  return bytes;
}

// The replacement name is also 8 bytes long, so it overwrites the old one in place: the record
// keeps its 201 bytes and the name is the only difference.
std::vector<std::uint8_t> AnotherClass() {
  std::vector<std::uint8_t> bytes = EncodeGameData(kNew);
  const std::string name = "ShopData"; // the class name's 8 bytes start at byte 99
  std::copy(name.begin(), name.end(), bytes.begin() + 99);
  return bytes;
}

// One way to spoil the main file. The bytes come from a function so that a test can build them
// once to write and again to compare; reason is the text the error line must contain.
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
    // The fixture serves both passes, so the folder is emptied by hand. A .damaged file left from
    // the first pass would push the second one to .damaged.1 and break the list of names below.
    for (const std::string& name : folder.Names()) fs::remove(folder / name);
    ASSERT_TRUE(save.Save(kOld));
    ASSERT_TRUE(save.Save(kNew));
    WriteBytes(Main(), damage.bytes());

    const SaveFile::LoadResult result = save.Load();

    EXPECT_EQ(result.status, SaveFile::Status::Loaded);
    EXPECT_EQ(result.data, kOld);
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak", "GameData.dat.damaged"}));
    EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), damage.bytes());
    // The backup is copied into place, not moved: both files exist afterwards with the same bytes,
    // so a second fault still finds a backup.
    EXPECT_EQ(BytesOf(Main()), BytesOf(Backup()));
    const std::vector<std::string> errors = ErrorLines();
    // Exactly two errors, in this order: first the damage with its reason, then the switch to the
    // backup.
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

    // Damage without a usable backup is reported as Missing with default data, just like a first
    // run; only the log and the files set aside tell the two apart.
    EXPECT_EQ(result.status, SaveFile::Status::Missing);
    EXPECT_EQ(result.data, GameData{});
    EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
    if (backupDamaged) {
      // The damaged backup moves aside under its own name, so the two files do not compete for one
      // .damaged name, and both original paths are free for the next save.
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
  // This load sets the first damaged file aside and puts the backup in its place; the next line
  // then damages that restored file.
  save.Load();
  WriteBytes(Main(), AnotherClass());

  EXPECT_EQ(save.Load().data, kOld);

  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
  // The second file takes the next free number instead of replacing the first, so both damaged
  // versions are kept.
  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged.1"), AnotherClass());
}

TEST_F(SaveFileTest, AMissingFileWithAGoodBackupLoadsTheBackupAtTheNextStart) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  fs::remove(Main());

  // The fixture's save still holds kNew and would write that again. A new object holds nothing, as
  // after a restart, so it has to turn to the backup.
  SaveFile nextRun{Main()};
  const SaveFile::LoadResult result = nextRun.Load();

  EXPECT_EQ(result.status, SaveFile::Status::Loaded);
  EXPECT_EQ(result.data, kOld);
  EXPECT_EQ(Content("GameData.dat"), kOld);
  EXPECT_THAT(ErrorLines(), ::testing::Contains("save: using the backup " + Backup().string()));
}

// While the game runs it holds the progress last read or written: a file removed
// then (alone, or with its backup) is written again from that, neither from the
// older backup nor from the defaults.
TEST_F(SaveFileTest, AFileRemovedWhileTheGameRunsIsWrittenAgainFromTheProgressItHolds) {
  // Each case removes files behind a live SaveFile. kOld is still in the backup when only the main
  // file goes, so getting kNew proves that the progress in memory is preferred to the backup.
  struct Case {
    const char* what;
    bool backupToo;
    bool readBack; // the progress last came from a read, not a write
  };
  for (const Case& test : {Case{"the file alone", false, false}, Case{"the file and its backup", true, false},
                           Case{"after a read", true, true}}) {
    SCOPED_TRACE(test.what);
    SaveFile running{Main()};
    ASSERT_TRUE(running.Save(kOld));
    ASSERT_TRUE(running.Save(kNew));
    if (test.readBack) {
      // This object has never saved, so what it returns after the files are gone can only be what
      // its own first Load read.
      SaveFile reader{Main()};
      ASSERT_EQ(reader.Load().data, kNew);
      fs::remove(Main());
      if (test.backupToo) fs::remove(Backup());
      EXPECT_EQ(reader.Load().data, kNew);
    } else {
      fs::remove(Main());
      if (test.backupToo) fs::remove(Backup());
      const SaveFile::LoadResult result = running.Load();
      EXPECT_EQ(result.status, SaveFile::Status::Loaded);
      EXPECT_EQ(result.data, kNew);
    }
    // Load does more than return the held progress: it also puts the main file back on disk.
    EXPECT_EQ(Content("GameData.dat"), kNew);
    EXPECT_THAT(ErrorLines(), ::testing::Contains("save: " + Main().string() +
                                                  " went missing while the game ran; the progress the game holds "
                                                  "is written again"));
    fs::remove(Main());
    fs::remove(Backup());
  }
}

TEST_F(SaveFileTest, SavingOverADamagedFileKeepsTheGoodBackup) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  WriteBytes(Main(), CutShort());

  // There is no Load in between, so Save itself has to notice the damage. If it simply turned the
  // current main file into the backup, the cut-short bytes would replace kOld, the last good
  // record on disk.
  ASSERT_TRUE(save.Save({6, 11, 0, 1, 1}));

  EXPECT_EQ(Content("GameData.dat"), (GameData{6, 11, 0, 1, 1}));
  EXPECT_EQ(Content("GameData.dat.bak"), kOld);
  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged"), CutShort());
}

// Fills every name MoveAside would try for `file`, so that it cannot be set aside.
void TakeEveryAsideName(const fs::path& file) {
  // Number 0 is plain .damaged, then come .damaged.1, .damaged.2 and so on up to kAsideNameCount -
  // 1. This must match the names MoveAside tries, or one would stay free and the file could still
  // be moved.
  for (int number = 0; number < engine::kAsideNameCount; ++number)
    WriteBytes(file.string() + (number == 0 ? std::string(".damaged") : fmt::format(".damaged.{}", number)),
               Bytes("x"));
}

// A name `spare` bytes short of the folder's longest, so that a suffix of more than
// `spare` bytes cannot be made while shorter ones can.
std::string NameWithRoomFor(const TempFolder& folder, std::size_t spare) {
  // The limit is asked of the folder itself because it depends on the file system. With a limit of
  // 255 and a spare of 7, the name is 248 letters long.
  const long longest = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
  return std::string(static_cast<std::size_t>(longest) - spare, 'g');
}

// The game's path through a damaged file that cannot be moved aside: a first load,
// the first-run defaults when nothing loads, then a level won and saved twice, each
// followed by the read a scene load does.
TEST_F(SaveFileTest, ADamagedFileThatCannotBeSetAsideIsKeptAndTheProgressStaysInMemory) {
  struct Case {
    const char* label;
    std::size_t spare;   // room left in the save file's name; 0 for GameData.dat
    bool backupIsStuck;  // else the save file itself is (the backup is then good or absent)
    bool withGoodBackup; // when the save file is stuck
    bool takeEveryName;  // else the name is too long for ".damaged" (".tmp" still fits)
  };
  // The spare values follow from suffix lengths. With 7 bytes left, .tmp (4) fits and .damaged (8)
  // does not. With 11 left, .bak.tmp (8) and the main file's .damaged (8) fit, but .bak.damaged
  // (12) does not, so only the backup is stuck.
  const Case cases[] = {
      {"save file: every .damaged name taken, no backup", 0, false, false, true},
      {"save file: every .damaged name taken, a good backup", 0, false, true, true},
      {"save file: <name>.damaged is too long, <name>.tmp is not", 7, false, false, false},
      {"backup: every .damaged name taken", 0, true, false, true},
      {"backup: <name>.bak.damaged is too long, <name>.bak.tmp is not", 11, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own folder, because the files filling the aside names would otherwise
    // block the next case as well.
    TempFolder here;
    const fs::path main = here / (c.spare == 0 ? std::string("GameData.dat") : NameWithRoomFor(here, c.spare));
    const fs::path backup = engine::BackupPathOf(main);
    if (c.withGoodBackup) {
      // A separate object makes the good backup, so that the one under test starts with nothing in
      // memory.
      SaveFile earlier(main);
      ASSERT_TRUE(earlier.Save(kOld));
      ASSERT_TRUE(earlier.Save(kNew));
    }
    WriteBytes(main, CutShort());
    if (c.backupIsStuck) WriteBytes(backup, AnotherClass());
    const fs::path stuck = c.backupIsStuck ? backup : main;
    if (c.takeEveryName) TakeEveryAsideName(stuck);
    log.Clear();

    SaveFile game(main);
    const SaveFile::LoadResult first = game.Load();
    const SaveFile::LoadResult again = game.Load(); // as the pause page reads again
    // The damaged file is still in place for the second load, which must nevertheless give the
    // same answer as the first.
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.data, first.data);
    if (c.withGoodBackup) {
      EXPECT_EQ(first.status, SaveFile::Status::Loaded);
      EXPECT_EQ(first.data, kOld);
    } else {
      EXPECT_EQ(first.status, SaveFile::Status::Missing);
      // Save returns whether the record reached the disk. With a stuck backup, the first load has
      // already moved the damaged main file away, so the path is free and the result is true. With
      // a stuck main file, writing would destroy it, so the result is false.
      EXPECT_EQ(game.Save(GameData{}), c.backupIsStuck); // the first-run defaults
      const SaveFile::LoadResult defaults = game.Load();
      // Loaded even where the save returned false: the defaults are then held in memory, and the
      // game is not sent through its first-run path again.
      EXPECT_EQ(defaults.status, SaveFile::Status::Loaded);
      EXPECT_EQ(defaults.data, GameData{});
    }
    const std::vector<std::string> errors = ErrorLines();
    // A set drops duplicates, so equal sizes mean that no error line was logged twice over the
    // loads and the save above.
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()).size(), errors.size())
        << "a line said twice: " << ::testing::PrintToString(errors);
    const auto stuckLines = std::count_if(errors.begin(), errors.end(), [&stuck](const std::string& line) {
      return line.find(stuck.string() + " is damaged") != std::string::npos &&
             line.find("cannot be set aside") != std::string::npos;
    });
    EXPECT_EQ(stuckLines, 1) << ::testing::PrintToString(errors);
    // From here on the fault is already known, so the two wins below must not log anything at all.
    log.Clear();

    for (const GameData& won : {GameData{5, 6, 150, 1, 1}, GameData{6, 7, 300, 1, 1}}) {
      EXPECT_EQ(game.Save(won), c.backupIsStuck);
      EXPECT_EQ(game.Load().data, won) << "the progress is lost at the next scene load";
    }
    EXPECT_EQ(log.Lines().size(), 0U) << "said again: " << ::testing::PrintToString(log.Texts());

    if (c.backupIsStuck) {
      EXPECT_EQ(BytesOf(backup), AnotherClass()) << "the damaged backup was written over";
      // The main file takes each win although its backup cannot be renewed; the damaged backup is
      // left as it was.
      EXPECT_EQ(DecodeGameData(BytesOf(main)).data, (GameData{6, 7, 300, 1, 1}));
      EXPECT_EQ(BytesOf(main.string() + ".damaged"), CutShort());
    } else {
      EXPECT_EQ(BytesOf(main), CutShort()) << "the damaged file was written over";
      if (c.withGoodBackup) {
        EXPECT_EQ(DecodeGameData(BytesOf(backup)).data, kOld);
      }
    }
  }
}

TEST_F(SaveFileTest, ADamagedFileInAReadOnlyFolderIsKeptAndTheProgressStaysInMemory) {
  ASSERT_TRUE(save.Save(kOld));
  ASSERT_TRUE(save.Save(kNew));
  WriteBytes(Main(), CutShort());
  // Comes after the setup writes, which need a writable folder.
  folder.MakeReadOnly();

  const ChildEnd child = RunInChild(
      [this] {
        CaptureSink childLog;
        // A new object, so its first load cannot return kNew from memory and has to find the
        // backup, whose 9 opens the report.
        SaveFile game(Main());
        std::string report = fmt::format("loaded {}", game.Load().data.TotalLevelsPlayed);
        for (const GameData& won : {GameData{5, 6, 150, 1, 1}, GameData{6, 7, 300, 1, 1}}) {
          const bool saved = game.Save(won);
          report += fmt::format(" saved {} loaded {}", saved, game.Load().data.TotalLevelsPlayed);
        }
        for (const CaptureSink::Line& line : childLog.Lines()) report += "\n" + line.text;
        return report;
      },
      true);
  // The second argument of RunInChild asks for a child without root, since root would ignore the
  // folder's permissions. Where that cannot be had, the test is skipped, not failed.
  if (child.code == engine::testing::kCannotDropRoot) GTEST_SKIP() << "cannot run a child without root";

  ASSERT_TRUE(child.exited && child.code == 0) << child.code;
  EXPECT_THAT(child.report, ::testing::StartsWith("loaded 9 saved false loaded 6 saved false loaded 7\n"));
  // The damage once, with why it stays; the backup once; nothing per save or load.
  EXPECT_THAT(child.report, ::testing::EndsWith("\nsave: using the backup " + Backup().string()));
  // Each logged line is preceded by one newline and the progress part contains none, so two
  // newlines mean two log lines for three loads and two saves.
  EXPECT_EQ(std::count(child.report.begin(), child.report.end(), '\n'), 2) << child.report;
  EXPECT_THAT(child.report, HasSubstr("cannot be set aside"));
  EXPECT_THAT(child.report, HasSubstr("Permission denied"));
  EXPECT_EQ(BytesOf(Main()), CutShort());
  EXPECT_EQ(Content("GameData.dat.bak"), kOld);
}

TEST_F(SaveFileTest, ProgressHeldInMemoryReachesTheDiskWithTheFirstSaveThatSucceeds) {
  WriteBytes(Main(), CutShort());
  TakeEveryAsideName(Main());
  SaveFile game(Main());
  EXPECT_FALSE(game.Save(kOld));
  // Frees a single name in the middle of the range, so the search has to pass the taken ones
  // before it. The number 500 must stay below kAsideNameCount for this to work.
  fs::remove(folder / "GameData.dat.damaged.500");

  ASSERT_TRUE(game.Save(kNew));

  EXPECT_EQ(BytesOf(folder / "GameData.dat.damaged.500"), CutShort());
  EXPECT_EQ(Content("GameData.dat"), kNew);
  // Changes the file behind the object's back. If kNew were still held after the successful save,
  // Load would return it; kOld shows that the disk counts again.
  WriteBytes(Main(), EncodeGameData(kOld));
  EXPECT_EQ(game.Load().data, kOld) << "nothing is held once the disk has it";
}

// Whatever sits at the save path is read without blocking and without reading more
// than a save file's worth; what is not a save file is set aside and the backup used.
TEST_F(SaveFileTest, WhatIsNotARegularSaveFileIsSetAsideWithoutBlockingOrReadingItWhole) {
  // Each case puts something other than a plain save file at the save path; reason is the text
  // expected in the error line.
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never reaches an end, so
  // both must be recognised before any ordinary read. The large file is one byte over the limit,
  // 1025 against 1024, which tests the exact edge.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "cannot be read: it is a FIFO, not a regular file"},
      {"a link to an endless device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
       "cannot be read: it is a device, not a regular file"},
      {"a file larger than a save file can be",
       [](const fs::path& path) {
         WriteBytes(path, {});
         fs::resize_file(path, SaveFile::kReadLimit + 1);
       },
       "cannot be read: it is larger than 1024 bytes, and a save file is 201"},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); },
       "cannot be read: it is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder here;
    const fs::path main = here / "GameData.dat";
    ASSERT_TRUE(SaveFile(main).Save(kOld));
    ASSERT_TRUE(SaveFile(main).Save(kNew));
    fs::remove(main);
    c.make(main);
    // symlink_status does not follow links, so for the device case this records a link, not the
    // device behind it. The same call after the load shows that the link itself was renamed.
    const auto before = fs::symlink_status(main).type();

    // In a child, so that a read that blocks or runs out of memory ends the case.
    const ChildEnd child = RunInChild([&main] {
      ::alarm(3); // seconds: a read that blocks, or never ends, is stopped
      CaptureSink childLog;
      const SaveFile::LoadResult result = SaveFile(main).Load();
      std::string report = fmt::format("{}", result.data.TotalLevelsPlayed);
      for (const CaptureSink::Line& line : childLog.Lines()) report += "\n" + line.text;
      return report;
    });

    // The alarm's signal ends the child without a normal exit, so exited is false after a hang.
    // Adding a failure and continuing lets the remaining cases run, which an ASSERT would not.
    if (!child.exited) {
      ADD_FAILURE() << "the load blocked or was killed";
      continue;
    }
    EXPECT_THAT(child.report, ::testing::StartsWith("9\n")) << "the backup's progress";
    EXPECT_THAT(child.report,
                HasSubstr(main.string() + " is damaged (" + c.reason + "); moved it to " + main.string() + ".damaged"));
    EXPECT_EQ(fs::symlink_status(main.string() + ".damaged").type(), before) << "moved by name, as it was";
    EXPECT_EQ(DecodeGameData(BytesOf(main)).data, kOld) << "the backup takes its place";
  }
}

TEST_F(SaveFileTest, ASaveIntoAReadOnlyFolderFailsLogsAndLeavesTheOldFile) {
  ASSERT_TRUE(save.Save(kOld));
  folder.MakeReadOnly();

  // Root may write anywhere: the save runs in a child without root.
  const ChildEnd child = RunInChild(
      [this] {
        CaptureSink childLog;
        const bool saved = save.Save(kNew);
        std::string report = saved ? "saved" : "not saved";
        // Writes the level in front of each line, so the parent can check that the failed write
        // was logged as an error and came first.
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
  // The failed save leaves neither a temporary file nor a backup behind.
  EXPECT_EQ(folder.Names(), Names{"GameData.dat"});
}

TEST_F(SaveFileTest, ProgressThatAReadOnlyFolderRefusesIsHeldAndTheFaultSaidOnce) {
  ASSERT_TRUE(save.Save(kOld));
  folder.MakeReadOnly();

  const ChildEnd child = RunInChild(
      [this] {
        CaptureSink childLog;
        SaveFile game(Main());
        std::string report;
        // Two different records are saved, with 10 and 11 levels played, so the second load shows
        // that the held progress is updated and not stuck at the first refused save.
        for (const GameData& won : {kNew, GameData{6, 11, 225, 0, 1}}) {
          const bool saved = game.Save(won);
          report += fmt::format("saved {} loaded {} ", saved, game.Load().data.TotalLevelsPlayed);
        }
        for (const CaptureSink::Line& line : childLog.Lines()) report += "\n" + line.text;
        return report;
      },
      true);
  if (child.code == engine::testing::kCannotDropRoot) GTEST_SKIP() << "cannot run a child without root";

  ASSERT_TRUE(child.exited && child.code == 0) << child.code;
  // The space before the newline comes from the format string above, which ends each round with
  // one.
  EXPECT_THAT(child.report, ::testing::StartsWith("saved false loaded 10 saved false loaded 11 \n"));
  // One newline is one log line for two refused saves: the second failure is not reported again.
  EXPECT_EQ(std::count(child.report.begin(), child.report.end(), '\n'), 1) << child.report;
  EXPECT_THAT(child.report, HasSubstr("save: could not write " + Main().string()));
  EXPECT_EQ(Content("GameData.dat"), kOld);
}

TEST_F(SaveFileTest, ACrashHalfWayThroughASaveLeavesTheOldValuesWhole) {
  // Bytes of the temporary file written when the crash comes: none, half, all but the end.
  for (const std::size_t written : {std::size_t{0}, std::size_t{100}, std::size_t{200}}) {
    SCOPED_TRACE(written);
    for (const std::string& name : folder.Names()) fs::remove(folder / name);
    ASSERT_TRUE(save.Save(kOld));

    const ChildEnd child = RunInChild([this, written] {
      // Set inside the child, just before the save, so that the abort hits this write alone and
      // the parent can go on saving normally. The string returned below reaches the report only if
      // the abort did not happen.
      engine::testing_hooks::SetAtomicWriteAbortAfter(written);
      save.Save(kNew);
      return std::string("the save did not stop");
    });

    ASSERT_TRUE(child.exited) << "the child died of a signal";
    // The special exit code proves that the child stopped inside the write; an ordinary failure or
    // an early return would give another one.
    ASSERT_EQ(child.code, engine::testing_hooks::kAtomicWriteAbortExitCode) << child.report;
    const SaveFile::LoadResult result = SaveFile(Main()).Load();
    EXPECT_EQ(result.status, SaveFile::Status::Loaded);
    EXPECT_EQ(result.data, kOld);
    EXPECT_EQ(fs::file_size(Main()), 201U);
    // A leftover temporary file is not treated as damage: the load ignores it and logs nothing.
    EXPECT_EQ(log.Lines().size(), 0U);
    // The half file is only ever under the temporary name, and the next save replaces it.
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.tmp"}));
    // Confirms that the crash came at the intended byte, for example 200 of 201. No backup exists
    // at this point, so the new record is written out before the old one is turned into the
    // backup.
    EXPECT_EQ(fs::file_size(folder / "GameData.dat.tmp"), written);

    ASSERT_TRUE(save.Save(kNew));
    EXPECT_EQ(Content("GameData.dat"), kNew);
    EXPECT_EQ(folder.Names(), (Names{"GameData.dat", "GameData.dat.bak"}));
  }
}

} // namespace
} // namespace game
