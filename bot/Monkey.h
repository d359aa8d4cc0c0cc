#pragma once
// Monkey: a random player for robustness. Before each frame it queues that
// frame's touches, pointer and wheel events into the input state, exactly as a
// window's event pump would, and chooses how long the frame lasts. It taps
// anywhere on the screen and on what it sees, drags, holds, pinches, lands three
// fingers, has touches cancelled, turns the wheel, clicks the mouse, pauses and
// resumes from the HUD, loses the window's focus, flips the pause page's
// switches and restarts from it, and taps the result pages' buttons.
//
//   bot::Monkey monkey({.seed = 7, .onFocusLost = app::PauseOnLeave});
//   while (playing) {
//     const float seconds = monkey.BeforeFrame(world, stages.input.State());
//     world.Frame(seconds);
//   }
//
// Every choice, the frame times among them, comes from its own generator seeded
// by `seed`: given the game's own seed too, a run is a pure function of the two
// and of the number of frames played, on any machine at any speed.
//
// Reaching every layout: random taps seldom win, so each level it is handed
// (each scene load) it either plays alone or, kAssistedShare of the time, lets
// the autoplayer play it at a drawn skill while it keeps up a thinner stream of
// its own gestures, so that levels are won, the next level loads and the layouts
// loop. And after half of the results it sees, and before half of its restarts
// from the pause page, it writes the progress to the layout it has been handed
// least, keeping the coins and level count, as a player's progress from another
// install would be; the next load, whoever asks for it, plays that layout. It
// tells the caller (OwnSaves) so the save check knows the file moved on its own.
//
// Frame times run from 0 to `longestFrame`: mostly `step`, sometimes none at all,
// sometimes anything up to the longest.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <glm/vec2.hpp>

#include "bot/ShopView.h"
#include "engine/core/Handle.h"
#include "engine/input/InputEvent.h"

namespace engine {
class InputState;
class SceneObject;
class World;
} // namespace engine

namespace bot {

class Autoplayer;

class Monkey {
public:
  // The longest frame a window gives the game (after a stall): the monkey's frames
  // range up to it by default, so every frame a person's game can have is tried.
  static constexpr float kLongestFrame = 0.1F;
  static constexpr double kAssistedShare = 0.35;

  struct Settings {
    std::uint64_t seed = 1;
    float step = 1.0F / 60.0F;          // the usual frame, seconds [Limit: > 0]
    float longestFrame = kLongestFrame; // seconds [Limit: > 0]
    // What losing the window's focus does to the game; nothing when empty.
    std::function<void(engine::World&)> onFocusLost;
  };

  // What it has done so far, for its report.
  struct Counts {
    std::uint64_t frames = 0, taps = 0, aimedTaps = 0, drags = 0, holds = 0, pinches = 0, threeFingers = 0, cancels = 0,
                  mouse = 0, wheels = 0, pauses = 0, resumes = 0, switches = 0, focusLosses = 0, restarts = 0,
                  resultTaps = 0, levels = 0, assistedLevels = 0, botTaps = 0, won = 0, lost = 0;
  };

  explicit Monkey(Settings settings);
  ~Monkey();
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;

  // Queues this frame's events and returns the real seconds the frame lasts; call
  // once before each frame.
  float BeforeFrame(engine::World& world, engine::InputState& input);

  const Counts& GetCounts() const { return counts_; }
  // Times it has written the progress itself.
  std::uint64_t OwnSaves() const { return ownSaves_; }
  // Scene loads by the layout they played: entry k - 1 for layout k.
  const std::vector<std::uint64_t>& LayoutsPlayed() const { return layouts_; }

private:
  // One frame's events at `offset` frames from now; 0 is this frame.
  void At(std::size_t offset, const engine::InputEvent& event);
  bool Idle() const { return pending_.empty(); }
  void NewLevel(const engine::World& world);
  void Act(engine::World& world, const ShopView& view);
  bool Intend(engine::World& world, const ShopView& view);
  void Gesture(const ShopView& view);
  void TapButton(const Spot& spot);
  void ChooseLayout();
  float FrameSeconds();

  glm::vec2 Anywhere();
  glm::vec2 Near(const Spot& spot, float pixels);
  std::optional<Spot> SomethingSeen(const ShopView& view);
  int NewFinger();
  bool Chance(double probability);
  int Frames(int least, int most);

  Settings settings_;
  std::mt19937_64 random_;
  Counts counts_;
  std::vector<std::vector<engine::InputEvent>> pending_; // entry 0 is the next frame's
  int nextFinger_ = 1;
  ShopView::Memory memory_;
  engine::Handle<engine::SceneObject> floor_;
  std::unique_ptr<Autoplayer> helper_; // the autoplayer of an assisted level
  bool resultSeen_ = false;            // this level's result page has shown
  std::uint64_t ownSaves_ = 0;
  std::vector<std::uint64_t> layouts_;
};

} // namespace bot
