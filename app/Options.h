#pragma once
// Options: what the command line asked for, parsed and range-checked
// (CommandLine.h), read by the command that runs (Commands.h).

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "bot/Monkey.h"
#include "engine/time/FixedStepRunner.h"

namespace app {

struct Options {
  double seconds = 10.0;
  bool timed = false; // --seconds given
  float step = engine::FixedStepRunner::kDefaultStep;
  std::string scene = "Game";
  std::string content;
  std::string dataDir;
  std::uint64_t seed = 1;
  std::int32_t levels = 1;
  bool levelsGiven = false; // --levels given: a window's bot stops after them
  double skill = 1.0;
  bool headless = false;
  bool validate = false;
  bool version = false;
  bool autoplay = false;
  std::int32_t layout = 0; // --layout: the headless bot starts at this layout; 0: where the progress says
  glm::ivec2 window{720, 1280};
  bool windowGiven = false;     // --window given
  bool windowSizeGiven = false; // with a size
  bool fullscreen = false;
  std::string screenshot;
  bool verbose = false;
  bool monkey = false;
  double minutes = 1.0;     // of the wall clock
  std::uint64_t frames = 0; // with --frames: exactly this many
  float longestFrame = bot::Monkey::kLongestFrame;
  std::string save;   // "show" or "reset" for `shoeshop save ...`
  std::string record; // --record FILE
  std::string replay; // --replay FILE
  double until = 0.0; // --until: game seconds a replay stops at
  bool untilGiven = false;
  bool force = false; // --force: replay a record of other content or another build
};

// A screenshot plays this long when --seconds does not say: long enough for the
// first customer to walk in and the HUD's entrances to end.
inline constexpr double kScreenshotSeconds = 3.0;

// No layout's time limit comes near this many game seconds: a level that has not
// ended by then never will (its timer has stopped), and the run says so instead of
// playing on for ever.
inline constexpr double kLevelGiveUpSeconds = 900.0;

} // namespace app
