#pragma once
// Moves a damaged file out of the way without destroying anything: `<path>.damaged`,
// or `<path>.damaged.1`, `.2`, ... when earlier ones are kept there, so the player's
// data can still be recovered by hand after the game has started afresh.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// How many names are tried, `.damaged` and `.damaged.1` to `.damaged.999`: far more than
// a player's folder would ever gather; the bound keeps a broken folder from looping.
inline constexpr int kAsideNameCount = 1000;

// The new name, or nothing with the reason in `error` (the file then stays where it is).
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& error);

} // namespace engine
