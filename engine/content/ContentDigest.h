#pragma once
// ContentDigest: one short text that changes when any file of a content folder
// changes, so a game record can tell whether it is played back with the content
// it was made with. FNV-1a (64 bits) over every regular file under the folder, in
// the order of their paths relative to it: each path, its bytes and its size.
// Links inside the folder are not followed (the folder itself may be one).
//
// At most kMaxFiles files; a folder with more, or one that cannot be read, gives
// nothing and says why in `error`.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine::content {

inline constexpr std::size_t kMaxDigestFiles = 10'000;

// Sixteen hex digits.
std::optional<std::string> ContentDigest(const std::filesystem::path& root, std::string& error);

} // namespace engine::content
