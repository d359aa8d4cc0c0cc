#include "engine/analytics/DesignService.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace engine::analytics {
namespace {

// Keys stay in the order written, so every line reads seq, call, args.
using Json = nlohmann::ordered_json;

void WriteLine(EventFile& file, std::string_view call, Json arguments, std::string_view mark) {
  Json line = {{"seq", file.NextSequence()}, {"call", call}, {"args", std::move(arguments)}};
  if (!mark.empty()) line[std::string(mark)] = true;
  // Event ids come from game code and may hold any bytes: replace what is not UTF-8
  // rather than throw in the middle of a frame.
  file.Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

DesignService& DesignService::Instance() {
  static DesignService service;
  return service;
}

void DesignService::Configure(const std::filesystem::path& folder, const AnalyticsSettings& settings) {
  file_.emplace(folder, kFileName, std::max<std::size_t>(settings.maxFileBytes, 1), "design service");
  enabled_ = settings.designEnabled;
  toldDropped_ = false;
}

bool DesignService::Accepts(std::string_view call) {
  if (file_ && enabled_) return true;
  if (!toldDropped_)
    log::Info(fmt::format("analytics: design service is {}; '{}' and every later call are dropped",
                          file_ ? "off in the settings" : "not configured", call));
  toldDropped_ = true;
  return false;
}

void DesignService::Initialise() {
  if (!Accepts("Initialise")) return;
  WriteLine(*file_, "Initialise", Json::object(), initialised_ ? "repeat" : "");
  initialised_ = true;
}

void DesignService::SendDesignEvent(std::string_view eventId) { Send(eventId, std::nullopt); }
void DesignService::SendDesignEvent(std::string_view eventId, float value) { Send(eventId, value); }

void DesignService::Send(std::string_view eventId, std::optional<float> value) {
  if (!Accepts("SendDesignEvent")) return;
  Json arguments = {{"eventId", eventId}};
  if (value) arguments["value"] = ReadableNumber(*value);
  WriteLine(*file_, "SendDesignEvent", std::move(arguments), initialised_ ? "" : "beforeInitialise");
}

void DesignService::Reset() {
  file_.reset();
  enabled_ = false;
  initialised_ = false;
  toldDropped_ = false;
}

} // namespace engine::analytics
