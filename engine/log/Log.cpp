/*
 * Passes log lines to one current sink, held in a pointer that is never null because SetSink swaps
 * nullptr for the stderr sink. The debug switch is tested in Debug alone, so a direct Write at
 * debug level reaches the sink even while the switch is off.
 */
#include "engine/log/Log.h"

#include <cstdio>

namespace engine {
namespace {

class StderrSink final : public LogSink {
public:
  void Write(LogLevel level, std::string_view text) override {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Debug ? "debug: " : "";
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
};

StderrSink stderrSink;
LogSink* currentSink = &stderrSink;
bool debugOn = false;

} // namespace

namespace log {
void Write(LogLevel level, std::string_view text) { currentSink->Write(level, text); }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void Debug(std::string_view text) {
  if (debugOn) Write(LogLevel::Debug, text);
}
void SetDebug(bool on) { debugOn = on; }
bool DebugOn() { return debugOn; }

LogSink* SetSink(LogSink* sink) {
  LogSink* previous = currentSink;
  currentSink = sink != nullptr ? sink : &stderrSink;
  return previous;
}
} // namespace log

// Nested captures must end in reverse order, since each puts back the sink it found.
CaptureSink::CaptureSink() : previous_(log::SetSink(this)) {}
CaptureSink::~CaptureSink() { log::SetSink(previous_); }

void CaptureSink::Write(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

std::vector<std::string> CaptureSink::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const Line& line : lines_) texts.push_back(line.text);
  return texts;
}

bool CaptureSink::Contains(std::string_view text) const {
  for (const Line& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

} // namespace engine
