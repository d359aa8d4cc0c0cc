#pragma once
// SaveFile: the player's progress on disk, with recovery. Every save replaces the
// file whole (see engine/persist/AtomicFile.h) and keeps the previous good file as
// `<path>.bak`; a damaged file is never read into progress and never destroyed:
// it is moved aside to `<path>.damaged` (or `.damaged.1`, `.2`, ...) and the backup
// is used instead.
//
//   game::SaveFile save(engine::DataFolder() / "GameData.dat");
//   game::GameData progress = save.Load().data;   // defaults when there is none
//   ...
//   if (!save.Save(progress)) { /* logged; play on with the values in memory */ }
//
// Faults are logged at error level as "save: ..." lines; none of them throws.

#include <filesystem>

#include "game/GameData.h"

namespace game {

class SaveFile {
public:
  explicit SaveFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  // False when the file could not be written (logged); the file on disk then holds
  // the last good save.
  bool Save(const GameData& data);

  enum class Status { Loaded, Missing };
  struct LoadResult {
    Status status;
    GameData data; // the defaults when Missing
  };
  // Loaded from the file or, when it is damaged or gone, from its backup (which then
  // becomes the file again); Missing when neither holds progress.
  LoadResult Load();

private:
  std::filesystem::path path_;
};

} // namespace game
