#pragma once
// Commands: each thing the executable does, one file each, behind one table.
// main() parses the command line and runs the first command whose test the
// options pass, so a reader finds a command by its name:
//
//   save       Save.cpp          `shoeshop save show|reset`: the saved progress
//   version    Validate.cpp      `--version`: the build and the content it would play
//   validate   Validate.cpp      `--validate`: every file of the content folder
//   replay     Replay.cpp        `--replay FILE`: a recorded game played again
//   screenshot Screenshot.cpp    `--screenshot FILE.png`: one frame drawn offscreen
//   monkey     PlayHeadless.cpp  `--headless --monkey`: random play, invariants checked
//   headless   PlayHeadless.cpp  `--headless [--autoplay]`: the game or the bot, no window
//   window     PlayWindow.cpp    anything else: the game in a window
//
// Each returns the process's exit code: 0 done, 1 a fault at run time, 2 a
// refusal (bad content, a data folder that cannot be used), 3 a replay that
// parted from its record, 4 an invariant the monkey broke.

#include <span>
#include <string_view>

#include "app/Options.h"

namespace app {

int RunSave(const Options& options);
int RunVersion(const Options& options);
int RunValidate(const Options& options);
int RunReplay(const Options& options);
int RunScreenshot(const Options& options);
int RunMonkey(const Options& options);
int RunHeadless(const Options& options);
int RunWindow(const Options& options);

struct Command {
  std::string_view name;
  bool (*chosen)(const Options& options);
  int (*run)(const Options& options);
};

inline constexpr Command kCommands[] = {
    {"save", [](const Options& o) { return !o.save.empty(); }, RunSave},
    {"version", [](const Options& o) { return o.version; }, RunVersion},
    {"validate", [](const Options& o) { return o.validate; }, RunValidate},
    {"replay", [](const Options& o) { return !o.replay.empty(); }, RunReplay},
    {"screenshot", [](const Options& o) { return !o.screenshot.empty(); }, RunScreenshot},
    {"monkey", [](const Options& o) { return o.monkey; }, RunMonkey},
    {"headless", [](const Options& o) { return o.headless; }, RunHeadless},
    {"window", [](const Options&) { return true; }, RunWindow},
};

} // namespace app
