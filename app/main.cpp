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
//   shoeshop --validate                                  check every file of the content folder
//   shoeshop save show [--data-dir D]                    print the saved progress
//   shoeshop save reset [--data-dir D]                   write the first-run progress

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/PauseOnLeave.h"
#include "bot/Autoplayer.h"
#include "bot/LevelRecorder.h"
#include "bot/MonkeyRun.h"
#include "engine/analytics/AnalyticsSettings.h"
#include "engine/analytics/DesignService.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/analytics/SocialService.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/persist/DataFolder.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/EngineStages.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/desktop/DesktopBackend.h"
#include "engine/platform/desktop/Screenshot.h"
#include "engine/time/FixedStepRunner.h"
#include "game/ContentRules.h"
#include "game/GameData.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace {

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
  bool autoplay = false;
  glm::ivec2 window{720, 1280};
  bool fullscreen = false;
  std::string screenshot;
  bool verbose = false;
  bool monkey = false;
  double minutes = 1.0;     // of the wall clock
  std::uint64_t frames = 0; // with --frames: exactly this many
  float longestFrame = bot::Monkey::kLongestFrame;
};

// A screenshot plays this long when --seconds does not say: long enough for the
// first customer to walk in and the HUD's entrances to end.
constexpr double kScreenshotSeconds = 3.0;

// No layout's time limit comes near this many game seconds: a level that has not
// ended by then never will (its timer has stopped), and the run says so instead of
// playing on for ever.
constexpr double kLevelGiveUpSeconds = 900.0;

int Validate(engine::content::ContentFolder& content) {
  const std::vector<std::string> faults = content.ValidateAll(game::ContentRules());
  for (const std::string& fault : faults) engine::log::Error(fault);
  if (!faults.empty()) {
    engine::log::Error(fmt::format("validate: {} broken file(s) in {}", faults.size(), content.Root().string()));
    return 1;
  }
  engine::log::Info(fmt::format("validate: every file in {} is good", content.Root().string()));
  return 0;
}

bool UseDataFolder(const std::string& given) {
  std::string error;
  const auto folder = engine::LocateDataFolder(given, error);
  if (!folder) {
    engine::log::Error(error);
    return false;
  }
  engine::SetDataFolder(*folder);
  return true;
}

// Reads the save file as it is, without repairing anything.
int ShowSave() {
  const std::string path = game::SaveData::FilePath();
  const game::SaveFile::Inspection seen = game::SaveFile::Inspect(path);
  switch (seen.state) {
  case game::SaveFile::FileState::Missing:
    std::cout << "no save file at " << path << "\n";
    return 1;
  case game::SaveFile::FileState::Unreadable:
    std::cout << path << " cannot be read: " << seen.reason << "\n";
    return 1;
  case game::SaveFile::FileState::Damaged:
    std::cout << path << " is damaged: " << seen.reason << "\n";
    return 1;
  case game::SaveFile::FileState::Good:
    break;
  }
  const game::GameData& data = seen.data;
  std::cout << path << "\n"
            << "CurrentLevel " << data.CurrentLevel << "\nTotalLevelsPlayed " << data.TotalLevelsPlayed
            << "\nGameCoins " << data.GameCoins << "\nSound " << data.Sound << "\nHaptics " << data.Haptics << "\n";
  return 0;
}

int ResetSave() {
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  if (!game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{})) return 1;
  std::cout << "wrote the first-run progress to " << game::SaveData::FilePath() << "\n";
  return 0;
}

void StartAnalytics(const engine::content::ContentFolder& content, engine::World& world,
                    engine::analytics::ServicesStage& stage) {
  const auto file = content.Root() / "settings" / "analytics.json";
  engine::analytics::SettingsResult loaded = engine::analytics::LoadAnalyticsSettings(file);
  if (!loaded.settings) engine::log::Error(fmt::format("analytics: {}; going on with the defaults", loaded.error));
  const engine::analytics::AnalyticsSettings settings =
      loaded.settings.value_or(engine::analytics::AnalyticsSettings{});
  engine::analytics::SocialService::Instance().Configure(engine::DataFolder(), settings);
  engine::analytics::DesignService::Instance().Configure(engine::DataFolder(), settings);
  world.AddStage(engine::StageSlot::Input, stage);
}

