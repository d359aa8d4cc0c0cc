// `shoeshop save show|reset [--data-dir D]`: the saved progress, read as it is or
// written back to the first run's.

#include <iostream>

#include "app/Commands.h"
#include "app/Session.h"
#include "engine/persist/Preferences.h"
#include "game/GameData.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace app {
namespace {

// Reads the save file as it is, without repairing anything.
int ShowSave() {
  const std::string path = game::SaveData::FilePath();
  const game::SaveFile::Inspection seen = game::SaveFile::Inspect(path);
  switch (seen.state) {
  case game::SaveFile::FileState::Missing:
    std::cout << "no save file at " << path << "\n";
    return 1;
  case game::SaveFile::FileState::Unreadable:
    std::cout << path << " cannot be read: " << seen.reason << "\n";
    return 1;
  case game::SaveFile::FileState::Damaged:
    std::cout << path << " is damaged: " << seen.reason << "\n";
    return 1;
  case game::SaveFile::FileState::Good:
    break;
  }
  const game::GameData& data = seen.data;
  std::cout << path << "\n"
            << "CurrentLevel " << data.CurrentLevel << "\nTotalLevelsPlayed " << data.TotalLevelsPlayed
            << "\nGameCoins " << data.GameCoins << "\nSound " << data.Sound << "\nHaptics " << data.Haptics << "\n";
  return 0;
}

int ResetSave() {
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  if (!game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{})) return 1;
  std::cout << "wrote the first-run progress to " << game::SaveData::FilePath() << "\n";
  return 0;
}

} // namespace

int RunSave(const Options& options) {
  if (!UseDataFolder(options.dataDir)) return 2;
  return options.save == "show" ? ShowSave() : ResetSave();
}

} // namespace app
