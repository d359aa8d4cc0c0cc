/*
 * Appends lines to a size-limited file, keeps one older file beside it, and reads such files back.
 * Append prepares the folder, rotates, opens and writes in that order, and a step that fails
 * leaves through Fail, which logs only the first of a run of failures.
 */
#include "engine/analytics/EventFile.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine::analytics {
namespace fs = std::filesystem;

EventFile::EventFile(fs::path folder, std::string_view fileName, std::size_t maxBytes, std::string owner)
    : folder_(std::move(folder)), maxBytes_(maxBytes), owner_(std::move(owner)) {
  assert(maxBytes > 0 && "EventFile: give a size limit of at least one byte");
  path_ = folder_ / fileName;
  rotated_ = path_;
  // += extends the file name, where / would add a path level, so both files share a folder.
  rotated_ += ".1";
}

bool EventFile::Append(std::string_view line) {
  // An empty folder would put the file wherever the game happens to run from.
  if (folder_.empty()) return Fail("no folder was given");
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return Fail(fmt::format("cannot make the folder {}: {}", folder_.string(), error.message()));

  const std::uintmax_t size = fs::file_size(path_, error);
  // A file that does not exist yet makes file_size fail, which counts as empty.
  const std::uintmax_t current = error ? 0 : size;
  // The 1 is the line break. With a limit of 100, a 90-byte file still takes a 9-byte line, but a
  // 10-byte line makes 101 and rotates first.
  if (current > 0 && current + line.size() + 1 > maxBytes_) {
    fs::rename(path_, rotated_, error);
    if (error) return Fail(fmt::format("cannot move {} to {}: {}", path_.string(), rotated_.string(), error.message()));
  }

  // Cleared so that a code left by some earlier call is not reported as the reason.
  errno = 0;
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  if (!out) {
    const int code = errno;
    return Fail(fmt::format("cannot open {}{}", path_.string(),
                            code != 0 ? ": " + std::generic_category().message(code) : std::string()));
  }
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.put('\n');
  out.close();
  // Tested after close, because buffered bytes may reach the disk, and fail, only then.
  if (!out) return Fail(fmt::format("cannot write {}", path_.string()));
  failing_ = false;
  return true;
}

bool EventFile::Fail(std::string_view why) {
  if (!failing_)
    log::Error(fmt::format("analytics: {}: {}; its events are dropped until the file can be written", owner_, why));
  failing_ = true;
  return false;
}

std::vector<std::string> ReadEventLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

double ReadableNumber(float value) {
  char text[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float.
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  double readable = static_cast<double>(value);
  if (written.ec == std::errc()) std::from_chars(std::begin(text), written.ptr, readable);
  return readable;
}

} // namespace engine::analytics
