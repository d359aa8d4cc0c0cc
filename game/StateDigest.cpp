#include "game/StateDigest.h"

#include <algorithm>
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

#include "engine/core/HandleTable.h"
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

// Whole millimetres as they are: short, so that an object's text fits in a string's
// own room and takes no allocation. A length with no millimetres is written as the
// float it is.
void AppendWholeMillimetres(std::string& out, std::int64_t mm) {
  if (mm < kNotMillimetres / 2) {
    fmt::format_to(std::back_inserter(out), "{}",
                   std::bit_cast<float>(static_cast<std::uint32_t>(mm - kNotMillimetres)));
    return;
  }
  AppendInt(out, mm);
}

// Whole thousandths, written as units to three places: "1.250", "-0.003", never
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

// How many earlier siblings share the name of sibling `index`; `sibling(i)` gives them.
template <class Sibling>
int SameNamesBefore(std::size_t index, Sibling sibling) {
  const std::string& name = sibling(index).Name();
  int before = 0;
  for (std::size_t i = 0; i < index; ++i)
    if (sibling(i).Name() == name) ++before;
  return before;
}

} // namespace

// Items made afresh, named by the path of the object they belong to.
class StateDigest::Fresh {
public:
  Fresh(Walked& out, const std::string& path) : out_(out), path_(path) {}
  template <class Write>
  void operator()(std::string_view what, const Key& key, Write write) {
    engine::DigestItem& item = out_.items.emplace_back();
    item.name.reserve(path_.size() + 1 + what.size());
    item.name.assign(path_);
    item.name += '/';
    item.name += what;
    write(item.value);
    out_.keys.push_back(key);
  }

private:
  Walked& out_;
  const std::string& path_;
};

// Items of an object already in the list, from its first: text is made only for a
// key that changed.
class StateDigest::InPlace {
public:
  InPlace(StateDigest& digest, std::size_t at) : digest_(digest), at_(at) {}
  template <class Write>
  void operator()(std::string_view /*what*/, const Key& key, Write write) {
    const std::size_t at = at_++;
    if (digest_.keys_[at] == key) return;
    digest_.keys_[at] = key;
    digest_.value_.clear();
    write(digest_.value_);
    digest_.items_.SetValue(at, digest_.value_);
  }

private:
  StateDigest& digest_;
  std::size_t at_;
};

StateDigest::StateDigest(Reading reading) {
  if (reading == Reading::Changes) journal_ = std::make_unique<engine::ChangeJournal>();
}

StateDigest::~StateDigest() = default;

template <class Sink>
std::uint32_t StateDigest::ObjectItems(const engine::SceneObject& object, const Seen& seen, Sink& sink) {
  const glm::vec3& at = object.LocalPosition();
  const Key pose{object.ActiveSelf() ? 1 : 0, MillimetresOf(at.x), MillimetresOf(at.y), MillimetresOf(at.z)};
  sink("object", pose, [&pose](std::string& value) {
    value += pose[0] != 0 ? "1@" : "0@";
    AppendWholeMillimetres(value, pose[1]);
    value += ',';
    AppendWholeMillimetres(value, pose[2]);
    value += ',';
    AppendWholeMillimetres(value, pose[3]);
  });
  std::uint32_t items = 1;
  if (const CustomerScript* customer = seen.customer.Get()) {
    const Key status{customer->CustomerStatus};
    sink("status", status, [&status](std::string& value) { AppendInt(value, status[0]); });
    const Key patience{MillimetresOf(customer->Patience())};
    sink("patience", patience, [&patience](std::string& value) { AppendMillimetres(value, patience[0]); });
    items += 2;
  }
  if (const PlayerController* player = seen.player.Get()) {
    const Key flags{player->PlayerUnderMove ? 1 : 0, player->PlayerHoldingShoe ? 1 : 0,
                    player->PlayerHoldingBox ? 1 : 0};
    sink("flags", flags, [&flags](std::string& value) {
      for (std::size_t i = 0; i < 3; ++i) value += flags[i] != 0 ? '1' : '0';
    });
    const Key shoe{player->PlayerHoldingShoeIndex};
    sink("shoe", shoe, [&shoe](std::string& value) { AppendInt(value, shoe[0]); });
    const Key box{player->PlayerHoldingBoxIndex};
    sink("box", box, [&box](std::string& value) { AppendInt(value, box[0]); });
    items += 3;
  }
  return items;
}

