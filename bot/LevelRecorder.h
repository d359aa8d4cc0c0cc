#pragma once
// LevelRecorder: the referee beside the autoplayer. Where the bot sees only the
// screen, this reads the game's own counts, so that what is reported of each
// level is what the game decided: layout, level count, result, customers served
// and angry, cash against target, game seconds from the level's start to its
// result, the taps the player made in it, and how many of its walks the bot
// found held up (Autoplayer::HeldUpCount; 0 in a sound game).
//
//   bot::LevelRecorder recorder;
//   (void)recorder.AfterFrame(world, player); // the level loaded before the first frame
//   world.Frame(step);
//   if (auto level = recorder.AfterFrame(world, player))
//     std::cout << level->Json() << "\n";
//
// A level is finished when its result page shows; each scene load is one level.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Handle.h"

namespace engine {
class World;
}
namespace game {
class GameManager;
}

namespace bot {

class Autoplayer;

struct LevelResult {
  std::int32_t layout = 0;     // the layout played (CurrentLevel at its start)
  std::int32_t levelCount = 0; // the level count shown on the HUD at its start
  bool won = false;
  std::int32_t served = 0;
  std::int32_t angry = 0;
  std::int32_t cash = 0;
  std::int32_t target = 0;
  double limit = 0.0;   // the level's time limit, seconds, as it started
  double seconds = 0.0; // game seconds from the first frame to the result
  std::uint64_t taps = 0;
  std::uint64_t heldUp = 0;

  // One line of JSON, without a line break.
  std::string Json() const;
};

class LevelRecorder {
public:
  // The level just finished, once, on the frame its result page first shows.
  std::optional<LevelResult> AfterFrame(const engine::World& world, std::uint64_t tapsSoFar,
                                        std::uint64_t heldUpSoFar = 0);
  // The same, with the player's counts; a level that has just started is
  // announced to the player (Autoplayer::StartLevel).
  std::optional<LevelResult> AfterFrame(const engine::World& world, Autoplayer& player);
  // Game seconds since the current level started; 0 before any.
  double SecondsIntoLevel(const engine::World& world) const;

private:
  engine::Handle<game::GameManager> manager_;
  LevelResult current_;
  double startedAt_ = 0.0;
  std::optional<double> decidedAt_;
  std::uint64_t tapsAtStart_ = 0;
  std::uint64_t heldUpAtStart_ = 0;
  bool reported_ = false;
  bool started_ = false; // a new level was found by the last AfterFrame
};

} // namespace bot
