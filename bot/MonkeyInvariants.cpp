/*
 * Watches a running game for states that should not occur and describes the first one found. Check
 * runs once per frame: it notices a new level, takes a snapshot of what the shop shows and passes
 * it through a series of checks, each returning nothing or a Broken with its details. Several
 * checks compare with the frame before or with the level's load, so they rely on state kept
 * between calls and on Check seeing every frame. Time limits on customers, walks and levels use
 * played_, which grows only while the game runs, so pauses do not count against them.
 */
#include "bot/MonkeyInvariants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "camera/CameraScript.h"
#include "engine/camera/Camera.h"
#include "engine/core/HandleTable.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/UIText.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "ui/IngameDetails.h"

namespace bot {
namespace {

// Indexed by CustomerStatus, 0 to 5; the order has to match those numbers.
constexpr const char* kStepNames[] = {"walking in",   "waiting",       "following",
                                      "going to pay", "paid, leaving", "leaving angry"};

// A status outside the table still gives a readable message instead of reading past its end.
std::string StepName(std::int32_t status) {
  return status >= 0 && status <= 5 ? kStepNames[status] : fmt::format("unknown step {}", status);
}

Broken Break(const char* invariant, std::string detail) { return Broken{invariant, std::move(detail)}; }

// False for NaN and for both infinities.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Built from the object upwards by putting each parent in front, so the result starts at the root.
std::string PathOf(const engine::SceneObject& object) {
  std::string path = object.Name();
  for (const engine::SceneObject* up = object.Parent(); up != nullptr; up = up->Parent())
    path = up->Name() + "/" + path;
  return path;
}

// Looks at an object before its children and stops at the first bad pose, so the one reported is
// the highest on its branch. Inactive objects are searched too.
const engine::SceneObject* FirstNotFinite(const engine::SceneObject& object) {
  const engine::Pose& pose = object.LocalPose();
  if (!Finite(pose.position) || !Finite(pose.rotation) || !Finite(pose.scale)) return &object;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (const engine::SceneObject* found = FirstNotFinite(object.Child(i))) return found;
  return nullptr;
}

// A whole number of at least 0 written out in full, or nothing.
std::optional<long long> Count(std::string_view text) {
  // from_chars accepts no leading space or plus sign, and the end test refuses anything after the
  // digits: "12" gives 12, while "12a", "-1", an empty text and a number too large for long long
  // give nothing.
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A missing label reads as empty, which the HUD checks treat as nothing to judge.
std::string Text(const engine::Handle<engine::UIText>& text) { return text ? text->GetText() : std::string{}; }

std::string Describe(const char* place, std::int32_t count, std::int32_t index) {
  return count == 0 ? fmt::format("{} empty", place) : fmt::format("{} box {}", place, index);
}

} // namespace

// Records what is visible, not what the game's own flags say, so that Hands can set one against
// the other and Packing can compare two frames.
MonkeyInvariants::Floor MonkeyInvariants::Look() const {
  // Counts the holder's active children and notes the first by its place from 1, so 0 means none.
  // Children off, on, on give count 2 and index 2; a missing or hidden holder gives 0 and 0.
  const auto held = [](const engine::SceneObject* holder) {
    Held seen;
    if (holder == nullptr || !holder->ActiveInScene()) return seen;
    for (std::size_t i = 0; i < holder->ChildCount(); ++i)
      if (holder->Child(i).ActiveInScene()) {
        ++seen.count;
        if (seen.index == 0) seen.index = static_cast<std::int32_t>(i + 1);
      }
    return seen;
  };
  Floor floor;
  if (const game::PlayerController* player = game::PlayerController::Instance.Get()) {
    floor.shoe = held(player->ShoeSelectedParent.Get());
    floor.box = held(player->BoxesSelectedParent.Get());
    floor.engaged = player->CustomerScriptReff;
    if (const game::CustomerScript* engaged = floor.engaged.Get()) floor.engagedStatus = engaged->CustomerStatus;
    const game::ClickOnBoxToDeliver* chosen = player->BoxToDeliverShoes.Get();
    floor.chosenShown = chosen != nullptr && chosen->Object().ActiveInScene();
  }
  if (const game::GameManager* manager = game::GameManager::Instance.Get()) {
    // Every open box adds one entry to both lists, an empty one if its object or component is
    // gone. That keeps the lists equally long, and entry i the same table place in both.
    for (const engine::Handle<engine::SceneObject>& open : manager->PackingBoxes_Open) {
      const engine::SceneObject* box = open.Get();
      const game::ClickOnBoxToPack* packing = box != nullptr ? box->GetComponent<game::ClickOnBoxToPack>() : nullptr;
      floor.packing.push_back(packing != nullptr ? held(packing->MyShoesParent.Get()) : Held{});
      floor.ready.push_back(packing != nullptr ? held(packing->BoxesForShoesReady.Get()) : Held{});
    }
    if (const game::StoragePlace* storage = manager->StoragePlaceReff.Get())
      floor.stored = held(storage->SavedBoxParent.Get());
  }
  if (const game::LevelController* level = game::LevelController::Instance.Get())
    for (const engine::Handle<engine::SceneObject>& character : level->CustomerCharacters)
      if (const engine::SceneObject* object = character.Get(); object != nullptr && object->ActiveInScene())
        if (game::CustomerScript* customer = object->GetComponent<game::CustomerScript>()) {
          // One number carries both facts: 0 for no box, the box's index for exactly one, and
          // minus the count for more. Three boxes become -3, which Hands reports.
          const Held box = held(customer->MyBoxesPack.Get());
          floor.customerBoxes.emplace_back(customer, box.count > 1 ? -box.count : box.index);
        }
  return floor;
}

// The order matters: the level change comes first, then the clock, then the snapshot, and last_ is
// replaced only after Packing has compared against it.
std::optional<Broken> MonkeyInvariants::Check(engine::World& world, const engine::InputState& input) {
  game::GameManager* manager = game::GameManager::Instance.Get();
  std::optional<Broken> broken;
  // Keeps the first break only. The later checks still run, as their results are worked out before
  // this is called, so their timers and baselines stay up to date.
  const auto run = [&broken, this](std::optional<Broken> result) {
    ++checks_;
    if (!broken && result) broken = std::move(result);
  };
  if (manager != nullptr) {
    // A different manager means a new scene, so the per-level state is cleared before any check
    // could compare across the load.
    if (manager_.Get() != manager) NewLevel(world, *manager);
    // This has to come before the Customers, Walk and Level checks, which measure against it.
    if (game::GameManager::GameRunning) played_ += world.GetClock().DeltaTime();
    const Floor now = Look();
    run(Counts(*manager));
    run(Hands(now));
    run(Packing(world, now, input));
    run(Save(*manager));
    run(Customers());
    run(Walk());
    run(Level(*manager));
    last_ = now;
  }
  // These need no GameManager and run in any scene.
  run(Finite(world));
  run(CameraSize(world));
  run(Objects(world));
  return broken;
}

// Clears what belongs to one level. lastProgress_ and firstLoadLive_ are left alone because they
// compare one load with another.
void MonkeyInvariants::NewLevel(engine::World& /*world*/, game::GameManager& manager) {
  manager_ = &manager;
  layout_ = manager.CurrentLevel;
  // Lets Save compare the file with the game again from this load on.
  ownSave_ = false;
  played_ = 0.0;
  last_.reset();
  givenUpAt_.reset();
  walkSince_.reset();
  packedAt_.clear();
  roads_.clear();
  timeLimit_.reset();
  // Taken at the load so that Level judges against the limit the level began with; it stays empty
  // without a LevelController.
  if (const game::LevelController* level = game::LevelController::Instance.Get()) timeLimit_ = level->LevelTimer;
  liveAtLoad_ = engine::HandleTable::Global().LiveCount();
  ++loads_;
}

// Checks the progress first, then the level's own tallies, then the HUD texts. It leaves at the
// first mismatch.
std::optional<Broken> MonkeyInvariants::Counts(const game::GameManager& manager) {
  const auto layouts = static_cast<std::int32_t>(manager.AllLevels.size());
  if (manager.CurrentLevel < 1 || manager.CurrentLevel > layouts)
    return Break("counts", fmt::format("CurrentLevel {} is outside the {} layouts", manager.CurrentLevel, layouts));
  if (manager.TotalLevelsPlayed < 1 || manager.GameCoins < 0)
    return Break("counts", fmt::format("TotalLevelsPlayed {} or GameCoins {} is below its least",
                                       manager.TotalLevelsPlayed, manager.GameCoins));
  if ((manager.Sound != 0 && manager.Sound != 1) || (manager.Haptics != 0 && manager.Haptics != 1))
    return Break("counts", fmt::format("Sound {} or Haptics {} is neither 0 nor 1", manager.Sound, manager.Haptics));
  // Coins and levels played may stay or rise but never fall, across loads as well. After a fall
  // lastProgress_ is not updated, so the break comes back each frame until the values recover.
  if (lastProgress_ &&
      (manager.GameCoins < lastProgress_->GameCoins || manager.TotalLevelsPlayed < lastProgress_->TotalLevelsPlayed))
    return Break("counts", fmt::format("the progress went back: GameCoins {} -> {}, TotalLevelsPlayed {} -> {}",
                                       lastProgress_->GameCoins, manager.GameCoins, lastProgress_->TotalLevelsPlayed,
                                       manager.TotalLevelsPlayed));
  lastProgress_ = game::GameData{manager.CurrentLevel, manager.TotalLevelsPlayed, manager.GameCoins, manager.Sound,
                                 manager.Haptics};

  const game::LevelController* level = game::LevelController::Instance.Get();
  if (level == nullptr) return std::nullopt;
  const std::int32_t served = manager.SatsfiedPlayersCount;
  const std::int32_t angry = manager.AngryPlayersCount;
  // The sum is taken in 64 bits so that two large counts cannot overflow and slip under the limit.
  if (served < 0 || angry < 0 || static_cast<std::int64_t>(served) + angry > level->TotalCustomersInLevel)
    return Break("counts", fmt::format("{} served and {} angry of the level's {} customers", served, angry,
                                       level->TotalCustomersInLevel));
  if (level->NumberOfCustomersOnScreen < 0 || level->NumberOfCustomersOnScreen > level->TotalCustomersInLevel)
    return Break("counts", fmt::format("{} customers brought in of the level's {}", level->NumberOfCustomersOnScreen,
                                       level->TotalCustomersInLevel));
  const std::int32_t cash = level->TotalCashEarned;
  // Cash has to be a whole number of payments and no more than one for each customer served: with
  // 3 served, 0 to 3 payments pass. Less than the full amount is allowed.
  if (cash < 0 || cash % game::CustomerScript::kPayment != 0 ||
      static_cast<std::int64_t>(cash) > static_cast<std::int64_t>(served) * game::CustomerScript::kPayment)
    return Break("counts", fmt::format("{} cash earned from {} customers served", cash, served));

  if (const game::IngameDetails* hud = game::IngameDetails::Instance.Get()) {
    const std::string toCome = Text(hud->RemainingEnemiesTxt);
    if (!toCome.empty() && !Count(toCome))
      return Break("counts", fmt::format("the HUD's customers to come read \"{}\"", toCome));
    const std::string cashText = Text(hud->CoinsEarnedTxt);
    const std::size_t slash = cashText.find('/');
    // Only the part before the slash is read, so "40/200" is judged by its 40. A text without a
    // slash is a break.
    if (!cashText.empty() && (slash == std::string::npos || !Count(std::string_view(cashText).substr(0, slash))))
      return Break("counts", fmt::format("the HUD's cash reads \"{}\"", cashText));
  }
  return std::nullopt;
}

// The assistant may hold one thing at a time, a shoe or a box, and every other place may show at
// most one box. The visible objects and the player's own flags are tested separately, as either
// could be wrong alone.
std::optional<Broken> MonkeyInvariants::Hands(const Floor& now) {
  if (now.shoe.count > 1 || now.box.count > 1 || (now.shoe.count > 0 && now.box.count > 0))
    return Break("hands", fmt::format("the assistant's hands show {} shoe(s) (first {}) and {} box(es) (first {})",
                                      now.shoe.count, now.shoe.index, now.box.count, now.box.index));
  if (const game::PlayerController* player = game::PlayerController::Instance.Get();
      player != nullptr && player->PlayerHoldingShoe && player->PlayerHoldingBox)
    return Break("hands", "the assistant holds a shoe and a box at once (PlayerHoldingShoe and PlayerHoldingBox)");
  for (std::size_t i = 0; i < now.ready.size(); ++i)
    if (now.ready[i].count > 1 || now.packing[i].count > 1)
      return Break("hands", fmt::format("open box {} shows {} packed boxes and {} shoes being packed", i + 1,
                                        now.ready[i].count, now.packing[i].count));
  if (now.stored.count > 1) return Break("hands", fmt::format("the storage place shows {} boxes", now.stored.count));
  // Both sides use 0 for nothing stored, so an empty place that still keeps an index is caught,
  // and so is a box shown under the wrong one.
  if (const game::GameManager* manager = game::GameManager::Instance.Get())
    if (const game::StoragePlace* storage = manager->StoragePlaceReff.Get();
        storage != nullptr && storage->SavedBoxIndex != now.stored.index)
      return Break("hands", fmt::format("the storage place shows box {} and keeps SavedBoxIndex {}", now.stored.index,
                                        storage->SavedBoxIndex));
  // Look marks a customer with more than one box by a negative number, turned back into the count
  // for the message.
  for (const auto& [customer, box] : now.customerBoxes)
    if (box < 0)
      return Break("hands",
                   fmt::format("customer '{}' holds {} boxes", customer ? customer->Object().Name() : "?", -box));
  return std::nullopt;
}

// Keeps a balance of packed boxes between two frames. Boxes may appear only by packing and
// disappear only into a customer's hands or in the cases the game gives up by design; anything
// else is a break. It also times each shoe being packed.
std::optional<Broken> MonkeyInvariants::Packing(engine::World& world, const Floor& now,
                                                const engine::InputState& input) {
  const double time = world.GetClock().Time();
  // One timer for each open box; new entries start empty.
  packedAt_.resize(now.packing.size());
  // With no earlier frame, or a different number of open boxes, the places cannot be matched one
  // to one, so this frame only becomes the next one's starting point.
  if (!last_ || last_->packing.size() != now.packing.size()) {
    last_ = now;
    return std::nullopt;
  }
  const Floor& before = *last_;
  // Counts hands, storage and tables. Boxes held by customers are left out, as they enter the
  // balance as handed over.
  const auto boxes = [](const Floor& floor) {
    std::int32_t count = floor.box.count + floor.stored.count;
    for (const Held& ready : floor.ready) count += ready.count;
    return count;
  };
  std::int32_t packedNow = 0;
  std::int32_t packingStarted = 0;
  for (std::size_t i = 0; i < now.ready.size(); ++i) {
    // A table place going from empty to shown is one box packed, the only way the total may rise.
    if (before.ready[i].count == 0 && now.ready[i].count > 0) ++packedNow;
    if (before.packing[i].count == 0 && now.packing[i].count > 0) {
      ++packingStarted;
      // Set only when no timer is running, so a shoe that flickers out of view does not win more
      // time.
      if (!packedAt_[i]) packedAt_[i] = time;
    }
    // The finished box ends the timer, and this comes before the limit is tested, so a box that
    // comes out late but in this frame passes.
    if (now.ready[i].count > 0) packedAt_[i].reset();
    // Measured on the world's clock, unlike the limits that use played_.
    if (packedAt_[i] && time - *packedAt_[i] > kPackingBound)
      return Break("packing", fmt::format("the shoe packed into open box {} at {:.2f} s has not come out as a packed "
                                          "box {:.2f} s later",
                                          i + 1, *packedAt_[i], time - *packedAt_[i]));
  }
  std::int32_t handedOver = 0;
  for (const auto& entry : now.customerBoxes) {
    if (entry.second == 0) continue;
    const auto& customer = entry.first; // clang 14 (the fuzz build) cannot capture a structured binding
    const auto was = std::find_if(before.customerBoxes.begin(), before.customerBoxes.end(),
                                  [&customer](const auto& other) { return other.first == customer; });
    // A customer who was not listed a frame ago counts as having had nothing, so a box that
    // arrives together with them is still a hand-over.
    if (was == before.customerBoxes.end() || was->second == 0) ++handedOver;
  }
  // What the game gives up by design: the box in hand at a greeting, and the stored
  // box that the carried one replaces.
  std::int32_t givenUp = 0;
  // A greeting is a tap on a waiting customer, which it makes the engaged one
  // while the assistant walks there; each such tap gives the box in hand up, even
  // one on the customer already engaged.
  const game::CustomerScript* engaged = now.engaged.Get();
  // The customer's patience may run out in the frame of the tap: it was waiting
  // when the frame began.
  const bool greeting =
      engaged != nullptr && (now.engaged != before.engaged ||
                             (input.PointerWentUp() && (engaged->CustomerStatus == 1 || before.engagedStatus == 1)));
  // Only a box that was in hand before the tap can be given up. The time is kept for the late
  // put-down handled below.
  if (greeting && before.box.count > 0) {
    ++givenUp;
    givenUpAt_ = time;
  }
  // Before, one in hand and one stored make 2; now, one in hand and none stored make 1. The loss
  // of one is allowed.
  if (before.stored.count > 0 && now.stored.count == 0 && before.box.count > 0 && now.box.count > 0) ++givenUp;
  // Taking the stored box hides the packed box last chosen for pick-up, as designed,
  // even when that box stands on the table again (packed anew, or never reached).
  if (before.stored.count > 0 && now.stored.count == 0 && before.box.count == 0 && now.box.count > 0 &&
      before.chosenShown && !now.chosenShown)
    ++givenUp;
  // What is left after the explained changes; 0 means the frame balances. If a carried box is
  // handed over while a new one is packed, the total goes from 1 to 1, and 0 - 1 + 1 gives 0.
  std::int32_t change = boxes(now) - boxes(before) - packedNow + handedOver;
  // A put-down under way when a greeting gave the box up still ends: the box stands
  // on the storage place a moment after it left the hands.
  if (change > 0 && before.stored.count == 0 && now.stored.count > 0 && givenUpAt_ &&
      time - *givenUpAt_ <= static_cast<double>(game::PlayerController::kPutDownSeconds) + 0.05)
    --change;
  if (change > 0)
    return Break("packing", fmt::format("{} box(es) appeared with no shoe packed (hands box {}, storage box {})",
                                        change, now.box.index, now.stored.index));
  // givenUp is an allowance, not a demand: with 1 allowed, a change of 0 or -1 passes, and -2 is
  // reported as one box missing.
  if (change < -givenUp) {
    std::string places;
    // Lists every place in both frames, so the message alone shows where the box was last seen.
    for (const Floor* floor : {&before, &now}) {
      places += floor == &before ? "before: " : "; now: ";
      places += Describe("hands", floor->box.count, floor->box.index) + ", " +
                Describe("storage", floor->stored.count, floor->stored.index);
      for (std::size_t i = 0; i < floor->ready.size(); ++i)
        places += ", " + Describe(fmt::format("table {}", i + 1).c_str(), floor->ready[i].count, floor->ready[i].index);
    }
    return Break("packing",
                 fmt::format("{} box(es) went missing from the packing cycle ({})", -change - givenUp, places));
  }
  // A shoe may leave the hands only in a frame where the pointer was released or a shoe started
  // being packed.
  if (before.shoe.count > 0 && now.shoe.count == 0 && !input.PointerWentUp() && packingStarted == 0)
    return Break("packing",
                 fmt::format("shoe {} left the assistant's hands with no tap and no packing", before.shoe.index));
  return std::nullopt;
}

// One NaN or infinity in a pose or in the clock spreads through whatever is computed from it, so
// it is reported at the object where it is found.
std::optional<Broken> MonkeyInvariants::Finite(engine::World& world) {
  const engine::Clock& clock = world.GetClock();
  if (!std::isfinite(clock.Time()) || !std::isfinite(clock.DeltaTime()) || !std::isfinite(clock.RealTime()))
    return Break("finite", fmt::format("the clock reads time {} and frame {} s", clock.Time(), clock.DeltaTime()));
  // Compared exactly, since only the values 0 and 1 are allowed and nothing in between.
  if (clock.TimeScale() != 0.0F && clock.TimeScale() != 1.0F)
    return Break("finite", fmt::format("the time scale is {}, neither paused (0) nor running (1)", clock.TimeScale()));
  for (std::size_t i = 0; i < world.RootCount(); ++i)
    if (const engine::SceneObject* bad = FirstNotFinite(world.Root(i))) {
      const engine::Pose& pose = bad->LocalPose();
      return Break("finite", fmt::format("'{}' has a pose that is not a number: position ({}, {}, {}), scale ({}, {}, "
                                         "{})",
                                         PathOf(*bad), pose.position.x, pose.position.y, pose.position.z, pose.scale.x,
                                         pose.scale.y, pose.scale.z));
    }
  return std::nullopt;
}

// Applies only when the main camera carries a CameraScript, whose limits are used; any other
// camera is left alone.
std::optional<Broken> MonkeyInvariants::CameraSize(engine::World& world) {
  const engine::Camera* camera = engine::Camera::Main(world).Get();
  if (camera == nullptr || camera->Object().GetComponent<game::CameraScript>() == nullptr) return std::nullopt;
  // The test asks whether the size is inside and negates that, so a NaN fails as well.
  const float size = camera->OrthographicSize;
  if (!(size >= game::CameraScript::kMinSize && size <= game::CameraScript::kMaxSize))
    return Break("camera", fmt::format("the camera's size is {}, outside {} to {}", size, game::CameraScript::kMinSize,
                                       game::CameraScript::kMaxSize));
  return std::nullopt;
}

// Reads the file on every check, so a bad write is noticed in the frame it happens and not at the
// next load.
std::optional<Broken> MonkeyInvariants::Save(const game::GameManager& manager) {
  const game::SaveFile::Inspection seen = game::SaveFile::Inspect(game::SaveData::FilePath());
  switch (seen.state) {
  case game::SaveFile::FileState::Missing:
    return Break("save", fmt::format("there is no save file at {}", game::SaveData::FilePath()));
  case game::SaveFile::FileState::Unreadable:
  case game::SaveFile::FileState::Damaged:
    return Break("save", fmt::format("the save file cannot be read: {}", seen.reason));
  case game::SaveFile::FileState::Good:
    break;
  }
  // Placed after the state test: with ownSave_ set the contents may differ from the game's, but
  // the file still has to exist and be readable.
  if (ownSave_) return std::nullopt;
  const game::GameData held{manager.CurrentLevel, manager.TotalLevelsPlayed, manager.GameCoins, manager.Sound,
                            manager.Haptics};
  // All five values have to match, so the game must have written a change by the time this check
  // sees it.
  if (seen.data != held)
    return Break("save", fmt::format("the save file holds level {}, played {}, coins {}, sound {}, haptics {}; the "
                                     "game holds {}, {}, {}, {}, {}",
                                     seen.data.CurrentLevel, seen.data.TotalLevelsPlayed, seen.data.GameCoins,
                                     seen.data.Sound, seen.data.Haptics, held.CurrentLevel, held.TotalLevelsPlayed,
                                     held.GameCoins, held.Sound, held.Haptics));
  return std::nullopt;
}

// Keeps a Road for each customer with the status last seen and when it began. A customer who stays
// in one step longer than kStepBound is stuck.
std::optional<Broken> MonkeyInvariants::Customers() {
  const game::LevelController* level = game::LevelController::Instance.Get();
  if (level == nullptr) return std::nullopt;
  // Customers removed have left; their roads end here.
  std::erase_if(roads_, [](const Road& road) { return !road.customer; });
  for (const engine::Handle<engine::SceneObject>& character : level->CustomerCharacters) {
    const engine::SceneObject* object = character.Get();
    // A hidden customer is passed over, but the Road stays, and its timer runs on from the old
    // start if the customer shows again in the same step.
    if (object == nullptr || !object->ActiveInScene()) continue;
    game::CustomerScript* customer = object->GetComponent<game::CustomerScript>();
    if (customer == nullptr) continue;
    auto road = std::find_if(roads_.begin(), roads_.end(),
                             [customer](const Road& each) { return each.customer.Get() == customer; });
    if (road == roads_.end()) {
      // Timing starts when the customer is first seen, so there is nothing to judge yet.
      roads_.push_back(Road{customer, object->Name(), customer->CustomerStatus, played_});
      continue;
    }
    if (road->status != customer->CustomerStatus) {
      // A new step gets the full bound again.
      road->status = customer->CustomerStatus;
      road->since = played_;
    } else if (road->status != 2 && played_ - road->since > kStepBound) {
      // Step 2, following, has no bound of its own here; the limit on the whole level still covers
      // it.
      return Break("customers", fmt::format("customer '{}' has been {} for {:.1f} s of play", road->name,
                                            StepName(road->status), played_ - road->since));
    }
  }
  return std::nullopt;
}

// Times a single walk of the assistant. Standing still clears the timer, so the next walk starts
// from zero.
std::optional<Broken> MonkeyInvariants::Walk() {
  const game::PlayerController* player = game::PlayerController::Instance.Get();
  if (player == nullptr || !player->PlayerUnderMove) {
    walkSince_.reset();
    return std::nullopt;
  }
  // A tap that sends the assistant elsewhere starts a new walk.
  const engine::NavAgent* agent = player->Object().GetComponent<engine::NavAgent>();
  // Without an agent the destination is always the origin, so the whole movement is timed as one
  // walk.
  const glm::vec3 destination = agent != nullptr ? agent->Destination() : glm::vec3(0.0F);
  // The destination is compared exactly: any change restarts the timer, while a repeated tap on
  // the same target does not.
  if (!walkSince_ || destination != walkTo_) {
    walkSince_ = played_;
    walkTo_ = destination;
  }
  if (played_ - *walkSince_ > kWalkBound)
    return Break("walks",
                 fmt::format("the assistant's walk has been under way for {:.1f} s of play", played_ - *walkSince_));
  return std::nullopt;
}

// A level has to be won or lost within its time limit plus the overdue time and some slack. Once
// either flag is set, or when no limit was read at the load, there is nothing to test.
std::optional<Broken> MonkeyInvariants::Level(const game::GameManager& /*manager*/) {
  if (!timeLimit_ || game::GameManager::LevelCompletedBool || game::GameManager::LevelFailedBool) return std::nullopt;
  const double bound = static_cast<double>(*timeLimit_) + game::LevelController::kOverdueSeconds + kLevelSlack;
  if (played_ > bound)
    return Break("level", fmt::format("layout {} is undecided after {:.1f} s of play; its time limit is {} s", layout_,
                                      played_, *timeLimit_));
  return std::nullopt;
}

// Looks for things that pile up in three ways: from one load of a layout to the next, within a
// level, and in the queues of tweens, sequences and delayed calls.
std::optional<Broken> MonkeyInvariants::Objects(engine::World& world) {
  const std::size_t live = engine::HandleTable::Global().LiveCount();
  if (manager_ && layout_ >= 1) {
    const auto at = static_cast<std::size_t>(layout_ - 1);
    // Layouts count from 1, so layout 4 needs a list of 4. A 0 marks a layout with no baseline
    // yet.
    if (firstLoadLive_.size() <= at) firstLoadLive_.resize(at + 1, 0);
    // The first load follows no scene: what a load takes over from the scene before
    // (the analytics relay's object, and the copy each later scene brings) is not
    // there yet, so the count to keep to is that of the layout's first later load.
    if (firstLoadLive_[at] == 0 && loads_ > 1) firstLoadLive_[at] = liveAtLoad_;
    // The baseline does not move once set: if it is 500, a later load with 500 or fewer passes and
    // 501 is a break. That catches a leak of one object per load, which the looser bound below
    // would let through.
    if (firstLoadLive_[at] != 0 && liveAtLoad_ > firstLoadLive_[at])
      return Break("objects", fmt::format("layout {} loaded with {} live objects and components; its first load had {}",
                                          layout_, liveAtLoad_, firstLoadLive_[at]));

    // Within a level the count may go up and down as customers and effects come and go, so it gets
    // a margin of kGrowthBound over the load.
    if (live > liveAtLoad_ + kGrowthBound)
      return Break("objects", fmt::format("{} live objects and components, {} more than at the level's load", live,
                                          live - liveAtLoad_));
  }
  // Tested without a manager as well, since the queues belong to the world and not to a level.
  const std::size_t tweens = world.Tweens().Count();
  const std::size_t parked = world.Sequences().ParkedCount();
  const std::size_t calls = world.Sequences().PendingCallCount();
  if (tweens > kQueueBound || parked > kQueueBound || calls > kQueueBound)
    return Break("objects", fmt::format("{} tweens, {} waiting sequences and {} delayed calls", tweens, parked, calls));
  return std::nullopt;
}

} // namespace bot