// Plays through the real scene reloads, the bot tapping the result pages' buttons,
// until the requested number of levels has ended.
int Autoplay(engine::World& world, engine::EngineStages& stages, const Options& options) {
  bot::Autoplayer player({.skill = options.skill, .seed = options.seed, .step = options.step});
  bot::LevelRecorder recorder;
  // The first level is counted from its load, before its first frame, as every later one is.
  (void)recorder.AfterFrame(world, 0);
  std::int32_t finished = 0;
  while (finished < options.levels) {
    const std::uint64_t tapsBefore = player.TapCount();
    player.BeforeFrame(world, stages.input.State());
    if (player.TapCount() != tapsBefore) {
      const bot::Autoplayer::Tap& tap = player.Taps().back();
      engine::log::Info(fmt::format("autoplay: {:.2f} s: {} at ({:.0f}, {:.0f})", world.GetClock().Time(), tap.what,
                                    tap.at.x, tap.at.y));
    }
    world.Frame(options.step);
    if (const std::optional<bot::LevelResult> level =
            recorder.AfterFrame(world, player.TapCount(), player.HeldUpCount())) {
      std::cout << level->Json() << std::endl;
      ++finished;
    }
    if (recorder.SecondsIntoLevel(world) > kLevelGiveUpSeconds) {
      engine::log::Error(fmt::format("autoplay: level {} has not ended after {} game seconds; giving up", finished + 1,
                                     kLevelGiveUpSeconds));
      return 1;
    }
  }
  engine::log::Info(fmt::format("autoplay: {} level(s) in {} frames, {:.3f} s of game time, {} taps", finished,
                                world.GetClock().Frame(), world.GetClock().Time(), player.TapCount()));
  return 0;
}

// A window until it is closed (or, with --seconds, for that long); with
// --autoplay the bot plays in it for a person to watch.
int PlayInWindow(engine::World& world, engine::EngineStages& stages, engine::desktop::DesktopBackend& backend,
                 const Options& options) {
  std::optional<bot::Autoplayer> player;
  bot::LevelRecorder recorder;
  if (options.autoplay) {
    player.emplace(bot::Autoplayer::Settings{.skill = options.skill, .seed = options.seed, .step = options.step});
    (void)recorder.AfterFrame(world, 0);
  }
  double played = 0.0;
  std::int32_t finished = 0;
  while ((!options.timed || played < options.seconds) && backend.NewFrame(world)) {
    if (player) player->BeforeFrame(world, stages.input.State());
    world.Frame(backend.FrameSeconds());
    backend.Present(world);
    played += backend.FrameSeconds();
    if (player)
      if (const std::optional<bot::LevelResult> level =
              recorder.AfterFrame(world, player->TapCount(), player->HeldUpCount())) {
        std::cout << level->Json() << std::endl;
        if (options.levelsGiven && ++finished >= options.levels) break;
      }
  }
  engine::log::Info(fmt::format("shoeshop: played '{}' in a window for {} frames, {:.3f} s of game time",
                                world.SceneName(), world.GetClock().Frame(), world.GetClock().Time()));
  return 0;
}

// Plays the frames of S seconds at the offscreen step, draws the last and writes it.
int TakeScreenshot(engine::World& world, engine::EngineStages& stages, engine::desktop::DesktopBackend& backend,
                   const Options& options) {
  std::optional<bot::Autoplayer> player;
  if (options.autoplay)
    player.emplace(bot::Autoplayer::Settings{
        .skill = options.skill, .seed = options.seed, .step = engine::desktop::DesktopBackend::kOffscreenStep});
  const double seconds = options.timed ? options.seconds : kScreenshotSeconds;
  const std::uint64_t frames =
      engine::FixedStepRunner(world, engine::desktop::DesktopBackend::kOffscreenStep).FramesIn(seconds);
  for (std::uint64_t frame = 0; frame < frames && backend.NewFrame(world); ++frame) {
    if (player) player->BeforeFrame(world, stages.input.State());
    world.Frame(backend.FrameSeconds());
  }
  backend.Present(world);
  std::vector<std::uint8_t> rgba;
  std::string error;
  const glm::ivec2 size = backend.DrawableSize();
  if (!backend.ReadFrame(rgba)) {
    engine::log::Error("screenshot: the frame drawn cannot be read back");
    return 1;
  }
  if (!engine::desktop::WritePng(options.screenshot, size, rgba, error)) {
    engine::log::Error(fmt::format("screenshot: {}", error));
    return 1;
  }
  engine::log::Info(fmt::format("screenshot: wrote {} ({}x{}) after {:.3f} s of game time, {} draw calls",
                                options.screenshot, size.x, size.y, world.GetClock().Time(), backend.LastDrawCalls()));
  return 0;
}

