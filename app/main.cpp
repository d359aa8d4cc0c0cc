// shoeshop: the game's executable.
//
//   shoeshop [--window WxH] [--fullscreen] [--autoplay] [--data-dir D]
//                                                        play in a window until it is closed
//   shoeshop --screenshot FILE.png [--seconds S] [--autoplay] [--window WxH]
//                                                        play S seconds offscreen, write the frame
//   shoeshop --headless [--seconds S] [--data-dir D]     play the game scene for S game seconds
//   shoeshop --headless --autoplay [--levels K] [--skill S] [--seed N] [--data-dir D]
//                                                        the bot plays K levels, one JSON line each
//   shoeshop --headless --monkey [--minutes M | --frames N] [--seed N] [--longest-frame S] [--data-dir D]
//                                                        random play, the game's invariants checked each frame
//   shoeshop ... --record FILE                           any of the games above, written down as it is played
//   shoeshop --replay FILE [--window [WxH]] [--data-dir D] [--until S] [--force]
//                                                        a recorded game played again and compared
//   shoeshop --validate                                  check every file of the content folder
//   shoeshop save show [--data-dir D]                    print the saved progress
//   shoeshop save reset [--data-dir D]                   write the first-run progress
//
// Each command lives in its own file (Commands.h has the table).

#include <optional>

#include "app/CommandLine.h"
#include "app/Commands.h"

int main(int argc, char** argv) {
  app::Options options;
  if (const std::optional<int> ended = app::ParseCommandLine(argc, argv, options)) return *ended;
  for (const app::Command& command : app::kCommands)
    if (command.chosen(options)) return command.run(options);
  return 2; // the table's last command is always chosen
}
