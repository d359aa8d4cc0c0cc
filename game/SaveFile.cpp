#include "game/SaveFile.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/MoveAside.h"

namespace game {
namespace fs = std::filesystem;

namespace {

enum class FileState { Missing, Good, Damaged };

struct Reading {
  FileState state = FileState::Missing;
  std::vector<std::uint8_t> bytes;
  GameData data;
  std::string reason; // why it is damaged
};

Reading Read(const fs::path& path) {
  Reading reading;
  std::error_code error;
  std::optional<std::vector<std::uint8_t>> bytes = engine::ReadWholeFile(path, error);
  if (!bytes) {
    if (error == std::errc::no_such_file_or_directory) return reading;
    // Unreadable counts as damaged: moving it aside keeps it for the player, whereas
    // a later save would replace it.
    reading.state = FileState::Damaged;
    reading.reason = fmt::format("cannot be read: {}", error.message());
    return reading;
  }
  DecodeResult decoded = DecodeGameData(*bytes);
  if (!decoded.data) {
    reading.state = FileState::Damaged;
    reading.reason = std::move(decoded.error);
    return reading;
  }
  reading.state = FileState::Good;
  reading.bytes = std::move(*bytes);
  reading.data = *decoded.data;
  return reading;
}

// Logs the damage and moves the file aside; false when it had to stay in place.
bool SetAside(const fs::path& path, std::string_view what, const std::string& reason) {
  std::string error;
  if (const std::optional<fs::path> aside = engine::MoveAside(path, error)) {
    engine::log::Error(
        fmt::format("save: {} {} is damaged ({}); moved it to {}", what, path.string(), reason, aside->string()));
    return true;
  }
  engine::log::Error(
      fmt::format("save: {} {} is damaged ({}); it stays in place: {}", what, path.string(), reason, error));
  return false;
}

} // namespace

SaveFile::SaveFile(fs::path path) : path_(std::move(path)) {}

bool SaveFile::Save(const GameData& data) {
  // The file about to be replaced becomes the backup; a damaged one must not take the
  // place of a good backup, nor be lost.
  if (const Reading current = Read(path_); current.state == FileState::Damaged) {
    if (!SetAside(path_, "the save file", current.reason)) {
      engine::log::Error(
          fmt::format("save: could not write {}: the damaged file could not be set aside", path_.string()));
      return false;
    }
  }
  const std::vector<std::uint8_t> bytes = EncodeGameData(data);
  const engine::WriteOutcome outcome = engine::WriteFileAtomically(path_, bytes, true);
  if (!outcome.ok) {
    engine::log::Error("save: " + outcome.error);
    return false;
  }
  return true;
}

SaveFile::LoadResult SaveFile::Load() {
  const Reading main = Read(path_);
  if (main.state == FileState::Good) return {Status::Loaded, main.data};

  const fs::path backupPath = engine::BackupPathOf(path_);
  const Reading backup = Read(backupPath);
  // A missing file with no backup is a first start; anything else is a loss to recover from.
  if (main.state == FileState::Missing && backup.state == FileState::Missing) return {Status::Missing, {}};

  bool nameFree = main.state == FileState::Missing; // nothing left under the main name to lose
  if (main.state == FileState::Damaged)
    nameFree = SetAside(path_, "the save file", main.reason);
  else
    engine::log::Error(fmt::format("save: {} is missing but its backup is there", path_.string()));

  if (backup.state != FileState::Good) {
    if (backup.state == FileState::Damaged)
      SetAside(backupPath, "the backup", backup.reason);
    else
      engine::log::Error(fmt::format("save: there is no backup {}", backupPath.string()));
    engine::log::Error("save: starting without saved progress");
    return {Status::Missing, {}};
  }

  engine::log::Error(fmt::format("save: using the backup {}", backupPath.string()));
  // The restore must not write over a damaged file that could not be set aside.
  if (nameFree) {
    const engine::WriteOutcome restored = engine::WriteFileAtomically(path_, backup.bytes, false);
    if (!restored.ok) engine::log::Error(fmt::format("save: could not restore the backup: {}", restored.error));
  }
  return {Status::Loaded, backup.data};
}

} // namespace game
