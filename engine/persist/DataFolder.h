#pragma once
// DataFolder: the per-user folder whose files survive restarts (saved progress,
// preferences). The app finds it once at start-up and sets it; a test fixture sets
// a fresh temporary folder instead. Everything that keeps files reads DataFolder().
//
//   std::string error;
//   if (auto folder = engine::LocateDataFolder(options.dataFolder, error)) engine::SetDataFolder(*folder);
//   else { report error; stop }
//
// One folder for the whole process, read and set on the main thread only.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// `given` when not empty, else $XDG_DATA_HOME/shoeshop, else $HOME/.local/share/shoeshop;
// the folder is created (with its parents) when missing. On failure returns nothing
// and says why in `error`, naming the path.
std::optional<std::filesystem::path> LocateDataFolder(const std::string& given, std::string& error);

// [Limit: not empty] Later calls replace the folder (each test sets its own).
void SetDataFolder(std::filesystem::path folder);
// The folder set last; asserts when none was set.
const std::filesystem::path& DataFolder();

} // namespace engine
