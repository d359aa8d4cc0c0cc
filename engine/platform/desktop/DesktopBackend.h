#pragma once
// DesktopBackend: engine::Backend for a real window. SDL events in (touch, mouse,
// wheel, keys; closing; focus; size), real-time frames at the display's rate, the
// world drawn each frame, sound through the mixer, rumble through SDL haptics.
//
//   engine::desktop::DesktopBackend backend({.size = {720, 1280}}, stages.input.State());
//   backend.OnFocusLost([](engine::World& w) { ...pause the level... });
//   if (!backend.Init(world)) { print backend.Error(); return 1; }   // before the scene loads
//   world.LoadSceneNow("Game");
//   while (backend.NewFrame(world)) { world.Frame(backend.FrameSeconds()); backend.Present(world); }
//   backend.Shutdown(world);
//
// Init opens the window (portrait 720x1280 by default, resizable) with an OpenGL
// 3.3 core context, sets engine::screen's size to the window's and keeps it so on
// every resize (the input path, the bot and the drawing then share one screen),
// installs the mixer as the audio back end and SDL haptics as the haptic device;
// Shutdown takes both out again and closes everything. Init before the scene
// loads, so the music a scene starts at load reaches the mixer.
//
// Frames: the game is fed the real time between two NewFrame calls, never more
// than kMaxFrameSeconds, so a stall (a dragged window, a breakpoint) is one long
// frame, not a jump; the world simulates a long frame in parts no longer than the
// default step (World.h), so walks still arrive. Offscreen (SDL's offscreen driver, a hidden window; for
// screenshots and tests) no display sets the pace: each frame is kOffscreenStep
// unless a clock is given with UseClock.
//
// Losing focus calls the focus handler between frames (a phone game pauses when
// the player leaves it); what pausing means is the game's, not the back end's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/Backend.h"

namespace engine {
class InputState;
}

namespace engine::desktop {

struct WindowSettings {
  glm::ivec2 size{720, 1280}; // window points [Limit: > 0]
  bool fullscreen = false;
  bool offscreen = false;
  // The window shows a game it does not play (a replay): the player's input and
  // focus in it, and its changes of size, never reach the game; closing it still ends the run.
  bool watchOnly = false;
};

class DesktopBackend final : public engine::Backend {
public:
  static constexpr float kMaxFrameSeconds = 0.1F;       // the longest frame the game is told of
  static constexpr float kOffscreenStep = 1.0F / 60.0F; // seconds a frame, offscreen

  // `input` must outlive the backend.
  DesktopBackend(WindowSettings settings, InputState& input);
  ~DesktopBackend() override;
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  // False, with Error() saying why (no display, no OpenGL 3.3 core, a renderer
  // that cannot draw), when no window can be had; nothing stays open then.
  bool Init(World& world) override;
  // Polls the window's events; false once the window was closed.
  bool NewFrame(World& world) override;
  float FrameSeconds() const override { return frameSeconds_; }
  // Gathers what the world shows, draws it and shows the frame.
  void Present(World& world) override;
  void Shutdown(World& world) override;

  const std::string& Error() const { return error_; }

  // Called from NewFrame, between frames, each time the window loses focus.
  void OnFocusLost(std::function<void(World&)> handler) { focusLost_ = std::move(handler); }
  // Real seconds, any origin, never going back; for tests and recordings.
  void UseClock(std::function<double()> seconds) { clock_ = std::move(seconds); }

  // SDL's id of the window, 0 before Init: tests address their events with it.
  std::uint32_t WindowId() const;
  glm::ivec2 WindowSize() const;   // points, as the screen has them
  glm::ivec2 DrawableSize() const; // pixels of the frame drawn
  int LastDrawCalls() const;
  // The frame last drawn, RGBA8, top row first, at DrawableSize().
  bool ReadFrame(std::vector<std::uint8_t>& rgba) const;
  // Seconds from the start of the process to the first frame shown; 0 before it.
  double ColdStartSeconds() const { return coldStart_; }

private:
  struct Devices;

  void Close();
  void FollowWindowSize();
  double Now() const;
  void Pace();

  WindowSettings settings_;
  std::unique_ptr<Devices> devices_;
  std::function<void(World&)> focusLost_;
  std::function<double()> clock_;
  std::string error_;
  float frameSeconds_ = kOffscreenStep;
  double lastFrameAt_ = 0.0;
  bool framed_ = false;
  double coldStart_ = 0.0;
  double offscreenNow_ = 0.0;
  double lastPacedAt_ = 0.0;
  int displayRate_ = 60; // Hz
};

} // namespace engine::desktop
