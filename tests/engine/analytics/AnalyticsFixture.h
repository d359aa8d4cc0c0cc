#pragma once
// Shared set-up for the analytics tests: a fresh temporary folder per test, a captured
// log, both services reset before and after, and the event files read back as JSON.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/DesignService.h"
#include "engine/analytics/EventFile.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/analytics/SocialService.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/FixedStepRunner.h"

namespace engine::analytics::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline SocialService& Social() { return SocialService::Instance(); }
inline DesignService& Design() { return DesignService::Instance(); }

// Settings for tests: credentials set, so a leak of them would show.
inline AnalyticsSettings TestSettings(int socialInitFrames = 1) {
  AnalyticsSettings settings;
  settings.socialInitFrames = socialInitFrames;
  settings.socialAppId = "app-4455";
  settings.designGameKey = "key-6677";
  settings.designSecret = "secret-never-shown-9911";
  return settings;
}

class AnalyticsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Social().Reset();
    Design().Reset();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = fmt::format("shoe-analytics-{}-{}-{}", ::getpid(), test->test_suite_name(), test->name());
    std::replace(name.begin(), name.end(), '/', '-');
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  void TearDown() override {
    Social().Reset();
    Design().Reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Every line of an event file, parsed; a line that is not JSON fails the test.
  static std::vector<Json> Lines(const fs::path& file) {
    std::vector<Json> lines;
    for (const std::string& text : ReadEventLines(file)) {
      Json line = Json::parse(text, nullptr, false);
      EXPECT_FALSE(line.is_discarded()) << "not JSON: " << text;
      lines.push_back(std::move(line));
    }
    return lines;
  }
  std::vector<Json> SocialLines() const { return Lines(folder / SocialService::kFileName); }
  std::vector<Json> DesignLines() const { return Lines(folder / DesignService::kFileName); }

  std::size_t CountLines(LogLevel level, std::string_view containing = {}) const {
    return static_cast<std::size_t>(std::count_if(log.Lines().begin(), log.Lines().end(), [&](const auto& line) {
      return line.level == level && line.text.find(containing) != std::string::npos;
    }));
  }

  CaptureSink log;
  fs::path folder;
};

// With a world that gives the services their turn, as the app sets it up.
class AnalyticsWorldTest : public AnalyticsTest {
protected:
  AnalyticsWorldTest() { world.AddStage(StageSlot::Input, stage); }

  void Frames(std::uint64_t count) { runner.RunFrames(count); }

  ServicesStage stage;
  World world;
  FixedStepRunner runner{world};
};

} // namespace engine::analytics::testing
