/*
 * Gives each new game manager's level its own random seed, drawn by its level number.
 */
#include "game/LevelDraws.h"

#include "engine/core/Random.h"
#include "game/GameManager.h"

namespace game {

void LevelDraws::Step(engine::World& /*world*/) {
  GameManager* manager = GameManager::Instance.Get();
  // Without a manager nothing is remembered, so the next frame tries again.
  if (manager == nullptr || engine::Handle<GameManager>(manager) == level_) return;
  level_ = manager;
  engine::Random::Seed(seeds_.Next(static_cast<std::uint64_t>(manager->CurrentLevel)));
}

} // namespace game
