#pragma once
// The engine log: one stream of lines, each at info or error level, and debug
// lines (device chatter a player never needs: each rumble pulse, start-up timings)
// that reach the sink only while debug lines are switched on.
//
// Lines go to a sink; the default sink writes to stderr. Tests install a
// CaptureSink to read back what was logged. Game code logs plain texts that other
// tools and tests match exactly, so the sink adds nothing to the text itself.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error, Debug };

class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

namespace log {
void Info(std::string_view text);
void Error(std::string_view text);
// Dropped unless SetDebug(true); off at start.
void Debug(std::string_view text);
void SetDebug(bool on);
bool DebugOn();
void Write(LogLevel level, std::string_view text);

// Replaces the sink; nullptr restores the stderr sink. The caller keeps ownership
// and must restore the previous sink before the new one dies (CaptureSink does).
LogSink* SetSink(LogSink* sink);
} // namespace log

// Records every line in memory while alive; restores the previous sink on exit.
class CaptureSink final : public LogSink {
public:
  struct Line {
    LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
  };

  CaptureSink();
  ~CaptureSink() override;
  CaptureSink(const CaptureSink&) = delete;
  CaptureSink& operator=(const CaptureSink&) = delete;

  void Write(LogLevel level, std::string_view text) override;

  const std::vector<Line>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

private:
  std::vector<Line> lines_;
  LogSink* previous_;
};

} // namespace engine
