#include "game/StateDigest.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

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

void AppendInt(std::string& out, std::int64_t value) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, error == std::errc() ? end : digits);
}

// Whole millimetres, written as metres to three places: "1.250", "-0.003", never
// "-0.000" (a value a hair below zero is zero). A value too large to count in
// millimetres, or not a number, is written as it is.
void AppendMillimetres(std::string& out, float metres) {
  if (!std::isfinite(metres) || std::abs(metres) >= 1e12F) {
    fmt::format_to(std::back_inserter(out), "{}", metres);
    return;
  }
  const auto mm = static_cast<std::int64_t>(std::llround(static_cast<double>(metres) * 1000.0));
  if (mm < 0) out += '-';
  const std::int64_t magnitude = mm < 0 ? -mm : mm;
  AppendInt(out, magnitude / 1000);
  out += '.';
  const auto fraction = static_cast<int>(magnitude % 1000);
  out += static_cast<char>('0' + fraction / 100);
  out += static_cast<char>('0' + fraction / 10 % 10);
  out += static_cast<char>('0' + fraction % 10);
}

class Digest {
public:
  Digest(engine::World& world, std::vector<engine::DigestItem>& items) : world_(world), items_(items) {}

  void Take() {
    for (std::size_t i = 0; i < world_.RootCount(); ++i) Walk(world_.Root(i), i, nullptr);
    Level();
    items_.resize(used_);
  }

private:
  // The next item, its name started with the current path and `what`, its value empty.
  std::string& Add(std::string_view what) {
    if (used_ == items_.size()) items_.emplace_back();
    engine::DigestItem& item = items_[used_++];
    item.name.assign(path_);
    if (!path_.empty() && !what.empty()) item.name += '/';
    item.name += what;
    item.value.clear();
    return item.value;
  }
  void Add(std::string_view what, std::int64_t number) { AppendInt(Add(what), number); }

  // `index` among its siblings (the roots, or `parent`'s children); a name shared
  // with an earlier sibling gets "#k".
  void Walk(const engine::SceneObject& object, std::size_t index, const engine::SceneObject* parent) {
    const std::size_t length = path_.size();
    if (!path_.empty()) path_ += '/';
    path_ += object.Name();
    int before = 0;
    for (std::size_t i = 0; i < index; ++i)
      if ((parent != nullptr ? parent->Child(i) : world_.Root(i)).Name() == object.Name()) ++before;
    if (before > 0) {
      path_ += '#';
      AppendInt(path_, before);
    }
    Object(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i), i, &object);
    path_.resize(length);
  }

  void Object(const engine::SceneObject& object) {
    const glm::vec3 at = object.Position();
    std::string& pose = Add("object");
    pose += object.ActiveSelf() ? "1@" : "0@";
    AppendMillimetres(pose, at.x);
    pose += ',';
    AppendMillimetres(pose, at.y);
    pose += ',';
    AppendMillimetres(pose, at.z);
    if (const CustomerScript* customer = object.GetComponent<CustomerScript>()) {
      Add("status", customer->CustomerStatus);
      AppendMillimetres(Add("patience"), customer->Patience());
    }
    if (const PlayerController* player = object.GetComponent<PlayerController>()) {
      std::string& flags = Add("flags");
      for (const bool flag : {player->PlayerUnderMove, player->PlayerHoldingShoe, player->PlayerHoldingBox})
        flags += flag ? '1' : '0';
      Add("shoe", player->PlayerHoldingShoeIndex);
      Add("box", player->PlayerHoldingBoxIndex);
    }
  }

  void Level() {
    path_.clear();
    if (const LevelController* level = LevelController::Instance.Get()) {
      Add("level/cash", level->TotalCashEarned);
      AppendMillimetres(Add("level/timer"), level->LevelTimer);
      Add("level/customers", level->NumberOfCustomersOnScreen);
    }
    if (const GameManager* manager = GameManager::Instance.Get()) {
      Add("level/served", manager->SatsfiedPlayersCount);
      Add("level/angry", manager->AngryPlayersCount);
    }
    Add("game/running", GameManager::GameRunning ? 1 : 0);
    Add("game/won", GameManager::LevelCompletedBool ? 1 : 0);
    Add("game/lost", GameManager::LevelFailedBool ? 1 : 0);
    Add("game/timer", GameManager::RunTimer ? 1 : 0);
    if (const UIManager* ui = UIManager::Instance.Get()) {
      std::string& pages = Add("pages");
      for (const engine::Handle<engine::SceneObject>& page : ui->AllPages)
        pages += page && page->ActiveSelf() ? '1' : '0';
      if (pages.empty()) pages = "none";
    }
    fmt::format_to(std::back_inserter(Add("time scale")), "{}", world_.GetClock().TimeScale());
  }

  engine::World& world_;
  std::vector<engine::DigestItem>& items_;
  std::size_t used_ = 0;
  std::string path_;
};

} // namespace

void TakeStateDigest(engine::World& world, std::vector<engine::DigestItem>& items) { Digest(world, items).Take(); }

std::vector<engine::DigestItem> TakeStateDigest(engine::World& world) {
  std::vector<engine::DigestItem> items;
  TakeStateDigest(world, items);
  return items;
}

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
