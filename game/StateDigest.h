#pragma once
// StateDigest: what of a game must come out the same when it is played again,
// read from the world by name, so that a replay that parts from its record can
// say which object and which value parted first.
//
// Items, in this order (values have no spaces; positions in world units):
// - every object, depth first in scene order: "<path>/object" = "<active>@x,y,z",
//   active 1 or 0 (its own switch), its position rounded to 1 mm; a path is the
//   names from the root, "#k" after a name that a sibling before it shares. The
//   position is the local one: where a child is follows from where its parents
//   are, and a customer who walks then changes one item, not one for every part
//   of the customer;
// - every customer: "<path>/status" (0 walking in ... 5 leaving angry) and
//   "<path>/patience" (rounded to 0.001);
// - the assistant: "<path>/flags" (under move, holding a shoe, holding a box as
//   three 0/1 digits), "<path>/shoe" and "<path>/box" (the held indices);
// - the level: "level/cash", "level/timer" (seconds left, to 0.001),
//   "level/customers" (on screen so far), "level/served", "level/angry",
//   "game/running", "game/won", "game/lost", "game/timer" (0/1 each);
// - "pages": one 0/1 digit per page of the UI manager, the HUD first;
// - "time scale".
//
//   game::StateDigest digest;                    // kept from one digest to the next
//   game::DigestSchedule schedule;               // when a record takes one
//   world.Frame(step);
//   if (schedule.Due(world)) { digest.Take(world); writer.Digest(frame, time, digest.Items()); }
//
// A digest kept from one take to the next reads the world again but makes text
// only for what changed: an object found where the last walk found it, under the
// same name, keeps its item names, and a value whose numbers are as before keeps
// its text. The items come out the same as a digest taken afresh.
//
// A digest is due after the first frame of every scene load (a level's start),
// after the frame a level is decided (its end; the result page follows), and
// every kEverySeconds of game time in between.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/input/DigestList.h"

namespace engine {
class SceneObject;
class World;
} // namespace engine

namespace game {

class CustomerScript;
class GameManager;
class PlayerController;

class StateDigest {
public:
  // Reads the world into Items(); an item that changed gets a new stamp.
  void Take(engine::World& world);
  const engine::DigestList& Items() const { return items_; }

private:
  // A number or a few that say an item's value, compared before any text is made.
  using Key = std::array<std::int64_t, 4>;
  // An object at its place in the walk, as the last take found it.
  struct Seen {
    engine::SlotId id;
    std::size_t depth = 0;
    std::size_t components = 0;
    std::string name;
    int before = 0; // earlier siblings of the same name
    engine::Handle<CustomerScript> customer;
    engine::Handle<PlayerController> player;
    bool hadCustomer = false;
    bool hadPlayer = false;
  };

  void Walk(const engine::SceneObject& object, std::size_t index, const engine::SceneObject* parent, std::size_t depth);
  void Object(const engine::SceneObject& object, const Seen& seen);
  // The next item: its value made by `write` when `key` differs from the last take's.
  template <class Write>
  void Put(std::string_view what, const Key& key, Write write);
  void Put(std::string_view name, std::string_view value);
  void Level(engine::World& world);

  engine::DigestList items_;
  std::vector<Key> keys_;  // by item
  std::vector<Seen> seen_; // by place in the walk
  std::size_t walked_ = 0; // objects walked so far in this take
  std::size_t used_ = 0;   // items made so far in this take
  bool intact_ = false;    // the walk so far found the objects the last one did
  std::string path_;       // the current object's path
  std::string name_;       // scratch: an item's name
  std::string value_;      // scratch: an item's value
};

class DigestSchedule {
public:
  static constexpr double kEverySeconds = 5.0; // game seconds

  // After a frame: whether its digest is due. Call once per frame.
  bool Due(const engine::World& world);

private:
  engine::Handle<GameManager> level_; // the game manager of the scene the last digest saw
  double lastAt_ = 0.0;
  bool resultShown_ = false;
  bool started_ = false;
};

} // namespace game
