#include "game/SaveData.h"

#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "game/GameManager.h"
#include "game/SaveFile.h"

namespace game {

std::string SaveData::FilePath() { return engine::DataFolder().string() + "/Common.gamedata_1"; }

void SaveData::SaveGameData(const GameManager& gm) {
  GameData data;
  data.CurrentLevel = gm.CurrentLevel;
  data.TotalLevelsPlayed = gm.TotalLevelsPlayed;
  data.GameCoins = gm.GameCoins;
  data.Sound = gm.Sound;
  data.Haptics = gm.Haptics;
  SaveFile(FilePath()).Save(data);
}

std::optional<GameData> SaveData::LoadData() {
  const std::string path = FilePath();
  SaveFile::LoadResult result = SaveFile(path).Load();
  if (result.status == SaveFile::Status::Missing) {
    engine::log::Error("File not Found" + path);
    GameManager* manager = GameManager::Instance.Get();
    if (manager == nullptr) return std::nullopt;
    manager->DefaultGameData();
    result = SaveFile(path).Load();
  }
  if (result.status == SaveFile::Status::Loaded) return result.data;
  return std::nullopt;
}

} // namespace game