// The window opens before the scene loads, so the music the scene starts at its
// load reaches the mixer. Meanwhile the scene's files are read and parsed on a
// thread of their own: the two take about as long as each other and neither
// needs the other, and the folder keeps a good read, so the load finds its files
// unchanged and parses nothing. Nothing else touches the folder until the
// thread is joined, and the reading touches no scene object.
int Desktop(engine::content::ContentFolder& content, engine::World& world, engine::EngineStages& stages,
            const Options& options) {
  const bool shot = !options.screenshot.empty();
  engine::desktop::DesktopBackend backend({.size = options.window, .fullscreen = options.fullscreen, .offscreen = shot},
                                          stages.input.State());
  if (!shot) backend.OnFocusLost(app::PauseOnLeave);
  std::jthread reading([&content, &options] { (void)content.ReadScene(options.scene); });
  const bool opened = backend.Init(world);
  reading.join();
  if (!opened) {
    engine::log::Error(backend.Error());
    return 1;
  }
  int result = 2;
  if (world.LoadSceneNow(options.scene))
    result = shot ? TakeScreenshot(world, stages, backend, options) : PlayInWindow(world, stages, backend, options);
  backend.Shutdown(world);
  return result;
}

// The monkey plays from first-run progress, so that what it does depends on its
// seed alone and not on what an earlier run left in the data folder.
int PlayMonkey(engine::World& world, engine::EngineStages& stages, const Options& options) {
  engine::prefs::SetInt("GameDataAvailable_1", 1);
  if (!game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{})) return 2;
  if (!world.LoadSceneNow(options.scene)) return 2;
  bot::MonkeyRun run({.monkey = {.seed = options.seed,
                                 .step = options.step,
                                 .longestFrame = options.longestFrame,
                                 .onFocusLost = app::PauseOnLeave},
                      .frames = options.frames > 0 ? std::optional<std::uint64_t>(options.frames) : std::nullopt,
                      .wallSeconds = options.minutes * 60.0,
                      .logInfo = options.verbose});
  const bot::MonkeyRun::Outcome outcome = run.Play(world, stages.input.State(), std::cout);
  return outcome.broken ? 4 : 0;
}

int Play(engine::content::ContentFolder& content, const Options& options) {
  engine::Random::Seed(options.seed);
  // Before the world: its scene's colliders and agents leave these stages as it goes.
  engine::EngineStages stages;
  engine::World world;
  world.Scenes().AddSource(content);
  engine::analytics::ServicesStage analytics;
  StartAnalytics(content, world, analytics);
  stages.AddTo(world);
  if (!options.headless) return Desktop(content, world, stages, options);
  if (options.monkey) return PlayMonkey(world, stages, options);
  if (!world.LoadSceneNow(options.scene)) return 2;
  if (options.autoplay) return Autoplay(world, stages, options);

  const engine::FixedStepRunner timing(world, options.step);
  engine::HeadlessBackend backend(options.step, timing.FramesIn(options.seconds));
  if (!backend.Init(world)) return 1;
  while (backend.NewFrame(world)) {
    world.Frame(backend.FrameSeconds());
    backend.Present(world);
  }
  backend.Shutdown(world);
  engine::log::Info(fmt::format("shoeshop: played '{}' for {} frames, {:.3f} s of game time", world.SceneName(),
                                world.GetClock().Frame(), world.GetClock().Time()));
  return 0;
}

// The checks below read the option's text before it is converted, so that a refusal
// states the range in words; CLI11's own ranges print the limits of a double in
// full and let NaN through, since NaN compares false with every bound.

