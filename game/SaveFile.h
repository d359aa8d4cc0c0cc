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
// Keep one SaveFile per path for as long as the game runs: it remembers the last
// progress it read or wrote, and a file that goes missing while the game runs (with
// its backup, or leaving only an older backup) is written again from that, so the
// progress the game holds is never lost to an older one or to the defaults. When
// the progress cannot
// reach the disk (a damaged file that cannot be set aside stays in place and is not
// written over; a folder that refuses writes), the object holds it, and Load gives
// back what it holds rather than the older file, until a save succeeds again.
// A damaged backup that cannot be set aside is kept too: saves then go on without
// replacing it. Each such fault is logged once, not at every save and load.
//
// Faults are logged at error level as "save: ..." lines; none of them throws.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "game/GameData.h"

namespace game {

class SaveFile {
public:
  // A save file is 201 bytes; a larger file is damaged and is not read past this
  // (bytes), so that a huge file or an endless one costs nothing.
  static constexpr std::size_t kReadLimit = 1024;

  explicit SaveFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  // False when the file could not be written (logged); the file on disk then holds
  // the last good save, and this object the new values.
  bool Save(const GameData& data);

  enum class Status { Loaded, Missing };
  struct LoadResult {
    Status status;
    GameData data; // the defaults when Missing
  };
  // Loaded from the file or, when it is damaged or gone, from its backup (which then
  // becomes the file again); Missing when neither holds progress. While this object
  // holds progress that could not be saved, that progress, without reading the disk.
  LoadResult Load();

  // What is at `path`, read as it is without repairing anything.
  enum class FileState { Missing, Good, Unreadable, Damaged };
  struct Inspection {
    FileState state = FileState::Missing;
    GameData data;      // when Good
    std::string reason; // when Unreadable (why it cannot be read) or Damaged (the decoder's reason)
  };
  static Inspection Inspect(const std::filesystem::path& path);

private:
  bool SetAside(const std::filesystem::path& file, std::string_view what, const std::string& reason);
  void ReportOnce(const std::string& key, const std::string& line);

  std::filesystem::path path_;
  std::optional<LoadResult> held_; // newer than the disk; set when the progress could not be written
  std::optional<GameData> known_;  // the last progress read or written through this object
  std::set<std::string> reported_; // faults already in the log, by what they are about
  std::string lastWriteError_;     // the last failed write's message, to log each new one once
};

} // namespace game
