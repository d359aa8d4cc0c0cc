#pragma once
// SaveData: the game's reading and writing of its progress file,
// "<data folder>/Common.gamedata_1".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "game/GameData.h"

namespace game {

class GameManager;

class SaveData {
public:
  // Writes the five progress fields of `gm`. A failed write is logged once; the
  // values are kept in memory, and LoadData gives them back until a write succeeds
  // (so a scene load or the pause page does not bring back older progress).
  static void SaveGameData(const GameManager& gm);
  // Reads the progress. A missing file is logged ("File not Found" and the path)
  // and replaced by the defaults through GameManager::Instance first. Nothing
  // when no progress can be had (defaults could not be written).
  static std::optional<GameData> LoadData();
  // Writes the progress with `level` as the level played next, the rest as the file
  // has it (the first run's when it has none), for a tool that plays a chosen
  // layout. False, having said why, when it cannot be written.
  static bool StartAtLevel(std::int32_t level);

  static std::string FilePath();
};

} // namespace game
