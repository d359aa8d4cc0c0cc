/*
 * Renames a file to the first free name in a numbered series and returns that name. Each candidate
 * is checked before the rename, because a rename can replace an existing file without a word.
 */
#include "engine/persist/MoveAside.h"

#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace fs = std::filesystem;

std::optional<fs::path> MoveAside(const fs::path& path, std::string& error) {
  for (int number = 0; number < kAsideNameCount; ++number) {
    fs::path aside = path;
    aside += number == 0 ? std::string(".damaged") : fmt::format(".damaged.{}", number);
    std::error_code failure;
    // symlink_status: a dangling link at the name is still a name in use.
    const bool taken = fs::exists(fs::symlink_status(aside, failure));
    // "Not found" is the answer hoped for; after another error nobody knows whether the name is
    // free, so the search stops.
    if (failure && failure != std::errc::no_such_file_or_directory) {
      error = fmt::format("cannot check {}: {}", aside.string(), failure.message());
      return std::nullopt;
    }
    if (taken) continue;
    fs::rename(path, aside, failure);
    if (failure) {
      error = fmt::format("cannot move {} to {}: {}", path.string(), aside.string(), failure.message());
      return std::nullopt;
    }
    return aside;
  }
  error = fmt::format("cannot move {} aside: {}.damaged to .damaged.{} are all taken", path.string(), path.string(),
                      kAsideNameCount - 1);
  return std::nullopt;
}

} // namespace engine
