/*
 * Digests a folder in two steps: a recursive walk gathers the relative paths, then the sorted
 * files are read one by one into a single running hash. Sorting comes first because the walk
 * returns entries in no fixed order. A failed walk or a file that cannot be opened gives up the
 * whole digest.
 */
#include "engine/content/ContentDigest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace engine::content {
namespace {

class Fnv {
public:
  void Mix(const char* data, std::size_t size) {
    // The cast keeps a byte such as 0xE9 at 233; a signed char would widen to a huge value and
    // change the digest.
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ static_cast<unsigned char>(data[i])) * 1099511628211ULL;
  }
  void Mix(const std::string& text) { Mix(text.data(), text.size() + 1); } // with its terminator, as a separator
  std::uint64_t Value() const { return hash_; }

private:
  std::uint64_t hash_ = 14695981039346656037ULL;
};

} // namespace

std::optional<std::string> ContentDigest(const std::filesystem::path& root, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code code;
  std::vector<std::string> files;
  fs::recursive_directory_iterator walk(root, fs::directory_options::none, code);
  for (; !code && walk != fs::recursive_directory_iterator(); walk.increment(code)) {
    // is_regular_file follows links, so a link to a file needs the second test to be left out.
    if (!walk->is_regular_file(code) || walk->is_symlink(code)) continue;
    if (files.size() >= kMaxDigestFiles) {
      error = fmt::format("content: {} holds more than {} files", root.string(), kMaxDigestFiles);
      return std::nullopt;
    }
    files.push_back(fs::relative(walk->path(), root, code).generic_string());
  }
  if (code) {
    error = fmt::format("content: {} cannot be read: {}", root.string(), code.message());
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  Fnv hash;
  std::array<char, 1 << 16> buffer{};
  for (const std::string& name : files) {
    std::ifstream in(root / name, std::ios::binary);
    if (!in) {
      error = fmt::format("content: {} cannot be read", (root / name).string());
      return std::nullopt;
    }
    hash.Mix(name);
    std::uint64_t size = 0;
    // The last read falls short and ends the loop, but gcount still counts its bytes.
    while (in) {
      in.read(buffer.data(), buffer.size());
      const auto got = static_cast<std::size_t>(in.gcount());
      hash.Mix(buffer.data(), got);
      size += got;
    }
    hash.Mix(fmt::format("{}", size));
  }
  return fmt::format("{:016x}", hash.Value());
}

} // namespace engine::content
