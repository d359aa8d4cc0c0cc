#include "game/LevelDraws.h"

#include "engine/core/Random.h"
#include "game/GameManager.h"

namespace game {

void LevelDraws::Step(engine::World& /*world*/) {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr || engine::Handle<GameManager>(manager) == level_) return;
  level_ = manager;
  const std::int32_t layout = manager->CurrentLevel;
  const std::uint64_t tries = starts_[layout]++;
  engine::Random::Seed(
      engine::Random::Branch(engine::Random::Branch(seed_, static_cast<std::uint64_t>(layout)), tries));
}

} // namespace game
