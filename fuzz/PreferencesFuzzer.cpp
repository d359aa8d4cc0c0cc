// The preferences file, read as the game reads it at start-up and then written
// back by the first setting the game makes. Whatever the file held, the file the
// store writes must read back as good preferences holding the new value.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "fuzz/FuzzSupport.h"

namespace {
namespace fs = std::filesystem;

struct Setup {
  fs::path folder = fuzz::ScratchFolder("preferences");
  fs::path file = folder / "preferences.json";
  fs::path aside = folder / "preferences.json.damaged";

  Setup() {
    fuzz::QuietLog();
    engine::SetDataFolder(folder);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setup setup;
  fuzz::WriteBytes(setup.file, std::span<const std::uint8_t>(data, size));

  engine::prefs::Reload();
  (void)engine::prefs::GetInt("Sound", 1);
  (void)engine::prefs::HasKey("GameDataAvailable_1");
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  std::error_code ignored;
  fs::remove(setup.aside, ignored);

  engine::prefs::Reload();
  fuzz::Require(engine::prefs::GetInt("GameDataAvailable_1", 0) == 1, "a value set is read back after a restart");
  fuzz::Require(!fs::exists(setup.aside, ignored), "the file the store writes reads back as good preferences");
  return 0;
}
