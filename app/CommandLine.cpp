/*
 * Declares the options with CLI11, parses the arguments into the caller's Options and returns an
 * exit code when the program has nothing left to run. The validators judge an option's raw text
 * and return an empty string to accept it or a full sentence to refuse it. Rules between two
 * options are declared with needs() and excludes(), so an option named there has to be declared
 * earlier. After the parse, flags such as timed and levelsGiven are taken from the option counts,
 * and the two rules that CLI11's pairs cannot express are tested by hand.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/platform/desktop/DesktopBackend.h"

namespace app {
namespace {

// The checks below read the option's text before it is converted, so that a refusal
// states the range in words; CLI11's own ranges print the limits of a double in
// full and let NaN through, since NaN compares false with every bound.

// `range` reads after "give", as in "give a number of seconds from 0 to 86400".
CLI::Validator NumberIn(double low, double high, const std::string& range) {
  // The lambda runs during the parse, after this function has returned, so it holds its own copies
  // of the bounds and the wording.
  return {[low, high, range](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            // from_chars reads the longest valid prefix, so stop must equal end as well: "5s"
            // parses as 5 but stops at the "s" and is refused. On overflow it leaves value at 0,
            // which may lie inside the range, hence the error is tested before the bounds.
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end && value >= low && value <= high) return {};
            const bool number =
                (error == std::errc() || error == std::errc::result_out_of_range) && stop == end && !std::isnan(value);
            // The wording depends on whether the text was a number at all. With the range 0 to
            // 86400, "90000" and "1e999" are out of range, while "abc" and "nan" are not a number.
            return fmt::format("{} is {}; give {}", text, number ? "out of range" : "not a number", range);
          },
          range, "range"};
}

// Same scheme as NumberIn, for integers: "2.5" stops at the point and is reported as not a whole
// number, while a value too large for long long is still reported as out of range.
CLI::Validator WholeNumberIn(long long low, long long high, const std::string& range) {
  return {[low, high, range](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end && value >= low && value <= high) return {};
            const bool number = (error == std::errc() || error == std::errc::result_out_of_range) && stop == end;
            return fmt::format("{} is {}; give {}", text, number ? "out of range" : "not a whole number", range);
          },
          range, "range"};
}

// "WxH" in window points, each side within [low, high].
CLI::Validator WindowSize(int low, int high, glm::ivec2& size) {
  const std::string range = fmt::format("a window size WxH, each side from {} to {}", low, high);
  // Besides checking, this validator stores the parsed size through the captured reference, so the
  // caller's size must outlive the parse.
  return {[low, high, range, &size](std::string& text) -> std::string {
            if (text.empty()) return {}; // `--window` alone: the default size (a replay: the record's)
            const std::size_t x = text.find('x');
            int width = 0;
            int height = 0;
            const char* begin = text.data();
            const char* end = text.data() + text.size();
            bool parsed = x != std::string::npos;
            if (parsed) {
              const auto [widthEnd, widthError] = std::from_chars(begin, begin + x, width);
              const auto [heightEnd, heightError] = std::from_chars(begin + x + 1, end, height);
              // Both halves must be consumed whole. For "720x1280" the x is at index 3, so the
              // width is read from the three characters before it and the height from index 4 to
              // the end. "720x" fails on an empty height and "720x1280x2" on the characters left
              // over.
              parsed =
                  widthError == std::errc() && widthEnd == begin + x && heightError == std::errc() && heightEnd == end;
            }
            if (!parsed) return fmt::format("{} is not a size; give {}", text, range);
            if (width < low || width > high || height < low || height > high)
              return fmt::format("{} is out of range; give {}", text, range);
            // Reached only when both sides have passed, so refused or empty text leaves the
            // default size in place.
            size = {width, height};
            return {};
          },
          range, "window size"};
}

CLI::Validator PngFile() {
  return {[](std::string& text) -> std::string {
            const std::filesystem::path file(text);
            // The comparison is case-sensitive, so "shot.PNG" is refused. A bare ".png" is refused
            // too, because the filesystem library treats it as a name with no extension.
            if (file.extension() == ".png" && !file.stem().empty()) return {};
            return fmt::format("{} is not a .png file; give a file name ending in .png", text);
          },
          "FILE.png", "png file"};
}

CLI::Validator Seed() {
  const std::string range = "a whole number from 0 to 2^64 - 1";
  return {[range](std::string& text) -> std::string {
            // Parsing into an unsigned type makes from_chars reject a minus sign, so "-1" fails
            // instead of wrapping round to a huge seed. A value of 2^64 or more fails as an
            // overflow, with the same message.
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end) return {};
            return fmt::format("{} is not {}", text, range);
          },
          range, "seed"};
}

} // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
  CLI::App cli{"Shoe Shop: run a shoe shop, one customer at a time."};
  // Lets options of the main program follow a subcommand, as in `save show --data-dir D`.
  // Subcommands inherit this setting when they are created, so it has to come before
  // add_subcommand.
  cli.fallthrough();
  CLI::Option* headless = cli.add_flag("--headless", options.headless, "Play without a window, at the fixed step");
  // A day of play at the smallest step is 86.4 million frames: any count of them fits.
  CLI::Option* seconds = cli.add_option("--seconds", options.seconds,
                                        "Seconds to play (headless: at the fixed step; a window closes after them; "
                                        "a screenshot: 3 by default)")
                             ->check(NumberIn(0.0, 86400.0, "a number of seconds from 0 to 86400 (one day)"));
  cli.add_option("--step", options.step, "Seconds per frame")
      ->check(NumberIn(0.001, 1.0, "a number of seconds from 0.001 to 1"));
  cli.add_option("--scene", options.scene, "Scene to play");
  cli.add_option("--seed", options.seed, "Seed of the game's random numbers, and of the bot's")->check(Seed());
  CLI::Option* autoplay =
      cli.add_flag("--autoplay", options.autoplay, "The bot plays, through taps alone; one JSON line per level");
  CLI::Option* levels =
      cli.add_option("--levels", options.levels, "Levels the bot plays in a row (in a window: then it closes)")
          ->check(WholeNumberIn(1, 1000, "a whole number of levels from 1 to 1000"))
          ->needs(autoplay);
  // The range starts at 1 because 0 in Options means that no layout was asked for.
  cli.add_option("--layout", options.layout,
                 "For balancing: the headless bot starts at this layout, whatever the progress says")
      ->check(WholeNumberIn(1, 1000, "a layout number from 1 to 1000"))
      ->needs(autoplay)
      ->needs(headless);
  cli.add_option("--skill", options.skill, "The bot's skill: 0 careless, 1 the best a person plays")
      ->check(NumberIn(0.0, 1.0, "a skill from 0 to 1"))
      ->needs(autoplay);
  // The option is bound to this local only to keep the raw text; the size itself reaches
  // options.window through the validator. After the parse, an empty text tells a bare `--window`
  // from one with a size.
  std::string windowText;
  CLI::Option* window =
      cli.add_option("--window", windowText,
                     "The window's size in points, WxH (720x1280); with --replay, a window to watch it in, at the "
                     "record's size unless given")
          ->expected(0, 1)
          ->check(WindowSize(100, 8192, options.window))
          ->excludes(headless);
  CLI::Option* fullscreen =
      cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen with the window")->excludes(headless);
  cli.add_option("--screenshot", options.screenshot,
                 "Play offscreen (no display needed) for --seconds and write the last frame to this PNG file")
      ->check(PngFile())
      ->excludes(headless)
      ->excludes(fullscreen);
  // A monkey run is bounded by --minutes or --frames, not by --seconds, which is why that option
  // is excluded here.
  CLI::Option* monkey =
      cli.add_flag("--monkey", options.monkey,
                   "Random play through the input path, the game's invariants checked after every frame; "
                   "stops with code 4 at the first broken one")
          ->needs(headless)
          ->excludes(autoplay)
          ->excludes(seconds);
  CLI::Option* minutes =
      cli.add_option("--minutes", options.minutes,
                     "Minutes of the wall clock the monkey plays (1 by default); the frames it reaches are printed")
          ->check(NumberIn(0.01, 1440.0, "a number of minutes from 0.01 to 1440 (one day)"))
          ->needs(monkey);
  cli.add_option("--frames", options.frames, "Frames the monkey plays, to replay a run exactly")
      ->check(WholeNumberIn(1, 1'000'000'000, "a whole number of frames from 1 to 1000000000"))
      ->needs(monkey)
      ->excludes(minutes);
  // The default comes from the monkey's constant and the upper bound below from the window
  // backend's. If the two drifted apart, the default could fall outside the range the option
  // accepts.
  static_assert(bot::Monkey::kLongestFrame == engine::desktop::DesktopBackend::kMaxFrameSeconds,
                "the monkey's frames range up to a window's longest");
  cli.add_option("--longest-frame", options.longestFrame,
                 fmt::format("The monkey's longest frame, seconds ({} by default: a window's longest)",
                             bot::Monkey::kLongestFrame))
      ->check(NumberIn(
          0.001, static_cast<double>(engine::desktop::DesktopBackend::kMaxFrameSeconds),
          fmt::format("a number of seconds from 0.001 to {}", engine::desktop::DesktopBackend::kMaxFrameSeconds)))
      ->needs(monkey);
  cli.add_flag("--verbose", options.verbose, "Also print the debug lines (timings, rumble pulses)");
  cli.add_option("--content", options.content, "The content folder (default: the one next to the executable)");
  cli.add_option("--data-dir", options.dataDir,
                 "Where progress and settings are kept (default: the user's data folder)");
  cli.add_flag("--validate", options.validate, "Check every scene and template file of the content folder, then exit");
  cli.add_flag("--version", options.version, "Print the build and the content folder's digest, then exit");
  CLI::Option* record =
      cli.add_option("--record", options.record,
                     "Write the game to this file as it is played (frame times, input, digests of the world), to "
                     "play it again with --replay")
          ->excludes(monkey);
  CLI::Option* replay = cli.add_option("--replay", options.replay,
                                       "Play a recorded game again, headless unless --window, and say where it first "
                                       "differs from the record (exit code 3)")
                            ->excludes(record)
                            ->excludes(autoplay)
                            ->excludes(monkey)
                            ->excludes(seconds)
                            ->excludes(fullscreen);
  // The upper bound is 86400 * 365 = 31536000, one year of seconds; the wording repeats the
  // product, so both have to change together.
  CLI::Option* until = cli.add_option("--until", options.until, "Game seconds a replay stops at")
                           ->check(NumberIn(0.0, 86400.0 * 365.0, "a number of game seconds from 0 to 31536000"))
                           ->needs(replay);
  cli.add_flag("--force", options.force, "Replay a record made with other content or another build")->needs(replay);
  CLI::App* save = cli.add_subcommand("save", "Read or reset the saved progress");
  // Exactly one of show and reset must follow: a bare `save` is refused during the parse.
  save->require_subcommand(1);
  CLI::App* show = save->add_subcommand("show", "Print the five progress values, or why the file is damaged");
  CLI::App* reset = save->add_subcommand("reset", "Write the first-run progress");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports a request for help by throwing as well, so this path serves both cases: exit()
    // prints the help or the error and returns 0 for help, nonzero for a refusal.
    return cli.exit(error);
  }
  // The count is needed because the field has a default: its value alone cannot tell `--seconds
  // 10` from no option at all.
  options.timed = seconds->count() > 0;
  options.levelsGiven = levels->count() > 0;
  engine::log::SetDebug(options.verbose);
  // The bot plays levels to their ends, not a span of time; only a screenshot
  // takes a span, to say when the picture is taken.
  if (options.autoplay && options.timed && options.screenshot.empty()) {
    // Tested by hand because excludes() is unconditional and has no way to allow the pair when
    // --screenshot is present.
    std::cerr << "--seconds excludes --autoplay (except with --screenshot): the bot plays whole levels\n";
    return 2;
  }

  options.windowGiven = window->count() > 0;
  options.windowSizeGiven = !windowText.empty();
  options.untilGiven = until->count() > 0;
  if (show->parsed()) options.save = "show";
  if (reset->parsed()) options.save = "reset";
  // Must follow the two assignments above, since it reads options.save to learn whether a save
  // command was chosen.
  if (!options.record.empty() && (options.validate || !options.save.empty())) {
    std::cerr << "--record needs a game to record: it excludes --validate and save\n";
    return 2;
  }
  return std::nullopt;
}

} // namespace app
