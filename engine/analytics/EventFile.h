#pragma once
// EventFile: one service's readable record of what the game sent it, one JSON
// object a line, so a designer can read it with any text tool while the game runs.
//
// Size bound: a line that would take the file past its limit first moves the file to
// "<name>.1" (replacing an older one) and starts a fresh file, so each service keeps at
// most about twice its limit on disk. A single line longer than the limit still gets
// written, alone in a fresh file.
//
// Every append opens, writes and closes the file: nothing sits in a buffer when the game
// stops, and a designer may delete the file at any time. Nothing here throws: the first
// failed write logs one error line, later failures stay quiet until a write succeeds
// again, and the game goes on without the lost lines (their sequence numbers show the gap).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::analytics {

class EventFile {
public:
  // `owner` names the service in log lines. The folder is made on the first append when missing.
  // [Limit: maxBytes > 0]
  EventFile(std::filesystem::path folder, std::string_view fileName, std::size_t maxBytes, std::string owner);

  const std::filesystem::path& Path() const { return path_; }

  // Numbers every line the service means to write, from 1, failed ones included.
  std::uint64_t NextSequence() { return ++sequence_; }

  // `line` is one JSON object without the line break. Returns whether it reached the file.
  bool Append(std::string_view line);

private:
  bool Fail(std::string_view why);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::filesystem::path rotated_;
  std::size_t maxBytes_;
  std::string owner_;
  std::uint64_t sequence_ = 0;
  bool failing_ = false;
};

// The lines of an event file, without their line breaks; none when the file is missing.
std::vector<std::string> ReadEventLines(const std::filesystem::path& file);

// A float as it would be typed: 0.1F is written 0.1, not 0.10000000149011612.
double ReadableNumber(float value);

} // namespace engine::analytics
