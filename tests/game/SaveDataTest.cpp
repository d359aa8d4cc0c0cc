#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/MoveAside.h"
#include "game/GameManager.h"
#include "game/SaveData.h"
#include "tests/engine/persist/PersistFixture.h"

namespace game {
namespace {

using engine::testing::Bytes;
using engine::testing::BytesOf;
using engine::testing::TempFolder;
using engine::testing::WriteBytes;

// The game saves through SaveData, one call at a time: what a call could not write
// must still be there for the next call's read.
TEST(SaveData, ProgressThatCannotBeWrittenIsWhatTheNextLoadGives) {
  TempFolder folder;
  engine::SetDataFolder(folder.Path());
  engine::CaptureSink log;
  const std::string path = SaveData::FilePath();
  WriteBytes(path, Bytes("a damaged save"));
  for (int number = 0; number < engine::kAsideNameCount; ++number)
    WriteBytes(path + (number == 0 ? std::string(".damaged") : fmt::format(".damaged.{}", number)), Bytes("x"));

  GameManager manager; // only its progress fields are read
  manager.Sound = 1;
  manager.Haptics = 0;
  for (const std::int32_t level : {3, 4}) {
    SCOPED_TRACE(level);
    manager.CurrentLevel = level;
    manager.TotalLevelsPlayed = level + 10;
    manager.GameCoins = level * 150;
    SaveData::SaveGameData(manager);

    const std::optional<GameData> loaded = SaveData::LoadData();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, (GameData{level, level + 10, level * 150, 1, 0}));
  }
  EXPECT_EQ(BytesOf(path), Bytes("a damaged save"));
  EXPECT_EQ(log.Lines().size(), 1U) << ::testing::PrintToString(log.Texts());
}

} // namespace
} // namespace game
