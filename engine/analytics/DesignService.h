#pragma once
// DesignService: a local stand-in for the design-event analytics service (progress,
// economy and tuning events the designers chart). Instead of sending, it appends one
// line per call to <folder>/analytics-design.jsonl for a designer to read:
//
//   {"seq":2,"call":"SendDesignEvent","args":{"eventId":"level:3:won","value":42.5}}
//
// Set up once: DesignService::Instance().Configure(dataFolder, settings), then Initialise().
// It starts at once. A repeated Initialise is written (marked "repeat") and changes
// nothing. Events sent before Initialise are still written, marked "beforeInitialise",
// so a designer sees calls the real service would have refused.
//
// Before Configure, or with the service off in the settings, every call is dropped and
// one info line says so the first time. The game key and the secret stay out of the
// file. Sequence numbers restart at 1 with each Configure (each run). Game thread only.

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/EventFile.h"

namespace engine::analytics {

class DesignService {
public:
  static constexpr std::string_view kFileName = "analytics-design.jsonl";

  static DesignService& Instance();

  DesignService(const DesignService&) = delete;
  DesignService& operator=(const DesignService&) = delete;

  // `folder` is the game's data folder. Keeps whether the service has started.
  void Configure(const std::filesystem::path& folder, const AnalyticsSettings& settings);
  void Initialise();
  bool IsInitialised() const { return initialised_; }
  // `eventId` is the designers' colon-separated path, such as "level:3:won".
  void SendDesignEvent(std::string_view eventId);
  void SendDesignEvent(std::string_view eventId, float value);
  // Back to unconfigured and not started (for tests).
  void Reset();

private:
  DesignService() = default;
  ~DesignService() = default;

  bool Accepts(std::string_view call);
  void Send(std::string_view eventId, std::optional<float> value);

  std::optional<EventFile> file_;
  bool enabled_ = false;
  bool initialised_ = false;
  bool toldDropped_ = false; // the one info line for calls that go nowhere
};

} // namespace engine::analytics