// `range` reads after "give", as in "give a number of seconds from 0 to 86400".
CLI::Validator NumberIn(double low, double high, const std::string& range) {
  return {[low, high, range](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end && value >= low && value <= high) return {};
            const bool number =
                (error == std::errc() || error == std::errc::result_out_of_range) && stop == end && !std::isnan(value);
            return fmt::format("{} is {}; give {}", text, number ? "out of range" : "not a number", range);
          },
          range, "range"};
}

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
  return {[low, high, range, &size](std::string& text) -> std::string {
            const std::size_t x = text.find('x');
            int width = 0;
            int height = 0;
            const char* begin = text.data();
            const char* end = text.data() + text.size();
            bool parsed = x != std::string::npos;
            if (parsed) {
              const auto [widthEnd, widthError] = std::from_chars(begin, begin + x, width);
              const auto [heightEnd, heightError] = std::from_chars(begin + x + 1, end, height);
              parsed =
                  widthError == std::errc() && widthEnd == begin + x && heightError == std::errc() && heightEnd == end;
            }
            if (!parsed) return fmt::format("{} is not a size; give {}", text, range);
            if (width < low || width > high || height < low || height > high)
              return fmt::format("{} is out of range; give {}", text, range);
            size = {width, height};
            return {};
          },
          range, "window size"};
}

CLI::Validator PngFile() {
  return {[](std::string& text) -> std::string {
            const std::filesystem::path file(text);
            if (file.extension() == ".png" && !file.stem().empty()) return {};
            return fmt::format("{} is not a .png file; give a file name ending in .png", text);
          },
          "FILE.png", "png file"};
}

CLI::Validator Seed() {
  const std::string range = "a whole number from 0 to 2^64 - 1";
  return {[range](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end) return {};
            return fmt::format("{} is not {}", text, range);
          },
          range, "seed"};
}

} // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Shoe Shop: run a shoe shop, one customer at a time."};
  cli.fallthrough();
  Options options;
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
  cli.add_option("--skill", options.skill, "The bot's skill: 0 careless, 1 the best a person plays")
      ->check(NumberIn(0.0, 1.0, "a skill from 0 to 1"))
      ->needs(autoplay);
  std::string windowText;
  CLI::Option* window = cli.add_option("--window", windowText, "The window's size in points, WxH (720x1280)")
                            ->check(WindowSize(100, 8192, options.window))
                            ->excludes(headless);
  CLI::Option* fullscreen =
      cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen with the window")->excludes(headless);
  cli.add_option("--screenshot", options.screenshot,
                 "Play offscreen (no display needed) for --seconds and write the last frame to this PNG file")
      ->check(PngFile())
      ->excludes(headless)
      ->excludes(fullscreen);
  (void)window;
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
  CLI::App* save = cli.add_subcommand("save", "Read or reset the saved progress");
  save->require_subcommand(1);
  CLI::App* show = save->add_subcommand("show", "Print the five progress values, or why the file is damaged");
  CLI::App* reset = save->add_subcommand("reset", "Write the first-run progress");
  CLI11_PARSE(cli, argc, argv);
  options.timed = seconds->count() > 0;
  options.levelsGiven = levels->count() > 0;
  engine::log::SetDebug(options.verbose);
  // The bot plays levels to their ends, not a span of time; only a screenshot
  // takes a span, to say when the picture is taken.
  if (options.autoplay && options.timed && options.screenshot.empty()) {
    std::cerr << "--seconds excludes --autoplay (except with --screenshot): the bot plays whole levels\n";
    return 2;
  }

  if (show->parsed() || reset->parsed()) {
    if (!UseDataFolder(options.dataDir)) return 2;
    return show->parsed() ? ShowSave() : ResetSave();
  }

  std::string error;
  const auto root = engine::content::ContentFolder::Locate(options.content, error);
  if (!root) {
    engine::log::Error(error);
    return 2;
  }
  engine::content::ContentFolder content(*root);
  if (options.validate) return Validate(content);
  // Without a data folder of its own, the monkey plays in a fresh temporary one,
  // never in a player's: it kept only when a run fails, to look at.
  std::filesystem::path monkeyFolder;
  if (options.monkey && options.dataDir.empty()) {
    monkeyFolder = std::filesystem::temp_directory_path() /
                   fmt::format("shoeshop-monkey-{}-{}", options.seed, static_cast<long>(::getpid()));
    options.dataDir = monkeyFolder.string();
  }
  if (!UseDataFolder(options.dataDir)) return 2;
  const int result = Play(content, options);
  if (!monkeyFolder.empty()) {
    std::error_code ignored;
    if (result == 0)
      std::filesystem::remove_all(monkeyFolder, ignored);
    else
      std::cout << "monkey: its data folder is kept at " << monkeyFolder.string() << "\n";
  }
  return result;
}
