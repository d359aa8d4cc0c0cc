#include "game/StateDigest.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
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

// A length in whole millimetres; one too large to count so, or not a number, is
// kept as its bits far outside that range, so that every float has one key.
constexpr std::int64_t kNotMillimetres = std::numeric_limits<std::int64_t>::min() / 2;

std::int64_t MillimetresOf(float metres) {
  if (!std::isfinite(metres) || std::abs(metres) >= 1e12F)
    return kNotMillimetres + std::bit_cast<std::uint32_t>(metres);
  return static_cast<std::int64_t>(std::llround(static_cast<double>(metres) * 1000.0));
}

// Whole millimetres, written as metres to three places: "1.250", "-0.003", never
// "-0.000" (a value a hair below zero is zero). A length with no millimetres is
// written as the float it is.
void AppendMillimetres(std::string& out, std::int64_t mm) {
  if (mm < kNotMillimetres / 2) {
    fmt::format_to(std::back_inserter(out), "{}",
                   std::bit_cast<float>(static_cast<std::uint32_t>(mm - kNotMillimetres)));
    return;
  }
  if (mm < 0) out += '-';
  const std::int64_t magnitude = mm < 0 ? -mm : mm;
  AppendInt(out, magnitude / 1000);
  out += '.';
  const auto fraction = static_cast<int>(magnitude % 1000);
  out += static_cast<char>('0' + fraction / 100);
  out += static_cast<char>('0' + fraction / 10 % 10);
  out += static_cast<char>('0' + fraction % 10);
}

} // namespace

void StateDigest::Take(engine::World& world) {
  walked_ = 0;
  used_ = 0;
  intact_ = true;
  path_.clear();
  for (std::size_t i = 0; i < world.RootCount(); ++i) Walk(world.Root(i), i, nullptr, 0);
  seen_.resize(walked_);
  Level(world);
  items_.Truncate(used_);
  keys_.resize(used_);
}

// `index` among its siblings (the roots, or `parent`'s children).
void StateDigest::Walk(const engine::SceneObject& object, std::size_t index, const engine::SceneObject* parent,
                       std::size_t depth) {
  const std::size_t at = walked_++;
  if (at == seen_.size()) seen_.emplace_back();
  Seen& seen = seen_[at];
  // The walk up to here found the same objects in the same places with the same
  // names, so their paths and items are as they were.
  intact_ = intact_ && seen.id == object.Slot() && seen.depth == depth && seen.components == object.ComponentCount() &&
            seen.name == object.Name() && seen.hadCustomer == (seen.customer.Get() != nullptr) &&
            seen.hadPlayer == (seen.player.Get() != nullptr);
  if (!intact_) {
    seen.id = object.Slot();
    seen.depth = depth;
    seen.components = object.ComponentCount();
    seen.name = object.Name();
    seen.before = 0;
    for (std::size_t i = 0; i < index; ++i)
      if ((parent != nullptr ? parent->Child(i) : object.GetWorld().Root(i)).Name() == object.Name()) ++seen.before;
    seen.customer = object.GetComponent<CustomerScript>();
    seen.player = object.GetComponent<PlayerController>();
    seen.hadCustomer = seen.customer.Get() != nullptr;
    seen.hadPlayer = seen.player.Get() != nullptr;
  }
  const std::size_t length = path_.size();
  if (!path_.empty()) path_ += '/';
  path_ += object.Name();
  if (seen.before > 0) {
    path_ += '#';
    AppendInt(path_, seen.before);
  }
  Object(object, seen);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i), i, &object, depth + 1);
  path_.resize(length);
}

template <class Write>
void StateDigest::Put(std::string_view what, const Key& key, Write write) {
  const std::size_t at = used_++;
  if (at == keys_.size()) keys_.emplace_back();
  if (intact_ && at < items_.Size() && keys_[at] == key) return;
  keys_[at] = key;
  value_.clear();
  write(value_);
  if (intact_ && at < items_.Size()) {
    items_.SetValue(at, value_);
    return;
  }
  name_.assign(path_);
  if (!name_.empty()) name_ += '/';
  name_ += what;
  items_.Set(at, name_, value_);
}

void StateDigest::Put(std::string_view name, std::string_view value) {
  const std::size_t at = used_++;
  if (at == keys_.size()) keys_.emplace_back();
  items_.Set(at, name, value);
}

void StateDigest::Object(const engine::SceneObject& object, const Seen& seen) {
  const glm::vec3& at = object.LocalPosition();
  const Key pose{object.ActiveSelf() ? 1 : 0, MillimetresOf(at.x), MillimetresOf(at.y), MillimetresOf(at.z)};
  Put("object", pose, [&pose](std::string& value) {
    value += pose[0] != 0 ? "1@" : "0@";
    AppendMillimetres(value, pose[1]);
    value += ',';
    AppendMillimetres(value, pose[2]);
    value += ',';
    AppendMillimetres(value, pose[3]);
  });
  if (const CustomerScript* customer = seen.customer.Get()) {
    const Key status{customer->CustomerStatus};
    Put("status", status, [&status](std::string& value) { AppendInt(value, status[0]); });
    const Key patience{MillimetresOf(customer->Patience())};
    Put("patience", patience, [&patience](std::string& value) { AppendMillimetres(value, patience[0]); });
  }
  if (const PlayerController* player = seen.player.Get()) {
    const Key flags{player->PlayerUnderMove ? 1 : 0, player->PlayerHoldingShoe ? 1 : 0,
                    player->PlayerHoldingBox ? 1 : 0};
    Put("flags", flags, [&flags](std::string& value) {
      for (int i = 0; i < 3; ++i) value += flags[static_cast<std::size_t>(i)] != 0 ? '1' : '0';
    });
    const Key shoe{player->PlayerHoldingShoeIndex};
    Put("shoe", shoe, [&shoe](std::string& value) { AppendInt(value, shoe[0]); });
    const Key box{player->PlayerHoldingBoxIndex};
    Put("box", box, [&box](std::string& value) { AppendInt(value, box[0]); });
  }
}

// A handful of items, made afresh each take.
void StateDigest::Level(engine::World& world) {
  const auto number = [this](std::string_view name, std::int64_t value) {
    value_.clear();
    AppendInt(value_, value);
    Put(name, value_);
  };
  if (const LevelController* level = LevelController::Instance.Get()) {
    number("level/cash", level->TotalCashEarned);
    value_.clear();
    AppendMillimetres(value_, MillimetresOf(level->LevelTimer));
    Put("level/timer", value_);
    number("level/customers", level->NumberOfCustomersOnScreen);
  }
  if (const GameManager* manager = GameManager::Instance.Get()) {
    number("level/served", manager->SatsfiedPlayersCount);
    number("level/angry", manager->AngryPlayersCount);
  }
  number("game/running", GameManager::GameRunning ? 1 : 0);
  number("game/won", GameManager::LevelCompletedBool ? 1 : 0);
  number("game/lost", GameManager::LevelFailedBool ? 1 : 0);
  number("game/timer", GameManager::RunTimer ? 1 : 0);
  if (const UIManager* ui = UIManager::Instance.Get()) {
    value_.clear();
    for (const engine::Handle<engine::SceneObject>& page : ui->AllPages)
      value_ += page && page->ActiveSelf() ? '1' : '0';
    if (value_.empty()) value_ = "none";
    Put("pages", value_);
  }
  value_.clear();
  fmt::format_to(std::back_inserter(value_), "{}", world.GetClock().TimeScale());
  Put("time scale", value_);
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
