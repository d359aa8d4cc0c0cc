// The preferences file, read as the game reads it at start-up and then written
// back by the first setting the game makes. Whatever the file held, the file the
// store writes must read back as good preferences holding the new value and every
// value read before it.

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

  // Stands for "no such key": a file holding exactly this reads back the same anyway.
  constexpr int kAbsent = -123456789;
  engine::prefs::Reload();
  const int sound = engine::prefs::GetInt("Sound", kAbsent);
  const int haptics = engine::prefs::GetInt("Haptics", kAbsent);
  (void)engine::prefs::HasKey("GameDataAvailable_1");
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  std::error_code ignored;
  fs::remove(setup.aside, ignored);

  engine::prefs::Reload();
  fuzz::Require(engine::prefs::GetInt("GameDataAvailable_1", 0) == 1, "a value set is read back after a restart");
  fuzz::Require(!fs::exists(setup.aside, ignored), "the file the store writes reads back as good preferences");
  fuzz::Require(engine::prefs::GetInt("Sound", kAbsent) == sound &&
                    engine::prefs::GetInt("Haptics", kAbsent) == haptics,
                "setting one value keeps the others");
  return 0;
}
