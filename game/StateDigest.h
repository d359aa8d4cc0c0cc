#pragma once
// StateDigest: what of a game must come out the same when it is played again,
// read from the world by name, so that a replay that parts from its record can
// say which object and which value parted first.
//
// Items, in this order (values have no spaces; positions in world units):
// - every object, depth first in scene order: "<path>/object" = "<active>@x,y,z",
//   active 1 or 0 (its own switch), its position in whole millimetres; a path is the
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
// A digest kept from one take to the next makes text only for what changed: an
// item whose numbers are as before keeps its text and its stamp. Reading changes,
// it looks only at the objects the world lists as changed (moved, switched, or with
// children made, removed or renamed) and at the customers and the assistant, so a
// digest of a steady shop costs a few objects, not thousands. Either way the items
// come out as a digest taken afresh would have them.
//
// A digest is due after the first frame of every scene load (a level's start),
// after the frame a level is decided (its end; the result page follows), and
// every kEverySeconds of game time in between.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ChangeJournal.h"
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
  // How a kept digest finds what changed since its last take: by reading every
  // object again, or by reading just the objects the world's change journal lists
  // (one such digest in a program at a time; a second one reads every object).
  enum class Reading { EveryObject, Changes };

  explicit StateDigest(Reading reading = Reading::EveryObject);
  ~StateDigest();
  StateDigest(const StateDigest&) = delete;
  StateDigest& operator=(const StateDigest&) = delete;

  // Reads the world into Items(); an item that changed gets a new stamp.
  void Take(engine::World& world);
  const engine::DigestList& Items() const { return items_; }

private:
  // A number or a few that say an item's value, compared before any text is made.
  using Key = std::array<std::int64_t, 4>;
  // An object at its place in the walk, depth first.
  // Its name is in its first item's: "<path>/object".
  struct Seen {
    engine::SlotId id;
    std::uint32_t depth = 0;
    std::uint32_t end = 0;   // the place after its last descendant
    std::uint32_t item = 0;  // its first item
    std::uint32_t items = 0; // its items: 1, and more for a customer or the assistant
    std::uint32_t components = 0;
    int before = 0; // earlier siblings of the same name
    engine::Handle<CustomerScript> customer;
    engine::Handle<PlayerController> player;
  };
  // Objects walked afresh, with their items, in walk order.
  struct Walked {
    std::vector<Seen> seen;
    std::vector<engine::DigestItem> items;
    std::vector<Key> keys;
  };
  class Fresh;
  class InPlace;

  template <class Sink>
  static std::uint32_t ObjectItems(const engine::SceneObject& object, const Seen& seen, Sink& sink);
  void Walk(Walked& out, const engine::SceneObject& object, int before, std::uint32_t depth, std::string& path);
  void Everything(engine::World& world);
  // Walks afresh what changed among the children of `parent` (nullptr: the roots),
  // keeping each child found as it was.
  void Splice(engine::World& world, const engine::SceneObject* parent);
  void Reindex();
  void Reindex(std::size_t from, std::optional<std::size_t> parent);
  // Whether `seen`, whose first item is `item`, is `object` as the last take found
  // it, under the same name.
  bool Same(const Seen& seen, std::size_t item, const engine::SceneObject& object, int before);
  void Update(std::size_t place);
  std::optional<std::size_t> PlaceOf(engine::SlotId id) const;
  void Level(engine::World& world);

  engine::DigestList items_;
  std::vector<Key> keys_;              // by item
  std::vector<Seen> seen_;             // by place in the walk
  std::vector<std::uint32_t> placeOf_; // by handle slot: place + 1, or 0
  std::vector<std::uint32_t> actors_;  // places of the customers and the assistant
  std::size_t objectItems_ = 0;        // the items of objects; the level's come after
  std::unique_ptr<engine::ChangeJournal> journal_;
  engine::ChangeJournal::Changes changes_;
  const engine::World* world_ = nullptr; // the world of the last take
  Walked walked_;                        // scratch
  std::vector<std::size_t> open_;        // scratch
  std::string value_;                    // scratch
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
