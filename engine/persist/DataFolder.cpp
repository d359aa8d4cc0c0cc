/*
 * Chooses the folder the process keeps its files in, creates it and remembers it. LocateDataFolder
 * finds and creates the folder but stores nothing; its caller hands the result to SetDataFolder,
 * and DataFolder then returns a reference to the stored path. Locating and setting therefore come
 * before the first read.
 */
#include "engine/persist/DataFolder.h"

#include <cassert>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

// A static inside the function is built on first use, so it is ready even if another file's static
// initialiser asks for it.
std::optional<fs::path>& CurrentFolder() {
  static std::optional<fs::path> folder;
  return folder;
}

// An unset or empty variable counts as absent; so does a relative one, which would
// move the player's progress with the working directory.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

} // namespace

std::optional<fs::path> LocateDataFolder(const std::string& given, std::string& error) {
  fs::path folder;
  if (!given.empty()) {
    folder = given;
  } else if (std::optional<fs::path> xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) {
    folder = *xdg / "shoeshop";
  } else if (std::optional<fs::path> home = AbsoluteFromEnvironment("HOME")) {
    folder = *home / ".local" / "share" / "shoeshop";
  } else {
    error = "data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path; name a data folder explicitly";
    return std::nullopt;
  }

  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    error = fmt::format("data folder {} cannot be created: {}", folder.string(), failure.message());
    return std::nullopt;
  }
  // Asked separately, so whatever create_directories reported, a path that is not a directory is
  // refused; a query that fails gives false and ends here too.
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) {
    error = fmt::format("data folder {} is not a folder", folder.string());
    return std::nullopt;
  }
  return folder;
}

void SetDataFolder(fs::path folder) {
  assert(!folder.empty() && "SetDataFolder: give the folder found by LocateDataFolder (or a test's own folder)");
  CurrentFolder() = std::move(folder);
}

const fs::path& DataFolder() {
  static const fs::path none;
  assert(CurrentFolder().has_value() &&
         "DataFolder: no data folder yet; call engine::SetDataFolder(...) at start-up (or in the test fixture)");
  // Where asserts are compiled out, an unset folder gives an empty path rather than a read of an
  // empty optional.
  return CurrentFolder() ? *CurrentFolder() : none;
}

} // namespace engine
