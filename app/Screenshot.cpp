// `shoeshop --screenshot FILE.png [--seconds S] [--autoplay]`: plays the frames of
// S seconds at the offscreen step in a hidden window (no display needed), draws
// the last and writes it.

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/Window.h"
#include "bot/Autoplayer.h"
#include "engine/log/Log.h"
#include "engine/platform/desktop/Screenshot.h"
#include "engine/time/FixedStepRunner.h"

namespace app {
namespace {

// InWindow calls this after the scene has loaded and before Shutdown, and passes its return value
// on as the command's result: 0 once the PNG is written, else 1.
int TakeScreenshot(Session& session, engine::desktop::DesktopBackend& backend, const Options& options) {
  engine::World& world = session.World();
  std::optional<bot::Autoplayer> player;
  if (options.autoplay)
    player.emplace(bot::Autoplayer::Settings{
        .skill = options.skill, .seed = options.seed, .step = engine::desktop::DesktopBackend::kOffscreenStep});
  const double seconds = options.timed ? options.seconds : kScreenshotSeconds;
  // The runner is a temporary that only counts frames; the loop below plays them itself, so the
  // bot and the recorder can act around each one.
  const std::uint64_t frames =
      engine::FixedStepRunner(world, engine::desktop::DesktopBackend::kOffscreenStep).FramesIn(seconds);
  // The count is tested first, so NewFrame is not called past the last frame; when it returns
  // false the loop ends early and the frame reached is still drawn and written.
  for (std::uint64_t frame = 0; frame < frames && backend.NewFrame(world); ++frame) {
    if (player) player->BeforeFrame(world, session.Stages().input.State());
    world.Frame(backend.FrameSeconds());
    session.AfterFrame();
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

} // namespace

int RunScreenshot(const Options& options) {
  Session session(options);
  if (!session.Ready()) return 2;
  // Declared after the session whose input state it is given, so it is destroyed first.
  engine::desktop::DesktopBackend backend({.size = options.window, .fullscreen = options.fullscreen, .offscreen = true},
                                          session.Stages().input.State());
  // The backend is passed twice because the window is itself the back end that Init opens.
  return InWindow(session, backend, backend, options.scene,
                  [&]() { return TakeScreenshot(session, backend, options); });
}

} // namespace app
