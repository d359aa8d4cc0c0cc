/*
 * Checks what the game does with its save file at start: none there, a readable one, one with a
 * level outside the layouts, a damaged one, and a folder that cannot be written. Each test
 * prepares the file first, since the game reads it while Start loads the scene, and then compares
 * the manager's values, the log and the files on disk. Tests with several cases start the scene
 * again in the same fixture and clear the log in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Listener.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/SaveFile.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using GameStart = GameTest;

TEST_F(GameStart, FirstRunWritesTheDefaultsLogsInOrderAndPlaysLevelOne) {
  Start();
  // The superset match ignores order and allows other lines, so the order is checked separately
  // below.
  EXPECT_THAT(log.Texts(), ::testing::IsSupersetOf(std::vector<std::string>{"File not Found" + SavePath().string(),
                                                                            "Default Game Data Pushed",
                                                                            "CurrentLevel : 1---GameCoins : 0"}));
  // Cutting to 14 characters leaves "File not Found" without the path, which differs from run to
  // run, and shortens the other two to prefixes that still tell them apart.
  std::vector<std::string> order;
  for (const auto& line : log.Lines())
    if (line.text.starts_with("File not Found") || line.text == "Default Game Data Pushed" ||
        line.text.starts_with("CurrentLevel : "))
      order.push_back(line.text.substr(0, 14));
  EXPECT_THAT(order, ElementsAre("File not Found", "Default Game D", "CurrentLevel :"));
  EXPECT_EQ(fs::file_size(SavePath()), 201U);
  EXPECT_EQ(ReadSave(), (GameData{1, 1, 0, 1, 1}));
  EXPECT_EQ(engine::prefs::GetInt("GameDataAvailable_1", 0), 1);
  ASSERT_TRUE(LevelController::Instance);
  EXPECT_EQ(LevelController::Instance->Object().Name(), "Level1");
  EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level 1");
  EXPECT_TRUE(ShownAt("Canvas/IngamePage"));
  EXPECT_TRUE(GameManager::GameRunning);
  EXPECT_TRUE(GameManager::RunTimer);
}

TEST_F(GameStart, SavedProgressIsReadBackWhateverTheValues) {
  // The fields are layout, levels played, coins, sound and haptics. The smallest 32-bit value is
  // written as -2147483647 - 1 because the literal 2147483648 does not fit an int before the minus
  // is applied.
  const GameData cases[] = {{2, 7, 450, 0, 1}, {3, 123456, -2147483647 - 1, 1, 0}, {1, 2147483647, 2147483647, 5, -3}};
  for (const GameData& saved : cases) {
    SCOPED_TRACE(saved.TotalLevelsPlayed);
    WriteSave(saved);
    log.Clear();
    Start();
    const GameManager& manager = *GameManager::Instance;
    EXPECT_EQ(
        (GameData{manager.CurrentLevel, manager.TotalLevelsPlayed, manager.GameCoins, manager.Sound, manager.Haptics}),
        saved);
    EXPECT_TRUE(log.Contains("CurrentLevel : " + std::to_string(saved.CurrentLevel) +
                             "---GameCoins : " + std::to_string(saved.GameCoins)));
    EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level " + std::to_string(saved.TotalLevelsPlayed));
    // Sound 0 gives volume 0, while 1 and 5 both give 1: a value of one or more counts as on.
    EXPECT_EQ(engine::audio::ListenerVolume(), saved.Sound >= 1 ? 1.0F : 0.0F);
    EXPECT_FALSE(log.Contains("File not Found"));
  }
}

TEST_F(GameStart, ASavedLevelOutsideTheLayoutsIsLoggedAndPlaysWhereTheLoopWouldGo) {
  struct Case {
    std::int32_t saved;
    const char* layout;
    std::int32_t corrected;
  };
  // Values below 1 become 1, but 11 becomes 2: going past the tenth layout leads back to the
  // second, as winning the last layout does.
  for (const Case& c : {Case{0, "Level1", 1}, Case{-4, "Level1", 1}, Case{11, "Level2", 2}}) {
    SCOPED_TRACE(c.saved);
    WriteSave({c.saved, 5, 10, 1, 1});
    log.Clear();
    Start();
    EXPECT_TRUE(log.Contains("saved CurrentLevel " + std::to_string(c.saved) + " is outside the 10 layouts"));
    EXPECT_EQ(LevelController::Instance->Object().Name(), c.layout);
    EXPECT_EQ(GameManager::Instance->CurrentLevel, c.corrected) << "corrected in memory, saved with the next save";
  }
}

TEST_F(GameStart, ADamagedSaveIsMovedAsideAndTheBackupLoaded) {
  SaveFile(SavePath()).Save({2, 4, 300, 1, 1});
  SaveFile(SavePath()).Save({3, 5, 450, 1, 1}); // the first one is now the backup
  {
    // The inner block closes the stream, so the short content is on disk before Start reads it.
    std::ofstream cut(SavePath(), std::ios::binary | std::ios::trunc);
    cut << "half a save";
  }
  Start();
  const GameManager& manager = *GameManager::Instance;
  // 4 and 300 belong to the first save; 5 and 450 would mean that the damaged file had been read
  // after all.
  EXPECT_EQ(manager.TotalLevelsPlayed, 4) << "progress comes from the backup, not the defaults";
  EXPECT_EQ(manager.GameCoins, 300);
  EXPECT_FALSE(log.Contains("Default Game Data Pushed"));
  EXPECT_TRUE(fs::exists(SavePath().string() + ".damaged"));
  bool errorNamesThePath = false;
  for (const auto& line : log.Lines())
    errorNamesThePath |=
        line.level == engine::LogLevel::Error && line.text.find(SavePath().string()) != std::string::npos;
  EXPECT_TRUE(errorNamesThePath);
}

TEST_F(GameStart, ADamagedSaveWithoutABackupTakesTheFirstRunPath) {
  {
    std::ofstream other(SavePath(), std::ios::binary);
    // The file has the same 201 bytes as a real save, so its length alone does not give it away.
    // It is written directly and not through SaveFile, so no backup exists.
    other << std::string(201, '\x07');
  }
  Start();
  EXPECT_TRUE(log.Contains("Default Game Data Pushed"));
  EXPECT_TRUE(fs::exists(SavePath().string() + ".damaged")) << "the damaged file is kept, not destroyed";
  EXPECT_EQ(ReadSave(), (GameData{1, 1, 0, 1, 1}));
}

TEST_F(GameStart, AFailedWriteIsLoggedAndPlayGoesOnWithTheValuesInMemory) {
  // A file where the folder should be: no write can succeed, whoever runs the test.
  const fs::path blocked = dataFolder / "blocked";
  std::ofstream(blocked) << "not a folder";
  // Redirected after the fixture has set its own folder and before Start, so that the first run's
  // default save is the write that fails.
  engine::SetDataFolder(blocked);
  Start();
  EXPECT_TRUE(log.Contains("could not write"));
  EXPECT_EQ(GameManager::Instance->CurrentLevel, 1);
  EXPECT_TRUE(GameManager::GameRunning);
}

} // namespace
} // namespace game::testing
