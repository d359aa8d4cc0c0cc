// The save file's load path, with the input as the save file and a good backup
// beside it, as after any save. Whatever the file holds, loading must keep the
// save file's promises: a file the decoder refuses is never read into progress,
// a damaged file is moved aside whole, never destroyed, and the backup's progress
// is used instead.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/persist/AtomicFile.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameData.h"
#include "game/SaveFile.h"

namespace {
namespace fs = std::filesystem;

const game::GameData kBackup{3, 7, 450, 0, 1};

struct Setup {
  fs::path folder = fuzz::ScratchFolder("save_file");
  fs::path file = folder / "Common.gamedata_1";
  fs::path aside = folder / "Common.gamedata_1.damaged";

  Setup() {
    fuzz::QuietLog();
    fuzz::WriteBytes(engine::BackupPathOf(file), game::EncodeGameData(kBackup));
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setup setup;
  const std::span<const std::uint8_t> input(data, size);
  fuzz::WriteBytes(setup.file, input);

  const game::SaveFile::LoadResult loaded = game::SaveFile(setup.file).Load();
  const game::DecodeResult decoded = game::DecodeGameData(input);
  std::error_code ignored;
  const bool setAside = fs::exists(setup.aside, ignored);

  fuzz::Require(loaded.status == game::SaveFile::Status::Loaded, "a good backup always gives progress");
  if (setAside) {
    const std::vector<std::uint8_t> kept = fuzz::ReadBytes(setup.aside);
    fuzz::Require(std::equal(kept.begin(), kept.end(), input.begin(), input.end()),
                  "a damaged save file is set aside whole");
    fuzz::Require(loaded.data == kBackup, "a damaged save file gives way to its backup");
    fuzz::Require(!decoded.data || size > game::kEncodedGameDataSize, "a save file the decoder accepts is not damaged");
    fs::remove(setup.aside, ignored);
  } else {
    const std::vector<std::uint8_t> left = fuzz::ReadBytes(setup.file);
    fuzz::Require(std::equal(left.begin(), left.end(), input.begin(), input.end()),
                  "a save file that is not set aside is never written over");
    fuzz::Require(decoded.data.has_value(), "a save file the decoder refuses is never read into progress");
    fuzz::Require(loaded.data == *decoded.data, "progress is what the save file holds");
  }
  return 0;
}