void StateDigest::Walk(Walked& out, const engine::SceneObject& object, int before, std::uint32_t depth,
                       std::string& path) {
  const std::size_t length = path.size();
  if (!path.empty()) path += '/';
  path += object.Name();
  if (before > 0) {
    path += '#';
    AppendInt(path, before);
  }
  const std::size_t place = out.seen.size();
  Seen& seen = out.seen.emplace_back();
  seen.id = object.Slot();
  seen.depth = depth;
  seen.components = static_cast<std::uint32_t>(object.ComponentCount());
  seen.before = before;
  seen.customer = object.GetComponent<CustomerScript>();
  seen.player = object.GetComponent<PlayerController>();
  Fresh sink(out, path);
  const std::uint32_t items = ObjectItems(object, seen, sink);
  out.seen[place].items = items;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    Walk(out, object.Child(i),
         SameNamesBefore(
             i, [&object](std::size_t k) -> auto& { return object.Child(k); }),
         depth + 1, path);
  path.resize(length);
}

void StateDigest::Take(engine::World& world) {
  if (world_ != &world || (journal_ && !journal_->IsOpen())) {
    if (journal_ && !journal_->Open(world)) journal_.reset(); // another is open: read every object
    world_ = &world;
    Everything(world);
  } else if (!journal_) {
    Everything(world);
  } else {
    journal_->Read(changes_);
    // The deepest first: a splice keeps a child's subtree as it stands, changed or not,
    // and places before the one spliced keep their numbers.
    std::vector<std::size_t> parents;
    for (const engine::SlotId id : changes_.reshaped)
      if (const std::optional<std::size_t> place = PlaceOf(id)) parents.push_back(*place);
    std::sort(parents.begin(), parents.end(), std::greater<>());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (const std::size_t place : parents)
      Splice(world, static_cast<const engine::SceneObject*>(engine::HandleTable::Global().Resolve(seen_[place].id)));
    if (changes_.roots) Splice(world, nullptr);
    for (const engine::SlotId id : changes_.posed)
      if (const std::optional<std::size_t> place = PlaceOf(id)) Update(*place);
    for (const std::uint32_t place : actors_) Update(place);
  }
  Level(world);
}

std::optional<std::size_t> StateDigest::PlaceOf(engine::SlotId id) const {
  if (id.index >= placeOf_.size() || placeOf_[id.index] == 0) return std::nullopt;
  const std::size_t place = placeOf_[id.index] - 1;
  // A place kept for an object gone may now be another's, or past the end.
  if (place >= seen_.size() || !(seen_[place].id == id)) return std::nullopt;
  if (engine::HandleTable::Global().Resolve(id) == nullptr) return std::nullopt;
  return place;
}

void StateDigest::Update(std::size_t place) {
  const auto* object = static_cast<const engine::SceneObject*>(engine::HandleTable::Global().Resolve(seen_[place].id));
  if (object == nullptr) return;
  InPlace sink(*this, seen_[place].item);
  ObjectItems(*object, seen_[place], sink);
}

