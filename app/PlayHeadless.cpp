// `shoeshop --headless ...`: the game with no window, at the fixed step: for a span
// of game seconds, played by the bot level after level, or played at random by
// the monkey with the game's invariants checked after every frame.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "app/Commands.h"
#include "app/Session.h"
#include "bot/Autoplayer.h"
#include "bot/LevelRecorder.h"
#include "bot/MonkeyRun.h"
#include "engine/log/Log.h"
#include "engine/persist/Preferences.h"
#include "engine/platform/HeadlessBackend.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace app {
namespace {

// Plays through the real scene reloads, the bot tapping the result pages' buttons,
// until the requested number of levels has ended.
int Autoplay(Session& session, const Options& options) {
  engine::World& world = session.World();
  bot::Autoplayer player({.skill = options.skill, .seed = options.seed, .step = options.step});
  bot::LevelRecorder recorder;
  // The first level is counted from its load, before its first frame, as every later one is.
  (void)recorder.AfterFrame(world, player);
  std::int32_t finished = 0;
  while (finished < options.levels) {
    const std::uint64_t tapsBefore = player.TapCount();
    player.BeforeFrame(world, session.Stages().input.State());
    if (player.TapCount() != tapsBefore) {
      const bot::Autoplayer::Tap& tap = player.Taps().back();
      engine::log::Info(fmt::format("autoplay: {:.2f} s: {} at ({:.0f}, {:.0f})", world.GetClock().Time(), tap.what,
                                    tap.at.x, tap.at.y));
    }
    world.Frame(options.step);
    session.AfterFrame();
    if (const std::optional<bot::LevelResult> level = recorder.AfterFrame(world, player)) {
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

} // namespace

int RunHeadless(const Options& options) {
  Session session(options);
  if (!session.Ready()) return 2;
  // Before the record takes the files the game starts from: the layout is among them.
  if (options.layout > 0 && !game::SaveData::StartAtLevel(options.layout)) return 1;
  if (!session.StartRecording()) return 1;
  engine::World& world = session.World();
  if (!world.LoadSceneNow(options.scene)) return 2;
  if (options.layout > 0) {
    const game::GameManager* manager = game::GameManager::Instance.Get();
    if (manager == nullptr || manager->CurrentLevel != options.layout) {
      engine::log::Error(fmt::format("autoplay: scene '{}' has no layout {}", options.scene, options.layout));
      return 2;
    }
  }
  if (options.autoplay) return Autoplay(session, options);

  const engine::FixedStepRunner timing(world, options.step);
  engine::HeadlessBackend backend(options.step, timing.FramesIn(options.seconds));
  if (!backend.Init(world)) return 1;
  while (backend.NewFrame(world)) {
    world.Frame(backend.FrameSeconds());
    session.AfterFrame();
    backend.Present(world);
  }
  backend.Shutdown(world);
  engine::log::Info(fmt::format("shoeshop: played '{}' for {} frames, {:.3f} s of game time", world.SceneName(),
                                world.GetClock().Frame(), world.GetClock().Time()));
  return 0;
}

// The monkey plays from first-run progress, so that what it does depends on its
// seed alone and not on what an earlier run left in the data folder. Without a
// data folder of its own it plays in a fresh temporary one, never in a player's,
// kept only when a run fails, to look at.
int RunMonkey(const Options& options) {
  std::filesystem::path ownFolder;
  if (options.dataDir.empty())
    ownFolder = std::filesystem::temp_directory_path() /
                fmt::format("shoeshop-monkey-{}-{}", options.seed, static_cast<long>(::getpid()));
  int result = 2;
  {
    Session session(options, ownFolder.empty() ? std::nullopt : std::optional<std::string>(ownFolder.string()));
    if (!session.Ready()) return 2;
    engine::prefs::SetInt("GameDataAvailable_1", 1);
    if (game::SaveFile(game::SaveData::FilePath()).Save(game::GameData{}) &&
        session.World().LoadSceneNow(options.scene)) {
      bot::MonkeyRun run({.monkey = {.seed = options.seed,
                                     .step = options.step,
                                     .longestFrame = options.longestFrame,
                                     .onFocusLost = session.FocusHandler()},
                          .frames = options.frames > 0 ? std::optional<std::uint64_t>(options.frames) : std::nullopt,
                          .wallSeconds = options.minutes * 60.0,
                          .logInfo = options.verbose});
      const bot::MonkeyRun::Outcome outcome = run.Play(session.World(), session.Stages().input.State(), std::cout);
      result = outcome.broken ? 4 : 0;
    }
  }
  if (!ownFolder.empty()) {
    std::error_code ignored;
    if (result == 0)
      std::filesystem::remove_all(ownFolder, ignored);
    else
      std::cout << "monkey: its data folder is kept at " << ownFolder.string() << "\n";
  }
  return result;
}

} // namespace app
