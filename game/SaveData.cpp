#include "game/SaveData.h"

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "game/GameManager.h"
#include "game/SaveFile.h"

namespace game {

namespace {

// One SaveFile for the game's path, so that progress it could not write, and the faults
// it has already logged, outlive each call; a new data folder (each test's) gets its own.
SaveFile& GameSaveFile() {
  static std::optional<SaveFile> file;
  const std::filesystem::path path = SaveData::FilePath();
  if (!file || file->Path() != path) file.emplace(path);
  return *file;
}

} // namespace

std::string SaveData::FilePath() { return engine::DataFolder().string() + "/Common.gamedata_1"; }

bool SaveData::StartAtLevel(std::int32_t level) {
  const std::string path = FilePath();
  const SaveFile::Inspection seen = SaveFile::Inspect(path);
  GameData progress = seen.state == SaveFile::FileState::Good ? seen.data : GameData{};
  progress.CurrentLevel = level;
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  return SaveFile(path).Save(progress);
}

void SaveData::SaveGameData(const GameManager& gm) {
  GameData data;
  data.CurrentLevel = gm.CurrentLevel;
  data.TotalLevelsPlayed = gm.TotalLevelsPlayed;
  data.GameCoins = gm.GameCoins;
  data.Sound = gm.Sound;
  data.Haptics = gm.Haptics;
  GameSaveFile().Save(data);
}

std::optional<GameData> SaveData::LoadData() {
  SaveFile& file = GameSaveFile();
  SaveFile::LoadResult result = file.Load();
  if (result.status == SaveFile::Status::Missing) {
    engine::log::Error("File not Found" + file.Path().string());
    GameManager* manager = GameManager::Instance.Get();
    if (manager == nullptr) return std::nullopt;
    manager->DefaultGameData();
    result = GameSaveFile().Load();
  }
  if (result.status == SaveFile::Status::Loaded) return result.data;
  return std::nullopt;
}

} // namespace game
