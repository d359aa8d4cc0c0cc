#pragma once
// How both services write one call as a line of their event file. Internal: only
// the services' source files include it, and they parse and write JSON anyway.

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/analytics/EventFile.h"

namespace engine::analytics {

// Keys stay in the order written, so every line reads seq, call, args.
using EventJson = nlohmann::ordered_json;

// Appends {"seq": n, "call": call, "args": arguments} and, when `flag` is not
// empty, `flag: true`.
inline void WriteCall(EventFile& file, std::string_view call, EventJson arguments, std::string_view flag = {}) {
  EventJson line = {{"seq", file.NextSequence()}, {"call", call}, {"args", std::move(arguments)}};
  if (!flag.empty()) line[std::string(flag)] = true;
  // Names come from game code and may hold any bytes: replace what is not UTF-8
  // rather than throw in the middle of a frame.
  file.Append(line.dump(-1, ' ', false, EventJson::error_handler_t::replace));
}

} // namespace engine::analytics