void StateDigest::Everything(engine::World& world) {
  walked_.seen.clear();
  walked_.items.clear();
  walked_.keys.clear();
  std::string path;
  for (std::size_t i = 0; i < world.RootCount(); ++i)
    Walk(walked_, world.Root(i),
         SameNamesBefore(
             i, [&world](std::size_t k) -> auto& { return world.Root(k); }),
         0, path);
  seen_.swap(walked_.seen);
  objectItems_ = walked_.items.size();
  keys_.swap(walked_.keys);
  if (items_.Size() < objectItems_) items_.Insert(items_.Size(), objectItems_ - items_.Size());
  // Set over what the list holds, so that what is as it was keeps its stamp; the
  // level's items follow and end the list.
  for (std::size_t i = 0; i < walked_.items.size(); ++i) items_.Set(i, std::move(walked_.items[i]));
  Reindex();
}

void StateDigest::Splice(engine::World& world, const engine::SceneObject* parent) {
  std::size_t first = 0;
  std::size_t end = seen_.size();
  std::uint32_t depth = 0;
  std::size_t item = 0;
  std::string path;
  if (parent != nullptr) {
    const std::optional<std::size_t> place = PlaceOf(parent->Slot());
    if (!place) return;
    const Seen& seen = seen_[*place];
    first = *place + 1;
    end = seen.end;
    depth = seen.depth + 1;
    item = seen.item + seen.items;
    const std::string& name = items_[seen.item].name; // "<path>/object"
    path.assign(name, 0, name.size() - std::string_view("/object").size());
  }
  // The children as the last take found them: place, objects and items of each subtree.
  struct Old {
    std::size_t place, objects, item, items;
  };
  std::vector<Old> old;
  for (std::size_t c = first; c < end; c = seen_[c].end) {
    const std::size_t last = seen_[c].end;
    const std::size_t items = (last < seen_.size() ? seen_[last].item : objectItems_) - seen_[c].item;
    old.push_back({c, last - c, seen_[c].item, items});
  }
  const std::size_t count = parent != nullptr ? parent->ChildCount() : world.RootCount();
  const auto child = [&](std::size_t i) -> const engine::SceneObject& {
    return parent != nullptr ? parent->Child(i) : world.Root(i);
  };
  std::size_t at = first; // the place and item where the next child goes, as it now stands
  std::size_t atItem = item;
  std::size_t next = 0; // the first old child not yet kept or dropped
  // Old children that went, from `next` to `until`: one run, taken out at once.
  std::size_t changedFrom = std::numeric_limits<std::size_t>::max(); // the first place that changed
  const auto drop = [&](std::size_t until) {
    if (next >= until) return;
    changedFrom = std::min(changedFrom, at);
    std::size_t objects = 0;
    std::size_t items = 0;
    for (; next < until; ++next) {
      objects += old[next].objects;
      items += old[next].items;
    }
    seen_.erase(seen_.begin() + static_cast<std::ptrdiff_t>(at),
                seen_.begin() + static_cast<std::ptrdiff_t>(at + objects));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(atItem),
                keys_.begin() + static_cast<std::ptrdiff_t>(atItem + items));
    items_.Erase(atItem, items);
    objectItems_ -= items;
  };
  // New children walked since the last one kept: put in at once, where they go.
  walked_.seen.clear();
  walked_.items.clear();
  walked_.keys.clear();
  const auto bring = [&] {
    if (walked_.seen.empty()) return;
    changedFrom = std::min(changedFrom, at);
    seen_.insert(seen_.begin() + static_cast<std::ptrdiff_t>(at), walked_.seen.begin(), walked_.seen.end());
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(atItem), walked_.keys.begin(), walked_.keys.end());
    items_.Insert(atItem, walked_.items.size());
    for (std::size_t k = 0; k < walked_.items.size(); ++k) items_.Set(atItem + k, std::move(walked_.items[k]));
    objectItems_ += walked_.items.size();
    at += walked_.seen.size();
    atItem += walked_.items.size();
    walked_.seen.clear();
    walked_.items.clear();
    walked_.keys.clear();
  };
  for (std::size_t i = 0; i < count; ++i) {
    const engine::SceneObject& object = child(i);
    const int before = SameNamesBefore(i, child);
    std::size_t found = next;
    // Where a child is found as it was, the ones before it that are not there now went.
    for (; found < old.size(); ++found) {
      // Old children from `next` on stand where they stood, moved by what went and came before them.
      if (Same(seen_[at + (old[found].place - old[next].place)], atItem + (old[found].item - old[next].item), object,
               before))
        break;
    }
    if (found == old.size()) {
      Walk(walked_, object, before, depth, path);
      continue;
    }
    drop(found);
    bring();
    at += old[next].objects;
    atItem += old[next].items;
    ++next;
  }
  drop(old.size());
  bring();
  if (changedFrom != std::numeric_limits<std::size_t>::max())
    Reindex(changedFrom, parent != nullptr ? std::optional<std::size_t>(first - 1) : std::nullopt);
}

