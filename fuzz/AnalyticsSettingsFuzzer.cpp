// The analytics settings file, read as the game reads it at start-up. Accepted
// settings must hold the ranges the services rely on, and the line that shows
// them in the log must not depend on the secret's value.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/analytics/AnalyticsSettings.h"
#include "fuzz/FuzzSupport.h"

namespace {
namespace fs = std::filesystem;

struct Setup {
  fs::path file = fuzz::ScratchFolder("analytics_settings") / "analytics.json";

  Setup() { fuzz::QuietLog(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setup setup;
  fuzz::WriteBytes(setup.file, std::span<const std::uint8_t>(data, size));

  const engine::analytics::SettingsResult read = engine::analytics::LoadAnalyticsSettings(setup.file);
  fuzz::Require(read.settings.has_value() == read.error.empty(), "a refusal always gives its reason, and only then");
  fuzz::Require(read.error.find(setup.file.string()) != std::string::npos || read.error.empty(),
                "a refusal names the file");
  if (!read.settings) return 0;

  const engine::analytics::AnalyticsSettings& settings = *read.settings;
  fuzz::Require(settings.socialInitFrames >= 0, "the social service's start-up is never negative");
  fuzz::Require(settings.maxFileBytes > 0, "event files have room for a line");
  engine::analytics::AnalyticsSettings otherSecret = settings;
  otherSecret.designSecret = settings.designSecret.empty() ? "" : settings.designSecret + "x";
  fuzz::Require(engine::analytics::DescribeSettings(settings) == engine::analytics::DescribeSettings(otherSecret),
                "the log line never shows the secret");
  return 0;
}
