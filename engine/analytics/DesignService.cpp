/*
 * Records design events as lines of a local file through one shared object. Configure creates the
 * file object and sets the on/off switch; each call that writes passes Accepts first, which is
 * what makes dereferencing file_ afterwards valid. Initialise sets a flag that decides how lines
 * are marked and does not hold events back.
 */
#include "engine/analytics/DesignService.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/analytics/EventLine.h"
#include "engine/log/Log.h"

namespace engine::analytics {

DesignService& DesignService::Instance() {
  static DesignService service;
  return service;
}

void DesignService::Configure(const std::filesystem::path& folder, const AnalyticsSettings& settings) {
  // Settings built in code skip the loader's range check, so a limit of 0 is raised to 1 before
  // EventFile can assert on it.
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
  // Written before the flag is set; the other way round, the first call would be marked as a
  // repeat.
  WriteCall(*file_, "Initialise", EventJson::object(), initialised_ ? "repeat" : "");
  initialised_ = true;
}

void DesignService::SendDesignEvent(std::string_view eventId) { Send(eventId, std::nullopt); }
void DesignService::SendDesignEvent(std::string_view eventId, float value) { Send(eventId, value); }

void DesignService::Send(std::string_view eventId, std::optional<float> value) {
  if (!Accepts("SendDesignEvent")) return;
  EventJson arguments = {{"eventId", eventId}};
  if (value) arguments["value"] = ReadableNumber(*value);
  WriteCall(*file_, "SendDesignEvent", std::move(arguments), initialised_ ? "" : "beforeInitialise");
}

void DesignService::Reset() {
  file_.reset();
  enabled_ = false;
  initialised_ = false;
  toldDropped_ = false;
}

} // namespace engine::analytics