bool StateDigest::Same(const Seen& seen, std::size_t item, const engine::SceneObject& object, int before) {
  if (!(seen.id == object.Slot()) || seen.before != before || seen.components != object.ComponentCount()) return false;
  value_.assign(object.Name());
  if (before > 0) {
    value_ += '#';
    AppendInt(value_, before);
  }
  value_ += "/object";
  const std::string& name = items_[item].name;
  return name.ends_with(value_) && (name.size() == value_.size() || name[name.size() - value_.size() - 1] == '/');
}

void StateDigest::Reindex() {
  std::fill(placeOf_.begin(), placeOf_.end(), 0U);
  Reindex(0, std::nullopt);
}

// Places before `from` are as they were, but for `parent` and the objects above it,
// whose subtrees hold what changed; from `from` on, everything is counted again.
void StateDigest::Reindex(std::size_t from, std::optional<std::size_t> parent) {
  std::vector<std::size_t>& open = open_; // places whose subtree has not ended
  open.clear();
  if (parent) {
    open.push_back(*parent);
    for (std::size_t place = *parent, depth = seen_[*parent].depth; place-- > 0 && depth > 0;)
      if (seen_[place].depth < depth) {
        open.push_back(place);
        depth = seen_[place].depth;
      }
    std::reverse(open.begin(), open.end());
  }
  std::erase_if(actors_, [from](std::uint32_t place) { return place >= from; });
  std::uint32_t item = from == 0 ? 0 : seen_[from - 1].item + seen_[from - 1].items;
  for (std::size_t place = from; place < seen_.size(); ++place) {
    Seen& seen = seen_[place];
    while (!open.empty() && seen_[open.back()].depth >= seen.depth) {
      seen_[open.back()].end = static_cast<std::uint32_t>(place);
      open.pop_back();
    }
    open.push_back(place);
    seen.item = item;
    item += seen.items;
    if (seen.id.index >= placeOf_.size()) placeOf_.resize(seen.id.index + 1, 0U);
    placeOf_[seen.id.index] = static_cast<std::uint32_t>(place + 1);
    if (seen.items > 1) actors_.push_back(static_cast<std::uint32_t>(place));
  }
  for (const std::size_t place : open) seen_[place].end = static_cast<std::uint32_t>(seen_.size());
}

// A handful of items, made afresh each take, after the objects'.
void StateDigest::Level(engine::World& world) {
  std::size_t at = objectItems_;
  const auto put = [this, &at](std::string_view name, std::string_view value) { items_.Set(at++, name, value); };
  const auto number = [this, &put](std::string_view name, std::int64_t value) {
    value_.clear();
    AppendInt(value_, value);
    put(name, value_);
  };
  if (const LevelController* level = LevelController::Instance.Get()) {
    number("level/cash", level->TotalCashEarned);
    value_.clear();
    AppendMillimetres(value_, MillimetresOf(level->LevelTimer));
    put("level/timer", value_);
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
    put("pages", value_);
  }
  value_.clear();
  fmt::format_to(std::back_inserter(value_), "{}", world.GetClock().TimeScale());
  put("time scale", value_);
  items_.Truncate(at);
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
