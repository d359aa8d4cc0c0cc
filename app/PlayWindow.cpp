// `shoeshop [--window WxH] [--fullscreen] [--autoplay ...]`: the game in a window
// until it is closed (or, with --seconds, for that long); with --autoplay the bot
// plays in it for a person to watch.

#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/Window.h"
#include "bot/Autoplayer.h"
#include "bot/LevelRecorder.h"
#include "engine/log/Log.h"

namespace app {
namespace {

int PlayInWindow(Session& session, engine::desktop::DesktopBackend& backend, const Options& options) {
  engine::World& world = session.World();
  std::optional<bot::Autoplayer> player;
  bot::LevelRecorder recorder;
  if (options.autoplay) {
    // The recorder sees the world once before the first frame, so the first level is counted from
    // its load.
    player.emplace(bot::Autoplayer::Settings{.skill = options.skill, .seed = options.seed, .step = options.step});
    (void)recorder.AfterFrame(world, *player);
  }
  double played = 0.0;
  std::int32_t finished = 0;
  // The time is tested first, so no further frame is begun once the span is over.
  while ((!options.timed || played < options.seconds) && backend.NewFrame(world)) {
    // The bot acts before the world's frame so that its taps are in the input state that frame
    // reads.
    if (player) player->BeforeFrame(world, session.Stages().input.State());
    world.Frame(backend.FrameSeconds());
    session.AfterFrame();
    backend.Present(world);
    // Sums frame lengths instead of reading the world's clock, so the span also runs on while game
    // time is stopped.
    played += backend.FrameSeconds();
    if (player)
      if (const std::optional<bot::LevelResult> level = recorder.AfterFrame(world, *player)) {
        std::cout << level->Json() << std::endl;
        // Without --levels the count is ignored; otherwise the default of 1 would close the window
        // after the first level.
        if (options.levelsGiven && ++finished >= options.levels) break;
      }
  }
  engine::log::Info(fmt::format("shoeshop: played '{}' in a window for {} frames, {:.3f} s of game time",
                                world.SceneName(), world.GetClock().Frame(), world.GetClock().Time()));
  return 0;
}

} // namespace

int RunWindow(const Options& options) {
  Session session(options);
  if (!session.Ready()) return 2;
  engine::desktop::DesktopBackend backend({.size = options.window, .fullscreen = options.fullscreen},
                                          session.Stages().input.State());
  backend.OnFocusLost(session.FocusHandler());
  // The backend is passed twice, as the window and as the source of frames; a replay passes two
  // different objects.
  return InWindow(session, backend, backend, options.scene, [&]() { return PlayInWindow(session, backend, options); });
}

} // namespace app
