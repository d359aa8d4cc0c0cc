#pragma once
// LevelDraws: every level draws the game's random numbers (what customers ask for,
// how props turn, how coins fly) from a stream of its own, seeded by the game's
// seed, the layout and how often that layout was started before in this run. A
// level then plays the same whether it is reached by playing the levels before
// it or started directly (--layout), and a retry is a new try, not a repeat.
//
//   game::LevelDraws draws(seed);
//   world.AddStage(engine::StageSlot::Input, draws); // before the first frame's start steps
//
// It reseeds at the Input slot of the first frame of every level, before any
// start step can draw; the level's objects draw nothing while they are built.

#include <cstdint>

#include "engine/core/FrameStage.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

namespace game {

class GameManager;

class LevelDraws : public engine::FrameStage {
public:
  explicit LevelDraws(std::uint64_t seed) : seeds_(seed) {}
  void Step(engine::World& world) override;

private:
  engine::StartSeeds seeds_;          // by layout
  engine::Handle<GameManager> level_; // the game manager of the level seeded last
};

} // namespace game
