#include "game/SaveFile.h"

#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/MoveAside.h"

namespace game {
namespace fs = std::filesystem;

namespace {

struct Reading {
  SaveFile::Inspection seen;
  std::vector<std::uint8_t> bytes; // when Good
};

bool IsDamaged(const Reading& reading) {
  return reading.seen.state == SaveFile::FileState::Unreadable || reading.seen.state == SaveFile::FileState::Damaged;
}

// How a damaged file is described in the log.
std::string DamageOf(const Reading& reading) {
  return reading.seen.state == SaveFile::FileState::Unreadable ? "cannot be read: " + reading.seen.reason
                                                               : reading.seen.reason;
}

std::string WhyUnreadable(const std::error_code& error) {
  if (error == std::errc::is_a_directory) return "it is a folder, not a file";
  if (error == engine::ReadRefusal::TooLarge)
    return fmt::format("it is larger than {} bytes, and a save file is {}", SaveFile::kReadLimit, kEncodedGameDataSize);
  return error.message();
}

Reading Read(const fs::path& path) {
  Reading reading;
  std::error_code error;
  std::optional<std::vector<std::uint8_t>> bytes = engine::ReadWholeFile(path, error, SaveFile::kReadLimit);
  if (!bytes) {
    if (error == std::errc::no_such_file_or_directory) return reading;
    // Unreadable counts as damaged: moving it aside keeps it for the player, whereas
    // a later save would replace it. A FIFO or a link to a device moves aside by
    // name like any file.
    reading.seen.state = SaveFile::FileState::Unreadable;
    reading.seen.reason = WhyUnreadable(error);
    return reading;
  }
  DecodeResult decoded = DecodeGameData(*bytes);
  if (!decoded.data) {
    reading.seen.state = SaveFile::FileState::Damaged;
    reading.seen.reason = std::move(decoded.error);
    return reading;
  }
  reading.seen.state = SaveFile::FileState::Good;
  reading.seen.data = *decoded.data;
  reading.bytes = std::move(*bytes);
  return reading;
}

} // namespace

SaveFile::SaveFile(fs::path path) : path_(std::move(path)) {}

SaveFile::Inspection SaveFile::Inspect(const fs::path& path) { return Read(path).seen; }

void SaveFile::ReportOnce(const std::string& key, const std::string& line) {
  if (reported_.insert(key).second) engine::log::Error(line);
}

// Logs the damage and moves the file aside; false when it had to stay in place.
bool SaveFile::SetAside(const fs::path& file, std::string_view what, const std::string& reason) {
  std::string error;
  if (const std::optional<fs::path> aside = engine::MoveAside(file, error)) {
    engine::log::Error(
        fmt::format("save: {} {} is damaged ({}); moved it to {}", what, file.string(), reason, aside->string()));
    reported_.erase(file.string());
    return true;
  }
  // Tried again at every save, in case the folder mends; said only once.
  const std::string_view outcome =
      file == path_ ? "it is not written over, and the progress is kept in memory until it can be saved"
                    : "saves go on without replacing it";
  ReportOnce(file.string(),
             fmt::format("save: {} {} is damaged ({}) and cannot be set aside ({}); it stays as it is: {}", what,
                         file.string(), reason, error, outcome));
  return false;
}

bool SaveFile::Save(const GameData& data) {
  known_ = data;
  const auto hold = [this, &data] {
    held_ = LoadResult{Status::Loaded, data};
    return false;
  };
  // The file about to be replaced becomes the backup; a damaged one must not take the
  // place of a good backup, nor be lost.
  if (const Reading current = Read(path_); IsDamaged(current))
    if (!SetAside(path_, "the save file", DamageOf(current))) return hold();

  // Keeping a backup replaces the old one, which must not be a damaged file that
  // could not be set aside.
  const fs::path backupPath = engine::BackupPathOf(path_);
  bool keepBackup = true;
  if (const Reading backup = Read(backupPath); IsDamaged(backup))
    keepBackup = SetAside(backupPath, "the backup", DamageOf(backup));

  const std::vector<std::uint8_t> bytes = EncodeGameData(data);
  const engine::WriteOutcome outcome = engine::WriteFileAtomically(path_, bytes, keepBackup);
  if (!outcome.ok) {
    if (outcome.error != lastWriteError_)
      engine::log::Error(fmt::format("save: {}; the progress is kept in memory", outcome.error));
    lastWriteError_ = outcome.error;
    return hold();
  }
  if (held_)
    engine::log::Info(fmt::format("save: {} is written again; nothing held in memory is lost", path_.string()));
  held_.reset();
  lastWriteError_.clear();
  return true;
}

SaveFile::LoadResult SaveFile::Load() {
  if (held_) return *held_;
  const Reading main = Read(path_);
  if (main.seen.state == FileState::Good) {
    known_ = main.seen.data;
    return {Status::Loaded, main.seen.data};
  }
  if (main.seen.state == FileState::Missing && known_) {
    // Removed while the game runs: what this object last read or wrote is the
    // progress the game holds, newer than any backup.
    engine::log::Error(fmt::format("save: {} went missing while the game ran; the progress the game holds is "
                                   "written again",
                                   path_.string()));
    const GameData progress = *known_;
    Save(progress);
    return {Status::Loaded, progress};
  }

  const fs::path backupPath = engine::BackupPathOf(path_);
  const Reading backup = Read(backupPath);
  // A missing file with no backup is a first start; anything else is a loss to recover from.
  if (main.seen.state == FileState::Missing && backup.seen.state == FileState::Missing) return {Status::Missing, {}};

  bool nameFree = main.seen.state == FileState::Missing; // nothing left under the main name to lose
  if (IsDamaged(main))
    nameFree = SetAside(path_, "the save file", DamageOf(main));
  else
    engine::log::Error(fmt::format("save: {} is missing but its backup is there", path_.string()));

  if (backup.seen.state != FileState::Good) {
    bool backupStays = false;
    if (IsDamaged(backup))
      backupStays = !SetAside(backupPath, "the backup", DamageOf(backup));
    else
      engine::log::Error(fmt::format("save: there is no backup {}", backupPath.string()));
    engine::log::Error("save: starting without saved progress");
    const LoadResult none{Status::Missing, {}};
    // A damaged file stays where it is: loading again would only say all this again.
    if (!nameFree || backupStays) held_ = none;
    return none;
  }

  engine::log::Error(fmt::format("save: using the backup {}", backupPath.string()));
  const LoadResult restored{Status::Loaded, backup.seen.data};
  known_ = backup.seen.data;
  // The restore must not write over a damaged file that could not be set aside.
  if (!nameFree) {
    held_ = restored;
  } else if (const engine::WriteOutcome written = engine::WriteFileAtomically(path_, backup.bytes, false);
             !written.ok) {
    engine::log::Error(fmt::format("save: could not restore the backup: {}", written.error));
    held_ = restored;
  }
  return restored;
}

} // namespace game
