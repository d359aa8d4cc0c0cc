/*
 * Records social events in a local file and imitates a service that takes some frames to start.
 * Initialise only arms a countdown; Step runs it down, sets the started flag, writes the line and
 * calls back. Events pass Started, which goes through Accepts, so file_ is present by the time
 * they are written.
 */
#include "engine/analytics/SocialService.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/analytics/EventLine.h"
#include "engine/log/Log.h"

namespace engine::analytics {

SocialService& SocialService::Instance() {
  static SocialService service;
  return service;
}

void SocialService::Configure(const std::filesystem::path& folder, const AnalyticsSettings& settings) {
  file_.emplace(folder, kFileName, std::max<std::size_t>(settings.maxFileBytes, 1), "social service");
  enabled_ = settings.socialEnabled;
  initFrames_ = std::max(settings.socialInitFrames, 0);
  toldDropped_ = false;
  toldEarly_ = false;
}

bool SocialService::Accepts(std::string_view call) {
  if (file_ && enabled_) return true;
  if (!toldDropped_)
    log::Info(fmt::format("analytics: social service is {}; '{}' and every later call are dropped",
                          file_ ? "off in the settings" : "not configured", call));
  toldDropped_ = true;
  return false;
}

bool SocialService::Started(std::string_view call) {
  // Comes first so that a call with nowhere to go is not reported as merely early, which would use
  // up that one notice.
  if (!Accepts(call)) return false;
  if (initialised_) return true;
  if (!toldEarly_)
    log::Info(
        fmt::format("analytics: social service has not started; '{}' and later calls before then are dropped", call));
  toldEarly_ = true;
  return false;
}

void SocialService::Initialise(std::function<void()> onComplete) {
  if (!Accepts("Initialise")) return;
  // Stored before the pending test: a second request with 10 steps left replaces the callback,
  // which then runs after those 10.
  onComplete_ = std::move(onComplete);
  if (pending_) return;
  pending_ = true;
  stepsLeft_ = initialised_ ? 1 : std::max(initFrames_, 1);
}

void SocialService::Step() {
  // The short circuit keeps the count still while nothing is pending. From 3, the steps leave 2, 1
  // and 0, and the third one completes the start.
  if (!pending_ || --stepsLeft_ > 0) return;
  pending_ = false;
  const bool repeat = initialised_;
  initialised_ = true;
  // Configure may have switched the service off since the start was requested, so this is tested
  // again.
  if (file_ && enabled_) WriteCall(*file_, "Initialise", EventJson::object(), repeat ? "repeat" : "");
  // Moved out first: the callback may ask to initialise again, or reset the service.
  std::function<void()> done = std::exchange(onComplete_, nullptr);
  // Runs last, with the started flag already set, so an event sent from the callback gets past
  // Started's check of it.
  if (done) done();
}

void SocialService::RecordActivation() {
  if (Started("RecordActivation")) WriteCall(*file_, "RecordActivation", EventJson::object());
}

void SocialService::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                const std::map<std::string, std::int32_t, std::less<>>& parameters) {
  if (!Started("LogAppEvent")) return;
  EventJson arguments = {{"name", name}};
  if (valueToSum) arguments["valueToSum"] = ReadableNumber(*valueToSum);
  // Set even for an empty map, so the key appears as {} in such a line.
  arguments["parameters"] = EventJson::object();
  for (const auto& [key, value] : parameters) arguments["parameters"][key] = value;
  WriteCall(*file_, "LogAppEvent", std::move(arguments));
}

void SocialService::Reset() {
  file_.reset();
  enabled_ = false;
  initFrames_ = 0;
  initialised_ = false;
  pending_ = false;
  stepsLeft_ = 0;
  onComplete_ = nullptr;
  toldDropped_ = false;
  toldEarly_ = false;
}

} // namespace engine::analytics
