#pragma once
// SocialService: a local stand-in for the social network's analytics service. It
// behaves like the outside service as far as the game can tell (it starts a few frames
// after being asked, and drops what is sent before then), but instead of sending it
// appends one line per call to <folder>/analytics-social.jsonl for a designer to read:
//
//   {"seq":3,"call":"LogAppEvent","args":{"name":"level_won","valueToSum":2.5,"parameters":{"level":3}}}
//
// Set up once, then frame after frame:
//   SocialService& social = SocialService::Instance();
//   social.Configure(dataFolder, settings);
//   world.AddStage(engine::StageSlot::Input, servicesStage);   // calls Step once a frame
//   social.Initialise([&social] { social.RecordActivation(); });
//
// Initialise completes socialInitFrames calls of Step later (at least one, so never
// inside Initialise itself), on the game thread: IsInitialised turns true, the
// completion is written as an "Initialise" line, then `onComplete` runs. Asking again
// while it is pending keeps the pending completion and its timing but runs only the
// newest callback; asking once started completes on the next Step (marked "repeat").
//
// Before Configure, or with the service off in the settings, every call is dropped and
// one info line says so the first time; `onComplete` then never runs, so nothing in the
// game may wait for it. Sequence numbers restart at 1 with each Configure (each run).
// The app id stays out of the file. Game thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/EventFile.h"

namespace engine::analytics {

class SocialService {
public:
  static constexpr std::string_view kFileName = "analytics-social.jsonl";

  static SocialService& Instance();

  SocialService(const SocialService&) = delete;
  SocialService& operator=(const SocialService&) = delete;

  // `folder` is the game's data folder. Keeps whether the service has started.
  void Configure(const std::filesystem::path& folder, const AnalyticsSettings& settings);
  bool IsInitialised() const { return initialised_; }
  void Initialise(std::function<void()> onComplete);
  // Marks one start of the app, as the real service counts them.
  void RecordActivation();
  // `valueToSum` is added up per event name by the real service (a price, a score).
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                   const std::map<std::string, std::int32_t, std::less<>>& parameters);
  // Once a frame: counts down a pending start.
  void Step();
  // Back to unconfigured and not started, with no pending callback (for tests).
  void Reset();

private:
  SocialService() = default;
  ~SocialService() = default;

  // Whether `call` can go anywhere at all; says once why not.
  bool Accepts(std::string_view call);
  // Whether `call` reaches the file: the real service drops calls until it has started.
  bool Started(std::string_view call);

  std::optional<EventFile> file_;
  bool enabled_ = false;
  int initFrames_ = 0;
  bool initialised_ = false;
  bool pending_ = false;
  int stepsLeft_ = 0;
  std::function<void()> onComplete_;
  bool toldDropped_ = false; // the one info line for calls that go nowhere
  bool toldEarly_ = false;   // the one info line for calls before the service started
};

} // namespace engine::analytics
