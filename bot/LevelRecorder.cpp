/*
 * Turns readings taken after each frame into one result per level. AfterFrame takes the starting
 * values when it meets a new GameManager, then waits for the win or fail page and hands the totals
 * out once. Levels and results are found by comparing with what earlier calls stored, so it has to
 * run after every frame, with tap counts that never go down.
 */
#include "bot/LevelRecorder.h"

#include <cstddef>

#include <fmt/format.h>

#include "bot/Autoplayer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/LevelController.h"

namespace bot {
namespace {

// The first root named Canvas decides: a page missing there, or present but inactive, counts as
// not shown.
bool PageShown(const engine::World& world, std::string_view page) {
  for (std::size_t i = 0; i < world.RootCount(); ++i)
    if (world.Root(i).Name() == "Canvas") {
      const engine::SceneObject* found = world.Root(i).FindChild(page);
      return found != nullptr && found->ActiveInScene();
    }
  return false;
}

} // namespace

std::string LevelResult::Json() const {
  return fmt::format(R"({{"layout":{},"levelCount":{},"result":"{}","served":{},"angry":{},"cash":{},)"
                     R"("target":{},"limit":{:.3f},"seconds":{:.3f},"taps":{},"heldUp":{}}})",
                     layout, levelCount, won ? "won" : "lost", served, angry, cash, target, limit, seconds, taps,
                     heldUp);
}

std::optional<LevelResult> LevelRecorder::AfterFrame(const engine::World& world, std::uint64_t tapsSoFar,
                                                     std::uint64_t heldUpSoFar) {
  const double now = world.GetClock().Time();
  started_ = false;
  game::GameManager* manager = game::GameManager::Instance.Get();
  if (manager == nullptr) return std::nullopt;
  if (engine::Handle<game::GameManager>(manager) != manager_) {
    // A new scene: a new level, its progress as the game loaded it.
    manager_ = manager;
    current_ = LevelResult{};
    current_.layout = manager->CurrentLevel;
    current_.levelCount = manager->TotalLevelsPlayed;
    startedAt_ = now;
    decidedAt_.reset();
    tapsAtStart_ = tapsSoFar;
    heldUpAtStart_ = heldUpSoFar;
    reported_ = false;
    started_ = true;
  }
  // The flags are static, not part of the new manager. On the frame that finds a level, now equals
  // startedAt_, so whatever they hold then is ignored until time has moved on.
  if (!decidedAt_ && (game::GameManager::LevelCompletedBool || game::GameManager::LevelFailedBool) && now > startedAt_)
    decidedAt_ = now;
  if (reported_) return std::nullopt;
  const bool won = PageShown(world, "LevelCompletePage");
  if (!won && !PageShown(world, "LevelFailPage")) return std::nullopt;
  reported_ = true;
  LevelResult result = current_;
  result.won = won;
  result.served = manager->SatsfiedPlayersCount;
  result.angry = manager->AngryPlayersCount;
  if (const game::LevelController* level = game::LevelController::Instance.Get()) {
    result.cash = level->TotalCashEarned;
    result.target = level->TargetCash;
    result.limit = level->TimeLimit();
  }
  // The page can show later than the decision: a start at 10.0, a flag at 52.5 and a page at 54.0
  // give 42.5 seconds.
  result.seconds = decidedAt_.value_or(now) - startedAt_;
  result.taps = tapsSoFar - tapsAtStart_;
  result.heldUp = heldUpSoFar - heldUpAtStart_;
  return result;
}

std::optional<LevelResult> LevelRecorder::AfterFrame(const engine::World& world, Autoplayer& player) {
  std::optional<LevelResult> result = AfterFrame(world, player.TapCount(), player.HeldUpCount());
  // The counts were read before this call, so the level's baseline is what the player had before
  // hearing of it.
  if (started_) player.StartLevel(current_.layout);
  return result;
}

double LevelRecorder::SecondsIntoLevel(const engine::World& world) const {
  return manager_ ? world.GetClock().Time() - startedAt_ : 0.0;
}

} // namespace bot
