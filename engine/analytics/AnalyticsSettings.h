#pragma once
// AnalyticsSettings: how the game reports to its two analytics services, read once at
// start-up from content/settings/analytics.json:
//
//   const SettingsResult read = LoadAnalyticsSettings(contentRoot / "settings" / "analytics.json");
//   if (!read.settings) engine::log::Error(read.error);   // then go on with the defaults, or stop
//   const AnalyticsSettings settings = read.settings.value_or(AnalyticsSettings{});
//
// Every key is optional and keeps its default when left out. A key the loader does not
// know, a value of the wrong kind or an impossible value refuses the whole file, so a
// typo cannot quietly turn a service off or change how long it takes to start.
//
// designSecret signs requests to the real design service. It is never logged or written
// to an event file: DescribeSettings shows it as "***", and the loader's messages name
// the key but never show its value.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine::analytics {

struct AnalyticsSettings {
  // Frames the social service takes to finish starting, as a network request would. [Limit: >= 0]
  int socialInitFrames = 30;
  // Size limit of each event file, in bytes, before it is rotated. [Limit: > 0]
  std::size_t maxFileBytes = 1 << 20;
  bool socialEnabled = true;
  bool designEnabled = true;
  std::string socialAppId;
  std::string designGameKey;
  std::string designSecret;
};

struct SettingsResult {
  std::optional<AnalyticsSettings> settings; // none when the file was refused
  std::string error;                         // names the file, and the key when one is at fault
};

SettingsResult LoadAnalyticsSettings(const std::filesystem::path& file);

// One line for the log, with the secret masked.
std::string DescribeSettings(const AnalyticsSettings& settings);

} // namespace engine::analytics
