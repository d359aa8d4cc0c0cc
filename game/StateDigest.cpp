#include "game/StateDigest.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "ui/UIManager.h"

namespace game {
namespace {

// Rounded to 1 mm, and never "-0.000": a value a hair below zero is zero.
std::string Millimetres(float value) {
  const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  return fmt::format("{:.3f}", rounded == 0.0 ? 0.0 : rounded);
}

class Digest {
public:
  explicit Digest(engine::World& world) : world_(world) {}

  std::vector<engine::DigestItem> Take() {
    std::vector<const engine::SceneObject*> roots;
    for (std::size_t i = 0; i < world_.RootCount(); ++i) roots.push_back(&world_.Root(i));
    Walk(roots, "");
    Level();
    return std::move(items_);
  }

private:
  void Add(std::string name, std::string value) { items_.push_back({std::move(name), std::move(value)}); }

  // Siblings in order; a name shared with an earlier sibling gets "#k".
  void Walk(const std::vector<const engine::SceneObject*>& siblings, const std::string& parent) {
    std::unordered_map<std::string, int> seen; // only counted, never walked: the order stays the scene's
    for (const engine::SceneObject* object : siblings) {
      const int before = seen[object->Name()]++;
      std::string path = parent.empty() ? object->Name() : parent + "/" + object->Name();
      if (before > 0) path += fmt::format("#{}", before);
      Object(*object, path);
      std::vector<const engine::SceneObject*> children;
      for (std::size_t i = 0; i < object->ChildCount(); ++i) children.push_back(&object->Child(i));
      Walk(children, path);
    }
  }

  void Object(const engine::SceneObject& object, const std::string& path) {
    const glm::vec3 at = object.Position();
    Add(path + "/object", fmt::format("{}@{},{},{}", object.ActiveSelf() ? 1 : 0, Millimetres(at.x),
                                      Millimetres(at.y), Millimetres(at.z)));
    if (const CustomerScript* customer = object.GetComponent<CustomerScript>()) {
      Add(path + "/status", fmt::format("{}", customer->CustomerStatus));
      Add(path + "/patience", Millimetres(customer->Patience()));
    }
    if (const PlayerController* player = object.GetComponent<PlayerController>()) {
      Add(path + "/flags", fmt::format("{}{}{}", player->PlayerUnderMove ? 1 : 0, player->PlayerHoldingShoe ? 1 : 0,
                                       player->PlayerHoldingBox ? 1 : 0));
      Add(path + "/shoe", fmt::format("{}", player->PlayerHoldingShoeIndex));
      Add(path + "/box", fmt::format("{}", player->PlayerHoldingBoxIndex));
    }
  }

  void Level() {
    if (const LevelController* level = LevelController::Instance.Get()) {
      Add("level/cash", fmt::format("{}", level->TotalCashEarned));
      Add("level/timer", Millimetres(level->LevelTimer));
      Add("level/customers", fmt::format("{}", level->NumberOfCustomersOnScreen));
    }
    if (const GameManager* manager = GameManager::Instance.Get()) {
      Add("level/served", fmt::format("{}", manager->SatsfiedPlayersCount));
      Add("level/angry", fmt::format("{}", manager->AngryPlayersCount));
    }
    Add("game/running", GameManager::GameRunning ? "1" : "0");
    Add("game/won", GameManager::LevelCompletedBool ? "1" : "0");
    Add("game/lost", GameManager::LevelFailedBool ? "1" : "0");
    Add("game/timer", GameManager::RunTimer ? "1" : "0");
    if (const UIManager* ui = UIManager::Instance.Get()) {
      std::string pages;
      for (const engine::Handle<engine::SceneObject>& page : ui->AllPages)
        pages += page && page->ActiveSelf() ? '1' : '0';
      Add("pages", pages.empty() ? "none" : pages);
    }
    Add("time scale", fmt::format("{}", world_.GetClock().TimeScale()));
  }

  engine::World& world_;
  std::vector<engine::DigestItem> items_;
};

} // namespace

std::vector<engine::DigestItem> TakeStateDigest(engine::World& world) { return Digest(world).Take(); }

bool DigestSchedule::Due(const engine::World& world) {
  const double now = world.GetClock().Time();
  const engine::Handle<GameManager> level = GameManager::Instance;
  const bool decided = GameManager::LevelCompletedBool || GameManager::LevelFailedBool;
  bool due = false;
  if (!started_ || level != level_) {
    // A new scene: its first frame.
    started_ = true;
    level_ = level;
    resultShown_ = decided;
    due = true;
  } else if (decided && !resultShown_) {
    resultShown_ = true;
    due = true;
  } else if (now - lastAt_ >= kEverySeconds) {
    due = true;
  }
  if (due) lastAt_ = now;
  return due;
}

} // namespace game
